/*
 * Tests clicks on the unit window's buttons and what follows from them: flags on the unit, the
 * player's selection, the number of the active window, and the events that leave for the server or
 * a network host. The cases share the fixture's player, army, fleet and window. A typical case
 * shows a unit, clicks a button, runs the scheduler where the command is queued, and then reads
 * the result. Selection and unit list hold raw pointers, so cases that make their own units take
 * them out again before those units go.
 */
#include "combat/CombatKinds.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/GenericButton.h"
#include "world/Port.h"

#include "UnitWindowTestSupport.h"
#include "../events/NetworkRole.h"
#include "events/net/NetAuthority.h"
#include "events/net/NetEvent.h"

#include <algorithm>
#include <functional>

namespace {

using UnitWindowCommandsTest = CUnitWindowWorld;

// Division type that gives a fleet room for an army; the loading tests add it to a fleet by hand.
constexpr int kTransportType = 30;

// Copies the selection in list order, so that tests can compare it by index or as a whole. A node
// marked removed can still be linked in the list and is passed over. The pointers are borrowed;
// the caller owns nothing.
std::vector<CVQUnit*> Selected(CVQPlayer& player) {
    std::vector<CVQUnit*> units;
    for (auto* node = player.GetSelection().GetHeadNode(); node; node = node->next)
        if (!node->removed) units.push_back(node->value);
    return units;
}

// Takes each toggle through a whole cycle from whatever value the flag starts with, so the case
// needs no particular default and the flag ends as it began.
TEST_F(UnitWindowCommandsTest, TogglesChangeTheUnitAtOnceAndTheButtonsShowTheirState) {
    struct Case {
        CUnitWindow::EButton button;
        // A pointer to member lets one loop read the flag that belongs to each button, as
        // m_army.*c.flag.
        bool CVQUnit::*flag;
    };
    const Case cases[] = {{CUnitWindow::kPrioritiseButton, &CVQUnit::m_prioritized},
                          {CUnitWindow::kReinforceButton, &CVQUnit::m_canReinforce},
                          {CUnitWindow::kUpgradeButton, &CVQUnit::m_canUpgrade}};
    for (const Case& c : cases) {
        Show(m_army);
        const bool before = m_army.*c.flag;
        Click(m_window->GetButton(c.button));
        EXPECT_NE(m_army.*c.flag, before) << c.button;
        // The next event sets the look: the disabled frame shows the toggle off.
        ClickAt(600, 20);
        EXPECT_EQ(m_window->GetButton(c.button)->IsDisabled(), !(m_army.*c.flag)) << c.button;
        // A second click toggles back: clicks reach the button in its off look.
        m_window->Draw(0);
        Click(m_window->GetButton(c.button));
        EXPECT_EQ(m_army.*c.flag, before) << c.button;
    }
}

// The selection and the active window are read straight after the click, without running the
// scheduler: in single player the new unit is there at once, behind the clicked one in the
// selection.
TEST_F(UnitWindowCommandsTest, ReorganisingOneUnitPostsAnEmptyUnitOfItsKindAndOpensTheReorganisation) {
    Show(m_army);
    Click(m_window->GetButton(CUnitWindow::kReorganiseButton));
    const std::vector<CVQUnit*> selected = Selected(*m_player);
    // An assertion that ends the test, since selected[1] below would be out of range with fewer
    // than two units.
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], &m_army);
    CVQUnit* made = selected[1];
    EXPECT_TRUE(made->IsArmy());
    EXPECT_NE(made->GetID(), m_army.GetID());
    EXPECT_TRUE(made->m_divisions.empty());
    EXPECT_EQ(made->GetLocation(), 1);
    EXPECT_EQ(m_player->m_activeWindowNumber, 7);
    // The country made it; the fixture's list lets its units go without deleting them.
    m_player->GetSelection().Clear();
    // Selection and unit list hold plain pointers, so the unit leaves both, and its location is
    // set to 0, before it is deleted.
    m_player->GetUnitList().Remove(made);
    made->SetLocation(0);
    delete made;
}

