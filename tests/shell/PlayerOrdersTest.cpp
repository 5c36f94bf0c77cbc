/*
 * Turns simulated right clicks into orders through the player's OrderMove and checks what comes
 * out. The fixture swaps the lookup from map point to province for a settable one, so a test picks
 * the target province without real map geometry. Results are caught at the edges: move orders in a
 * recording unit server, sounds by slot number, refusals and order panels in a player subclass,
 * while the timed menu, confirm dialog and animations are read from the player itself. Since the
 * server only records moves, units stay where the test put them. Teardown order matters, because
 * the lists, provinces and globals hold plain pointers to fixture members.
 */
#include "combat/CombatKinds.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "engine/Input.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Image.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/sound/Sound.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "military/UnitCounterSprites.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "screens/ConfirmDialog.h"
#include "engine/widgets/GenericButton.h"
#include "screens/TimeMenu.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/MiniMap.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The province under a map point: one left of a split, another from it on.
int g_orderLeft = 2;
int g_orderRight = 2;
// With the split at the largest integer, practically every x falls on the left side; only the
// minimap test moves it to tell two points apart.
int g_orderSplitX = INT_MAX;
int OrderWorldProvinceAt(int x, int) { return x >= g_orderSplitX ? g_orderRight : g_orderLeft; }
// Both sides get the same province, so x no longer matters. These globals outlive a test and the
// fixture does not reset them, so each test that clicks on a target has to set them before it
// relies on them.
void SetOrderTarget(int id) {
    g_orderLeft = g_orderRight = id;
    g_orderSplitX = INT_MAX;
}

// The move orders the unit server receives: unit, destination, replace flag.
struct SMoveOrder {
    // The replace flag is 1 when the order supersedes the unit's current path and 0 when it is
    // queued behind it with Shift.
    CVQID unit;
    int province;
    int replace;
    friend bool operator==(const SMoveOrder&, const SMoveOrder&) = default;
};

class COrderRecordingServer : public CVQUnitServer {
public:
    // Add-destination events are consumed here and never reach the real server, so a recorded
    // order changes no unit's path. Other event types keep their normal handling.
    int HandleEvent(CVQEvent* event) override {
        if (event->GetType() != _CVQEVT_UNITMOVE_ADD_DEST_) return CVQUnitServer::HandleEvent(event);
        const auto order = DecodeEvent<CVQUnitMoveAddDestEventData>(*event);
        orders.push_back({order.unit, order.province, order.replacePath});
        return kEventConsumed;
    }
    std::vector<SMoveOrder> orders;
};

class COrderSound : public CDirectSound {
public:
    // Notes the slot in place of playing it, so a test can compare the exact sequence of sounds.
    void Play(int slot, int, int, int) override { slots.push_back(slot); }
    std::vector<int> slots;
};

// The player with the boxes and order panels it would show noted down.
class COrderPlayer : public CVQPlayer {
public:
    explicit COrderPlayer(int country) : CVQPlayer(country) {}
    // Keeps the message key instead of opening a box. Keys pile up over several clicks, so a test
    // compares the whole list or clears it in between.
    void ShowOrderRefusal(const char* key) override { refusals.emplace_back(key); }
    void OpenOrderPanel(int province) override { panels.push_back(province); }
    std::vector<std::string> refusals;
    std::vector<int> panels;
};

constexpr int kDivisionInfantry = 0;
constexpr int kDivisionParatrooper = 6;

