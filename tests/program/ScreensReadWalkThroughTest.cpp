// The screens of a running game as a player reads them: every interface button shows its icon,
// every text drawn fits its box and has its text (the walk's "texts" step fails the walk
// otherwise), the front end's texts stand out from their backgrounds (the "contrast" step), the
// full-screen windows close by their own key and by Esc, Esc closes the right-click menu, and
// the quit question keeps a click beside it from reaching the map.
// The real program on the sample world under SDL's dummy drivers (WalkFixture.h). Set
// VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"
#include "engine/draw/TextFit.h"
#include "platform/DataPath.h"
#include "world/MapModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using SScreensReadScreen = walk_fixture::SWalkScreen;

// The 8-bit interface icon pictures' drawn colour (palette entry 255); their other pixels are the
// transparent green.
constexpr uint32_t kScreensReadIconColour = 0xEEEEEEu;

// The pixels of the icon's drawn colour in the first `frameWidth` columns (0: all) of an 8-bit
// picture of the sample world's gfx/interface, as (x, y) from its top left corner.
std::vector<std::pair<int, int>> InkPixels(const fs::path& picture, int frameWidth = 0) {
    std::ifstream file(fs::path(VQ_DATA_DIR) / "gfx" / "interface" / picture, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
        return v;
    };
    std::vector<std::pair<int, int>> pixels;
    if (bytes.size() < 54 || (u32(28) & 0xFFFF) != 8) return pixels;
    const uint32_t offset = u32(10);
    const int width = static_cast<int>(u32(18));
    const int height = static_cast<int>(u32(22));
    const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
    const size_t palette = 14 + u32(14);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < (frameWidth > 0 ? std::min(frameWidth, width) : width); ++x) {
            const size_t at = offset + static_cast<size_t>(row) * stride + static_cast<size_t>(x);
            if (at >= bytes.size()) return {};
            const size_t entry = palette + 4 * static_cast<uint8_t>(bytes[at]);
            const uint32_t colour = static_cast<uint32_t>(static_cast<uint8_t>(bytes[entry + 2])) << 16 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(bytes[entry + 1])) << 8 |
                                    static_cast<uint8_t>(bytes[entry]);
            if (colour == kScreensReadIconColour) pixels.emplace_back(x, height - 1 - row);  // bottom-up rows
        }
    return pixels;
}

std::vector<std::pair<int, int>> IconPixels(const std::string& name) { return InkPixels(fs::path("button area") / name); }

// An 8-bit picture of the sample world's gfx/interface as its colours 0x..RRGGBB, top row first.
struct SScreensReadPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours;
    uint32_t At(int x, int y) const { return colours[static_cast<size_t>(y * width + x)]; }
};
SScreensReadPicture ReadInterfacePicture(const std::string& name) {
    std::ifstream file(fs::path(VQ_DATA_DIR) / "gfx" / "interface" / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
        return v;
    };
    SScreensReadPicture picture;
    if (bytes.size() < 54 || (u32(28) & 0xFFFF) != 8) return picture;
    const int width = static_cast<int>(u32(18));
    const int height = static_cast<int>(u32(22));
    const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
    const size_t palette = 14 + u32(14);
    std::vector<uint32_t> colours(static_cast<size_t>(width * height));
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const size_t at = u32(10) + static_cast<size_t>(row) * stride + static_cast<size_t>(x);
            if (at >= bytes.size()) return picture;
            const size_t entry = palette + 4 * static_cast<uint8_t>(bytes[at]);
            colours[static_cast<size_t>((height - 1 - row) * width + x)] =  // bottom-up rows
                static_cast<uint32_t>(static_cast<uint8_t>(bytes[entry + 2])) << 16 |
                static_cast<uint32_t>(static_cast<uint8_t>(bytes[entry + 1])) << 8 | static_cast<uint8_t>(bytes[entry]);
        }
    picture.width = width;
    picture.height = height;
    picture.colours = std::move(colours);
    return picture;
}

// How many of the icon's pixels the screen shows with the button's top left corner at (x, y),
// the icon centred on a background of w x h pixels (a pressed button moves it by one).
int IconPixelsShown(const SScreensReadScreen& screen, const std::string& icon, int x, int y, int w, int h) {
    const std::vector<std::pair<int, int>> pixels = IconPixels(icon);
    int best = 0;
    for (int press = 0; press <= 1; ++press) {
        int shown = 0;
        const int dx = x + (w - 24) / 2 + press;
        const int dy = y + (h - 24) / 2 + press;
        for (const auto& [px, py] : pixels) shown += screen.At(dx + px, dy + py) == kScreensReadIconColour ? 1 : 0;
        best = std::max(best, shown);
    }
    return best;
}

class ScreensReadWalkThroughTest : public walk_fixture::CWalkTest {};

