// Walks through screens of a running game the way a player would: the real program on the sample
// world under SDL's dummy drivers, driven by walk scripts (WalkFixture.h). Each walk checks what the screen shows at known places and what the game
// wrote. Set VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures the walks look at.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using walk_fixture::kWalkSaveFromOptions;
using walk_fixture::kWalkStartGame;
// The start of kWalkStartGame from the saved game listed first under "Saved games": the saved
// game names this player for England, so England comes chosen and Start lights without a click
// on a shield.
constexpr const char* kWalkStartSavedGame = R"(
    wait page main
    click 512,385
    wait page single
    click 130,511
    wait not pixel 300,94 C4BAA0
    wait pixel 910,712 B89A74
    click 934,718
    wait game
    wait window CStartupBox
    click 383,438
    wait window CHints
    click 498,246
    wait not window CHints
)";

// The report's ground and the interface button that opens it (25, top row).
constexpr uint32_t kWalkReportGround = 0xDED6C0u;  // (222, 214, 192): the report's pale page
constexpr const char* kWalkReportButton = "916,40";
constexpr const char* kWalkReportForward = "616,100";

using walk_fixture::SWalkScreen;

// `count` clicks at the point, each once the one before was handled.
std::string ReportClicks(const char* point, int count) {
    std::string clicks;
    for (int i = 0; i < count; ++i) clicks += std::string("click ") + point + "\n";
    return clicks;
}

// The text of a saved game's top-level block that starts with `key = {`, up to the blank line
// after it (the writer ends its lines with CR LF).
std::string WalkTopBlock(const std::string& file, const std::string& key) {
    const size_t start = file.find("\n" + key + " = {");
    if (start == std::string::npos) return {};
    const size_t end = file.find("\r\n\r\n", start + 1);
    return file.substr(start + 1, end == std::string::npos ? 0 : end - start - 1);
}

class WalkThroughTest : public walk_fixture::CWalkTest {};