// Country 1 plays against country 2, at war. Provinces: 1 and 2 the player's land, 3 the enemy's
// land, 4 sea beside 1, 5 the player's land, 6 land without owner.
class PlayerOrdersTest : public ::testing::Test {
protected:
    PlayerOrdersTest() : m_map(8), m_first(1), m_second(1), m_fleet(1), m_air(1), m_enemy(2) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        SetIDGenerator(CVQID(), 0);  // units take identities of the first run-time type
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        g_sound = &m_sound;
        // Without a minimap its corner of the screen counts as interface; the minimap test
        // installs its own, and teardown puts the saved pointer back.
        m_savedMinimap = g_miniMap;
        g_miniMap = nullptr;
        m_savedShift = g_shiftDown;
        g_shiftDown = 0;
        m_savedMapFlags = g_mapModeFlags;
        g_mapModeFlags = 1;  // units on the map
        g_displayList = &m_displayList;
        g_global = new CVQGlobal;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        // The session servers are created first and the unit server is then exchanged for the
        // recorder. m_server is a second pointer to the same object for reading the orders; the
        // fixture never deletes it through that pointer.
        CreateSessionServers();
        delete g_unitServer;
        g_unitServer = m_server = new COrderRecordingServer();
        m_player = std::make_unique<COrderPlayer>(1);
        // Replaces the player's point lookup, so the clicked map point yields whatever
        // SetOrderTarget chose.
        m_player->m_provinceAtMapPoint = OrderWorldProvinceAt;
        m_enemyCountry.SetID(CVQID(kIdTypeCountry, 2));
        g_countries[1] = m_player.get();
        g_countries[2] = &m_enemyCountry;
        // War is entered on both sides, since each country keeps its own relation to the other.
        m_player->GetRelation(2).war = 1;
        m_enemyCountry.GetRelation(1).war = 1;
        m_map.SetRow(4, {kTerrainSea, 3, {}});
        // An army in 1 reaches 2 directly and the enemy's 3 through 2. Sea province 4 touches only
        // 1, and 5 and 6 have no links.
        m_map.Link(1, 2);
        m_map.Link(2, 3);
        m_map.Link(1, 4);
        for (int id : {1, 2, 5}) m_map[id].owner = m_map[id].controller = m_player.get();
        m_map[3].owner = m_map[3].controller = &m_enemyCountry;
        // All six provinces start visible, because an attack on an unseen province skips the timed
        // menu.
        for (int id = 1; id < 7; ++id) m_map[id].visible = 1;
        for (CVQUnit* unit : Units()) {
            unit->AssignNewID();
            unit->FinishDevelopment();
        }
        // An army counts only its organised divisions.
        for (CVQLandUnit* army : {&m_first, &m_second, &m_enemy})
            army->AddDivision(kDivisionInfantry, "Infantry")->m_organisation = 30.0f;
        // Two transports give room for both one-division armies; the boarding test takes one away
        // to make the fleet too small.
        m_fleet.AddDivision(kDivisionTransport, "Ferry");
        m_fleet.AddDivision(kDivisionTransport, "Barge");
        m_first.SetLocation(1);
        m_second.SetLocation(1);
        m_fleet.SetLocation(4);
        m_enemy.SetLocation(3);
        // The casts give the braced list one common element type. The air unit joins the player's
        // list here but gets no location; the tests that use it place it themselves.
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_first), static_cast<CVQUnit*>(&m_second),
                              static_cast<CVQUnit*>(&m_fleet), static_cast<CVQUnit*>(&m_air)})
            m_player->GetUnitList().AddTail(unit);
        m_enemyCountry.GetUnitList().AddTail(&m_enemy);
    }
    ~PlayerOrdersTest() override {
        // The lists are emptied before the player is reset, because the units in them are members
        // of this fixture and not the lists' to delete.
        m_player->GetSelection().RemoveAll();
        m_player->GetUnitList().RemoveAll();
        m_enemyCountry.GetUnitList().RemoveAll();
        for (CVQUnit* unit : Units()) unit->SetLocation(0);
        CProvinceFixture::DeleteCombats();
        // Province owners are cleared because the map is declared first and so outlives both
        // countries; it would otherwise keep pointers to destroyed ones.
        for (int id = 1; id < 7; ++id) m_map[id].owner = m_map[id].controller = nullptr;
        g_countries[1] = g_countries[2] = nullptr;
        m_interface.reset();  // its window list deletes the menus and boxes, which ask g_player
        m_player.reset();
        g_interface = nullptr;
        DeleteSessionServers();
        delete g_global;
        g_global = nullptr;
        m_displayList.DeleteAll();
        g_displayList = nullptr;
        g_miniMap = m_savedMinimap;
        g_shiftDown = m_savedShift;
        g_mapModeFlags = m_savedMapFlags;
        g_sound = nullptr;
        g_settings = nullptr;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    std::vector<CVQUnit*> Units() { return {&m_first, &m_second, &m_fleet, &m_air, &m_enemy}; }

    void Select(std::initializer_list<CVQUnit*> units) {
        m_player->GetSelection().Clear();
        for (CVQUnit* unit : units) m_player->SelectUnit(unit);
    }
    // A right-button release at a map point of the screen (right of the side column).
    int RightClick(int x = 600, int y = 400) {
        // The global mouse position and the event carry the same point, as they would for a real
        // click.
        g_mousePos = CPoint(x, y);
        CVQInputEvent event(_CVQEVT_MOUSERBUP_, 0, 0, x, y);
        return m_player->OrderMove(&event);
    }
    // Zero stands for a unit without a mission, so tests can compare without checking the pointer.
    int MissionOf(const CVQUnit& unit) const { return unit.m_mission ? unit.m_mission->m_type : 0; }
    // The animation list may not exist yet, which counts as zero animations.
    int AnimationsShown() { return m_player->m_orderAnimations ? m_player->m_orderAnimations->GetCount() : 0; }

    CProvinceFixture m_map;
    CSettings m_settings;
    COrderSound m_sound;
    CDisplayList m_displayList;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<COrderPlayer> m_player;
    COrderRecordingServer* m_server = nullptr;
    CVQCountry m_enemyCountry;
    CVQLandUnit m_first;
    CVQLandUnit m_second;
    CVQNavalUnit m_fleet;
    CVQAirUnit m_air;
    CVQLandUnit m_enemy;
    CMiniMap* m_savedMinimap = nullptr;
    uint8_t m_savedShift = 0;
    uint32_t m_savedMapFlags = 0;
};