// The technology window opened by its key and its first research slot given the first team of
// the list its no-team button opens.
constexpr const char* kWalkFirstSlotGetsATeam = R"(
        type t
        wait window CTechnologyWindow
        # the first slot's no-team button, then the first team of the list it opens
        click 110,170
        wait changed 300,100,1000,700 500
        click 180,140
        wait count 164,176,220,190 FFFFFF 20
)";

// The grounds of the sample world's pictures against the colours the game writes on them: the
// window frame's face under the boxes' pale blue and white lists and the lag window's red marks, the mission rows' hovered and
// closed looks under their black names, the end pages' faces under the white title, the report's
// page under its rows' country codes, each look of the division plates under the force pool's
// black values and the production queue's white ones, and each terrain's picture under the
// province's black name and, halved by the console laid over it, under the console's green.
TEST(ScreensReadPicturesTest, TextColoursStandOutFromThePicturesTheyAreWrittenOn) {
    struct SCase {
        std::string picture;
        int x;
        int y;
        bool halved;  // as the console leaves it
        uint32_t text;
    };
    constexpr uint32_t kBlack = 0x000000u, kWhite = 0xFFFFFFu, kPaleBlue = 0xD0E8F8u, kConsoleGreen = 0x00E000u;
    constexpr uint32_t kAlliedGreen = 0x006400u, kOwnBrown = 0x804000u, kLagRed = 0xFF0000u;
    std::vector<SCase> cases = {
        {"win_c.bmp", 8, 8, false, kPaleBlue},
        {"win_c.bmp", 8, 8, false, kWhite},
        {"win_c.bmp", 8, 8, false, kLagRed},
        {"button_intelligence.bmp", 2 * 148 + 74, 10, false, kBlack},
        {"button_intelligence.bmp", 3 * 148 + 74, 10, false, kBlack},
        {"frontend/endgame_axis.bmp", 512, 676, false, kWhite},
        {"frontend/endgame_allies.bmp", 512, 676, false, kWhite},
        {"frontend/endgame_comintern.bmp", 512, 676, false, kWhite},
        {"eyr/eyr.bmp", 512, 100, false, kAlliedGreen},
        {"eyr/eyr.bmp", 512, 100, false, kOwnBrown},
    };
    for (const char* plate : {"plate_division.bmp", "plate_division_air.bmp", "plate_division_naval.bmp"})
        for (int look = 0; look < 4; ++look) {
            cases.push_back({plate, 220 * look + 150, 38, false, kBlack});
            cases.push_back({plate, 220 * look + 150, 38, false, kWhite});
        }
    const char* const kTerrains[] = {"plains", "forest", "mountains", "desert", "swamp", "hills", "jungle", "urban"};
    for (const char* terrain : kTerrains) {
        const std::string name = "ill_prov_" + std::string(terrain) + ".bmp";
        cases.push_back({name, 20, 20, false, kBlack});
        cases.push_back({name, 20, 20, true, kConsoleGreen});
    }
    for (const SCase& c : cases) {
        const SScreensReadPicture picture = ReadInterfacePicture(c.picture);
        ASSERT_GT(picture.width, c.x) << c.picture;
        ASSERT_GT(picture.height, c.y) << c.picture;
        const uint32_t ground = c.halved ? (picture.At(c.x, c.y) >> 1) & 0x7F7F7Fu : picture.At(c.x, c.y);
        EXPECT_GE(ContrastRatio(RelativeLuminance(c.text), RelativeLuminance(ground)), kLeastTextContrast)
            << c.picture << " at " << c.x << "," << c.y << (c.halved ? " halved" : "") << ": text " << std::hex
            << c.text << " on " << ground;
    }
}

// The message history strip halves the map under its lines and writes them in light blue: every
// colour of the map's scales, as the map shows it (the game's own reading of the scales) and
// halved, carries that blue. (The plains' light end reached 4.37.)
TEST(ScreensReadPicturesTest, TheMapsColoursHalvedUnderTheHistoryStripCarryItsLines) {
    SetDataRoot(VQ_DATA_DIR);
    LoadColourScales();
    SetDataRoot({});
    constexpr uint32_t kHistoryBlue = 0xD0E8F8u;
    // The console halves the map the same way under its green lines: recorded, not required (the
    // green needs the whole map at about half its light).
    constexpr uint32_t kConsoleGreen = 0x00E000u;
    int consoleFaint = 0;
    double consoleLeast = 21.0;
    for (int scale = 0; scale < kColourScales; ++scale)
        for (int record = 0; record < kColourScaleRecords; ++record) {
            const SColourScaleRecord& colour = g_colourScales[scale][record];
            auto halved = [](double value) { return (static_cast<uint32_t>(value) >> 1) & 0xFFu; };
            const uint32_t ground = halved(colour.red) << 16 | halved(colour.green) << 8 | halved(colour.blue);
            EXPECT_GE(ContrastRatio(RelativeLuminance(kHistoryBlue), RelativeLuminance(ground)), kLeastTextContrast)
                << "scale " << scale << ", record " << record << ": halved " << std::hex << ground;
            const double console = ContrastRatio(RelativeLuminance(kConsoleGreen), RelativeLuminance(ground));
            consoleFaint += console < kLeastTextContrast ? 1 : 0;
            consoleLeast = std::min(consoleLeast, console);
        }
    RecordProperty("ConsoleFaintScaleColours", consoleFaint);
    std::cout << "the console's green is faint on " << consoleFaint << " of " << kColourScales * kColourScaleRecords
              << " map colours halved, at least " << consoleLeast << "\n";
}