// The year report from its button: the first page, the resources (page 4), the forces compared
// (page 18) and the history (page 31) show the sample game; two game-speed changes reach the
// history, which a save through the options menu writes into the game, and which the game loaded
// from that file shows again and saves again.
TEST_F(WalkThroughTest, TheYearReportOpensShowsItsPagesAndKeepsItsHistoryThroughASaveAndALoad) {
    // Ctrl held with minus and plus: "Game speed: Slowest", then "Very slow". Pictures of the
    // map, of the first page once the report's ground shows, and of pages 4, 18 and 31 once each
    // shows what is looked at there.
    Walk(std::string(kWalkStartGame) + R"(
        type {Left Ctrl}-+
        type {/Left Ctrl}
        shot
        click )" + kWalkReportButton + R"(
        wait pixel 40,740 DED6C0
        contrast
        shot
    )" + ReportClicks(kWalkReportForward, 3) + R"(
        wait count 226,160,330,372 000000 500
        contrast
        shot
    )" + ReportClicks(kWalkReportForward, 14) + R"(
        wait pixel 350,200 C86464
        contrast
        shot
    )" + ReportClicks(kWalkReportForward, 13) + R"(
        wait count 36,126,220,156 000000 1000
        contrast
        shot
    )" + kWalkSaveFromOptions);
    const std::vector<SWalkScreen> first = TakeScreens();
    // One file for each press of the screenshot key, also while the report is shown.
    ASSERT_EQ(first.size(), 5u);
    for (const SWalkScreen& screen : first) ASSERT_EQ(screen.width, 1024);
    const SWalkScreen& map = first[0];
    const SWalkScreen& countries = first[1];
    const SWalkScreen& resources = first[2];
    const SWalkScreen& forces = first[3];
    const SWalkScreen& history = first[4];

    // The report covers the map below the top bar.
    EXPECT_NE(map.At(40, 740), kWalkReportGround);
    for (const SWalkScreen* page : {&countries, &resources, &forces, &history})
        EXPECT_EQ(page->At(40, 740), kWalkReportGround);
    // The page number under the page differs from page to page.
    const std::vector<const SWalkScreen*> pages = {&countries, &resources, &forces, &history};
    for (size_t a = 0; a < pages.size(); ++a)
        for (size_t b = a + 1; b < pages.size(); ++b)
            EXPECT_FALSE(pages[a]->SameAs(*pages[b], 490, 712, 534, 740)) << a << " " << b;
    constexpr uint32_t kBlack = 0;
    // Page 1, the countries' victory points: a name in every row of its name column.
    EXPECT_GT(countries.Count(340, 400, 530, 670, kBlack), 1000);
    EXPECT_EQ(resources.Count(340, 400, 530, 670, kBlack), 0);
    // Page 4, the resources: the category names left of the first page's table, down to "Troop use".
    EXPECT_GT(resources.Count(226, 160, 330, 372, kBlack), 500);
    EXPECT_EQ(countries.Count(226, 160, 330, 372, kBlack), 0);
    // Page 18: the divisions' pie, the navy's slice (15 of 21 divisions) and the army's.
    constexpr uint32_t kArmySlice = 0xC86464u;  // (200, 100, 100)
    constexpr uint32_t kNavySlice = 0x6464C8u;  // (100, 100, 200)
    EXPECT_EQ(forces.At(350, 200), kArmySlice);
    EXPECT_EQ(forces.At(250, 250), kNavySlice);
    EXPECT_EQ(countries.At(250, 250), kWalkReportGround);
    // Page 31: the two history lines at the top left, nothing there on the other pages.
    EXPECT_GT(history.Count(36, 126, 220, 156, kBlack), 1000);
    EXPECT_EQ(forces.Count(36, 126, 220, 156, kBlack), 0);

    // The save: the history block at its place, after the countries and before the map.
    const std::string savedName = "scenarios/save games/England_1936_January_1.vqg";
    const std::string saved = Read(savedName);
    ASSERT_FALSE(saved.empty());
    const std::string eyr = WalkTopBlock(saved, "eyr");
    EXPECT_EQ(eyr, "eyr = { history = { name = \"Game speed: Slowest\" name = \"Game speed: Very slow\" } } ");
    EXPECT_LT(saved.find("\neyr = {"), saved.find("\nmap = {"));

    // Kept under another name, the file is loaded from the single-player page; no key changes
    // the speed this time. The history page shows the same lines, and a save writes them again.
    fs::rename(m_root / savedName, m_root / "scenarios/save games/Kept.vqg");
    fs::rename(m_root / (savedName + ".cfg"), m_root / "scenarios/save games/Kept.vqg.cfg");
    Walk(std::string(kWalkStartSavedGame) + "click " + kWalkReportButton + R"(
        wait pixel 40,740 DED6C0
    )" + ReportClicks(kWalkReportForward, 30) + R"(
        wait count 36,126,220,156 000000 1000
        shot
    )" + kWalkSaveFromOptions);
    const std::vector<SWalkScreen> loaded = TakeScreens();
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_EQ(loaded[0].width, 1024);
    EXPECT_TRUE(loaded[0].SameAs(history, 0, 120, 1024, 200));
    EXPECT_TRUE(loaded[0].SameAs(history, 490, 712, 534, 740));
    const std::string savedAgain = Read(savedName);
    ASSERT_FALSE(savedAgain.empty());
    EXPECT_EQ(WalkTopBlock(savedAgain, "eyr"), eyr);
}