TEST_F(PlayerOrdersTest, OnlyARightReleaseOnTheMapWithASelectionIsTaken) {
    SetOrderTarget(2);
    EXPECT_EQ(RightClick(), kEventNotHandled) << "empty selection";
    Select({&m_first});
    // Same point and same selection as a valid click; only the event type differs, so the type
    // alone must turn it away.
    CVQInputEvent press(_CVQEVT_MOUSELBUP_, 0, 0, 600, 400);
    EXPECT_EQ(m_player->OrderMove(&press), kEventNotHandled) << "not a right release";
    EXPECT_EQ(RightClick(100, 400), kEventNotHandled) << "over the side column";
    // The pointer is set by hand, without an attack, to show that an open menu by itself blocks an
    // otherwise valid click.
    m_player->m_timeMenu = std::make_unique<CTimeMenu>(2).release();
    EXPECT_EQ(RightClick(), kEventNotHandled) << "the timed-attack menu is open";
    EXPECT_TRUE(m_server->orders.empty());
}

TEST_F(PlayerOrdersTest, PlainOrderSetsTheMissionAndMovesEveryUnitNotRetreating) {
    SetOrderTarget(2);
    Select({&m_first, &m_second});
    // The second army stays selected but must be passed over: one order is recorded, for the first
    // army, and the second gets no mission either.
    m_second.m_retreating = true;
    EXPECT_EQ(RightClick(), kEventConsumed);
    EXPECT_EQ(m_server->orders, (std::vector<SMoveOrder>{{m_first.GetID(), 2, 1}}));
    EXPECT_EQ(MissionOf(m_first), 1);
    EXPECT_EQ(m_first.m_mission->m_target, 2);
    EXPECT_EQ(MissionOf(m_second), 0) << "a retreating unit gets nothing";
    // One sound and one animation belong to the click, however many units are selected. Slot 28
    // goes with an accepted order; an impossible one plays 21.
    EXPECT_EQ(m_sound.slots, std::vector<int>{28});
    EXPECT_EQ(AnimationsShown(), 1);
    // Drawn through its frame masks, which lay colour 1 as a half-dark shadow, not opaque black.
    auto* animation = dynamic_cast<CSpriteWorld*>(m_player->m_orderAnimations->GetHead());
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->GetImage(), nullptr);
    EXPECT_TRUE(animation->GetImage()->HasFrameData());
    EXPECT_EQ(m_player->m_timeMenu, nullptr);
    EXPECT_TRUE(m_player->refusals.empty());
}

TEST_F(PlayerOrdersTest, ShiftQueuesBehindTheCurrentOrderWithoutTheMenu) {
    SetOrderTarget(3);  // the enemy's province: an attack without Shift
    Select({&m_first});
    // Shift changes two things for the same enemy target: the order goes out at once with replace
    // flag 0, and no timed menu opens.
    g_shiftDown = 1;
    EXPECT_EQ(RightClick(), kEventConsumed);
    EXPECT_EQ(m_server->orders, (std::vector<SMoveOrder>{{m_first.GetID(), 3, 0}}));
    EXPECT_EQ(m_player->m_timeMenu, nullptr);
}