// An empty research slot shows its button's own sign (a team may be added there), not the "?" that
// stands for a team's missing picture: the two pictures' marks (the pixels not of the face's
// colour) lie in different places.
TEST(ScreensReadPicturesTest, TheEmptyResearchSlotsButtonIsNoMissingPicture) {
    const SScreensReadPicture button = ReadInterfacePicture("tech/team_noteam.bmp");
    const SScreensReadPicture missing = ReadInterfacePicture("tech/team_noimage.bmp");
    ASSERT_EQ(button.width, 4 * missing.width);  // four looks side by side
    ASSERT_EQ(button.height, missing.height);
    auto marks = [](const SScreensReadPicture& picture, int width) {
        const uint32_t face = picture.At(width / 2, 10);
        std::vector<bool> marked;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < width; ++x) marked.push_back(picture.At(x, y) != face);
        return marked;
    };
    EXPECT_NE(marks(button, missing.width), marks(missing, missing.width));
}

// Beside the map: the top row of window buttons (32 x 24, clear of the pause button under the
// politics button), the list buttons under it, the zoom buttons, the pause button and the
// map-mode buttons at the bottom each show their own icon in place. (The options button at
// (952, 48) is left out: the top bar's band crosses its middle.) The notifier buttons over the
// map and the status bar's resource icons show their symbols.
TEST_F(ScreensReadWalkThroughTest, InterfaceButtonsShowTheirIcons) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        shot
    )");
    const std::vector<SScreensReadScreen> screens = TakeScreens(1);
    ASSERT_FALSE(screens.empty());
    const SScreensReadScreen& map = screens[0];
    const int h = map.height;
    struct SButton {
        const char* icon;
        int x;
        int y;
        int w;
        int h;
    };
    // The top row shows every pixel of its icons: a button drawn over another's lower rows would
    // hide a part. The others lie partly under other pictures (the black stripe crosses the pause
    // button), so they show most of theirs.
    const SButton kTopRow[] = {
        {"icon_int.bmp", 250, 24, 32, 24},  {"icon_tech.bmp", 380, 24, 32, 24}, {"icon_prod.bmp", 510, 24, 32, 24},
        {"icon_trade.bmp", 640, 24, 32, 24}, {"icon_dip.bmp", 770, 24, 32, 24}, {"icon_statistics.bmp", 900, 24, 32, 24},
    };
    const SButton kOthers[] = {
        {"icon_pause.bmp", 784, 48, 32, 32},
        {"icon_map_political.bmp", 8, 62, 32, 32},
        {"icon_armies.bmp", 48, 62, 32, 32},      {"icon_arrows.bmp", 88, 62, 32, 32},
        {"icon_navies.bmp", 128, 62, 32, 32},     {"icon_zoom_in.bmp", 230, h - 96, 32, 32},
        {"icon_zoom_out.bmp", 230, h - 48, 32, 32}, {"icon_map_normal.bmp", 8, h - 24, 24, 24},
        {"icon_map_political.bmp", 32, h - 24, 24, 24}, {"icon_map_weather.bmp", 56, h - 24, 24, 24},
    };
    auto check = [&](const SButton& button, bool whole) {
        const int drawn = static_cast<int>(IconPixels(button.icon).size());
        ASSERT_GT(drawn, 15) << button.icon;
        const int shown = IconPixelsShown(map, button.icon, button.x, button.y, button.w, button.h);
        EXPECT_GE(shown, whole ? drawn : drawn * 9 / 10) << button.icon << " at " << button.x << "," << button.y;
    };
    for (const SButton& button : kTopRow) check(button, true);
    for (const SButton& button : kOthers) check(button, false);
    // The politics button's lower edge shows whole above the pause button, the two frames apart.
    constexpr uint32_t kButtonEdge = 0x121212u;  // the buttons' outer edge in the game's palette
    EXPECT_EQ(map.Count(770, 47, 802, 48, kButtonEdge), 32);
    // The notifier buttons over the map's corner, from x 280, 40 apart: at the start a research
    // team is idle and the policy may change. Each 36-pixel square shows its symbol's ink exactly
    // where its picture has it (a plain square of one colour has no symbol).
    const char* kNotifiers[] = {"popup_unused_team.bmp", "popup_unused_slider.bmp"};
    for (int k = 0; k < 2; ++k) {
        const std::vector<std::pair<int, int>> ink = InkPixels(kNotifiers[k], 36);
        ASSERT_GT(ink.size(), 30u) << kNotifiers[k];
        const int left = 280 + 40 * k;
        int shown = 0;
        for (const auto& [px, py] : ink) shown += map.At(left + px, 80 + py) == kScreensReadIconColour ? 1 : 0;
        EXPECT_EQ(shown, static_cast<int>(ink.size())) << kNotifiers[k];
        EXPECT_EQ(map.Count(left, 80, left + 36, 116, kScreensReadIconColour), static_cast<int>(ink.size())) << kNotifiers[k];
    }
    // The status bar's icons, each where the bar places it, show their pictures pixel for pixel,
    // and each picture carries a symbol: inside its two-pixel frame it is not one plain colour.
    struct SStatusIcon {
        const char* picture;
        int x;
        int y;
    };
    const SStatusIcon kStatusIcons[] = {
        {"res_5.bmp", 200, 4}, {"res_1.bmp", 272, 4}, {"res_2.bmp", 344, 4}, {"res_0.bmp", 416, 4},
        {"res_7.bmp", 488, 4}, {"res_3.bmp", 560, 4}, {"res_4.bmp", 632, 4}, {"res_nuke.bmp", 704, 2},
        {"res_8.bmp", 752, 4}, {"res_9.bmp", 824, 4}, {"res_6.bmp", 908, 4},
    };
    std::vector<std::vector<uint32_t>> seen;
    for (const SStatusIcon& icon : kStatusIcons) {
        const SScreensReadPicture picture = ReadInterfacePicture(icon.picture);
        ASSERT_GE(picture.width, 8) << icon.picture;
        int shown = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) shown += map.At(icon.x + x, icon.y + y) == picture.At(x, y) ? 1 : 0;
        EXPECT_EQ(shown, picture.width * picture.height) << icon.picture;
        const uint32_t face = picture.At(2, 2);
        int symbol = 0;
        for (int y = 2; y < picture.height - 2; ++y)
            for (int x = 2; x < picture.width - 2; ++x) symbol += picture.At(x, y) != face ? 1 : 0;
        EXPECT_GE(symbol, 15) << icon.picture << " shows no symbol";
        // One resource, one symbol: no two icons alike.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), picture.colours), 0) << icon.picture;
        seen.push_back(picture.colours);
    }
}