// A network client's new unit comes with the host's order: the reorganisation opens then, on the
// unit and the new one, and a click makes one new unit only.
TEST_F(UnitWindowCommandsTest, OnAClientTheReorganisationOpensWhenTheHostsNewUnitArrives) {
    CNetwork network;
    CPeer2Peer peer;
    // The role is given the local network and peer, and goes back to single player below while
    // both still exist.
    SetNetworkRole(ERole::kClient, network, peer);
    m_player->ownedprovinces.push_back(1);  // a country without land annexes itself at a tick
    Show(m_army);
    Click(m_window->GetButton(CUnitWindow::kReorganiseButton));
    ASSERT_EQ(g_scheduler.GetOutgoing().GetCount(), 1);
    // The client's own outgoing packet is turned back into an event, which then plays the host's
    // order. Once the event is built the queue can be emptied.
    std::unique_ptr<CVQEvent> back = g_scheduler.GetOutgoing().GetHead()->CreateEvent(false);  // no network log in the data folder
    g_scheduler.RemoveAll();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), _CVQEVT_CREATE_ARMY_);
    EXPECT_EQ(m_player->m_activeWindowNumber, CUnitWindow::kWindowNumber) << "nothing to reorganise with yet";
    // The event now stands for one that came from the host, so its send flag is off before it is
    // processed here.
    back->SetSend(false);
    back->Process();
    // The player gets one tick after the unit has arrived, and selection and active window are
    // read only after that tick. Before the order came, the active window was still the unit
    // window.
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    m_player->HandleEvent(&tick);
    SetNetworkRole(ERole::kSinglePlayer, network, peer);
    m_player->ownedprovinces.clear();
    const std::vector<CVQUnit*> selected = Selected(*m_player);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], &m_army);
    CVQUnit* made = selected[1];
    EXPECT_TRUE(made->IsArmy() && made->m_divisions.empty());
    EXPECT_EQ(m_player->m_activeWindowNumber, 7);
    m_player->GetSelection().Clear();
    m_player->GetUnitList().Remove(made);
    made->SetLocation(0);
    delete made;
}

// With the last division taken away the army is down to one. The click must then change nothing:
// the button is off, the unit window stays the active one and the army alone stays selected.
TEST_F(UnitWindowCommandsTest, AUnitOfOneDivisionCannotBeReorganised) {
    m_army.TakeDivision(m_army.m_divisions.back().get());
    Show(m_army);
    Click(m_window->GetButton(CUnitWindow::kReorganiseButton));
    EXPECT_TRUE(m_window->GetButton(CUnitWindow::kReorganiseButton)->IsDisabled());
    EXPECT_EQ(m_player->m_activeWindowNumber, CUnitWindow::kWindowNumber);
    EXPECT_EQ(Selected(*m_player), std::vector<CVQUnit*>{&m_army});
}

TEST_F(UnitWindowCommandsTest, UnloadingSelectsTheArmiesAndPutsThemAshoreOnlyInPort) {
    struct Case {
        int fleetAt;
        bool enabled;
        bool ashore;
    };
    // At 4 the army becomes the selection but stays aboard. At 1, which has the port, it is also
    // put ashore, so its carrier is null and its location 1. At 5 the button is shown but
    // disabled, and the fleet stays selected.
    const Case cases[] = {{4, true, false}, {1, true, true}, {5, false, false}};
    for (const Case& c : cases) {
        // The army is taken off the map first, as it is about to be carried; the assertion below
        // then makes sure that loading really set the carrier.
        m_army.SetLocation(0);
        m_fleet.SetLocation(c.fleetAt);
        m_fleet.LoadCarried(&m_army);
        ASSERT_EQ(m_army.m_carrier, &m_fleet);
        Show(m_fleet);
        CVQBtn* unload = m_window->GetButton(CUnitWindow::kUnloadButton);
        ASSERT_TRUE(Shown(unload)) << c.fleetAt;
        Click(unload);
        EXPECT_EQ(!unload->IsDisabled(), c.enabled) << c.fleetAt;
        const std::vector<CVQUnit*> expected = c.enabled ? std::vector<CVQUnit*>{&m_army} : std::vector<CVQUnit*>{&m_fleet};
        EXPECT_EQ(Selected(*m_player), expected) << c.fleetAt;
        EXPECT_EQ(m_army.m_carrier == nullptr, c.ashore) << c.fleetAt;
        if (c.ashore) {
            EXPECT_EQ(m_army.GetLocation(), 1);
        }
        // Both ends of the link are undone by hand: after the rows for 4 and 5 the army is still
        // aboard, and the next row loads it anew.
        m_army.m_carrier = nullptr;
        m_fleet.m_carried.clear();
    }
}