// The technology window from its button: a click on the first slot lists the free teams, one of
// them fills the slot; an application of the infantry tree is started with that team and the
// project cancelled again; a land doctrine the console's "tech" command gave is abandoned through
// its dialog. The saved game holds the team in its slot, no project and the doctrine gone.
TEST_F(WalkThroughTest, TheTechnologyWindowFillsASlotStartsAndCancelsResearchAndAbandonsADoctrine) {
    // "tech 601": mobile warfare; the console closes before the window opens. Each picture once
    // what it looks at shows: the window's ground, the team list, the infantry tree, the
    // project's progress bar, the detail gone, the abandon question's text, the doctrine open.
    Walk(std::string(kWalkStartGame) + R"(
        type {F12}tech 601{Return}
        type {F12}
        wait not window CConsole
        click 396,40
        wait window CTechnologyWindow
        wait pixel 330,400 C4BAA0
        shot
        click 112,170
        wait pixel 300,400 343A42
        shot
        click 200,130
        wait not pixel 300,400 343A42
        click 403,122
        click 440,240
        wait pixel 560,245 F07870
        shot
        click 604,746
        wait pixel 390,219 F5F5EB
        shot
        click 444,250
        wait pixel 390,219 343A42
        shot
        click 523,146
        click 440,240
        click 620,746
        wait count 330,120,630,140 000000 100
        shot
        click 390,151
        # the box that tells of the technology lost may stand over the tree
        answer CMessageBoxNormal
        wait pixel 395,245 C4B896
        shot
    )" + kWalkSaveFromOptions);
    const std::vector<SWalkScreen> screens = TakeScreens();
    ASSERT_EQ(screens.size(), 7u);
    for (const SWalkScreen& screen : screens) ASSERT_EQ(screen.width, 1024);
    const SWalkScreen& opened = screens[0];
    const SWalkScreen& teams = screens[1];
    const SWalkScreen& chosen = screens[2];
    const SWalkScreen& started = screens[3];
    const SWalkScreen& cancelled = screens[4];
    const SWalkScreen& question = screens[5];
    const SWalkScreen& abandoned = screens[6];
    constexpr uint32_t kWindowGround = 0xC4BAA0u;  // (196, 186, 160)
    constexpr uint32_t kTeamListGround = 0x343A42u;  // (52, 58, 66)
    constexpr uint32_t kPlainButton = 0xC4B896u;   // (196, 184, 150): researchable
    constexpr uint32_t kKnownButton = 0x63AD63u;   // (99, 173, 99)
    constexpr uint32_t kClosedButton = 0xF07870u;  // (240, 120, 112): not yet open
    constexpr uint32_t kProgressBar = 0xF5F5EBu;   // (245, 245, 235)
    constexpr uint32_t kBlack = 0;
    // The window: five empty slots; the first slot's click covers them with the team list.
    EXPECT_EQ(opened.At(330, 400), kWindowGround);
    EXPECT_EQ(teams.At(112, 150), kTeamListGround);
    EXPECT_EQ(teams.At(300, 400), kTeamListGround);
    // The chosen team's picture and name fill the first slot; the second is still empty.
    EXPECT_FALSE(chosen.SameAs(opened, 64, 112, 320, 230));
    EXPECT_TRUE(chosen.SameAs(opened, 64, 234, 320, 352));
    // Infantry's tree: basic infantry (chosen) and improved infantry, not yet open.
    EXPECT_EQ(chosen.At(560, 245), kClosedButton);
    // Started: the project's detail with its progress bar and the cancel button's caption.
    EXPECT_EQ(started.At(390, 219), kProgressBar);
    EXPECT_GT(started.Count(384, 240, 504, 262, kBlack), 20);
    EXPECT_NE(chosen.At(390, 219), kProgressBar);
    // Cancelled: the detail is gone, the dark field where the tree stands shows.
    constexpr uint32_t kCentreGround = 0x343A42u;  // (52, 58, 66)
    EXPECT_EQ(cancelled.At(390, 219), kCentreGround);
    EXPECT_EQ(cancelled.Count(384, 240, 504, 262, kBlack), 0);
    // The land doctrines: mobile warfare known, the question over the tree; after the answer
    // it is open to research again and the spearhead that follows it is closed.
    EXPECT_EQ(question.At(395, 245), kKnownButton);
    EXPECT_EQ(question.At(560, 245), kPlainButton);
    EXPECT_GT(question.Count(330, 120, 630, 140, kBlack), 100);
    EXPECT_EQ(abandoned.At(395, 245), kPlainButton);
    EXPECT_EQ(abandoned.At(560, 245), kClosedButton);

    const std::string england = walk_fixture::SavedCountryBlock(Read("scenarios/save games/England_1936_January_1.vqg"), "ENG");
    ASSERT_FALSE(england.empty());
    EXPECT_NE(england.find("\tteam_slots = { 2001 0 0 0 0 }"), std::string::npos);  // Vickers-Armstrong
    EXPECT_EQ(england.find("\tapplication = {"), std::string::npos);
    EXPECT_NE(england.find("\ttechapps = { }"), std::string::npos);
    EXPECT_NE(england.find("\tblueprints = { 601 }"), std::string::npos);
}