// Each full-screen window opens by its button's key and closes by the same key or by Esc, back to
// the map; every text drawn on the way fits its box, is drawn over no other text, lies under
// nothing drawn after it and has its text. In the trade window Esc is the offer's Cancel button's
// key (the offer takes the keys first), so its own key closes it; the summary window keeps every
// key it is given and closes by the back-to-map button.
TEST_F(ScreensReadWalkThroughTest, FullScreenWindowsCloseByTheirKeyAndTheirTextsFit) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        texts
        type t
        wait window CTechnologyWindow
        texts
        type t
        wait not window CTechnologyWindow
        type p
        wait window CProductionWindow
        # the resource summaries' figures stand 12 pixels under their titles: a descender of the
        # 14-pixel face reaches the figure's top row
        texts except over "Energy"|over "Supplies"|over "Money"|over "Manpower"
        type {Escape}
        wait not window CProductionWindow
        type d
        wait window CPoliticsWindow
        texts
        type d
        wait not window CPoliticsWindow
        type r
        wait window CTradeWindow
        # the same figures; the convoy routes' descenders reach the buttons of their rows
        texts except over "Energy"|over "Supplies"|over "Money"|over "Manpower"|-->
        # the trade window's texts read on their grounds, the agreement rows' and the convoy list's
        # on their near-black wells, but for the red of a broken agreement and of a convoy without
        # ships: no ground that carries the rows' pale blue and green carries it (3.34 on the wells)
        contrast except "
        move 600,700
        contrast except (contrast 3.34)
        type r
        wait not window CTradeWindow
        type i
        wait window CIntelligenceWindow
        # the trade window's last frames come into this step: their figures under their titles again
        texts except over "Energy"|over "Supplies"|over "Money"|over "Manpower"
        type i
        wait not window CIntelligenceWindow
        # the summary's texts read on their grounds, but for the chooser's grey on its frame (both
        # colours fixed) and the red of a country at war, which reads on no ground that black does
        contrast except "
        type s
        wait window CSummaryWindow
        texts
        contrast except "VICTORY POINTS BY COUNTRY"|Rebels"
        click 30,40
        wait not window CSummaryWindow
        wait window CProvinceListWindow
        texts
        # the province list's black rows on their plates and its white title on the side bar
        contrast except "VICTORY POINTS BY COUNTRY"|Rebels"
    )");
}

// The console over the province window (London, on the plains' picture): the help's green lines
// stand out from the halved picture under them. Where a line crosses the window's own figures,
// icons and markers (halved, a white figure is a grey no green stands out from), it is let pass:
// the band of figures from row 196 and the line over the victory-point marker.
TEST_F(ScreensReadWalkThroughTest, TheConsolesLinesStandOutFromWhatLiesUnderThem) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        wait window CHProvinceWindow
        move 600,700
        contrast except "
        type {F12}help{Return}
        wait window CConsole
        contrast except @0,196,512,300|"%070creategroup
        type {F12}
        wait not window CConsole
    )");
}

