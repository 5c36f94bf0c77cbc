#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/economy/ProductionCosts.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "shell/Interface.h"
#include "shell/MapDots.h"
#include "shell/MapMenu.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapModes.h"

#include "ProvinceFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

int g_menuWorldProvince = 1;
int MenuWorldProvinceAt(int, int) { return g_menuWorldProvince; }

constexpr int kMenuOwnLand = 1;
constexpr int kMenuForeignLand = 2;
constexpr int kMenuOccupied = 3;
constexpr int kMenuSea = 4;
constexpr int kMenuAlly = 3;
constexpr int kMenuEnemy = 2;

// The player (1) owns province 1; the enemy (2) owns 2 and 3, of which the player holds 3, which
// borders land 5 of the player's ally (3); 4 is sea. An army of the player stands in 1 and a
// fleet lies in the sea 4.
class MapMenuTest : public ::testing::Test {
protected:
    MapMenuTest() : m_map(7), m_army(1), m_fleet(1) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        SetIDGenerator(CVQID(), 0);  // new units take identities of the first run-time type
        g_text.Store("RCDM_SEND_PROVINCE", "Give it to %s");
        for (const char* key : {"RCDM_ENTERPROVINCE", "RCDM_VIEWPROVINCE", "RCDM_DIPLO", "RCDM_INTELLIGENCE"})
            g_text.Store(key, "Province menu row");
        g_settings = &m_settings;
        m_savedGlobal = g_global;
        g_global = &m_rules;
        m_savedFlags = g_mapModeFlags;
        g_mapModeFlags = 0;  // the provinces answer the hit tests
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        m_player->m_provinceAtMapPoint = MenuWorldProvinceAt;
        m_enemy.SetID(CVQID(kIdTypeCountry, kMenuEnemy));
        m_ally.SetID(CVQID(kIdTypeCountry, kMenuAlly));
        for (int id = 1; id <= 3; ++id) m_saved[id] = g_countries[id];
        g_countries[1] = m_player.get();
        g_countries[kMenuEnemy] = &m_enemy;
        g_countries[kMenuAlly] = &m_ally;
        m_map.SetRow(kMenuSea, {kTerrainSea, 3, {}});
        m_map.Link(kMenuOccupied, 5);
        m_map.SetOwner(kMenuOwnLand, 1);
        m_map.SetController(kMenuOwnLand, 1);
        for (int id : {kMenuForeignLand, kMenuOccupied}) m_map.SetOwner(id, kMenuEnemy);
        m_map.SetController(kMenuForeignLand, kMenuEnemy);
        m_map.SetController(kMenuOccupied, 1);
        m_map.SetOwner(5, kMenuAlly);
        m_map.SetController(5, kMenuAlly);
        for (int id = 1; id < 7; ++id) m_map[id].visible = 1;
        m_player->GetRelation(kMenuAlly).allied = m_ally.GetRelation(1).allied = 1;
        m_army.AssignNewID();
        m_fleet.AssignNewID();
        m_army.SetLocation(kMenuOwnLand);
        m_fleet.SetLocation(kMenuSea);
        m_player->GetUnitList().AddTail(&m_army);
        m_player->GetUnitList().AddTail(&m_fleet);
        g_mousePos = CPoint(600, 400);
        m_savedSelected = g_selectedProvince;
    }
    ~MapMenuTest() override {
        g_selectedProvince = m_savedSelected;
        m_player->CloseMapMenu();
        m_player->GetSelection().RemoveAll();
        m_player->GetUnitList().RemoveAll();
        m_army.SetLocation(0);
        m_fleet.SetLocation(0);
        for (int id = 1; id <= 3; ++id) g_countries[id] = m_saved[id];
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        g_global = m_savedGlobal;
        g_mapModeFlags = m_savedFlags;
        g_network = nullptr;
        g_peer = nullptr;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    // The rows of the menu a right release at the map point opens, as "command:enabled", with
    // "-" for a divider; empty when none opens.
    std::vector<std::string> MenuAt(int province, int x = 600, int y = 400) {
        m_player->CloseMapMenu();
        g_menuWorldProvince = province;
        g_mousePos = CPoint(x, y);
        CVQInputEvent release(_CVQEVT_MOUSERBUP_, 0, 0, x, y);
        m_player->HandleEvent(&release);
        return ShownRows();
    }
    std::vector<std::string> ShownRows() const {
        std::vector<std::string> rows;
        const auto* menu = dynamic_cast<const CRightClickMenu*>(m_player->m_mapMenu.get());
        if (!menu) return rows;
        for (const CRightClickAction* action : menu->GetActions())
            rows.push_back(action ? std::to_string(action->GetCommand()) + (action->IsEnabled() ? "" : "x") : "-");
        return rows;
    }
    // Plays a network client: what the player asks for waits in the outgoing list.
    void BeClient() {
        m_peer.m_networkGame = 1;
        m_peer.m_host = 0;
        m_peer.m_playerCount = 2;
        g_network = &m_network;
        g_peer = &m_peer;
    }
    std::vector<int> SentTypes() const {
        std::vector<int> types;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            types.push_back(node->value->GetType());
        return types;
    }

    CProvinceFixture m_map;
    CSettings m_settings;
    CVQGlobal m_rules;
    CVQGlobal* m_savedGlobal = nullptr;
    uint32_t m_savedFlags = 0;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry m_enemy;
    CVQCountry m_ally;
    CVQCountry* m_saved[4] = {};
    CVQLandUnit m_army;
    CVQNavalUnit m_fleet;
    CNetwork m_network;
    CPeer2Peer m_peer;
    int m_savedSelected = 0;
};

