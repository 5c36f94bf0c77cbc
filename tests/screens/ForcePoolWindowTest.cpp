// The force pool and its rows: the order of the rows, the picked-kind filter and pick-all, the
// switch to the multi-deployment window, and what a click on a row does.
#include "DeployWorld.h"

#include "engine/widgets/InterfaceButton.h"
#include "engine/widgets/NewListBox.h"
#include "screens/DeploySlots.h"
#include "screens/ForcePoolWindow.h"

#include <functional>

namespace {

// Drives the force pool as a player would, by filling it, showing and drawing it, clicking row
// plates and ticking, then checks the listed names, the picks and the active window number. Clicks
// leave their result in the player object: m_pickedDivisions for picks, and m_pendingDivision or
// m_pendingDevelopment for the window that opens next. Rows can be made again after a pick, so
// tests look them up afresh for each click and draw the pool again after a tick.
class ForcePoolWindowTest : public CDeployWorld {
protected:
    CForcePoolWindow& Pool() { return *static_cast<CForcePoolWindow*>(m_player->GetWindow(CForcePoolWindow::kWindowNumber)); }
    // The names of the listed objects, top first.
    std::vector<std::string> Rows() {
        std::vector<std::string> names;
        for (auto* node = Pool().GetList().GetHeadNode(); node; node = node->next) {
            const auto* row = dynamic_cast<const CIWDeploySlot*>(node->value);
            if (!row) continue;
            // The row keeps only an id. An object that can't be found shows up as "?", so a
            // comparison fails on it instead of crashing.
            const auto* object = dynamic_cast<const CVQObj*>(LookupDynamicObject(row->GetObjectId()));
            names.emplace_back(object ? object->GetName() : "?");
        }
        return names;
    }
    // Finds the row of a division by id. Item rows are never matched, and the result is null when
    // the pool's filter leaves the division out.
    CIWRedeploymentSlot* RowOf(const CDivision* division) {
        for (auto* node = Pool().GetList().GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CIWRedeploymentSlot*>(node->value); row && row->GetObjectId() == division->GetID())
                return row;
        return nullptr;
    }
    void ShowPool() {
        // Drawing follows showing because the tests click and point at rows by their place on the
        // screen.
        m_player->ShowWindow(CForcePoolWindow::kWindowNumber);
        Pool().Draw(0);
    }
};

TEST_F(ForcePoolWindowTest, ReadyDivisionsComeFirstAndItemsAboveThem) {
    AddPoolDivision(kInfantry, "ready 1");
    AddPoolDivision(kInfantry, "late 1", false);
    AddPoolDivision(kFighter, "ready 2");
    AddPoolDivision(kInfantry, "late 2", false);
    auto* first = AddItem<CDivisionDevelopment>("item 1");
    auto* running = AddItem<CDivisionDevelopment>("still in production");
    // State 0 means the item isn't finished, which keeps it out of the pool.
    running->state = 0;
    auto* convoy = AddItem<CConvoyDevelopment>("convoy item");
    auto* placed = AddItem<CProvinceDevelopment>("building with a site");
    // A building that already has its province needs no placing, so it isn't listed.
    placed->location = 2;
    AddItem<CDivisionDevelopment>("item 2");
    (void)first;
    (void)convoy;
    ShowPool();
    // Items and ready divisions are each listed newest first, while divisions still on their way
    // keep the order they were added. The unfinished item, the convoy and the building with a site
    // are missing.
    const std::vector<std::string> expected = {"item 2", "item 1", "ready 2", "ready 1", "late 1", "late 2"};
    EXPECT_EQ(Rows(), expected);
}

TEST_F(ForcePoolWindowTest, APickKeepsOnlyReadyPlaceableDivisionsOfItsKind) {
    CDivision* land = AddPoolDivision(kInfantry, "land");
    AddPoolDivision(kInfantry, "land on its way", false);
    AddPoolDivision(kFighter, "air");
    AddPoolDivision(kInfantry, "other land");
    // The pick is set directly, without a click, so this checks the filter alone.
    m_player->m_pickedDivisions.AddTail(land->GetID());
    g_shiftDown = 1;  // keeps the pool shown
    ShowPool();
    // The fighter is of another kind and the late division isn't ready, so both are dropped. The
    // picked row itself stays listed and is marked.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"other land", "land"}));
    ASSERT_NE(RowOf(land), nullptr);
    EXPECT_TRUE(RowOf(land)->IsMarkedSelected());
}

TEST_F(ForcePoolWindowTest, ShiftPicksWithoutAWindowAndThePlainEventOpensTheMultiWindow) {
    CDivision* land = AddPoolDivision(kInfantry, "land");
    CDivision* lone = AddPoolBrigade(kArtillery);
    ShowPool();
    g_shiftDown = 1;
    Click(Pool(), RowOf(land)->GetPlate());
    EXPECT_EQ(m_player->m_activeWindowNumber, CForcePoolWindow::kWindowNumber) << "Shift keeps the pool";
    EXPECT_TRUE(m_player->m_pickedDivisions.Contains(land->GetID()));
    // The tick lets the pool take in the changed pick, and the drawing places its rows again
    // before the next click.
    Tick(Pool());
    Pool().Draw(0);
    Click(Pool(), RowOf(land)->GetPlate());
    EXPECT_FALSE(m_player->m_pickedDivisions.Contains(land->GetID())) << "a second Shift-click takes the pick back";
    Tick(Pool());
    Pool().Draw(0);
    Click(Pool(), RowOf(land)->GetPlate());
    // The third click has picked the division again. With Shift released, an event that finds a
    // pick waiting is enough to change windows, without another click.
    g_shiftDown = 0;
    Tick(Pool());
    EXPECT_EQ(m_player->m_activeWindowNumber, 24) << "the next plain event opens the multi-deployment window";
    // A brigade opens the single window even with Shift held.
    m_player->ShowWindow(CForcePoolWindow::kWindowNumber);
    Pool().Draw(0);
    g_shiftDown = 1;
    // A lone brigade can't join a multiple pick, so its click goes straight to window 18 and hands
    // the brigade over as the pending division.
    Click(Pool(), RowOf(lone)->GetPlate());
    EXPECT_EQ(m_player->m_activeWindowNumber, 18);
    EXPECT_EQ(m_player->m_pendingDivision, lone->GetID());
}

TEST_F(ForcePoolWindowTest, CtrlPickAddsEveryFittingReadyDivision) {
    CDivision* land = AddPoolDivision(kInfantry, "land");
    CDivision* other = AddPoolDivision(kInfantry, "other land");
    CDivision* air = AddPoolDivision(kFighter, "air");
    ShowPool();
    g_ctrlDown = 1;
    // The click is made on one row only. The other infantry division is added when the pool is
    // made again, so the tick has to come before the checks.
    Click(Pool(), RowOf(land)->GetPlate());
    Tick(Pool());  // the changed row makes the pool again, with the pick-all request
    EXPECT_TRUE(m_player->m_pickedDivisions.Contains(land->GetID()));
    EXPECT_TRUE(m_player->m_pickedDivisions.Contains(other->GetID()));
    EXPECT_FALSE(m_player->m_pickedDivisions.Contains(air->GetID())) << "another kind";
}

TEST_F(ForcePoolWindowTest, APlainClickOpensTheDeploymentWindowForTheRow) {
    CDivision* land = AddPoolDivision(kInfantry, "land");
    CDivision* late = AddPoolDivision(kInfantry, "late", false);
    auto* item = AddItem<CDivisionDevelopment>("item");
    ShowPool();
    Click(Pool(), RowOf(late)->GetPlate());
    EXPECT_EQ(m_player->m_activeWindowNumber, CForcePoolWindow::kWindowNumber) << "a division on its way is not placed yet";
    Click(Pool(), RowOf(land)->GetPlate());
    EXPECT_EQ(m_player->m_activeWindowNumber, 18);
    EXPECT_EQ(m_player->m_pendingDivision, land->GetID());
    // Exactly one of the two pending ids is set: a division's click clears the item's id, and an
    // item's click below clears the division's.
    EXPECT_TRUE(m_player->m_pendingDevelopment.IsNull());
    m_player->ShowWindow(CForcePoolWindow::kWindowNumber);
    Pool().Draw(0);
    // Items stand above divisions, so the only item is the head row.
    auto* itemRow = dynamic_cast<CIWDevelopmentSlot*>(Pool().GetList().GetHead());
    ASSERT_NE(itemRow, nullptr);
    Click(Pool(), itemRow->GetPlate());
    EXPECT_EQ(m_player->m_activeWindowNumber, 18);
    EXPECT_EQ(m_player->m_pendingDevelopment, item->GetID());
    EXPECT_TRUE(m_player->m_pendingDivision.IsNull());
}

TEST_F(ForcePoolWindowTest, ADeployedDivisionLeavesThePoolThroughTheWindows) {
    CDivision* reserve = AddPoolDivision(kInfantry, "reserve");
    ShowPool();
    Click(Pool(), RowOf(reserve)->GetPlate());
    ASSERT_EQ(m_player->m_activeWindowNumber, 18);
    auto& single = *m_player->GetWindow(18);
    single.Draw(0);
    // The map click places the division in province 1 and brings the pool back as the active
    // window.
    ClickMap(single, 1);
    ASSERT_EQ(m_player->m_activeWindowNumber, CForcePoolWindow::kWindowNumber);
    // The division object itself moves from the pool to a unit, so the pointer taken at the start
    // is still good here.
    ASSERT_NE(reserve->m_unit, nullptr);
    EXPECT_EQ(reserve->m_unit->GetLocation(), 1);
    Pool().Draw(0);
    Tick(Pool());
    EXPECT_TRUE(Rows().empty()) << "the placed division is no longer listed";
}

TEST_F(ForcePoolWindowTest, PoolRowRollOverTellsWhyThePlateWaits) {
    CDivision* late = AddPoolDivision(kInfantry, "late", false);
    CDivision* ready = AddPoolDivision(kInfantry, "ready");
    ShowPool();
    const auto plateText = [&](CDivision* division) {
        CVQBtn* plate = RowOf(division)->GetPlate();
        const CPoint at = plate->GetPosition();
        // The point lies 100 right and 40 down from the plate's corner, which is inside the plate.
        // A missing text becomes an empty string, and the last check rejects that.
        const char* text = Pool().GetRollOverText(at.x + 100, at.y + 40);
        return std::string(text ? text : "");
    };
    EXPECT_EQ(plateText(ready), g_text.Lookup("DEV_DEPLOY_IRO"));
    EXPECT_NE(plateText(late), g_text.Lookup("DEV_DEPLOY_IRO"));
    EXPECT_FALSE(plateText(late).empty());
}

// The force pool button of the top bar is on only while the pool window has something to act on;
// a finished production item waiting for its place is enough.
TEST_F(ForcePoolWindowTest, ThePoolButtonIsOnWhileAnythingWaitsInThePool) {
    struct Case {
        const char* what;
        std::function<void()> add;
        bool enabled;
    };
    // Each case gives a name for the failure message, a step that fills the pool, and whether the
    // button should be on. The cases cover both what counts and what looks similar but doesn't,
    // such as an item still in production.
    const Case kCases[] = {
        {"nothing waits", [] {}, false},
        {"a leader without a unit",
         [&] {
             auto leader = std::make_unique<CVQLeader>();
             leader->AssignNewId();
             leader->m_countryId = 1;
             g_leaders.push_back(std::move(leader));
         },
         true},
        {"a ready division", [&] { AddPoolDivision(kInfantry, "ready"); }, true},
        {"a division still on its way", [&] { AddPoolDivision(kInfantry, "late", false); }, false},
        {"only a finished item", [&] { AddItem<CDivisionDevelopment>("finished"); }, true},
        {"an item still in production", [&] { AddItem<CDivisionDevelopment>("running")->state = 0; }, false},
        {"a finished building with its site", [&] { AddItem<CProvinceDevelopment>("sited")->location = 2; }, false},
        {"a finished convoy item", [&] { AddItem<CConvoyDevelopment>("convoy"); }, false},
    };
    // New leaders go to the end of the global list, so cutting it back to this length removes just
    // those. The first case also needs that no leader of the player is waiting at the start.
    const size_t leadersBefore = g_leaders.size();
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, m_player->GetID());
    for (const Case& c : kCases) {
        // Every case starts from an empty pool, so nothing left by the case before can keep the
        // button on.
        m_player->GetDivisions().clear();
        m_player->GetDevelopments().clear();
        g_leaders.resize(leadersBefore);
        c.add();
        m_player->HandleEvent(&tick);
        CVQInterfaceBaseBtn* button = GetInterfaceButton(*m_player->m_buttonTable, 31);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(!button->IsDisabled(), c.enabled) << c.what;
    }
    g_leaders.resize(leadersBefore);
}

}  // namespace