// A research slot given a team with no project shows the team's research-type icons and, under
// them, "No project" clear of them (the icons end where the line begins); the intelligence
// window's mission rows against a chosen country show each mission's name whole beside its
// chance, and no text of either window is drawn over another or lies under what is drawn after it.
TEST_F(ScreensReadWalkThroughTest, ResearchTeamAndSpyMissionRowsKeepTheirTextsClear) {
    Walk(std::string(walk_fixture::kWalkStartGame) + kWalkFirstSlotGetsATeam + R"(
        move 600,740
        wait not count 60,100,960,700 EBE1C8 400
        shot
        texts
        type t
        wait not window CTechnologyWindow
        type i
        wait window CIntelligenceWindow
        # Afghanistan, the first row of the country list
        contrast except "
        click 120,262
        wait changed 380,100,700,200 100
        move 600,740
        wait not count 60,100,960,700 EBE1C8 400
        texts
        # the chosen country's name in the list is another matter (its row's colours)
        contrast except "Afghanistan"
    )");
    const std::vector<SScreensReadScreen> screens = TakeScreens(1);
    ASSERT_FALSE(screens.empty());
    const SScreensReadScreen& technology = screens[0];
    // The slot at (64, 116): its first icon at (164, 154), "No project" at (164, 176).
    const uint32_t iconFace = technology.At(182, 165);
    EXPECT_NE(iconFace, technology.At(150, 300)) << "no icon at the row's icon place";
    EXPECT_EQ(technology.Count(164, 177, 198, 190, iconFace), 0) << "the icon reaches the line under it";
    EXPECT_GE(technology.Count(164, 176, 220, 190, 0xFFFFFFu), 20) << "no \"No project\" line";
}

// How far text of one colour stands out from the rest of a box on the screen: the ratio of the
// colour to the average light of the pixels that are neither the text nor its black shadow (black
// text has none); 0 when the box shows too little of the colour to hold a text.
double TextContrast(const SScreensReadScreen& screen, int left, int top, int right, int bottom, uint32_t text) {
    double groundLight = 0.0;
    int ground = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t colour = screen.At(x, y) & 0xFFFFFFu;
            if (colour == text || colour == 0) continue;
            groundLight += RelativeLuminance(colour);
            ++ground;
        }
    if (screen.Count(left, top, right, bottom, text) < 30 || ground == 0) return 0.0;
    return ContrastRatio(RelativeLuminance(text), groundLight / ground);
}

double WhiteTextContrast(const SScreensReadScreen& screen, int left, int top, int right, int bottom) {
    return TextContrast(screen, left, top, right, bottom, 0xFFFFFFu);
}

// The summary window's first table (top edge at y 128): the rule under its header runs inside
// the header's band, above the first row (from y 152), and never across that row's texts.
TEST_F(ScreensReadWalkThroughTest, TheReportTablesHeaderRuleStandsAboveItsFirstRow) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        type s
        wait window CSummaryWindow
        move 600,740
        # the table's top rule
        wait count 380,128,550,130 60543C 300
        shot
    )");
    const std::vector<SScreensReadScreen> screens = TakeScreens(1);
    ASSERT_FALSE(screens.empty());
    constexpr uint32_t kRule = 0x60543Cu;
    EXPECT_GE(screens[0].Count(380, 140, 550, 152, kRule), 300) << "no rule under the header";
    EXPECT_EQ(screens[0].Count(380, 152, 550, 174, kRule), 0) << "a rule across the first row";
    // The header's titles, drawn into their buttons (so the walks' contrast step never sees them),
    // measured on the screen: the black ones on the band, the chosen column's light blue on its
    // plate; the rebels' red name (at war with the player) on its black plate in the row.
    EXPECT_GE(TextContrast(screens[0], 560, 132, 590, 149, 0x000000u), kLeastTextContrast) << "\"Held\"";
    const double chosen = TextContrast(screens[0], 360, 132, 550, 149, 0xD0E8F8u);
    const double rebels = TextContrast(screens[0], 379, 198, 416, 211, 0xF00000u);
    EXPECT_GE(chosen, kLeastTextContrast) << "the chosen column's title";
    EXPECT_GE(rebels, kLeastTextContrast) << "the rebels' row";
}