TEST_F(UnitWindowCommandsTest, ShipLoadingAsksTheServerForAFreeFleetAndTellsWhenNoneIsFree) {
    m_fleet.AddDivision(kTransportType, "Ferries");
    m_fleet.SetLocation(1);  // in port
    // Checks the setup first, so that a fleet missing from the port's list fails here and is not
    // mistaken for a refusal.
    ASSERT_TRUE(m_map[1].port->GetFleets().Contains(&m_fleet));
    struct Case {
        bool fleetMoving;
        std::vector<int> sent;
        std::vector<std::string> refusals;
        std::vector<CVQUnit*> selected;
    };
    // An idle fleet gives one load request, no refusal, and the fleet as the selection. With the
    // path {4} the same fleet is moving and not free: no request goes out, the player is told
    // NOTENOUGHROOM and the selection ends empty.
    const Case cases[] = {
        {false, {_CVQEVT_LOAD_ON_SHIP_}, {}, {&m_fleet}},
        {true, {}, {"NOTENOUGHROOM"}, {}},
    };
    for (const Case& c : cases) {
        m_fleet.m_path = c.fleetMoving ? std::vector<int>{4} : std::vector<int>{};
        m_server->types.clear();
        m_player->refusals.clear();
        Show(m_army);
        CVQBtn* load = m_window->GetButton(CUnitWindow::kShipLoadButton);
        ASSERT_TRUE(Shown(load));
        Click(load);
        // The click only queues the request; the test server records its type when the scheduler
        // runs.
        g_scheduler.RunAllDue();
        EXPECT_EQ(m_server->types, c.sent) << c.fleetMoving;
        EXPECT_EQ(m_player->refusals, c.refusals) << c.fleetMoving;
        EXPECT_EQ(Selected(*m_player), c.selected) << c.fleetMoving;
    }
    m_fleet.m_path.clear();
}

// Warships ahead in the port list do not take the army aboard: it boards the first fleet with
// transport room, which the selection then shows.
TEST_F(UnitWindowCommandsTest, ShipLoadingPassesOverAFleetWithoutTransportRoom) {
    m_fleet.SetLocation(1);  // the destroyers, first in port
    CVQNavalUnit ferries(1);
    ferries.AssignNewID();
    ferries.FinishDevelopment();
    ferries.SetName("Ferries");
    ferries.AddDivision(kTransportType, "First ferries");
    ferries.AddDivision(kTransportType, "Second ferries");
    m_player->GetUnitList().AddTail(&ferries);
    ferries.SetLocation(1);
    // The case proves something only if the destroyers come first: with the ferries at the head,
    // code that looked at the first fleet alone would pass too.
    ASSERT_EQ(m_map[1].port->GetFleets().GetHead(), &m_fleet);
    Show(m_army);
    CVQBtn* load = m_window->GetButton(CUnitWindow::kShipLoadButton);
    ASSERT_TRUE(Shown(load));
    Click(load);
    g_scheduler.RunAllDue();
    EXPECT_EQ(m_server->types, std::vector<int>{_CVQEVT_LOAD_ON_SHIP_});
    EXPECT_EQ(Selected(*m_player), std::vector<CVQUnit*>{&ferries});
    // The ferries are a local object, so selection and unit list must let go of them before the
    // test returns.
    m_player->GetSelection().RemoveAll();
    m_player->GetUnitList().Remove(&ferries);
    ferries.SetLocation(0);
}

// Giving the army a controller puts the return button in place of the reorganise button. The click
// on the leader leaves the unit window active, and the click on return sends one event, the change
// of control.
TEST_F(UnitWindowCommandsTest, AnAllysUnitOffersItsReturnInPlaceOfReorganisingAndNoLeaderWindow) {
    m_army.m_controller = 2;
    Show(m_army);
    EXPECT_TRUE(Shown(m_window->GetButton(CUnitWindow::kReturnButton)));
    EXPECT_FALSE(Shown(m_window->GetButton(CUnitWindow::kReorganiseButton)));
    ASSERT_NE(m_window->GetFlag(), nullptr);
    EXPECT_EQ(m_window->GetFlag()->GetPosition().y, 615);
    Click(m_window->GetLeaderButton());
    EXPECT_EQ(m_player->m_activeWindowNumber, CUnitWindow::kWindowNumber);
    Click(m_window->GetButton(CUnitWindow::kReturnButton));
    g_scheduler.RunAllDue();
    EXPECT_EQ(m_server->types, std::vector<int>{_CVQEVT_SET_UNIT_CONTROL_});
}