using MenuRowList = std::vector<std::string>;

TEST_F(MapMenuTest, ProvinceMenusFollowOwnershipControlAndTheRules) {
    const MenuRowList ownBuilds = {"15x", "16x", "17x", "18x", "19x", "20x", "21x", "22x", "23x", "24x", "26x", "25x", "27x"};
    MenuRowList own = {"9", "-"};
    own.insert(own.end(), ownBuilds.begin(), ownBuilds.end());
    MenuRowList ownCore = own;
    for (const char* row : {"-", "33x", "34x"}) ownCore.push_back(row);
    // Not a core province: the rows that give it to an ally, none of whom borders it.
    own.insert(own.end(), {"-", "-", "33x", "34x"});
    MenuRowList occupied = {"10", "-", "11", "31", "-", "15x", "16x", "17x", "18x", "19x", "20x", "21x", "22x", "24x",
                     "-", "-", "32", "-", "33x", "34x"};
    struct Case {
        const char* what;
        int province;
        bool production;
        bool diplomacy;
        bool core;
        MenuRowList rows;
    } const cases[] = {
        {"own province", kMenuOwnLand, true, true, false, own},
        {"own core province offers no ally", kMenuOwnLand, true, true, true, ownCore},
        {"production off: entering only", kMenuOwnLand, false, true, false, {"9"}},
        {"foreign province", kMenuForeignLand, true, true, false, {"10", "-", "11", "31", "-", "33x", "34x"}},
        {"diplomacy off", kMenuForeignLand, true, false, false, {"10", "-", "33x", "34x"}},
        {"occupied: the bordering ally may get it", kMenuOccupied, true, true, false, occupied},
        {"sea: no menu", kMenuSea, true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_rules.ruleProduction = c.production;
        m_rules.ruleDiplomacy = c.diplomacy;
        m_player->nationalprovinces.clear();
        if (c.core) m_player->nationalprovinces.push_back(kMenuOwnLand);
        EXPECT_EQ(MenuAt(c.province), c.rows);
    }
    // The ally's row names it and gives it the province.
    MenuAt(kMenuOccupied);
    const auto* menu = dynamic_cast<const CRightClickMenu*>(m_player->m_mapMenu.get());
    ASSERT_NE(menu, nullptr);
    const CRightClickAction* send = menu->GetActions()[16];
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->GetValue(), kMenuAlly);
    EXPECT_NE(send->GetFullText().find(m_ally.GetName()), std::string::npos) << send->GetFullText();
}