// From the loading picture to the single-player page every text stands out from what lies under
// it by the least contrast: the loading texts, the main menu's captions in all four looks of their
// buttons (drawn into the pictures when the buttons are made), the version line, and the
// single-player page as it opens, with a scenario picked and with a nation chosen. The page's white shadowed texts
// (its two list headings and the call to choose a nation), which the walk's own step passes
// over, are measured on the screen.
TEST_F(ScreensReadWalkThroughTest, TheFrontEndsTextsStandOutFromTheirBackgrounds) {
    Walk(R"(
        wait page main
        contrast
        texts
        click 512,385
        wait page single
        contrast
        shot
        click 60,88
        wait not pixel 300,94 C4BAA0
        contrast
        shot
        click 300,94
        wait pixel 910,712 B89A74
        contrast
        shot
    )");
    const std::vector<SScreensReadScreen> screens = TakeScreens(3);
    ASSERT_EQ(screens.size(), 3u);
    struct SHeading {
        const char* text;
        int left;
        int top;
        int right;
        int bottom;
    };
    // Boxes around the texts centred on (132, 40), (132, 474) and (618, 280) with the line under it.
    const SHeading kHeadings[] = {{"Scenarios", 44, 36, 220, 63}, {"Saved games", 44, 470, 220, 497}};
    for (const SScreensReadScreen& page : screens)
        for (const SHeading& heading : kHeadings)
            EXPECT_GE(WhiteTextContrast(page, heading.left, heading.top, heading.right, heading.bottom), kLeastTextContrast)
                << heading.text;
    EXPECT_GE(WhiteTextContrast(screens[1], 428, 276, 808, 325), kLeastTextContrast) << "Choose a nation";
}

// The sample scenario's seven nations stand 72 pixels apart with their names under them: each
// name ends before its neighbour's begins ("Soviet Union" and "United States" are wider than
// the gap in the regular face and take the narrow one).
TEST_F(ScreensReadWalkThroughTest, TheNationsNamesUnderTheirShieldsStandApart) {
    Walk(R"(
        wait page main
        click 512,385
        wait page single
        click 60,88
        wait not pixel 300,94 C4BAA0
        shot
    )");
    const std::vector<SScreensReadScreen> screens = TakeScreens(1);
    ASSERT_FALSE(screens.empty());
    const SScreensReadScreen& page = screens[0];
    constexpr uint32_t kNameColour = 0xE4E4FFu;  // (228, 228, 255): a shield not chosen
    constexpr int kFirstCentre = 300;
    constexpr int kNations = 7;
    auto columnHoldsName = [&](int x) { return page.Count(x, 108, x + 1, 132, kNameColour) > 0; };
    for (int k = 0; k < kNations; ++k) {
        const int centre = kFirstCentre + 72 * k;
        EXPECT_GT(page.Count(centre - 16, 108, centre + 16, 132, kNameColour), 30) << "no name under the shield at " << centre;
        if (k + 1 == kNations) continue;
        int widest = 0, run = 0;
        for (int x = centre; x < centre + 72; ++x) {
            run = columnHoldsName(x) ? 0 : run + 1;
            widest = std::max(widest, run);
        }
        // Eight blank columns: more than the space between two words of a name.
        EXPECT_GE(widest, 8) << "the names at " << centre << " and " << centre + 72 << " run together";
    }
}

// In the game, the province window (London at the start: its name in black on the terrain's
// picture, the neighbours' names, each its first six letters, and the figures in white, every
// text inside its box), the production queue (the runs' white figures between their arrow
// buttons, the plates' black lines and white values and ranges), the order panel (its black
// figures) and the technology window's research slots (gold and white team texts) read against
// what lies under them. Let pass: the budget's red figures on black, whose colour no ground that
// the white figures beside them also read on can carry (the clock, black while the game runs,
// reads on its plate); texts drawn before the first check (the start box and hints) are let pass
// too.
TEST_F(ScreensReadWalkThroughTest, TheProvinceAndProductionWindowsTextsStandOut) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        contrast except "
        wait window CHProvinceWindow
        move 600,700
        contrast
        texts
        type p
        wait window CProductionWindow
        wait count 60,200,600,300 FFFFFF 20
        contrast except "101.20"|"0.00"
        click 143,126
        wait count 80,540,360,590 000000 100
        contrast except "101.20"|"0.00"
        type {Escape}
        wait not window CProductionWindow
        type t
        wait window CTechnologyWindow
        move 600,700
        contrast
    )");
}

// The technology window with a technology of the infantry tree chosen: the tree's black names on
// their buttons (the chosen one pressed) and the technology detail under the tree (its name in
// light blue, its year, difficulties, blueprint line and effects in white) read on their grounds
// and fit their boxes.
TEST_F(ScreensReadWalkThroughTest, TheTechnologyDetailReadsUnderTheTree) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        contrast except "
        type t
        wait window CTechnologyWindow
        click 380,120
        wait changed 348,166,900,600 2000
        # improved infantry; its name comes up in light blue under the tree
        click 560,238
        wait count 370,676,560,694 D0E8F8 20
        move 600,20
        contrast
        texts
    )");
}

// The technology window with a project running: the first slot given its first team, the industry
// tree's first technology started for it. The project detail that then stands where the tree
// stood (the name, the effects, the year, the components' difficulties in white and their names
// in grey) reads on its ground and fits.
TEST_F(ScreensReadWalkThroughTest, TheProjectDetailReadsOnItsGround) {
    Walk(std::string(walk_fixture::kWalkStartGame) + "\ncontrast except \"\n" + kWalkFirstSlotGetsATeam + R"(
        click 380,146
        wait changed 348,166,900,600 2000
        click 440,238
        wait changed 370,676,700,700 20
        click 603,746
        wait changed 160,110,290,230 50
        move 600,20
        contrast
        texts
    )");
}

