// The convoy windows: the ship buttons and their counts, the ports the creation dialog offers at
// each step, the goods boxes of the edit window and a convoy made through the dialog.
#include "DeployWorld.h"

#include "engine/widgets/GenericButton.h"
#include "military/Convoy.h"
#include "military/ConvoyRoutes.h"
#include "screens/ConvoyWindows.h"
#include "screens/TradeWindow.h"

namespace {

// Besides the deployment world: 5 and 6 the player's overseas land (5 a port onto the sea 7), and
// 8 the capital of country 2, the player's puppet, alone on its island with a port.
class ConvoyWindowsTest : public CDeployWorld {
protected:
    // Builds the map in order: links and ports first, then owners and controllers, and BuildAreas
    // once all of that stands. The pool of 10 free transports and 2 escorts is what the ship
    // button test counts against.
    ConvoyWindowsTest() {
        g_humanPlayerFlags[1] = 1;
        m_map.Link(5, 6);
        m_map.Link(5, 7);
        m_map.SetPort(5, 7);
        m_map.Link(8, 7);
        m_map.SetPort(8, 7);
        for (int id : {5, 6}) {
            m_map[id].SetOwner(m_player.get());
            m_map[id].SetController(m_player.get());
        }
        m_map[8].SetOwner(&m_other);
        m_map[8].SetController(&m_other);
        m_other.capital = 8;
        m_other.overlord = 1;
        BuildAreas();
        m_player->transports = 10.0f;
        m_player->escorts = 2.0f;
    }
    // The window goes before the convoys it lists. The human player flag is global and is cleared
    // so that it does not reach other tests.
    ~ConvoyWindowsTest() override {
        m_window.reset();
        m_player->convoys.DeleteAll();
        g_humanPlayerFlags[1] = 0;
        m_other.overlord = 0;
    }
    // Puts a convoy straight into the player's list, past the dialog and its checks. Its three
    // transports are not taken from the free pool, and the list owns the object from then on.
    CConvoy& AddConvoy(int start, int end, bool supply) {
        auto* convoy = new CConvoy(1);
        convoy->AssignNewID();
        convoy->m_start = start;
        convoy->m_end = end;
        convoy->m_supply = supply;
        convoy->m_transports = 3;
        m_player->convoys.AddTail(convoy);
        return *convoy;
    }
    CConvoyWindow& Open() {
        m_window = std::make_unique<CConvoyWindow>();
        m_window->SetPosition(560, 96);
        // Drawn once before use, since ClickOn reads its target from the positions of the sprites.
        m_window->Draw(0);
        return *m_window;
    }
    // Presses and releases the button at the middle of a sprite and returns the answer to the
    // release. The global mouse position is moved along with the events so that code reading
    // either one agrees. A null sprite fails the test and gives 0.
    static int ClickOn(CSprite& window, CSprite* sprite) {
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return 0;
        const CPoint at = sprite->GetPosition();
        const int x = at.x + sprite->GetFrameWidth() / 2;
        const int y = at.y + sprite->GetFrameHeight() / 2;
        g_mousePos = CPoint(x, y);
        CVQInputEvent down(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
        window.HandleEvent(&down);
        CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        return window.HandleEvent(&up);
    }
    // Clicks only post their requests, so a test has to run the scheduler before it looks for the
    // effect on a convoy.
    static void Run() { g_scheduler.RunAllDue(); }

    std::unique_ptr<CConvoyWindow> m_window;
};

// Buttons 0 and 1 add and remove escorts, 2 and 3 add and remove transports. The convoy starts
// with three transports and no escort, so only button 1 is disabled. With Shift the transports go
// from 3 to 8 and back to 3, and the escorts rise by the two available instead of five.
TEST_F(ConvoyWindowsTest, ShipButtonsFollowWhatThereIsAndShiftAsksForFiveAtMost) {
    CConvoy& convoy = AddConvoy(5, 3, false);
    Open();
    auto* row = dynamic_cast<CIWConvoySlot*>(m_window->GetList().GetHead());
    ASSERT_NE(row, nullptr);
    Tick(*m_player->GetWindow(0));
    // The button states are read after a timer tick, so both the player's window and the convoy
    // window get one first.
    CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
    m_window->HandleEvent(&tick);
    struct Case {
        int button;
        bool enabled;
    };
    const Case states[] = {{0, true}, {1, false}, {2, true}, {3, true}};
    for (const Case& c : states) EXPECT_EQ(!row->GetShipButton(c.button)->IsDisabled(), c.enabled) << c.button;
    struct Click {
        int button;
        int expectedTransports;
        int expectedEscorts;
    };
    g_shiftDown = 1;
    const Click clicks[] = {
        {2, 8, 0},  // five transports of the ten free
        {0, 8, 2},  // two escorts, all there are, not a refused five
        {3, 3, 2},  // five transports back
    };
    for (const Click& c : clicks) {
        m_window->Draw(0);
        ClickOn(*m_window, row->GetShipButton(c.button));
        Run();
        EXPECT_EQ(convoy.m_transports, c.expectedTransports) << "button " << c.button;
        EXPECT_EQ(convoy.m_escorts, c.expectedEscorts) << "button " << c.button;
    }
    g_shiftDown = 0;
    m_window->Draw(0);
    ClickOn(*m_window, row->GetShipButton(1));
    Run();
    EXPECT_EQ(convoy.m_escorts, 1) << "one without Shift";
}

// A supply convoy starts at the home port 3, while resources may come from the overseas port 5 or
// from the puppet's capital 8.
TEST_F(ConvoyWindowsTest, CreationOffersPortsByKindAndStep) {
    struct Case {
        int kind;
        std::vector<int> start;
    };
    const Case cases[] = {
        {CConvoyCreationWindow::kSupply, {3}},
        {CConvoyCreationWindow::kResource, {5, 8}},
    };
    for (const Case& c : cases) {
        CConvoyCreationWindow dialog(c.kind);
        EXPECT_EQ(dialog.ListedProvinces(), c.start) << "kind " << c.kind;
    }
    // A supply convoy already goes to the overseas area, a resource convoy already comes from it.
    AddConvoy(3, 5, true);
    AddConvoy(5, 3, false);
    // The routes are worked out again after the convoys were added by hand, before the dialog is
    // asked what is left to offer.
    CheckConvoyRoutes();
    EXPECT_FALSE(CConvoyWindow::MayCreateSupplyConvoy(*m_player));
    CConvoyCreationWindow resource(CConvoyCreationWindow::kResource);
    EXPECT_EQ(resource.ListedProvinces(), (std::vector<int>{8})) << "only the puppet's capital is left";
}

// Follows the whole path: the first pick changes the offered ports from 3 to 5, the second closes
// the dialog and posts the request, the scheduler creates the convoy, and the next tick opens it
// for editing.
TEST_F(ConvoyWindowsTest, TheSecondPickRequestsTheConvoyAndItOpensForEditing) {
    Open();
    ClickOn(*m_window, m_window->GetSupplyButton());
    ASSERT_NE(m_window->GetCreationWindow(), nullptr);
    for (int step = 0; step < 2; ++step) {
        m_window->Draw(0);
        CConvoyCreationWindow* dialog = m_window->GetCreationWindow();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ListedProvinces(), step == 0 ? std::vector<int>{3} : std::vector<int>{5})
            << "the home port first, then the overseas area";
        CNewListBoxEntry* row = dialog->GetList().GetHead();
        ASSERT_NE(row, nullptr);
        // A point just inside the first row. The event goes to the convoy window, which passes it
        // on to the dialog it holds.
        const int x = row->GetX() + 20;
        const int y = row->GetY() + 10;
        CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        m_window->HandleEvent(&up);
    }
    EXPECT_EQ(m_window->GetCreationWindow(), nullptr) << "the request closes the dialog at once";
    Run();
    ASSERT_EQ(m_player->convoys.GetCount(), 1);
    const CConvoy* made = m_player->convoys.GetHead();
    EXPECT_EQ(made->m_start, 3);
    EXPECT_EQ(made->m_end, 5);
    EXPECT_TRUE(made->m_supply);
    Tick(*m_player->GetWindow(0));
    CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
    m_window->HandleEvent(&tick);
    ASSERT_NE(m_window->GetEditWindow(), nullptr);
    EXPECT_EQ(m_window->GetEditWindow()->GetConvoyId(), made->GetID());
}

// With the destination in another country's hands, only the oil and supplies boxes can be used.
// The second half needs a start that is truly foreign, so country 2 stops being a puppet; the
// click is then ignored and the oil stays on.
TEST_F(ConvoyWindowsTest, GoodsToAForeignPortAndClicksOnlyFromOwnStarts) {
    m_map[5].SetController(&m_other);  // the destination changed hands
    CConvoy& foreignEnd = AddConvoy(3, 5, false);
    m_player->m_convoyToEdit = foreignEnd.GetID();
    CConvoyInfoWindow edit;
    edit.SetPosition(560, 136);
    edit.Draw(0);
    CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
    edit.HandleEvent(&tick);
    const bool enabled[5] = {true, false, false, false, true};  // oil, rare, energy, metal, supplies
    for (int k = 0; k < 5; ++k) EXPECT_EQ(!edit.GetGoodsBox(k)->IsDisabled(), enabled[k]) << "box " << k;
    ClickOn(edit, edit.GetGoodsBox(0));
    Run();
    EXPECT_FALSE(foreignEnd.m_oil) << "the oil box toggled the oil off";
    // A convoy whose start another country (not a puppet) holds takes no clicks.
    m_map[5].SetController(m_player.get());
    m_other.overlord = 0;
    CConvoy& fromAbroad = AddConvoy(8, 3, false);
    m_player->m_convoyToEdit = fromAbroad.GetID();
    CConvoyInfoWindow other;
    other.SetPosition(560, 136);
    other.Draw(0);
    ClickOn(other, other.GetGoodsBox(0));
    Run();
    EXPECT_TRUE(fromAbroad.m_oil);
}

TEST_F(ConvoyWindowsTest, DeletingPostsOneCancelAndAGoneConvoyClosesTheView) {
    CConvoy& convoy = AddConvoy(5, 3, false);
    m_player->m_convoyToEdit = convoy.GetID();
    CConvoyInfoWindow edit;
    edit.SetPosition(560, 136);
    edit.Draw(0);
    // The result is thrown away on purpose: it drops the events recorded so far, so that the
    // cancel found below stems from the click.
    TakeTypes();
    // This answer tells the owner of the view to delete it. It comes at the click, before the
    // cancel has been carried out.
    EXPECT_EQ(ClickOn(edit, edit.GetDeleteButton()), kEventHandledDelete);
    Run();
    EXPECT_TRUE(Has(TakeTypes(), _CVQEVT_CONVOY_CANCEL_));
    CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
    EXPECT_TRUE(m_player->convoys.IsEmpty()) << "the host carried the cancel out";
    // The view has only the convoy's ID to go by, so on a tick it notices that the convoy is gone
    // and asks to be closed. The reference convoy is dead by now.
    EXPECT_EQ(edit.HandleEvent(&tick), kEventHandledDelete) << "the view closes once the convoy has gone";
}

// The trade window creates the manager when its button is clicked and drops it again when the
// mouse is released outside the manager's picture.
TEST_F(ConvoyWindowsTest, TheTradeWindowHostsTheManager) {
    m_player->ShowWindow(CTradeWindow::kWindowNumber);
    auto& trade = *static_cast<CTradeWindow*>(m_player->GetWindow(CTradeWindow::kWindowNumber));
    trade.Draw(0);
    Click(trade, trade.GetConvoyButton());
    ASSERT_NE(trade.GetConvoyWindow(), nullptr);
    trade.Draw(0);
    CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, 5, 5);  // outside the manager's picture
    trade.HandleEvent(&up);
    EXPECT_EQ(trade.GetConvoyWindow(), nullptr);
}

}  // namespace
