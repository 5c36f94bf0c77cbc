// The deployment windows: which targets the pending item lists, what OK and a map click post and
// where the division ends up, and the multi window's placement by kind.
#include "DeployWorld.h"

#include "engine/widgets/NewListBox.h"
#include "screens/DeploySlots.h"
#include "screens/DeploymentWindow.h"
#include "world/MapModes.h"

namespace {

// Adds access to the two deployment windows and reads their results back as names or units. Events
// run while the click is handled, so a test can check the division's new place right after it.
class DeploymentWindowTest : public CDeployWorld {
protected:
    // The cast is unchecked and relies on the window being registered with the player under this
    // number.
    CDeploymentWindow& Single() { return *static_cast<CDeploymentWindow*>(m_player->GetWindow(CDeploymentWindow::kWindowNumber)); }
    CMultiDeploymentWindow& Multi() {
        return *static_cast<CMultiDeploymentWindow*>(m_player->GetWindow(CMultiDeploymentWindow::kWindowNumber));
    }
    // The identifiers are stored before the window is shown, because it builds its targets from
    // them. A caller fills in one and passes an empty CVQID for the other, which also clears what
    // an earlier call left there.
    void ShowPending(const CVQID& development, const CVQID& division) {
        m_player->m_pendingDevelopment = development;
        m_player->m_pendingDivision = division;
        m_player->ShowWindow(CDeploymentWindow::kWindowNumber);
    }
    // The listed targets: "unit:<name>" or "division:<name>".
    std::vector<std::string> Targets() {
        std::vector<std::string> names;
        for (auto* node = Single().GetTargets().GetHeadNode(); node; node = node->next) {
            // The list can hold rows of other classes, which are skipped.
            const auto* row = dynamic_cast<const CIWTargetSlot*>(node->value);
            if (!row) continue;
            // The two kinds of row carry different identifiers: a division row is looked up as a
            // division, a unit row as a dynamic object.
            if (row->IsDivisionRow())
                names.push_back(std::string("division:") + deploy_window::FindDivision(row->GetDivisionId())->GetName());
            else
                names.push_back(std::string("unit:") + static_cast<CVQUnit*>(LookupDynamicObject(row->GetUnitId()))->GetName());
        }
        return names;
    }
    // Returns the unit that a test's click created, or null if there is none, by passing over the
    // fixture's own three. With two new units it returns the later one and fails the test.
    CVQUnit* OnlyNewUnitIn(int province) {
        CVQUnit* found = nullptr;
        int count = 0;
        for (auto* node = m_map[province].GetUnitList().GetHeadNode(); node; node = node->next) {
            // A node marked removed may still be linked into the list, so it counts as empty.
            CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!unit || unit == &m_army || unit == &m_air || unit == &m_fleet) continue;
            found = unit;
            ++count;
        }
        EXPECT_LE(count, 1) << "province " << province;
        return found;
    }
    // Draws the window and then reports a click on the first row straight to the list, without
    // going through screen coordinates. An empty list fails at the assertion.
    void ChooseFirstTarget() {
        Single().Draw(0);
        auto* row = Single().GetTargets().GetHeadNode() ? Single().GetTargets().GetHeadNode()->value : nullptr;
        ASSERT_NE(row, nullptr);
        Single().GetTargets().OnRowClicked(row);
    }
};