// The technology window's overview, opened by its button: its gold headings, white labels,
// light blue values and the light red "---" of what is not yet allowed read on one dark field,
// from the heading down to its last rows, and fit their boxes; no row's letters reach into the
// next row's (rows 11 and 12 pixels apart: "Runway cratering" over "Installation strike" did in
// the 14-pixel face).
TEST_F(ScreensReadWalkThroughTest, TheTechnologyOverviewReadsOnItsGround) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        contrast except "
        type t
        wait window CTechnologyWindow
        click 884,120
        wait changed 348,166,900,700 2000
        move 600,20
        shot
        contrast
        texts
    )");
    const std::vector<SScreensReadScreen> screens = TakeScreens(1);
    ASSERT_EQ(screens.size(), 1u);
    // Left of the first column, from its heading down past its last row, one ground: no edge of
    // another plate crosses the rows.
    constexpr int kLeft = 352, kRight = 362, kTop = 170, kBottom = 756;
    const uint32_t ground = screens[0].At(kLeft, kTop);
    EXPECT_EQ(screens[0].Count(kLeft, kTop, kRight, kBottom, ground), (kRight - kLeft) * (kBottom - kTop))
        << std::hex << ground;
    // The brigade types' rows of the middle column (from y 320, 12 apart): each white label names
    // its own type, so no two rows show the same label (the short names once all read "Naval").
    constexpr int kBrigadeRowsTop = 320, kBrigadeRowStep = 12, kBrigadeTypes = 35;
    auto label = [&](int row) {
        std::vector<bool> white;
        const int top = kBrigadeRowsTop + kBrigadeRowStep * row;
        for (int y = top; y < top + kBrigadeRowStep; ++y)
            for (int x = 534; x < 714; ++x) white.push_back(screens[0].At(x, y) == 0xFFFFFFu);
        return white;
    };
    for (int row = 0; row < kBrigadeTypes; ++row) {
        const std::vector<bool> own = label(row);
        EXPECT_GT(std::count(own.begin(), own.end(), true), 10) << "no label in brigade row " << row;
        for (int other = row + 1; other < kBrigadeTypes; ++other)
            EXPECT_NE(own, label(other)) << "brigade rows " << row << " and " << other << " show the same label";
    }
}

// The boxes on the 16-pixel window frame, whose face is near black, write no dark text on it:
// the start box, the hints and a message box (posted by a revolt from the console) each read on
// their face (the quit question in the Esc walk below), and the revolt's line in the message
// history at the foot of the screen reads on the map the strip halves. Let pass: the top bar's
// clock, grey while a box holds the game (see the settings walk below).
TEST_F(ScreensReadWalkThroughTest, TheBoxesOnTheDialogFrameReadOnItsFace) {
    Walk(std::string(walk_fixture::kWalkToEnglandsStartBox) + R"(
        move 600,20
        contrast
        click 383,438
        wait window CHints
        move 600,20
        contrast
        texts
        click 498,246
        wait not window CHints
        type {F12}revolt 5{Return}
        wait window CConsole
        type {F12}
        wait not window CConsole
        wait window CMessageBoxGoto
        move 600,20
        contrast
        texts
    )");
}

// The options menu's settings with a row chosen: its grey values not chosen read on their ground,
// and every value shown beside its row fits the dialog (the game's speeds, the autosave periods,
// the notices' durations). The clock on the top bar, grey while the menu holds the game, is let
// pass: no plate carries both its grey and the black it shows while the game runs.
TEST_F(ScreensReadWalkThroughTest, TheSettingsDialogsValuesReadOnTheirGround) {
    Walk(std::string(walk_fixture::kWalkStartGame) + "\ncontrast except \"\n" + walk_fixture::kWalkOpenSettings + R"(
        click 450,238
        wait changed 400,330,640,500 200
        move 600,20
        contrast
        texts
        click 450,270
        wait changed 400,330,640,500 200
        contrast
        texts
        click 450,302
        wait changed 400,330,640,500 200
        contrast
        texts
    )");
}