TEST_F(MapMenuTest, UnitMenuListsTheStackAndUnloadOnlyForAFleetAtRest) {
    struct Case {
        const char* what;
        CVQUnit* anchor;
        int province;
        bool moving;
        MenuRowList rows;
    } const cases[] = {
        {"an army", &m_army, kMenuOwnLand, false, {"3", "4x", "5x", "-", "6", "7x"}},
        {"a fleet with an army aboard", &m_fleet, kMenuSea, false, {"3x", "4", "5x", "-", "6", "7x", "-", "8"}},
        {"a fleet under way", &m_fleet, kMenuSea, true, {"3x", "4", "5x", "-", "6", "7x", "-", "8x"}},
    };
    // The fleet may put its army ashore on the empty coast 6.
    m_map.Link(kMenuSea, 6);
    CVQLandUnit cargo(1);
    m_fleet.m_carried.push_back(&cargo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_player->CloseMapMenu();
        c.anchor->m_path.clear();
        if (c.moving) c.anchor->m_path.push_back(1);
        m_player->m_hoveredUnit = c.anchor;
        m_player->m_hoveredProvince = c.province;
        const std::vector<SMenuRow> rows = m_player->BuildUnitMenu();
        MenuRowList seen;
        for (const SMenuRow& row : rows)
            seen.push_back(row.command < 0 ? "-" : std::to_string(row.command) + (row.enabled ? "" : "x"));
        EXPECT_EQ(seen, c.rows);
        EXPECT_EQ(m_player->m_anchorUnit, CVQID(c.anchor->GetID()));
        EXPECT_EQ(m_player->m_listedUnits, &m_player->m_menuUnits.operator*()) << "button 48 lists the menu's units";
        c.anchor->m_path.clear();
    }
    m_fleet.m_carried.clear();
}

TEST_F(MapMenuTest, SpeedMenuOnlyWhereTheClockRunsAndTheCurrentSpeedDisabled) {
    CVQInterfaceBaseBtn* pause = GetInterfaceButton(*m_player->m_buttonTable, 56);
    ASSERT_NE(pause, nullptr);
    pause->SetPosition(700, 40);  // on the top bar, where the layout puts it on a screen
    // A point the pause button's picture covers.
    int x = -1, y = -1;
    const CPoint at = pause->GetPosition();
    for (int dy = -40; dy <= 40 && x < 0; ++dy)
        for (int dx = -40; dx <= 40 && x < 0; ++dx)
            if (pause->HitTestPixel(at.x + dx, at.y + dy)) {
                x = at.x + dx;
                y = at.y + dy;
            }
    ASSERT_GE(x, 0);
    m_settings.SetGameSpeed(3);
    const MenuRowList host = {"12", "12", "12", "12x", "12", "12", "12", "12", "-", "13", "14"};
    EXPECT_EQ(MenuAt(kMenuOwnLand, x, y), host);
    BeClient();
    EXPECT_EQ(MenuAt(kMenuOwnLand, x, y), (MenuRowList{"13", "14"})) << "a client cannot change the speed";
}

TEST_F(MapMenuTest, RowsRequestWhatTheyNameAndVanishedAnchorsDoNothing) {
    BeClient();
    g_buildingBuildTime[kBuildingTypeLandFort] = 30;
    g_buildingCost[kBuildingTypeLandFort] = 2.5f;
    g_buildingManpower[kBuildingTypeLandFort] = 1.0f;
    m_player->m_anchorProvince = kMenuOwnLand;
    m_player->ExecuteRightClickCommand(17, 0);  // land fort: type 17 - 14
    ASSERT_EQ(SentTypes().size(), 1u);
    const CVQDevelopmentEventData order = DecodeEvent<CVQDevelopmentEventData>(*g_scheduler.GetOutgoing().GetHead());
    EXPECT_EQ(order.type, kBuildingTypeLandFort);
    EXPECT_EQ(order.extra, kMenuOwnLand);
    EXPECT_EQ(order.kind, CVQDevelopmentEventData::kBuilding);
    EXPECT_FLOAT_EQ(order.cost, 2.5f);
    EXPECT_EQ(order.item.type, kIdTypeFirstDynamic) << "a fresh identity of this machine";
    g_scheduler.RemoveAll();

    // Giving the occupied province to the ally proposes it.
    m_player->m_anchorProvince = kMenuOccupied;
    m_player->ExecuteRightClickCommand(32, kMenuAlly);
    EXPECT_EQ(SentTypes(), std::vector<int>{_CVQEVT_DIPLOMATIC_EVENT_});
    g_scheduler.RemoveAll();

    // A unit gone since the menu opened: nothing is made or merged.
    m_player->m_anchorUnit = CVQID(kIdTypeFirstDynamic + 1, 999999);
    for (const int command : {6, 7, 8}) m_player->ExecuteRightClickCommand(command, 0);
    EXPECT_TRUE(SentTypes().empty());
    g_scheduler.RemoveAll();
}