// The items and pool divisions are made once and the window is shown again for each case, so the
// test also proves that the list is rebuilt when the pending item changes.
TEST_F(DeploymentWindowTest, TargetsFollowTheItemsKind) {
    auto* infantry = AddItem<CDivisionDevelopment>("infantry item");
    infantry->type = kInfantry;
    auto* fighters = AddItem<CDivisionDevelopment>("fighter item");
    fighters->type = kFighter;
    auto* artillery = AddItem<CBrigadeDevelopment>("artillery item");
    artillery->type = kArtillery;
    auto* factory = AddItem<CProvinceDevelopment>("factory");
    factory->type = kBuildingTypeIndustry;
    auto* convoy = AddItem<CConvoyDevelopment>("convoy");
    CDivision* lone = AddPoolBrigade(kArtillery);
    CDivision* reserve = AddPoolDivision(kInfantry, "reserve");
    struct Case {
        const char* what;
        CVQID development;
        CVQID division;
        std::vector<std::string> targets;
        // True where the rows are divisions that could take a brigade, false where they are units,
        // and also false where the list is empty.
        bool divisionMode;
    };
    const Case cases[] = {
        {"a division item joins units of its kind", infantry->GetID(), CVQID(), {"unit:First Army"}, false},
        {"an air item joins an air group below its limit", fighters->GetID(), CVQID(), {"unit:First Air"}, false},
        {"a brigade item lists the divisions that take it", artillery->GetID(), CVQID(), {"division:Guards"}, true},
        {"a building is placed on the map only", factory->GetID(), CVQID(), {}, false},
        {"a convoy item too", convoy->GetID(), CVQID(), {}, false},
        {"a lone brigade lists divisions, not units", CVQID(), lone->GetID(), {"division:Guards"}, true},
        {"a reserve division lists armies", CVQID(), reserve->GetID(), {"unit:First Army"}, false},
    };
    for (const Case& c : cases) {
        ShowPending(c.development, c.division);
        // Compares the complete list in order, so an extra target fails the case just as a missing
        // one does.
        EXPECT_EQ(Targets(), c.targets) << c.what;
        EXPECT_EQ(Single().IsDivisionMode(), c.divisionMode) << c.what;
    }
    // An air group at the rules' limit is not offered.
    Named(m_air.AddDivision(kFighter, "More fighters"));
    // The group now holds two fighter divisions, which is the limit of 2.0 set in the rules, so
    // showing the same item again finds no unit.
    ShowPending(fighters->GetID(), CVQID());
    EXPECT_TRUE(Targets().empty()) << "the air group is full";
}

// Follows a pool division from the chosen row through the OK button and the posted event into the
// army.
TEST_F(DeploymentWindowTest, OkPlacesTheDivisionIntoTheChosenUnit) {
    CDivision* reserve = AddPoolDivision(kInfantry, "reserve");
    ShowPending(CVQID(), reserve->GetID());
    ChooseFirstTarget();
    // Drops the types noted while the window was shown and the row chosen, so the check below sees
    // just what the click caused.
    TakeTypes();
    Click(Single(), Single().GetOkButton());
    EXPECT_TRUE(Has(TakeTypes(), _CVQEVT_ADD_DIVISION_));
    EXPECT_EQ(reserve->m_unit, &m_army) << "the division joined the army";
    EXPECT_FALSE(InPool(reserve));
    EXPECT_EQ(m_player->m_activeWindowNumber, 17) << "back to the force pool";
}

// A lone brigade is stored as a division, yet OK has to post the brigade event for it and not the
// division event.
TEST_F(DeploymentWindowTest, OkAttachesALoneBrigadeToTheChosenDivision) {
    CDivision* lone = AddPoolBrigade(kArtillery);
    ShowPending(CVQID(), lone->GetID());
    ChooseFirstTarget();
    TakeTypes();
    Click(Single(), Single().GetOkButton());
    EXPECT_TRUE(Has(TakeTypes(), _CVQEVT_ADD_BRIGADE_));
    EXPECT_EQ(m_player->m_activeWindowNumber, 17);
}

// A produced brigade comes from a production item and not from the pool, so OK posts the deploy
// event and the division gets its brigade from that.
TEST_F(DeploymentWindowTest, OkDeploysAProducedBrigadeThroughTheProductionRequest) {
    auto* artillery = AddItem<CBrigadeDevelopment>("artillery item");
    artillery->type = kArtillery;
    artillery->size = 2;  // a run of two stays in the queue after the first
    ShowPending(artillery->GetID(), CVQID());
    ChooseFirstTarget();
    TakeTypes();
    Click(Single(), Single().GetOkButton());
    EXPECT_TRUE(Has(TakeTypes(), _CVQEVT_DEPLOY_DEVELOPMENT_));
    // One of the run of two has been delivered. The item is therefore still in the queue, and the
    // pointer can be read here.
    EXPECT_EQ(artillery->done, 1);
    EXPECT_EQ(m_armyDivision->GetBrigadeType(), kArtillery);
}