// The forces: the pool's first reserve division is placed on the map from the pool's row and
// forms a new army; that army's leader is replaced from the leader window; in the trade window's
// convoy list a supply convoy from London to Bombay is created and given two transports and an
// escort. The saved game holds the army with its division and leader, and the convoy. The unit
// window's speed line stands clear of the portrait (a leader's or the silhouette of none) and the
// leader window's rows keep their lines inside the window, each readable on its ground.
TEST_F(WalkThroughTest, AForcePoolDivisionIsDeployedALeaderTakesCommandAndAConvoyIsCreatedAndEdited) {
    Walk(std::string(kWalkStartGame) +
         // Pool, its third row, a province of England; the army list, the new army, its leader.
         R"(
        click 224,78
        wait window CForcePoolWindow
        wait count 100,244,220,256 807464 300
        shot
        click 150,250
        click 450,300
        wait pixel 150,250 343A42
        wait count 284,676,600,690 D0E8F8 300
        shot
        contrast except "
        click 64,78
        wait window CArmyListWindow
        click 130,305
        wait window CUnitWindow
        shot
        contrast except "0:00 Jan 1, 1936"
        click 45,150
        wait window CLeaderWindow
        wait count 70,116,160,130 FFFFFF 100
        shot
        contrast except "0:00 Jan 1, 1936"
        click 48,336
        wait not window CLeaderWindow
        click 64,78
        wait window CArmyListWindow
        click 130,305
        wait window CUnitWindow
        shot
        contrast except "0:00 Jan 1, 1936"
    )"
         // Trade window, convoys, supply convoy, London, Bombay; two transports, one escort.
         // The convoy window, its creation window's two steps and the edit window read on their
         // grounds (the convoy button's caption too, pressed), but for the red of the convoys
         // that have no ships: the rows' colours are fixed and no ground that carries their
         // pale blue and green carries that red by 4.5:1 (3.34 on the windows' near black).
         R"(
        contrast except "
        click 656,40
        wait window CTradeWindow
        click 854,210
        wait changed 700,120,930,137 1
        contrast except (contrast 3.34)
        shot
        click 790,634
        wait changed 640,120,990,150 1
        contrast except (contrast 3.34)
        click 760,226
        wait changed 640,120,990,150 1
        contrast except (contrast 3.34)
        click 760,178
        wait changed 700,120,930,137 1
        contrast except (contrast 3.34)
        shot
        click 924,182
        click 924,182
        click 924,202
        wait changed 860,196,906,210 1
        contrast except (contrast 3.34)
        shot
    )" + kWalkSaveFromOptions);
    const std::vector<SWalkScreen> screens = TakeScreens();
    ASSERT_EQ(screens.size(), 8u);
    for (const SWalkScreen& screen : screens) ASSERT_EQ(screen.width, 1024);
    const SWalkScreen& pool = screens[0];
    const SWalkScreen& deployed = screens[1];
    const SWalkScreen& army = screens[2];
    const SWalkScreen& leaders = screens[3];
    const SWalkScreen& commanded = screens[4];
    const SWalkScreen& convoys = screens[5];
    const SWalkScreen& created = screens[6];
    const SWalkScreen& edited = screens[7];
    constexpr uint32_t kPlate = 0x807464u;       // (128, 116, 100): a pool row's plate
    constexpr uint32_t kPanel = 0x343A42u;       // (52, 58, 66)
    constexpr uint32_t kLogText = 0xD0E8F8u;     // (208, 232, 248)
    constexpr uint32_t kWhite = 0xFFFFFFu;
    // Three rows in the pool, two once the division stands on the map, and the log line saying so.
    // (The rows' texts cross the plates: a stretch of a row is mostly plate.)
    EXPECT_GT(pool.Count(100, 244, 220, 256, kPlate), 300);
    EXPECT_EQ(deployed.At(150, 250), kPanel);
    EXPECT_GT(deployed.Count(100, 196, 220, 208, kPlate), 300);
    EXPECT_GT(deployed.Count(284, 676, 600, 690, kLogText), 300);
    EXPECT_EQ(pool.Count(284, 676, 600, 690, kLogText), 0);
    // The army's window names its leader under its name; the leader window lists the leaders in
    // white on the panel; afterwards the name stands as before and the leader line changed.
    EXPECT_GT(leaders.Count(70, 116, 160, 130, kWhite), 100);
    EXPECT_TRUE(commanded.SameAs(army, 72, 126, 200, 140));
    EXPECT_FALSE(commanded.SameAs(army, 72, 141, 240, 154));
    // The convoy list's title counts one convoy more; the edit window's ship counts changed.
    EXPECT_FALSE(created.SameAs(convoys, 700, 120, 930, 137));
    EXPECT_FALSE(edited.SameAs(created, 860, 176, 906, 190));
    EXPECT_FALSE(edited.SameAs(created, 860, 196, 906, 210));

    const std::string england = walk_fixture::SavedCountryBlock(Read("scenarios/save games/England_1936_January_1.vqg"), "ENG");
    ASSERT_FALSE(england.empty());
    const std::string unit = walk_fixture::SavedBlockAround(england, "\n\tlandunit = {", "name = \"1st Reserve Division\"");
    EXPECT_NE(unit.find("\t\tlocation = 20 "), std::string::npos) << unit.substr(0, 400);
    EXPECT_NE(unit.find("name = \"Archibald Wavell\""), std::string::npos) << unit.substr(0, 400);
    EXPECT_EQ(england.find("name = \"1st Reserve Division\"", england.find("name = \"1st Reserve Division\"") + 1),
              std::string::npos);
    // London (399) to Bombay (102): the one convoy on that route.
    std::string convoy;
    for (size_t at = england.find("\n\tconvoy = {"); at != std::string::npos; at = england.find("\n\tconvoy = {", at + 1)) {
        const std::string block = walk_fixture::SavedBlockAround(england.substr(at), "\n\tconvoy = {", "path = {");
        const size_t path = block.find("path = { 399 ");
        if (path != std::string::npos && block.find(" 102 } ", path) != std::string::npos) convoy = block;
    }
    ASSERT_FALSE(convoy.empty());
    EXPECT_NE(convoy.find("\t\ttransports = 2 "), std::string::npos) << convoy;
    EXPECT_NE(convoy.find("\t\tescorts = 1 "), std::string::npos) << convoy;
    EXPECT_NE(convoy.find("\t\tsupplies = yes "), std::string::npos) << convoy;
}