TEST_F(MapMenuTest, CreateNewMakesAnEmptyUnitBesideTheAnchorAndShowsBothToReorganise) {
    m_player->m_anchorUnit = CVQID(m_army.GetID());
    m_player->m_anchorProvince = kMenuOwnLand;
    m_player->ExecuteRightClickCommand(6, 0);
    EXPECT_EQ(m_player->m_activeWindowNumber, 7);
    ASSERT_EQ(m_player->GetSelection().GetCount(), 2);
    CVQUnit* made = nullptr;
    for (auto* node = m_player->GetSelection().GetHeadNode(); node; node = node->next) made = node->value;
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, &m_army);
    EXPECT_TRUE(made->IsArmy());
    EXPECT_EQ(made->GetLocation(), kMenuOwnLand);
    EXPECT_TRUE(made->m_divisions.empty());
    m_player->GetSelection().RemoveAll();
    m_player->GetUnitList().Remove(made);
    made->SetLocation(0);
    delete made;
}

// On a client the new unit is made when the host sends the order back: the reorganisation of the
// two opens at the first tick that finds it, not at the click.
TEST_F(MapMenuTest, OnAClientCreateNewOpensTheReorganisationWhenTheHostsOrderComesBack) {
    BeClient();
    m_player->ownedprovinces.push_back(kMenuOwnLand);  // a country without land annexes itself at a tick
    m_player->m_anchorUnit = CVQID(m_army.GetID());
    m_player->m_anchorProvince = kMenuOwnLand;
    m_player->ExecuteRightClickCommand(6, 0);
    ASSERT_EQ(SentTypes(), (std::vector<int>{_CVQEVT_CREATE_ARMY_}));
    EXPECT_EQ(m_player->GetUnitList().GetCount(), 2) << "the client made the unit itself";
    EXPECT_NE(m_player->m_activeWindowNumber, 7);
    std::unique_ptr<CVQEvent> back = g_scheduler.GetOutgoing().GetHead()->CreateEvent(false);  // no network log in the data folder
    g_scheduler.RemoveAll();
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    m_player->HandleEvent(&tick);
    EXPECT_NE(m_player->m_activeWindowNumber, 7) << "nothing to reorganise with yet";
    ASSERT_NE(back, nullptr);
    back->SetSend(false);  // as received from the host
    back->Process();
    ASSERT_EQ(m_player->GetUnitList().GetCount(), 3);
    m_player->HandleEvent(&tick);
    EXPECT_EQ(m_player->m_activeWindowNumber, 7);
    ASSERT_EQ(m_player->GetSelection().GetCount(), 2);
    CVQUnit* made = m_player->GetSelection().GetTailNode()->value;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(m_player->GetSelection().GetHead(), &m_army);
    EXPECT_TRUE(made->IsArmy() && made->m_divisions.empty());
    // Once only: the next tick leaves the windows alone.
    m_player->ShowWindow(0);
    m_player->HandleEvent(&tick);
    EXPECT_EQ(m_player->m_activeWindowNumber, 0);
    m_player->GetSelection().RemoveAll();
    m_player->GetUnitList().Remove(made);
    made->SetLocation(0);
    delete made;
}

// On a client, a unit the player commands for an ally gets no new unit beside it: the host would
// refuse the ally's order, and the unit would exist on this machine alone.
TEST_F(MapMenuTest, ACommandedAllysUnitGetsNoNewUnitOnAClient) {
    BeClient();
    CVQLandUnit lent(kMenuAlly);
    lent.AssignNewID();
    lent.SetLocation(5);
    lent.m_controller = 1;
    m_ally.GetUnitList().AddTail(&lent);
    m_player->m_anchorUnit = lent.GetID();
    m_player->m_anchorProvince = 5;
    m_player->ExecuteRightClickCommand(6, 0);
    EXPECT_TRUE(SentTypes().empty());
    EXPECT_EQ(m_ally.GetUnitList().GetCount(), 1);
    g_scheduler.RemoveAll();
    m_ally.GetUnitList().RemoveAll();
    lent.SetLocation(0);
}