TEST_F(UnitWindowCommandsTest, AUnitInBattleKeepsItsLeaderAndTakesNoOrders) {
    CVQLandUnit enemy(2);
    enemy.AssignNewID();
    enemy.AddDivision(0, "Raiders");
    std::unique_ptr<CVQCombat> made = MakeCombat(kBattleLand, CVQID(kIdTypeFirstDynamic, 9100), 1);
    CVQCombat& battle = *made;
    // The province's list takes over the combat here, while the reference battle stays usable
    // until DeleteCombats at the end.
    m_map[1].MakeCombatList().AddHead(made.release());
    battle.AddUnit(&enemy, true);
    battle.AddUnit(&m_army, false);
    Show(m_army);
    // The leader sits where the battle row is not.
    Click(m_window->GetLeaderButton());
    EXPECT_EQ(m_player->m_activeWindowNumber, CUnitWindow::kWindowNumber);
    // The click finds the button off and no order panel opens for the army.
    Click(m_window->GetButton(CUnitWindow::kOrderButton));
    EXPECT_TRUE(m_window->GetButton(CUnitWindow::kOrderButton)->IsDisabled());
    EXPECT_EQ(m_window->GetOrderPanel(CUnitWindow::kArmyPanel), nullptr);
    // Both units leave the combat before it is deleted, each with the side flag it was added with.
    // The enemy is a local object and the army belongs to the fixture, so neither may stay listed
    // there.
    battle.RemoveUnit(&enemy, true);
    battle.RemoveUnit(&m_army, false);
    CProvinceFixture::DeleteCombats();
}

TEST_F(UnitWindowCommandsTest, TheLeaderButtonFollowsANewLeaderAtTheNextEvent) {
    Show(m_army);
    // With no leader assigned, the window shows the unit's own default leader.
    EXPECT_EQ(m_window->GetShownLeader(), &m_army.GetDefaultLeader());
    CVQLeader general;
    m_army.m_leader = &general;
    // Assigning the pointer does not tell the window anything; a click away from the buttons is
    // the event at which it looks at the leader again.
    ClickAt(600, 20);
    EXPECT_EQ(m_window->GetShownLeader(), &general);
    m_window->Draw(0);
    Click(m_window->GetLeaderButton());
    EXPECT_EQ(m_player->m_activeWindowNumber, 8);
    // The general is a local object, so the army drops its pointer before he goes.
    m_army.m_leader = nullptr;
}