// The options menu from F10: it saves the game; its settings turn the unit counters on and the
// answer buttons' delay off, which the settings file keeps; its quit asks, and the answer ends the
// game on the end page.
TEST_F(WalkThroughTest, TheOptionsMenuSavesChangesSettingsAndQuits) {
    // Saved; the settings with the counters on and no delay; OK, quit, the question's quit.
    Walk(std::string(kWalkStartGame) + kWalkSaveFromOptions + R"(
        type {F10}
        wait window COptMain
        click 512,331
        wait changed 400,230,640,600 2000
        click 450,253
        click 470,386
        click 450,285
        click 470,369
        wait count 464,363,480,379 7B7259 100
        shot
        click 574,573
        wait changed 400,230,640,600 2000
        click 512,425
        wait window CQuestionBox
        shot
        click 388,254
        wait not game
        wait pixel 200,200 3C4048
        shot
    )");
    const std::vector<SWalkScreen> screens = TakeScreens();
    ASSERT_EQ(screens.size(), 3u);
    for (const SWalkScreen& screen : screens) ASSERT_EQ(screen.width, 1024);
    const SWalkScreen& settings = screens[0];
    const SWalkScreen& question = screens[1];
    const SWalkScreen& ended = screens[2];
    // The chosen row's value buttons beside their names (the delay row's three).
    constexpr uint32_t kRadioFace = 0x7B7259u;  // (123, 114, 89)
    EXPECT_GT(settings.Count(464, 363, 480, 379, kRadioFace), 100);
    // The question box's face over the map, its text in white; then the end page's ground and
    // its white line.
    constexpr uint32_t kBoxFace = 0x080705u;  // the window frame's near-black face (8, 7, 5)
    constexpr uint32_t kWhite = 0xFFFFFFu;
    EXPECT_GT(question.Count(320, 140, 620, 200, kBoxFace), 10000);
    EXPECT_GT(question.Count(320, 140, 620, 200, kWhite), 1000);
    // The end page of a game left by its player shows the "quit" picture over its ground.
    constexpr uint32_t kQuitPictureFace = 0x3C4048u;  // (60, 64, 72)
    EXPECT_EQ(ended.At(200, 200), kQuitPictureFace);
    EXPECT_GT(ended.Count(400, 668, 622, 686, kWhite), 500);

    EXPECT_FALSE(Read("scenarios/save games/England_1936_January_1.vqg").empty());
    // The settings record the game writes as it starts holds the counters off (byte 964) and the
    // short delay (byte 1048, 1); the dialog's OK wrote them on and none.
    const std::string record = Read("config.vq");
    ASSERT_EQ(record.size(), 1060u);
    EXPECT_EQ(record[964], 1);
    EXPECT_EQ(record[1048], 0);
}