// The window is drawn and does list the army, but no row is clicked. The army must not be taken as
// a default.
TEST_F(DeploymentWindowTest, OkWithoutAChosenTargetPostsNothing) {
    CDivision* reserve = AddPoolDivision(kInfantry, "reserve");
    ShowPending(CVQID(), reserve->GetID());
    Single().Draw(0);
    TakeTypes();
    Click(Single(), Single().GetOkButton());
    EXPECT_FALSE(Has(TakeTypes(), _CVQEVT_ADD_DIVISION_));
    EXPECT_TRUE(InPool(reserve));
}

// Province 2 is the player's own land and holds just the air group, so an army found there
// afterwards must come from the click.
TEST_F(DeploymentWindowTest, AMapClickMakesOneUnitAndAddsTheDivision) {
    CDivision* reserve = AddPoolDivision(kInfantry, "reserve");
    ShowPending(CVQID(), reserve->GetID());
    Single().Draw(0);
    TakeTypes();
    EXPECT_EQ(ClickMap(Single(), 2), kEventConsumed);
    const std::vector<int> types = TakeTypes();
    // Both searches give the first occurrence. The assertions below rule out the end of the list,
    // without which comparing the two positions would mean nothing.
    const auto create = std::find(types.begin(), types.end(), _CVQEVT_CREATE_ARMY_);
    const auto add = std::find(types.begin(), types.end(), _CVQEVT_ADD_DIVISION_);
    ASSERT_NE(create, types.end());
    ASSERT_NE(add, types.end());
    EXPECT_LT(create - types.begin(), add - types.begin()) << "the unit exists before the division joins it";
    CVQUnit* made = OnlyNewUnitIn(2);
    ASSERT_NE(made, nullptr);
    // The division joined the very unit that was created, not another army.
    EXPECT_EQ(reserve->m_unit, made);
    EXPECT_EQ(m_player->m_activeWindowNumber, 17);
}

// A refused click has to leave both sides unchanged: the division stays in the pool and no empty
// unit is left in the province.
TEST_F(DeploymentWindowTest, AMapClickWhereNothingMayStandDoesNothing) {
    CDivision* fighters = AddPoolDivision(kFighter, "reserve fighters");
    CDivision* lone = AddPoolBrigade(kArtillery);
    struct Case {
        const char* what;
        CDivision* division;
        int province;
    };
    // Province 1 is the player's own but has no air base, while province 4 belongs to country 2.
    // The brigade is tried on the player's own land, so its kind is the only reason for refusing
    // it.
    const Case cases[] = {
        {"an air division without an air base", fighters, 1},
        {"the other country's land", fighters, 4},
        {"a lone brigade is never placed by the map", lone, 1},
    };
    // The fighter division serves two cases, which works because the first must leave it in the
    // pool.
    for (const Case& c : cases) {
        ShowPending(CVQID(), c.division->GetID());
        Single().Draw(0);
        ClickMap(Single(), c.province);
        EXPECT_TRUE(InPool(c.division)) << c.what;
        EXPECT_EQ(OnlyNewUnitIn(c.province), nullptr) << c.what;
    }
}