// On a network client, every command the window sends for the player's own units leaves as a
// block the host takes from that client: the toggles, standing and scorching, the reorganisation's
// new unit, loading onto ships, unloading in port, the return of a unit an ally commands, and the
// rename on closing.
TEST_F(UnitWindowCommandsTest, OnAClientEveryCommandTheWindowSendsPassesTheHostsCheck) {
    constexpr int kClientSlot = 1;
    CNetwork network;
    CPeer2Peer peer;
    SetNetworkRole(ERole::kClient, network, peer);
    // This client's own generator, whose fresh identities the host takes from it; the world's
    // objects are known again under identities of that generator.
    SetIDGenerator(CVQID(), kClientSlot);
    for (CVQUnit* unit : Units()) {
        unit->AssignNewID();
        for (auto& division : unit->m_divisions) division->AssignNewID();
    }
    m_player->ownedprovinces.push_back(1);  // a country without land annexes itself at a tick
    // Transport room for the loading case; the new division also gets an identity from the
    // client's generator.
    m_fleet.AddDivision(kTransportType, "Ferries")->AssignNewID();
    SPlayerSlot slot;
    // The slot tells the host's check who is sending: the player number matches the one given to
    // the generator, and the country is the player's own.
    slot.playerNumber = kClientSlot;
    slot.country = m_player->GetIndex();
    // Builds an action to be run later, after the case's setUp. The unit is captured by address
    // and the button by value, because the parameters are gone by then. A failed ASSERT_TRUE in it
    // leaves only the action, not the whole test.
    auto click = [this](CVQUnit& shown, CUnitWindow::EButton button) {
        return [this, unit = &shown, button] {
            Show(*unit);
            ASSERT_TRUE(Shown(m_window->GetButton(button))) << button;
            Click(m_window->GetButton(button));
        };
    };
    // An empty setUp means that the common starting state is enough. The type is the event that
    // must be among those the action sends.
    struct Case {
        const char* label;
        std::function<void()> setUp;
        std::function<void()> act;
        int type;
    };
    const Case cases[] = {
        {"prioritise", {}, click(m_army, CUnitWindow::kPrioritiseButton), _CVQEVT_PRIO_UNIT_},
        {"reinforce", {}, click(m_army, CUnitWindow::kReinforceButton), _CVQEVT_CAN_REINFORCE_UNIT_},
        {"upgrade", {}, click(m_army, CUnitWindow::kUpgradeButton), _CVQEVT_CAN_UPGRADE_UNIT_},
        {"scorched earth", {}, click(m_army, CUnitWindow::kScorchedEarthButton), _CVQEVT_SCORCH_UNIT_},
        {"a fleet stands its ground", {}, click(m_fleet, CUnitWindow::kStandGroundButton), _CVQEVT_STAND_UNIT_},
        {"reorganise", {}, click(m_army, CUnitWindow::kReorganiseButton), _CVQEVT_CREATE_ARMY_},
        {"load onto ships", [this] { m_fleet.SetLocation(1); }, click(m_army, CUnitWindow::kShipLoadButton),
         _CVQEVT_LOAD_ON_SHIP_},
        {"unload in port",
         [this] {
             m_army.SetLocation(0);
             m_fleet.SetLocation(1);
             m_fleet.LoadCarried(&m_army);
         },
         click(m_fleet, CUnitWindow::kUnloadButton), _CVQEVT_SET_IN_PROVINCE_},
        {"return an ally's command", [this] { m_army.m_controller = 2; }, click(m_army, CUnitWindow::kReturnButton),
         _CVQEVT_SET_UNIT_CONTROL_},
        {"rename on closing",
         [this] {
             // Typing the new name is only preparation; closing the window is the act that sends
             // it.
             Show(m_army);
             m_window->GetNameBox().SetText("Second Army");
         },
         [this] { m_window->Close(); }, _CVQEVT_RENAME_OBJECT_},
    };
    for (const Case& c : cases) {
        // Every case starts from the same state, whatever the one before did: army ashore at 1
        // without carrier or controller, fleet at 4, nothing queued.
        m_army.m_carrier = nullptr;
        m_fleet.m_carried.clear();
        m_army.m_controller = CVQUnit::kNoController;
        m_army.SetLocation(1);
        m_fleet.SetLocation(4);
        g_scheduler.RemoveAll();
        if (c.setUp) c.setUp();
        // Drops whatever setUp itself queued, so that only the events of the action are judged.
        g_scheduler.RemoveAll();
        c.act();
        g_scheduler.RunAllDue();  // the requests queued for their servers go out
        std::vector<int> types;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next) {
            // The packet's length field, then the block the host judges.
            const std::span<const uint8_t> packet = node->value->GetPacket();
            ASSERT_GE(packet.size(), 4u) << c.label;
            // Two bytes of length are skipped, and the block begins with its type, low byte first:
            // the bytes 0x34 0x12 give 0x1234. Hence the check for at least four bytes above.
            const std::span<const uint8_t> block = packet.subspan(2);
            types.push_back(block[0] | (block[1] << 8));
            // Each packet that left must be accepted, not just the expected one; the search after
            // the loop then makes sure the expected type was among them.
            const ENetAuthority answer = CheckNetAuthority(block, kClientSlot, slot);
            EXPECT_EQ(answer, ENetAuthority::kAccepted) << c.label << ", type " << types.back() << ": "
                                                        << NetAuthorityText(answer);
        }
        EXPECT_NE(std::find(types.begin(), types.end(), c.type), types.end()) << c.label;
        // What the client made for itself goes again: the host's answer would bring it back.
        for (CVQUnit* made : Selected(*m_player))
            if (made != &m_army && made != &m_fleet && made != &m_air) {
                // The loop runs over the copy that Selected returned, so taking units out of the
                // selection does not disturb it.
                m_player->GetSelection().Remove(made);
                m_player->GetUnitList().Remove(made);
                made->SetLocation(0);
                delete made;
            }
    }
    g_scheduler.RemoveAll();
    m_army.m_carrier = nullptr;
    m_fleet.m_carried.clear();
    m_army.m_controller = CVQUnit::kNoController;
    // Back to single player while the local network and peer still exist.
    SetNetworkRole(ERole::kSinglePlayer, network, peer);
    m_player->ownedprovinces.clear();
}

}  // namespace