// Unit groups: the home army chosen from the army list is stored under Ctrl+1; with another army
// chosen, 1 brings the group back without moving the map, a second 1 centres the map on it. The
// saved game keeps the group.
TEST_F(WalkThroughTest, KeysStoreAndRecallAUnitGroup) {
    // The home army's row, then another army's; the pictures once each window shows.
    Walk(std::string(kWalkStartGame) + R"(
        click 64,78
        wait window CArmyListWindow
        click 130,160
        wait window CUnitWindow
        shot
        type {Left Ctrl}1
        type {/Left Ctrl}
        click 64,78
        wait window CArmyListWindow
        click 130,233
        wait window CUnitWindow
        shot
        type 1
        wait changed 72,126,240,160 1
        shot
        type 1
        wait changed 320,120,1020,640 80000
        shot
    )" + kWalkSaveFromOptions);
    const std::vector<SWalkScreen> screens = TakeScreens();
    ASSERT_EQ(screens.size(), 4u);
    for (const SWalkScreen& screen : screens) ASSERT_EQ(screen.width, 1024);
    const SWalkScreen& home = screens[0];
    const SWalkScreen& other = screens[1];
    const SWalkScreen& recalled = screens[2];
    const SWalkScreen& centred = screens[3];
    // The unit window's head: the army's name, leader and divisions.
    EXPECT_FALSE(other.SameAs(home, 72, 126, 240, 160));
    EXPECT_TRUE(recalled.SameAs(home, 72, 126, 240, 160));
    EXPECT_TRUE(centred.SameAs(home, 72, 126, 240, 160));
    // The map right of the panel: still at the first press, moved at the second.
    auto changed = [](const SWalkScreen& a, const SWalkScreen& b) {
        int count = 0;
        for (int y = 120; y < 640; y += 4)
            for (int x = 320; x < 1020; x += 4) count += a.At(x, y) != b.At(x, y) ? 1 : 0;
        return count;
    };
    EXPECT_LT(changed(other, recalled), 200);
    EXPECT_GT(changed(recalled, centred), 5000);
    // The home army's identity in the saved group.
    const std::string saved = Read("scenarios/save games/England_1936_January_1.vqg");
    EXPECT_NE(saved.find("\tgroup1 = { id = { type = 4712 id = 119 } } "), std::string::npos);
    EXPECT_NE(walk_fixture::SavedBlockAround(saved, "\n\tlandunit = {", "name = \"ENG Home Army\"").find("id = { type = 4712 id = 119 }"),
              std::string::npos);
}

