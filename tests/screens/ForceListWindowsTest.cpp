// The army, navy and air lists, the kills windows and the combat list: grouping by place, the
// order of sunk ships, the sorts of battles and the refills when something has gone.
#include "DeployWorld.h"

#include "combat/Combat.h"
#include "combat/CombatKinds.h"
#include "combat/CombatList.h"
#include "engine/widgets/NewListBox.h"
#include "events/VQEvent.h"
#include "events/EventCatalogue.h"
#include "engine/widgets/InterfaceButton.h"
#include "screens/CombatInfoSlot.h"
#include "screens/DivisionSlot.h"
#include "screens/ForceListWindows.h"
#include "screens/ProvinceListSlot.h"
#include "screens/UnitInfoSlot.h"

namespace {

// Fills the player's list windows and compares their rows, turned into short strings, with the
// expected order. The fixture adds a second army and an enemy to the base world, and its helpers
// sink ships and start battles. A test usually changes the world, shows a window, then rebuilds or
// ticks it before reading the rows. Provinces, the player's unit list and the sunk-ship list all
// hold plain pointers into the fixture, so the destructor has to unhook everything before the
// members go.
class ForceListWindowsTest : public CDeployWorld {
protected:
    ForceListWindowsTest() : m_secondArmy(1), m_enemy(2) {
        m_secondArmy.AssignNewID();
        m_secondArmy.SetName("Second Army");
        Named(m_secondArmy.AddDivision(kInfantry, "Reserves"));
        // The list gets the address of a fixture member, so the army has to leave it before the
        // fixture ends. The enemy is never put into the player's list.
        m_player->GetUnitList().AddTail(&m_secondArmy);
        m_enemy.AssignNewID();
        Named(m_enemy.AddDivision(kInfantry, "Raiders"));
    }
    ~ForceListWindowsTest() override {
        // The two vectors run in parallel: entry i of m_attackers is the unit that was added to
        // battle i. Units leave their battles before the battles are deleted. A test may already
        // have removed the enemy itself, so this removal can be the second one for the same
        // battle.
        for (size_t i = 0; i < m_battles.size(); ++i) {
            m_battles[i]->RemoveUnit(m_attackers[i], true);
            m_battles[i]->RemoveUnit(&m_enemy, false);
        }
        CProvinceFixture::DeleteCombats();
        // The list only borrows the ships that m_ships owns. It is emptied here because m_ships is
        // destroyed right after this body.
        m_rules.sunkShips.RemoveAll();
        // Several tests take the army out of the list themselves, so this also runs when it is no
        // longer there.
        m_player->GetUnitList().Remove(&m_secondArmy);
        m_secondArmy.SetLocation(0);
        m_enemy.SetLocation(0);
    }
    template <class W>
    W& Show(int number) {
        m_player->ShowWindow(number);
        // The cast is unchecked, so the caller must pair W with its own window number. Showing the
        // same number again refills the same window object, so an earlier reference stays usable.
        return *static_cast<W*>(m_player->GetWindow(number));
    }
    // The rows as text: "p<id>" for a province or base header, "u:<name>" for a unit, "-" for a
    // spacer, "d:<name>" for a division.
    static std::vector<std::string> Rows(CNewListBox& list) {
        std::vector<std::string> rows;
        for (auto* node = list.GetHeadNode(); node; node = node->next) {
            CNewListBoxEntry* row = node->value;
            if (const auto* province = dynamic_cast<const CIWProvSlot*>(row))
                rows.push_back("p" + std::to_string(province->GetProvince()));
            else if (const auto* base = dynamic_cast<const CIWBaseSlot*>(row))
                rows.push_back("p" + std::to_string(base->GetProvince()));
            else if (const auto* unit = dynamic_cast<const CIWUnitInfoSlot*>(row))
                rows.push_back(std::string("u:") + static_cast<CVQUnit*>(LookupDynamicObject(unit->GetUnitId()))->GetName());
            else if (const auto* division = dynamic_cast<CIWDivisionSlot*>(row))
                rows.push_back(std::string("d:") + division->FindDivision()->GetName());
            else
                rows.push_back("-");
        }
        return rows;
    }
    // A ship sunk by the division.
    CDivision* Sunk(const char* name, const CDivision& sinker) {
        auto ship = MakeDivision(kDestroyer, name);
        ship->AssignNewID();
        ship->m_sunkBy = sinker.GetID();
        ship->m_country = 2;
        // Taken before the move, which leaves the smart pointer empty. The ship then belongs to
        // m_ships, while sunkShips gets the plain pointer at its tail, so ships stand there in the
        // order they were sunk.
        CDivision* made = ship.get();
        m_ships.push_back(std::move(ship));
        m_rules.sunkShips.AddTail(made);
        return made;
    }
    // A battle in the province: the attacker (the player's army unless named) against the enemy.
    CVQCombat& Battle(int type, int province, CVQUnit* attacker = nullptr) {
        // Ids count up from 9300 with the number of battles, so a test's fourth battle gets 9303.
        // The battle made by hand on the second map uses 9390 to stay clear of them.
        std::unique_ptr<CVQCombat> made =
            MakeCombat(type, CVQID(kIdTypeFirstDynamic, 9300 + static_cast<int>(m_battles.size())), province);
        CVQCombat& battle = *made;
        // The province's list takes the battle over here. The reference above was taken first, and
        // m_battles keeps only a plain pointer.
        m_map[province].MakeCombatList().AddTail(made.release());
        battle.AddUnit(attacker ? attacker : &m_army, true);
        battle.AddUnit(&m_enemy, false);
        m_battles.push_back(&battle);
        // Records the unit really used, after the default is applied, so that the destructor
        // removes the same one.
        m_attackers.push_back(attacker ? attacker : &m_army);
        return battle;
    }
    // Gives one province per battle row, top first, so a province with two battles appears twice.
    // Rows of other kinds are skipped.
    std::vector<int> BattleProvinces(CCombatListWindow& window) {
        std::vector<int> provinces;
        for (auto* node = window.GetList().GetHeadNode(); node; node = node->next)
            if (const auto* row = dynamic_cast<const CIWCombatInfoSlot*>(node->value))
                provinces.push_back(static_cast<CVQCombat*>(LookupDynamicObject(row->GetBattleId()))->GetProvince());
        return provinces;
    }