TEST_F(PlayerOrdersTest, AnAttackOpensTheTimedMenuUnlessTheTargetIsUnseen) {
    SetOrderTarget(3);
    Select({&m_first});
    EXPECT_EQ(RightClick(), kEventConsumed);
    ASSERT_NE(m_player->m_timeMenu, nullptr);
    EXPECT_EQ(m_player->m_timeMenu->GetTargetProvince(), 3);
    EXPECT_TRUE(m_server->orders.empty()) << "the menu posts the orders";
    // OK posts the attack and closes the menu.
    CTimeMenu* menu = m_player->m_timeMenu;
    menu->Draw(0);
    const CPoint ok = menu->GetOKButton()->GetPosition();
    // The click lands in the middle of the OK button: its position plus half the frame's width and
    // height.
    const int x = ok.x + menu->GetOKButton()->GetFrameWidth() / 2, y = ok.y + menu->GetOKButton()->GetFrameHeight() / 2;
    g_mousePos = CPoint(x, y);
    CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
    // Press and release go through the interface's window list, the way real input reaches the
    // menu, and not straight to the button.
    g_interface->GetWindowList().HandleEvent(&press);
    CVQInputEvent click(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
    g_interface->GetWindowList().HandleEvent(&click);
    EXPECT_EQ(m_player->m_timeMenu, nullptr);
    EXPECT_EQ(m_server->orders, (std::vector<SMoveOrder>{{m_first.GetID(), 3, 1}}));
    // Cleared so that the final comparison sees only the order given for the unseen province.
    m_server->orders.clear();
    m_map[3].visible = 0;
    EXPECT_EQ(RightClick(), kEventConsumed);
    EXPECT_EQ(m_player->m_timeMenu, nullptr);
    EXPECT_EQ(m_server->orders, (std::vector<SMoveOrder>{{m_first.GetID(), 3, 1}})) << "unseen: a plain order";
}

TEST_F(PlayerOrdersTest, LockedDivisionIsRefusedBeforeAnyEvent) {
    Select({&m_first, &m_second});
    // Only the second army has a locked division, yet the first must get neither an order nor a
    // mission: one lock refuses the whole selection.
    m_second.m_divisions.front()->m_locked = true;
    // Province 2 is a plain move and 3 would be an attack. Two refusals and no menu show that the
    // lock is tested before the two paths part.
    for (const int target : {2, 3}) {
        SetOrderTarget(target);
        EXPECT_EQ(RightClick(), kEventConsumed);
    }
    EXPECT_EQ(m_player->refusals, (std::vector<std::string>{"UNITISLOCKED", "UNITISLOCKED"}));
    EXPECT_TRUE(m_server->orders.empty());
    EXPECT_EQ(MissionOf(m_first), 0);
    EXPECT_EQ(m_player->m_timeMenu, nullptr);
}

TEST_F(PlayerOrdersTest, ImpossibleOrderShowsTheIllegalAnimationOnly) {
    SetOrderTarget(4);  // armies have no path into the sea
    Select({&m_first});
    EXPECT_EQ(RightClick(), kEventConsumed);
    EXPECT_EQ(m_sound.slots, std::vector<int>{21});
    EXPECT_EQ(AnimationsShown(), 1);
    EXPECT_TRUE(m_player->refusals.empty());
    EXPECT_TRUE(m_server->orders.empty());
    // The animation plays its ten frames once, four ticks each, and goes.
    CVQAnimTickEvent tick(1);
    // Ten frames of four ticks take 40 ticks; the limit of 60 leaves some slack and still ends the
    // loop if the animation never finishes.
    for (int n = 0; n < 60 && AnimationsShown() > 0; ++n) m_player->m_orderAnimations->HandleEvent(&tick);
    EXPECT_EQ(AnimationsShown(), 0);
    // Off the map: nothing to order either.
    SetOrderTarget(0);
    EXPECT_EQ(RightClick(), kEventConsumed);
    EXPECT_TRUE(m_server->orders.empty());
}

TEST_F(PlayerOrdersTest, BattleHoldsItsAttackersUntilTheRulesMinimumOfRounds) {
    g_global->miscCombat[92] = 3.0f;  // least rounds of a land battle
    SetOrderTarget(2);
    Select({&m_first});
    struct Case {
        bool attacker;
        int round;
        bool held;
    };
    // With a minimum of three rounds, an attacker in round 2 is held and one in round 3 may leave,
    // so the limit itself is enough. A defender may leave even in round 0.
    const Case cases[] = {{true, 2, true}, {true, 3, false}, {false, 0, false}};
    for (const Case& c : cases) {
        std::unique_ptr<CVQCombat> made = MakeCombat(kBattleLand, CVQID(kIdTypeFirstDynamic, 8800), 1);
        // The reference is taken before release() hands the battle to the province's combat list,
        // because the unique_ptr is empty afterwards and the test still has to set the round.
        CVQCombat& battle = *made;
        m_map[1].MakeCombatList().AddHead(made.release());
        battle.AddUnit(&m_first, c.attacker);
        battle.m_round = c.round;
        m_player->refusals.clear();
        m_server->orders.clear();
        RightClick();
        EXPECT_EQ(m_player->refusals, c.held ? std::vector<std::string>{"NO_RETREAT"} : std::vector<std::string>{})
            << c.attacker << " round " << c.round;
        // The army leaves the battle before the battle is deleted, so the next case starts with a
        // unit that is in no combat.
        battle.RemoveUnit(&m_first, c.attacker);
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(PlayerOrdersTest, ArmiesBoardAFleetOnlyTogetherAndWithRoomForAll) {
    Select({&m_first, &m_second});
    SetOrderTarget(4);
    CSpriteWorld& strip = *m_fleet.GetCounterSprites().strip;
    strip.SetSolid(true);
    CPoint map;
    // The counter strip is placed in map coordinates but clicked in screen coordinates, so the
    // screen point is converted first.
    ScreenToMap(map, 600, 400);  // on the map, off the interface
    strip.SetPosition(map.x, map.y);
    m_settings.SetRecordInt(kSettingsCounters, 1);
    int left, top, width, height;
    // The box gives the strip's real place on the screen; one pixel in from its top left corner is
    // sure to hit the fleet's counter.
    strip.GetScreenBox(left, top, width, height);
    struct Case {
        const char* what;
        int secondAt;
        int transports;
        size_t orders;
        bool locked;  // a division of the second army
    };
    // The first army always stands in 1. Boarding is all or nothing: with room for one, the
    // expected count is 0 and not 1. Unlike a land move, a locked division does not stop it. The
    // case with one transport must stay last, because the loop only ever takes transports away and
    // never puts one back.
    const Case cases[] = {
        {"together, room for both", 1, 2, 2, false},
        {"together, one division locked: both ordered aboard", 1, 2, 2, true},
        {"apart", 2, 2, 0, false},
        {"room for one", 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        m_second.SetLocation(c.secondAt);
        m_second.m_divisions.front()->m_locked = c.locked;
        while (static_cast<int>(m_fleet.m_divisions.size()) > c.transports) m_fleet.TakeDivision(m_fleet.GetLastDivision());
        m_server->orders.clear();
        EXPECT_EQ(RightClick(left + 1, top + 1), kEventConsumed) << c.what;
        EXPECT_EQ(m_server->orders.size(), c.orders) << c.what;
        for (const SMoveOrder& order : m_server->orders) {
            EXPECT_EQ(order.province, 4) << c.what;
            EXPECT_EQ(order.replace, 1) << c.what;
        }
        EXPECT_EQ(AnimationsShown(), 0) << "boarding is no map order: " << c.what;
        EXPECT_TRUE(m_player->refusals.empty()) << c.what;
    }
    m_second.m_divisions.front()->m_locked = false;
}

TEST_F(PlayerOrdersTest, AirUnitsOpenTheOrderPanelAndNeverMove) {
    m_air.AddDivision(12, "Wing");
    m_air.SetLocation(5);
    m_air.SetBase(5);
    Select({&m_air});
    auto base = MakeBuilding(kBuildingTypeAirBase);
    base->size = 1.0f;  // built, bombed down to nothing
    base->currentSize = 0.0f;
    // The province takes ownership of the air base here, so base must not be used afterwards.
    m_map[2].SetBuilding(std::move(base));  // the range test is skipped for a target with an air base
    SetOrderTarget(2);
    EXPECT_EQ(RightClick(), kEventConsumed);
    EXPECT_EQ(m_player->panels, std::vector<int>{2});
    // Bad weather refuses the same click that opened a panel a moment ago, so the number of panels
    // stays at one.
    m_map[2].weather = kWeatherStorm;
    EXPECT_EQ(RightClick(), kEventConsumed);
    EXPECT_EQ(m_player->refusals, std::vector<std::string>{"BADWEATHER_MSG"});
    m_map[2].weather = kWeatherClear;
    // For an air unit a locked division is reported as IN_COMBAT, where armies get UNITISLOCKED.
    // The earlier weather refusal is still in the list because nothing cleared it.
    m_air.m_divisions.front()->m_locked = true;
    EXPECT_EQ(RightClick(), kEventConsumed);
    EXPECT_EQ(m_player->refusals, (std::vector<std::string>{"BADWEATHER_MSG", "IN_COMBAT"}));
    EXPECT_EQ(m_player->panels.size(), 1u);
    EXPECT_TRUE(m_server->orders.empty());
}

TEST_F(PlayerOrdersTest, ParatroopersBesideATransportAreAskedBeforeBoarding) {
    // This unit is local to the test and unknown to the fixture's Units(), so the test itself must
    // take it out of the selection and off the map before it ends.
    CVQLandUnit paratroopers(1);
    paratroopers.AssignNewID();
    paratroopers.AddDivision(kDivisionParatrooper, "Para")->m_organisation = 30.0f;
    paratroopers.SetLocation(2);
    m_air.AddDivision(19, "Lift")->m_transportCapability = 2.0f;
    m_air.SetLocation(2);
    m_air.SetBase(2);
    Select({&paratroopers});
    // The target is the province where both the paratroopers and the air transport already stand,
    // so the click means boarding and not a move.
    SetOrderTarget(2);
    // With no stock in the province, the supplies the division carries decide the outcome: 10
    // brings up the question, 0 the refusal.
    m_map[2].supplyStock = 0.0f;
    paratroopers.m_divisions.front()->m_supplies = 10.0f;  // carries its own supplies
    // Both the current and the delayed roll-over text are filled, so the checks below can tell
    // that opening the dialog empties each of them.
    m_player->SetRollOver("over the map", "later");
    EXPECT_EQ(RightClick(), kEventConsumed);
    ASSERT_NE(m_player->m_confirmDialog, nullptr);
    EXPECT_EQ(m_player->m_rollOverText, "") << "no roll-over over the question";
    EXPECT_EQ(m_player->m_delayedRollOverText, "");
    EXPECT_EQ(m_player->m_confirmDialog->GetKind(), 1);
    EXPECT_TRUE(m_server->orders.empty()) << "nothing moves before the yes";
    EXPECT_TRUE(m_player->refusals.empty());
    // Without supplies they are refused instead.
    paratroopers.m_divisions.front()->m_supplies = 0.0f;
    // Reset by hand so that the last check can tell whether the refused click opened another
    // dialog.
    m_player->m_confirmDialog = nullptr;  // the interface's list still holds the first one
    EXPECT_EQ(RightClick(), kEventConsumed);
    EXPECT_EQ(m_player->refusals, std::vector<std::string>{"PARANOTSUPPLY"});
    EXPECT_EQ(m_player->m_confirmDialog, nullptr);
    m_player->GetSelection().RemoveAll();
    paratroopers.SetLocation(0);
}

TEST_F(PlayerOrdersTest, MinimapClickOrdersTheMinimapsProvince) {
    CMiniMap minimap("gfx\\interface\\minimap.bmp");
    ASSERT_TRUE(minimap.HasPicture());
    g_miniMap = &minimap;
    Select({&m_first});
    // The minimap's point and the main map's point under it lie in different provinces: 2 with
    // the minimap, 3 (the enemy's) on the main map.
    const int y = CMiniMap::Top() + 5;
    // Scales the distance of screen column 10 from the minimap's left edge up to a map x.
    // Multiplying before dividing keeps the integer result from collapsing to a multiple of a
    // rounded scale.
    const int minimapX = (10 - kMiniMapLeft) * 29952 / minimap.GetWidth();
    CPoint main;
    ScreenToMap(main, 10, y);
    // If both points had the same x, no split could put them in different provinces and the test
    // would prove nothing.
    ASSERT_NE(main.x, minimapX);
    // The split sits on the larger x, which therefore counts as right while the smaller one falls
    // left. For instance, with main.x 400 and minimapX 900 the split is 900: the main map's point
    // gives 3 and the minimap's gives 2.
    g_orderSplitX = std::max(main.x, minimapX);
    g_orderLeft = main.x < minimapX ? 3 : 2;
    g_orderRight = main.x < minimapX ? 2 : 3;
    EXPECT_EQ(RightClick(10, y), kEventConsumed);
    EXPECT_EQ(m_server->orders, (std::vector<SMoveOrder>{{m_first.GetID(), 2, 1}}));
    EXPECT_EQ(m_player->m_timeMenu, nullptr) << "checked against the same province it orders";
    // The same click at the same point is tried again with only the minimap gone; this also drops
    // the pointer to a local object before it is destroyed.
    g_miniMap = nullptr;
    m_server->orders.clear();
    EXPECT_EQ(RightClick(10, y), kEventNotHandled) << "without a minimap the corner is interface";
    EXPECT_TRUE(m_server->orders.empty());
}

}  // namespace