// The console from F12 over a game: "help" lists the commands, "money" gives England 500, its
// statistics and the game are written by "savestats" and "save walk"; F12 closes it again, and
// it is gone from the screen with the next key (x, bound to nothing).
TEST_F(WalkThroughTest, TheConsoleOpensAndRunsItsCommands) {
    Walk(std::string(kWalkStartGame) + R"(
        shot
        type {F12}help{Return}money{Return}savestats{Return}save walk{Return}
        wait file scenarios/walk.vqg
        wait window CConsole
        shot
        type {F12}x
        wait not window CConsole
        shot
    )");
    const std::vector<SWalkScreen> screens = TakeScreens();
    ASSERT_EQ(screens.size(), 3u);
    for (const SWalkScreen& screen : screens) ASSERT_EQ(screen.width, 1024);
    const SWalkScreen& before = screens[0];
    const SWalkScreen& open = screens[1];
    const SWalkScreen& closed = screens[2];
    // The console's lines at the top left: the help list in green and yellow, the gift's thanks
    // in white, the statistics' note in yellow.
    constexpr uint32_t kGreen = 0x00E000u;   // (0, 224, 0)
    constexpr uint32_t kYellow = 0xE0E000u;  // (224, 224, 0)
    constexpr uint32_t kWhite = 0xFFFFFFu;
    EXPECT_GT(open.Count(0, 46, 200, 60, kGreen), 200);
    EXPECT_GT(open.Count(0, 214, 230, 229, kWhite), 500);
    EXPECT_GT(open.Count(0, 242, 236, 257, kYellow), 500);
    EXPECT_EQ(before.Count(0, 242, 236, 257, kYellow), 0);
    EXPECT_EQ(closed.Count(0, 242, 236, 257, kYellow), 0);
    // The console darkens the map under it while open.
    auto brightness = [](const SWalkScreen& screen, int x, int y) {
        const uint32_t pixel = screen.At(x, y);
        return static_cast<int>(((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff));
    };
    EXPECT_LT(2 * brightness(open, 400, 200), brightness(closed, 400, 200) + 30);
    // The money in the status bar changed.
    EXPECT_FALSE(closed.SameAs(before, 580, 6, 615, 21));

    EXPECT_EQ(Read("statistics.csv").rfind("Tag;Country;TotalIC;", 0), 0u);
    EXPECT_NE(Read("statistics.csv").find("\nENG;England;"), std::string::npos);
    const std::string england = walk_fixture::SavedCountryBlock(Read("scenarios/walk.vqg"), "ENG");
    ASSERT_FALSE(england.empty());
    EXPECT_NE(england.find("\n\tmoney = 1400.0000 "), std::string::npos);
}

}  // namespace