TEST_F(MapMenuTest, MinimapRowsLocateAndTheMenuClosesWhenTheMouseLeaves) {
    // A second right release while a menu is open changes nothing.
    MenuAt(kMenuOwnLand);
    ASSERT_NE(m_player->m_mapMenu, nullptr);
    const MenuRowList first = ShownRows();
    CVQInputEvent again(_CVQEVT_MOUSERBUP_, 0, 0, 600, 400);
    g_menuWorldProvince = kMenuForeignLand;
    m_player->HandleEvent(&again);
    EXPECT_EQ(ShownRows(), first);

    // A click on the first row enters the province; the menu goes off the screen and closes at
    // the next event.
    auto* menu = dynamic_cast<CRightClickMenu*>(m_player->m_mapMenu.get());
    ASSERT_NE(menu, nullptr);
    const CPoint row(menu->GetWindow()->GetX() + CRightClickMenu::kRowsX + 4,
                     menu->GetWindow()->GetY() + CRightClickMenu::kRowsY + 5);
    g_mousePos = row;
    menu->OnRowClicked(menu->GetHeadNode()->value);
    EXPECT_EQ(m_player->m_activeWindowNumber, 4);
    EXPECT_EQ(menu->GetWindow()->GetX(), -10000);
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, row.x, row.y);
    EXPECT_EQ(m_player->HandleMapMenuInput(&move), kEventConsumed);
    EXPECT_EQ(m_player->m_mapMenu, nullptr);

    // Locate rows send the dots out for ten days.
    m_player->ExecuteRightClickCommand(2, 0);
    EXPECT_EQ(m_player->GetShowDots()->GetMode(), CShowDots::kAirUnits);
    EXPECT_EQ(g_scheduler.GetCount(), 1);
}


// The open menu draws its frame and its rows' texts into the back buffer.
TEST_F(MapMenuTest, TheOpenMenuDrawsItsFrameAndRowTexts) {
    LoadStartupFonts(0);
    // Without a video mode every colour maps to 0; the rows' white must show.
    SDL_PixelFormat* const savedFormat = g_screenFormat;
    g_screenFormat = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    auto screen = std::make_unique<CImage>(1024, 768, 32);
    CImage* const savedScreen = g_backBuffer;
    g_backBuffer = screen.get();
    constexpr uint32_t kGrey = 0xff808080;
    screen->Fill(kGrey);
    MenuAt(kMenuOwnLand);
    auto* menu = dynamic_cast<CRightClickMenu*>(m_player->m_mapMenu.get());
    ASSERT_NE(menu, nullptr);
    menu->Draw(0);
    const int left = menu->GetWindow()->GetX();
    const int top = menu->GetWindow()->GetY();
    // The frame's corner and, within the first row's band, the text's glyphs.
    EXPECT_NE(screen->GetPixel(left + 1, top + 1), kGrey);
    const CRightClickAction* first = menu->GetActions().front();
    ASSERT_NE(first, nullptr);
    std::set<uint32_t> rowColours;
    for (int y = first->GetY(); y < first->GetY() + first->GetHeight(); ++y)
        for (int x = first->GetX(); x < first->GetX() + 60; ++x) rowColours.insert(screen->GetPixel(x, y));
    EXPECT_EQ(first->GetX(), left + CRightClickMenu::kRowsX);
    EXPECT_EQ(first->GetY(), top + CRightClickMenu::kRowsY);
    EXPECT_GE(rowColours.size(), 2u) << "the row's text stands out from its background";
    // Closed, the menu draws nothing more.
    m_player->CloseMapMenu();
    screen->Fill(kGrey);
    if (m_player->m_mapMenu) m_player->m_mapMenu->Draw(0);
    EXPECT_EQ(screen->GetPixel(left + 1, top + 1), kGrey);
    g_backBuffer = savedScreen;
    SDL_FreeFormat(g_screenFormat);
    g_screenFormat = savedFormat;
    UnloadStartupFonts();
}

}  // namespace
