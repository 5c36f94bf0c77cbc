/*
 * Tests the sea zone window and the neighbour rows it lists, always through a real player object
 * that opens the window. The fixture puts a small world into the program's globals (settings,
 * interface, country table, text table), and each test shapes provinces and relations in it before
 * opening anything. The province to show travels through g_selectedProvince, so that is set before
 * the window is shown. Expected texts are built from the short templates the fixture stores, and
 * the fixture's destructor undoes the global pointers so that the next test starts clear of them.
 */
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "screens/NeighbourSlot.h"
#include "screens/SeaZoneWindow.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSeaOpen = 3;          // a plain sea province
constexpr int kSeaLand = 5;          // land beside it
constexpr int kSeaBosporus = 397;    // the strait closed to those who may not enter the shore
constexpr int kSeaBosporusShore = 409;
constexpr int kSeaNarrows = 290;     // a strait closed by war
constexpr int kSeaNarrowsShore = 294;

// The player (1) and a shore holder (2) on 410 provinces: every id is land but the ones made sea.
class SeaZoneWindowTest : public ::testing::Test {
protected:
    SeaZoneWindowTest() : m_map(410) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        // The expected strings in the tests follow these templates word for word: "%s to %s over
        // %s" becomes "Channel to Longshores over Midway". Changing one here means changing the
        // expectations too.
        for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
                 {"ADJ_NORMAL", "next to %s"},
                 {"ADJ_SEA", "%s to %s over %s"},
                 {"STRAIT_BLOCKED", "closed by %s;"},
                 {"STRAIT_NOT_BLOCKED", "open, %s;"},
                 {"STRAIT_CONTROLLER", "held at %s;"},
                 {"STRAIT_BOS", "the Bosporus"}})
            g_text.Store(key, text);
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        m_holder.SetID(CVQID(kIdTypeCountry, 2));
        m_holder.SetName("Shoreland");
        // Slots 1 and 2 of the global country table are about to point at objects this fixture
        // owns, so the old pointers are kept for the destructor to put back.
        for (int id = 1; id <= 2; ++id) m_saved[id] = g_countries[id];
        g_countries[1] = m_player.get();
        g_countries[2] = &m_holder;
        for (int id : {kSeaOpen, kSeaBosporus, kSeaNarrows}) m_map.SetRow(id, {kTerrainSea, 3, {}});
        m_map[kSeaBosporusShore].SetName("Istanbul");
        m_map[kSeaNarrowsShore].SetName("Narrowpoint");
        // Country 2 controls both shores, so its relation with the player decides each strait, and
        // its name "Shoreland" appears in the strait texts.
        m_map.SetController(kSeaBosporusShore, 2);
        m_map.SetController(kSeaNarrowsShore, 2);
        m_savedSelected = g_selectedProvince;
    }
    // The country table is restored before the player is destroyed, so it never holds a dangling
    // pointer. The player goes before the interface, and both go while g_interface and g_settings
    // are still set, so their destructors can still reach them.
    ~SeaZoneWindowTest() override {
        for (int id = 1; id <= 2; ++id) g_countries[id] = m_saved[id];
        g_selectedProvince = m_savedSelected;
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        SetDataRoot({});
    }

    CSeaWindow& OpenOn(int province) {
        g_selectedProvince = province;
        m_player->ShowWindow(CVQPlayer::kSeaZoneWindow);
        auto* window = dynamic_cast<CSeaWindow*>(m_player->GetWindow(CVQPlayer::kSeaZoneWindow));
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // Ids come back in list order, so a comparison checks the order as well as the members. Rows
    // that are not adjacency slots are skipped.
    static std::vector<int> ListedNeighbours(const CSeaWindow& window) {
        std::vector<int> ids;
        for (auto* node = window.GetNeighbourList()->GetHeadNode(); node; node = node->next)
            if (const auto* row = dynamic_cast<const CIWAdjacencySlot*>(node->value)) ids.push_back(row->GetProvince());
        return ids;
    }

    CProvinceFixture m_map;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry m_holder;
    // Indexed by country id, hence three entries for ids 1 and 2.
    CVQCountry* m_saved[3] = {};
    int m_savedSelected = 0;
};