    CVQLandUnit m_secondArmy;
    CVQLandUnit m_enemy;
    std::vector<std::unique_ptr<CDivision>> m_ships;
    std::vector<CVQCombat*> m_battles;
    std::vector<CVQUnit*> m_attackers;
};

TEST_F(ForceListWindowsTest, ArmiesAreGroupedOncePerProvince) {
    m_secondArmy.SetLocation(1);
    auto& list = Show<CArmyListWindow>(CArmyListWindow::kWindowNumber);
    // Both armies stand in province 1, so one header serves them both.
    EXPECT_EQ(Rows(list.GetList()), (std::vector<std::string>{"p1", "u:First Army", "u:Second Army"}));
    m_secondArmy.SetLocation(0);
    list.Rebuild();
    EXPECT_EQ(Rows(list.GetList()), (std::vector<std::string>{"p1", "u:First Army"})) << "an army in province 0 is not listed";
    m_secondArmy.SetLocation(2);
    list.Rebuild();
    // The spacer stands between two groups, and none follows the last.
    EXPECT_EQ(Rows(list.GetList()), (std::vector<std::string>{"p1", "u:First Army", "-", "p2", "u:Second Army"}));
}

TEST_F(ForceListWindowsTest, AirBasesWithoutUnitsAndPortlessFleetBases) {
    m_map[1].AddBuilding(kBuildingTypeAirBase, 1.0f);
    auto& air = Show<CAirListWindow>(CAirListWindow::kWindowNumber);
    // The empty base in province 1 comes after the one in province 2, so the rows here don't
    // follow the province numbers.
    EXPECT_EQ(Rows(air.GetList()), (std::vector<std::string>{"p2", "u:First Air", "-", "p1"}))
        << "an owned air base without air units still has its header";
    auto& navy = Show<CNavyListWindow>(CNavyListWindow::kWindowNumber);
    EXPECT_EQ(Rows(navy.GetList()), (std::vector<std::string>{"p3", "u:Home Fleet"}));
    m_fleet.SetBase(2);  // no port there
    navy.Rebuild();
    // The header of province 3 stays although its only fleet has left, just as an empty air base
    // keeps its own.
    EXPECT_EQ(Rows(navy.GetList()), (std::vector<std::string>{"p3"})) << "a fleet based without a port is not listed";
}

TEST_F(ForceListWindowsTest, AListWithAGoneUnitIsRebuiltAtTheNextEvent) {
    m_secondArmy.SetLocation(1);
    auto& list = Show<CArmyListWindow>(CArmyListWindow::kWindowNumber);
    ASSERT_EQ(list.GetList().GetCount(), 3);
    // The army leaves the player's list, then the province, and last gives up its id, so the id
    // kept in the shown row no longer leads to a unit.
    m_player->GetUnitList().Remove(&m_secondArmy);
    m_secondArmy.SetLocation(0);
    m_secondArmy.ClearID();
    Tick(list);
    EXPECT_EQ(Rows(list.GetList()), (std::vector<std::string>{"p1", "u:First Army"}));
}

TEST_F(ForceListWindowsTest, KillsFollowTheFleetsDivisionOrder) {
    CDivision* second = Named(m_fleet.AddDivision(kDestroyer, "Second Flotilla"));
    CDivision* first = m_fleet.m_divisions.front().get();
    Sunk("Victim A", *second);
    Sunk("Victim B", *first);
    Sunk("Victim C", *second);
    Sunk("Sunk by others", *m_armyDivision);
    m_player->m_killsUnit = m_fleet.GetID();
    auto& unitKills = Show<CUnitKillsWindow>(CUnitKillsWindow::kWindowNumber);
    // Ships are grouped by the fleet's division order and keep the sinking order within a
    // division. The first division sank B and the second A and C, which gives B, A, C although A
    // was sunk first. The army's victim is left out.
    EXPECT_EQ(Rows(unitKills.GetList()), (std::vector<std::string>{"d:Victim B", "d:Victim A", "d:Victim C"}));
    // This window takes its division from m_pendingDivision, while the fleet's window above reads
    // m_killsUnit.
    m_player->m_pendingDivision = second->GetID();
    auto& divisionKills = Show<CKillsWindow>(CKillsWindow::kWindowNumber);
    EXPECT_EQ(Rows(divisionKills.GetList()), (std::vector<std::string>{"d:Victim A", "d:Victim C"}));
    m_player->m_killsUnit = CVQID(kIdTypeFirstDynamic, 77777);
    Show<CUnitKillsWindow>(CUnitKillsWindow::kWindowNumber);
    EXPECT_EQ(unitKills.GetList().GetCount(), 0) << "a fleet that is gone lists nothing";
}

TEST_F(ForceListWindowsTest, BattlesSortByKindKeepingProvinceOrder) {
    m_map[1].SetName("Zeta");
    // The lower-case name shows that sorting by name ignores case: alpha, Mu, Zeta gives 2, 3, 3,
    // 1, while a plain byte comparison would put alpha last.
    m_map[2].SetName("alpha");
    m_map[3].SetName("Mu");
    for (int id : {1, 2, 3}) m_map[id].visible = 1;
    Battle(2, 1);
    Battle(1, 2);
    Battle(1, 3);
    Battle(4, 3);
    auto& window = Show<CCombatListWindow>(CCombatListWindow::kWindowNumber);
    struct Case {
        int sort;
        std::vector<int> provinces;
    };
    // Each kind sort moves its own type to the front and leaves the rest in province order. Land
    // first takes the type 1 battles in 2 and 3, then type 2 in 1 and type 4 in 3, giving 2, 3, 1,
    // 3. Sorting the previous by-name order 2, 3, 3, 1 instead would leave province 1 last, so
    // each sort has to start again from province order.
    const Case cases[] = {
        {CCombatListWindow::kByName, {2, 3, 3, 1}},
        {CCombatListWindow::kLandFirst, {2, 3, 1, 3}},
        {CCombatListWindow::kNavalFirst, {1, 2, 3, 3}},
        {CCombatListWindow::kBombardmentFirst, {3, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        window.Draw(0);
        Click(window, window.GetSortButton(c.sort));
        EXPECT_EQ(window.GetSort(), c.sort);
        EXPECT_EQ(BattleProvinces(window), c.provinces) << "sort " << c.sort;
    }
}

TEST_F(ForceListWindowsTest, AnEndedBattleLeavesTheListAtTheNextInput) {
    for (int id : {1, 2}) m_map[id].visible = 1;
    Battle(1, 1);
    CVQCombat& ending = Battle(1, 2);
    auto& window = Show<CCombatListWindow>(CCombatListWindow::kWindowNumber);
    ASSERT_EQ(window.GetList().GetCount(), 2);
    // Taking away one side is enough to end the battle. The window reports itself stale at once,
    // but its rows change only with the next event.
    ending.RemoveUnit(&m_enemy, false);
    EXPECT_TRUE(window.IsStale());
    Tick(window);
    EXPECT_EQ(BattleProvinces(window), (std::vector<int>{1}));
    EXPECT_FALSE(window.IsStale());
}

TEST_F(ForceListWindowsTest, BattlesInNewProvincesAndOnAnotherMapAreFollowed) {
    for (int id : {1, 2, 3}) m_map[id].visible = 1;
    Battle(1, 1);
    auto& window = Show<CCombatListWindow>(CCombatListWindow::kWindowNumber);
    ASSERT_EQ(BattleProvinces(window), (std::vector<int>{1}));
    Battle(2, 3);  // province 3 had no battle yet
    EXPECT_TRUE(window.IsStale());
    Tick(window);
    EXPECT_EQ(BattleProvinces(window), (std::vector<int>{1, 3}));
    EXPECT_FALSE(window.IsStale());
    {
        // Another map of the same size while this one lives: only its battle counts.
        CProvinceFixture other(g_provinceCount);
        other[2].visible = 1;
        std::unique_ptr<CVQCombat> made = MakeCombat(1, CVQID(kIdTypeFirstDynamic, 9390), 2);
        CVQCombat& battle = *made;
        other[2].MakeCombatList().AddTail(made.release());
        battle.AddUnit(&m_secondArmy, true);
        battle.AddUnit(&m_enemy, false);
        const std::vector<CVQCombat*> listed = CCombatListWindow::ListedBattles();
        EXPECT_EQ(listed, std::vector<CVQCombat*>{&battle});
        // The window still shows the first map's two battles, which no longer match what would be
        // listed now.
        EXPECT_TRUE(window.IsStale());
        // The second map's battle has to be cleared while that map is still the current one. The
        // first map's two battles must survive this, as the last check of the test confirms.
        battle.RemoveUnit(&m_secondArmy, true);
        battle.RemoveUnit(&m_enemy, false);
        CProvinceFixture::DeleteCombats();
    }
    EXPECT_FALSE(window.IsStale()) << "back on the first map";
    EXPECT_EQ(CCombatListWindow::ListedBattles().size(), 2u);
}

TEST_F(ForceListWindowsTest, BattlesOutOfSightAreNotListed) {
    m_map[1].visible = 0;
    m_player->GetUnitList().Remove(&m_secondArmy);
    m_secondArmy.SetOwner(2);
    m_secondArmy.SetLocation(1);
    // The second army now belongs to country 2, so no unit of the player takes part. The default
    // attacker would have been the player's own army.
    Battle(1, 1, &m_secondArmy);
    EXPECT_TRUE(CCombatListWindow::ListedBattles().empty()) << "another country's battle in a province the player does not see";
    m_map[1].visible = 1;
    // The list is worked out anew at each call, so the changed visibility counts without any
    // window being shown.
    EXPECT_EQ(CCombatListWindow::ListedBattles().size(), 1u);
}

// The combat list button follows the list: off while no battle would be listed.
TEST_F(ForceListWindowsTest, TheCombatListButtonIsOnOnlyWhileABattleWouldBeListed) {
    CVQInterfaceBaseBtn* button = GetInterfaceButton(*m_player->m_buttonTable, 30);
    ASSERT_NE(button, nullptr);
    // One tick event serves all the checks. The button is read only after the player has handled
    // it again.
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, m_player->GetID());
    m_player->HandleEvent(&tick);
    EXPECT_TRUE(button->IsDisabled()) << "no battle";
    m_map[1].visible = 0;
    m_player->GetUnitList().Remove(&m_secondArmy);
    m_secondArmy.SetOwner(2);
    m_secondArmy.SetLocation(1);
    Battle(1, 1, &m_secondArmy);
    m_player->HandleEvent(&tick);
    EXPECT_TRUE(button->IsDisabled()) << "a battle out of sight";
    m_map[1].visible = 1;
    m_player->HandleEvent(&tick);
    EXPECT_FALSE(button->IsDisabled()) << "the same battle seen";
}

// The force pool button: on while a leader waits for a unit or a pool division is ready.
TEST_F(ForceListWindowsTest, TheForcePoolButtonIsOnWhileSomethingWaitsToBePlaced) {
    CVQInterfaceBaseBtn* button = GetInterfaceButton(*m_player->m_buttonTable, 31);
    ASSERT_NE(button, nullptr);
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, m_player->GetID());
    // Leaders of the player without a unit keep it on; set them aside for the first look.
    std::vector<CVQLeader*> waiting;
    // Only living leaders are collected, so clearing m_dead for all of them at the end restores
    // exactly what was there. The checks in between are EXPECTs, which don't leave the test when
    // they fail, so the restore is still reached.
    for (const auto& leader : g_leaders)
        if (leader && leader->m_countryId == 1 && !leader->m_unit && !leader->m_dead) waiting.push_back(leader.get());
    for (CVQLeader* leader : waiting) leader->m_dead = true;
    m_player->HandleEvent(&tick);
    EXPECT_TRUE(button->IsDisabled()) << "nothing waits";
    CDivision* later = AddPoolDivision(0, "later", false);
    m_player->HandleEvent(&tick);
    EXPECT_TRUE(button->IsDisabled()) << "a division that is not ready yet";
    // A date equal to today already counts as ready.
    later->m_date = GetCurrentDate();
    m_player->HandleEvent(&tick);
    EXPECT_FALSE(button->IsDisabled()) << "the division is ready";
    // Holding the division back overrides its date. It also leaves nothing else waiting, so the
    // leader added next is the only thing that can switch the button on.
    later->m_heldBack = true;
    m_player->HandleEvent(&tick);
    EXPECT_TRUE(button->IsDisabled()) << "held back";
    auto leader = std::make_unique<CVQLeader>();
    leader->m_countryId = 1;
    leader->m_country = m_player.get();
    leader->m_startYear = 1900;
    leader->m_endYear = 2000;
    CVQLeader* free = leader.get();
    g_leaders.push_back(std::move(leader));
    m_player->HandleEvent(&tick);
    EXPECT_FALSE(button->IsDisabled()) << "a leader without a unit";
    // The leader points to this test's player, so it must not stay in the global list after the
    // test. It is found by address, because the list owns it now.
    std::erase_if(g_leaders, [&](const auto& held) { return held.get() == free; });
    for (CVQLeader* leader : waiting) leader->m_dead = false;
}

}  // namespace