TEST_F(DeploymentWindowTest, MapModeFiveMarksThePendingDivisionsPlaces) {
    CDivision* fighters = AddPoolDivision(kFighter, "reserve fighters");
    // Starts from a mode other than 5, so that finding 5 afterwards can only come from showing the
    // window.
    SetMapMode(1, 1);
    ShowPending(CVQID(), fighters->GetID());
    EXPECT_EQ(g_mapMode, 5);
    // Either of these two colour slots counts as marked.
    const auto marked = [&](int id) { return m_map[id].colourSlot == 1 || m_map[id].colourSlot == 33; };
    EXPECT_TRUE(marked(2)) << "the air base";
    EXPECT_FALSE(marked(1)) << "no air base";
    EXPECT_FALSE(marked(4)) << "the other country's land";
    // Showing window 0 closes the deployment window, and closing is what restores the map mode.
    m_player->ShowWindow(0);
    EXPECT_NE(g_mapMode, 5) << "closing gives back the map mode";
    // The multi window marks the places of the picked divisions.
    m_player->m_pickedDivisions.AddTail(fighters->GetID());
    // The division was picked before this call because the places are marked as the window opens.
    m_player->ShowWindow(CMultiDeploymentWindow::kWindowNumber);
    EXPECT_EQ(g_mapMode, 5);
    EXPECT_TRUE(marked(2));
    EXPECT_FALSE(marked(1));
    m_player->ShowWindow(0);
    EXPECT_TRUE(m_player->m_pickedDivisions.IsEmpty()) << "the multi window forgets the picks when it closes";
}

// One click has to sort a mixed selection into units by kind, respect the air group limit and
// leave out what the province cannot hold.
TEST_F(DeploymentWindowTest, MultiDeploymentMakesUnitsOfEachDivisionsOwnKind) {
    CDivision* landA = AddPoolDivision(kInfantry, "land A");
    CDivision* fighterB = AddPoolDivision(kFighter, "fighter B");
    CDivision* landC = AddPoolDivision(kInfantry, "land C");
    CDivision* fighterD = AddPoolDivision(kFighter, "fighter D");
    CDivision* fighterE = AddPoolDivision(kFighter, "fighter E");
    CDivision* ship = AddPoolDivision(kDestroyer, "ship");
    auto* factory = AddItem<CProvinceDevelopment>("factory");
    factory->type = kBuildingTypeIndustry;
    // The kinds are deliberately mixed: land C comes after a fighter and must still join land A,
    // so grouping cannot depend on neighbouring picks.
    for (CDivision* d : {landA, fighterB, landC, fighterD, fighterE, ship}) m_player->m_pickedDivisions.AddTail(d->GetID());
    m_player->m_pickedDevelopments.AddTail(factory->GetID());
    m_player->ShowWindow(CMultiDeploymentWindow::kWindowNumber);
    Multi().Draw(0);
    // Province 2 has an air base but no port, so armies and air groups can stand here and the ship
    // cannot.
    ClickMap(Multi(), 2);
    // The land divisions share one army; the air group holds at most two, so the third fighter
    // gets a group of its own; the ship cannot stand here and stays picked.
    ASSERT_NE(landA->m_unit, nullptr);
    EXPECT_TRUE(landA->m_unit->IsArmy());
    EXPECT_EQ(landC->m_unit, landA->m_unit);
    // Exactly the two land divisions are in the new army; the First Army in province 1 took no
    // part.
    EXPECT_EQ(landA->m_unit->m_divisions.size(), 2u);
    ASSERT_NE(fighterB->m_unit, nullptr);
    EXPECT_TRUE(fighterB->m_unit->IsAir());
    EXPECT_EQ(fighterD->m_unit, fighterB->m_unit);
    ASSERT_NE(fighterE->m_unit, nullptr);
    // Fighters B and D fill the first group to its limit of two, which pushes E into another one.
    EXPECT_NE(fighterE->m_unit, fighterB->m_unit);
    EXPECT_EQ(ship->m_unit, nullptr);
    EXPECT_TRUE(m_player->m_pickedDivisions.Contains(ship->GetID())) << "a division that cannot stand here stays picked";
    // The production item is dropped from the picks, unlike the ship, which remains for another
    // click.
    EXPECT_TRUE(m_player->m_pickedDevelopments.IsEmpty()) << "every picked item leaves the list at the click";
}

}  // namespace