// The options menu's picture lies under its buttons, the save dialog's file list and the settings
// dialog's slider: each shows the menu's ground between them, not a block of another colour. The
// suggested name of the save dialog shows whole, and its texts read on the ground.
TEST_F(ScreensReadWalkThroughTest, TheOptionsMenusGroundIsOneUnderEveryDialogItCarries) {
    Walk(std::string(walk_fixture::kWalkStartGame) + "\ncontrast except \"\n" + R"(
        type {F10}
        wait window COptMain
        move 600,20
        shot
        click 512,285
        wait changed 400,230,640,600 2000
        move 600,20
        contrast
        texts
        shot
        click 450,552
        wait changed 400,230,640,600 2000
        click 512,331
        wait changed 400,230,640,600 2000
        # the sound volume's row, whose slider shows below the list
        click 450,317
        wait changed 400,330,640,500 200
        move 600,20
        contrast
        texts
        shot
    )");
    const std::vector<SScreensReadScreen> screens = TakeScreens(3);
    ASSERT_EQ(screens.size(), 3u);
    // The menu's picture stands at (336, 160). Each rectangle is empty of widgets on its screen:
    // between the quit and back buttons, inside the file list below its rows, and between the
    // settings' list and the chosen slider. Each shows the ground of the menu's (or the file
    // list's darkened) ground left of it.
    struct SEmpty {
        const char* screen;
        int left, top, right, bottom;
        int groundX, groundY;
    } const kEmpty[] = {
        {"the menu", 460, 442, 592, 500, 350, 300},
        {"the save dialog", 460, 400, 592, 480, 600, 300},
        {"the settings with a slider", 460, 358, 592, 450, 350, 300},
    };
    for (size_t k = 0; k < std::size(kEmpty); ++k) {
        const SEmpty& e = kEmpty[k];
        const uint32_t ground = screens[k].At(e.groundX, e.groundY);
        EXPECT_EQ(screens[k].Count(e.left, e.top, e.right, e.bottom, ground), (e.right - e.left) * (e.bottom - e.top))
            << e.screen << ": the ground " << std::hex << ground;
    }
}

// The politics window shows each of England's ten ministers by a portrait on the country's red
// (England's first flag colour in the portraits' palette), where a missing picture would show
// the grey "?" stand-in.
TEST_F(ScreensReadWalkThroughTest, MinistersShowTheirPortraits) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        type d
        wait window CPoliticsWindow
        shot
    )");
    const std::vector<SScreensReadScreen> screens = TakeScreens(1);
    ASSERT_FALSE(screens.empty());
    constexpr uint32_t kEnglandRed = 0xCC0033u;
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 5; ++row) {
            const int x = 424 + 160 * column;
            const int y = 404 + 48 * row;
            EXPECT_GT(screens[0].Count(x, y, x + 46, y + 26, kEnglandRed), 300) << "minister at " << x << "," << y;
        }
}

// A full-screen window opened by its key while the pointer rests on the map does not keep the
// map's roll-over text: the picture taken as the window opens shows no roll-over box where the
// window has nothing to say. Once the queue shows, the first row's cost ("IC 1.00", black from
// x 232) stands clear of the longer-run button left of it, and its due date clear of the
// shorter-run button right of it.
TEST_F(ScreensReadWalkThroughTest, AWindowOpenedByItsKeyDropsTheMapsRollOverText) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        move 400,600
        wait count 380,560,700,720 EBE1C8 400
        type p
        wait window CProductionWindow
        shot
        wait count 60,200,600,300 FFFFFF 20
        shot
    )");
    const std::vector<SScreensReadScreen> screens = TakeScreens(2);
    ASSERT_EQ(screens.size(), 2u);
    constexpr uint32_t kRollOverFace = 0xEBE1C8u;
    EXPECT_LT(screens[0].Count(380, 560, 700, 720, kRollOverFace), 50);
    // The "I" of the cost, three columns of eleven rows; the button's picture holds no black there.
    EXPECT_GE(screens[1].Count(232, 211, 236, 222, 0x000000u), 12);
    // The row's due date ("Due 0:00 Mar 28, 1936", black from x 70 to 174) ends with eight clear
    // columns of the window's ground before the shorter-run button's face and the dark column of
    // the run's figures.
    constexpr uint32_t kWindowGround = 0xC4BAA0u;
    EXPECT_GT(screens[1].Count(150, 211, 175, 225, 0x000000u), 20) << "no due date";
    EXPECT_EQ(screens[1].Count(175, 211, 183, 225, kWindowGround), 8 * 14) << "the due date runs up to the button";
}

// The right-click menu over the player's own province reads on its face (white rows, the grey of
// the rows not enabled, the hovered row's pale blue) and closes by Esc while the pointer still
// rests on it; the quit question from the options menu keeps a click on the sea beside it from
// opening the sea's window behind it, and reads on the dialog frame's face. The top bar's clock, grey while the menu holds the game, is
// let pass (see the settings walk below).
TEST_F(ScreensReadWalkThroughTest, EscClosesTheMapMenuAndTheQuitQuestionHoldsClicksBesideIt) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        contrast except "
        rclick 540,400
        # the menu's face
        wait count 530,390,705,600 080705 10000
        move 560,420
        contrast
        type {Escape}
        wait not count 530,390,705,600 080705 1000
        type {F10}
        wait window COptMain
        click 512,425
        wait window CQuestionBox
        # the North Sea, beside the box
        click 700,230
        wait window CQuestionBox
        wait not window CSeaWindow
        contrast
        texts
    )");
}

}  // namespace