TEST_F(SeaZoneWindowTest, ListsTheFirstNineWaterNeighboursAndThePlayersUnits) {
    // Fourteen sea neighbours 10..23 after a land one; 11 is closed to everyone.
    m_map.Link(kSeaOpen, kSeaLand);
    // The land neighbour and the closed 11 must not use up places among the nine: 10 and 12 to 19
    // fill them, and 20 to 23 fall off the end.
    for (int id = 10; id < 24; ++id) {
        m_map.SetRow(id, {kTerrainSea, 3, {}});
        m_map.Link(kSeaOpen, id);
    }
    m_map[11].unenterable = 1;
    CVQNavalUnit own(1), foreign(2);
    own.SetLocation(kSeaOpen);
    foreign.SetLocation(kSeaOpen);
    const CSeaWindow& window = OpenOn(kSeaOpen);
    EXPECT_EQ(ListedNeighbours(window), (std::vector<int>{10, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(window.GetUnitList()->GetCount(), 1) << "only the player's fleet";
    EXPECT_EQ(m_player->m_currentProvince, kSeaOpen);
    EXPECT_EQ(window.GetPicturePath(), "gfx\\interface\\ill_prov_sea.bmp") << "no picture of its own";
    // Both fleets are locals and die before the fixture's map does, so they leave the sea province
    // first.
    own.SetLocation(0);
    foreign.SetLocation(0);
}

TEST_F(SeaZoneWindowTest, NeighbourRowsCutNamesDescribeTheLastCrossingAndOpenTheirWindow) {
    m_map[kSeaLand].SetName("Longshores");  // ten characters
    m_map[7].SetName("Midway");
    m_map[kSeaOpen].SetName("Channel");
    // Two crossings lead to the same land, over 6 and then over 7. The text must name Midway,
    // province 7, which was added last.
    g_provinces[kSeaOpen].AddNeighbour(SNeighbour{kSeaLand, kAdjacencySeaCrossing, 6});
    g_provinces[kSeaOpen].AddNeighbour(SNeighbour{kSeaLand, kAdjacencySeaCrossing, 7});
    m_map.SetOwner(kSeaLand, 1);  // the province window shows it
    CIWAdjacencySlot row(kSeaLand, kAdjacencySeaCrossing);
    // One row object is read under two windows: its name and width follow the window being shown
    // and are not fixed when the row is made. Under window 9 the ten letters are cut to six.
    m_player->ShowWindow(9);
    EXPECT_EQ(row.GetShownName(), "Longsh");
    EXPECT_EQ(row.GetWidth(), 76);
    m_player->ShowWindow(CVQPlayer::kSeaZoneWindow);
    EXPECT_EQ(row.GetShownName(), "Longshores");
    EXPECT_EQ(row.GetWidth(), 196);
    // The row knows only its neighbour; the "Channel" at the start of the text comes from the
    // selected province.
    g_selectedProvince = kSeaOpen;
    EXPECT_STREQ(row.GetRollOverText(0, 0), "Channel to Longshores over Midway");
    // The map's plain border is the first picture and text; a kind the data does not know shows
    // the plain picture and no text.
    struct KindCase {
        int kind;
        int frame;
        const char* text;
    } const kinds[] = {{kAdjacencyPlain, 0, "next to Longshores"}, {kAdjacencySeaCrossing, 2, "Channel to Longshores over Midway"},
                       {9, 0, nullptr}, {-1, 0, nullptr}};
    for (const KindCase& k : kinds) {
        CIWAdjacencySlot slot(kSeaLand, k.kind);
        EXPECT_EQ(slot.GetBorderPicture()->GetCurrentFrame(), k.frame) << k.kind;
        const char* text = slot.GetRollOverText(0, 0);
        // A missing text is turned into "none" on both sides, since a std::string cannot be built
        // from a null pointer.
        EXPECT_EQ(text ? std::string(text) : "none", k.text ? k.text : "none") << k.kind;
    }

    struct Case {
        int neighbour;
        int window;
    } const cases[] = {{kSeaLand, 4}, {kSeaNarrows, CVQPlayer::kSeaZoneWindow}};
    for (const Case& c : cases) {
        CIWAdjacencySlot clicked(c.neighbour, kAdjacencyPlain);
        clicked.SetPosition(100, 200);
        CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, 105, 205);
        // Window 0 is shown before each click, so the number found afterwards must come from the
        // click itself. Land leads to window 4, sea to the sea zone window.
        m_player->ShowWindow(0);
        EXPECT_EQ(clicked.HandleEvent(&release), kEventConsumed);
        EXPECT_EQ(g_selectedProvince, c.neighbour);
        EXPECT_EQ(m_player->m_activeWindowNumber, c.window);
    }
}

TEST_F(SeaZoneWindowTest, StraitsShowWhetherTheyAreClosedToThePlayer) {
    struct Case {
        const char* what;
        int sea;
        bool war;
        bool allied;
        // Frame 0 is the open strait and frame 1 the closed one.
        int frame;
        // The pieces are joined in order: open or closed with the controlling country, then the
        // shore province, then the extra Bosporus text for that strait alone.
        const char* text;
    } const cases[] = {
        {"narrows at peace", kSeaNarrows, false, false, 0, "open, Shoreland;held at Narrowpoint;"},
        {"narrows at war", kSeaNarrows, true, false, 1, "closed by Shoreland;held at Narrowpoint;"},
        {"Bosporus to a stranger", kSeaBosporus, false, false, 1, "closed by Shoreland;held at Istanbul;the Bosporus"},
        {"Bosporus to an ally", kSeaBosporus, false, true, 0, "open, Shoreland;held at Istanbul;the Bosporus"},
    };
    // Draw needs a back buffer to paint into, and the fixture makes none.
    g_backBuffer = new CImage(1024, 768, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each country keeps its own record of the other, so both directions are set alike.
        // Writing false as well as true clears what the previous case left, such as the war before
        // the Bosporus cases.
        m_holder.GetRelation(1).war = m_player->GetRelation(2).war = c.war;
        m_holder.GetRelation(1).allied = m_player->GetRelation(2).allied = c.allied;
        CSeaWindow& window = OpenOn(c.sea);
        window.Draw(0);
        EXPECT_EQ(window.GetStraitIndicator()->GetCurrentFrame(), c.frame);
        // The probe point is taken from the indicator's own position, 2 pixels inside its corner,
        // so the test does not depend on where the layout puts it.
        const CPoint at = window.GetStraitIndicator()->GetPosition();
        const char* text = window.GetRollOverText(at.x + 2, at.y + 2);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
    }
    // No strait: the indicator is away and says nothing.
    CSeaWindow& plain = OpenOn(kSeaOpen);
    // This opens after four straits were shown by the same player, so an indicator left standing
    // from one of them would be noticed.
    plain.Draw(0);
    EXPECT_EQ(plain.GetStraitIndicator()->GetPosition(), CPoint(-1000, -1000));
    EXPECT_EQ(plain.GetRollOverText(58, 570), nullptr);
    delete g_backBuffer;
    // Cleared after the delete so that no later test draws into freed memory.
    g_backBuffer = nullptr;
}

}  // namespace
