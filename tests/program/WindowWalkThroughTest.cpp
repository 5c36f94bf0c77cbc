// Walks through the order, production, trade and intelligence windows of a running game: the
// real program on the sample world under SDL's dummy drivers, driven by walk scripts
// (WalkFixture.h). An army is moved from its window, an air group given
// a mission through its order panel, a division ordered and the budget moved in the production
// window, a trade agreement made with a computer player and the trade automation set, and a spy
// priority raised; each walk checks the screen at known places and the game the program saved.
// Set VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using walk_fixture::kWalkNoAnswerDelay;
using walk_fixture::kWalkSaveFromOptions;
using walk_fixture::kWalkStartGame;
constexpr const char* kWindowSavedGame = "scenarios/save games/England_1936_January_1.vqg";

constexpr uint32_t kWindowPlate = 0xB89A74u;     // (184, 154, 116): a list row's and a window line's plate
constexpr uint32_t kWindowLand = 0xCDB578u;      // (205, 181, 120): England's land in the plain map mode
constexpr uint32_t kWindowRollOver = 0xEBE1C8u;  // (235, 225, 200): a roll-over text's face
constexpr uint32_t kWindowLogText = 0xD0E8F8u;   // (208, 232, 248): the message log's lines

using SWindowScreen = walk_fixture::SWalkScreen;

// A "\tkey = value" line's number inside the block; -1 when missing. Tabs before the key reach
// deeper lines.
double WindowValue(const std::string& block, const std::string& key) {
    const std::string line = "\n\t" + key + " = ";
    const size_t at = block.find(line);
    return at == std::string::npos ? -1.0 : std::atof(block.c_str() + at + line.size());
}

class WindowWalkThroughTest : public walk_fixture::CWalkTest {};

// The home army chosen from the army list shows its window; a right click on the neighbouring
// province orders it there (the window's mission line and the arrival's roll-over say so); with
// the game at its fastest it marches, the log tells of its arrival, the window names its new
// province, and the saved game holds it there.
TEST_F(WindowWalkThroughTest, AnArmyChosenFromItsListMarchesToTheNeighbourARightClickOrders) {
    // Pictures of the chosen army's window, once the order shows, and once the army arrived
    // (its location line changed, its mission line plain again and the log's line there).
    Walk(std::string(kWalkStartGame) + R"(
        click 64,78
        wait window CArmyListWindow
        click 130,160
        wait window CUnitWindow
        shot
        rclick 440,380
        wait changed 74,170,230,186 50
        wait count 474,414,660,520 EBE1C8 10000
        shot
        type {Left Ctrl}+++++++
        type {/Left Ctrl}
        wait changed 36,234,120,249 50
        wait count 74,170,230,186 B89A74 2083
        wait count 284,722,640,740 D0E8F8 500
        shot
        type {F12}save walk{Return}
        wait file scenarios/walk.vqg
        type {F12}
    )");
    const std::vector<SWindowScreen> screens = TakeScreens(3);
    ASSERT_FALSE(screens.empty());
    const SWindowScreen& chosen = screens[0];
    const SWindowScreen& ordered = screens[1];
    const SWindowScreen& arrived = screens[2];
    // The window's head: the mission line reads the move, then plain again once there.
    constexpr int kMission[] = {74, 170, 230, 186};
    EXPECT_EQ(chosen.Count(kMission[0], kMission[1], kMission[2], kMission[3], kWindowPlate), 2195);
    EXPECT_GT(ordered.Changed(chosen, kMission[0], kMission[1], kMission[2], kMission[3]), 50);
    EXPECT_EQ(arrived.Changed(chosen, kMission[0], kMission[1], kMission[2], kMission[3]), 0);
    // The order's roll-over with the estimated arrival stands where the pointer rests.
    EXPECT_GT(ordered.Count(474, 414, 660, 520, kWindowRollOver), 10000);
    EXPECT_EQ(chosen.Count(474, 414, 660, 520, kWindowRollOver), 0);
    // The location line names London, then Marbridge's province.
    EXPECT_GT(arrived.Changed(chosen, 36, 234, 120, 249), 50);
    // The log's new line: the army arrived.
    EXPECT_GT(arrived.Count(284, 722, 640, 740, kWindowLogText), 500);
    EXPECT_EQ(chosen.Count(284, 722, 640, 740, kWindowLogText), 0);

    // London is province 399, Marbridge province 20.
    const std::string england = walk_fixture::SavedCountryBlock(Read("scenarios/walk.vqg"), "ENG");
    ASSERT_FALSE(england.empty());
    const std::string army = walk_fixture::SavedBlockAround(england, "\n\tlandunit = {", "name = \"ENG Home Army\"");
    EXPECT_NE(army.find("\n\t\tlocation = 20 "), std::string::npos) << army.substr(0, 300);
    EXPECT_NE(army.find("\n\t\tprevprov = 399 "), std::string::npos) << army.substr(0, 300);
}

// The home air group from the air list: its mission line opens the order panel, air superiority
// lists the areas in reach with the map in the area mode, the first area leads to the detail and
// OK gives the order; the map shows its plain mode again and the saved game holds the mission.
TEST_F(WindowWalkThroughTest, AnAirGroupIsSentOverAnAreaThroughItsOrderPanel) {
    // The air list, the group; its mission line, air superiority, the first area, OK.
    Walk(std::string(kWalkStartGame) + R"(
        click 104,78
        wait window CAirListWindow
        click 130,160
        wait window CUnitWindow
        shot
        click 150,178
        wait pixel 190,141 B89A74
        shot
        click 190,181
        wait pixel 560,470 E69147
        shot
        click 190,141
        wait not pixel 700,470 C5A336
        shot
        click 265,343
        wait pixel 560,470 CDB578
        shot
    )" + kWalkSaveFromOptions);
    const std::vector<SWindowScreen> screens = TakeScreens(5);
    ASSERT_FALSE(screens.empty());
    const SWindowScreen& window = screens[0];
    const SWindowScreen& missions = screens[1];
    const SWindowScreen& targets = screens[2];
    const SWindowScreen& detail = screens[3];
    const SWindowScreen& given = screens[4];
    // The mission rows, then the area rows, on their plates over the window.
    EXPECT_NE(window.At(190, 141), kWindowPlate);
    EXPECT_EQ(missions.At(190, 141), kWindowPlate);
    EXPECT_EQ(targets.At(190, 141), kWindowPlate);
    EXPECT_GT(targets.Changed(missions, 116, 134, 272, 300), 1000);
    // The map: plain land, then the areas in their colours (Scotland 1 orange) while the targets
    // are listed; the chosen area stays lit and the rest greyed in the detail; plain again after OK.
    constexpr uint32_t kAreaColour = 0xE69147u;  // (230, 145, 71)
    EXPECT_EQ(window.At(560, 470), kWindowLand);
    EXPECT_EQ(targets.At(560, 470), kAreaColour);
    EXPECT_EQ(targets.At(700, 470), 0xC5A336u);  // Scotland 2
    EXPECT_EQ(detail.At(560, 470), kAreaColour);
    EXPECT_NE(detail.At(700, 470), 0xC5A336u);
    EXPECT_EQ(given.At(560, 470), kWindowLand);
    EXPECT_EQ(given.At(700, 470), kWindowLand);
    // The window's mission line reads the new mission.
    EXPECT_GT(given.Changed(window, 74, 170, 230, 186), 50);

    const std::string england = walk_fixture::SavedCountryBlock(Read(kWindowSavedGame), "ENG");
    ASSERT_FALSE(england.empty());
    const std::string group = walk_fixture::SavedBlockAround(england, "\n\tairunit = {", "name = \"Home Air Group\"");
    const size_t mission = group.find("\n\t\tmission = { ");
    ASSERT_NE(mission, std::string::npos) << group.substr(0, 400);
    const std::string block = group.substr(mission, 200);
    EXPECT_NE(block.find("type = air_superiority "), std::string::npos) << block;
    EXPECT_NE(block.find("target = 1 "), std::string::npos) << block;       // the area Scotland 1
    EXPECT_NE(block.find("missionscope = 1 "), std::string::npos) << block;  // the whole area
}

// Button 3 opens the production window; the divisions tab, the model and Start order a militia
// division, which the queue then lists; three presses on the production share's plus raise it at
// the other shares' cost. The saved game holds the order and the new shares.
TEST_F(WindowWalkThroughTest, ButtonThreeOpensProductionWhereADivisionIsOrderedAndTheBudgetMoves) {
    // Pictures of the map, the window, the new-order panel, the queue once the panel is gone, and
    // the shares once the knob moved.
    Walk(std::string(kWalkStartGame) + R"(
        shot
        click 525,40
        wait window CProductionWindow
        shot
        click 135,130
        click 150,277
        wait pixel 80,400 464E58
        shot
        click 500,635
        wait pixel 80,400 C4BAA0
        shot
        click 962,208
        click 962,208
        click 962,208
        wait changed 800,196,960,216 1
        shot
    )" + kWalkSaveFromOptions);
    const std::vector<SWindowScreen> screens = TakeScreens(5);
    ASSERT_FALSE(screens.empty());
    const SWindowScreen& map = screens[0];
    const SWindowScreen& opened = screens[1];
    const SWindowScreen& panel = screens[2];
    const SWindowScreen& started = screens[3];
    const SWindowScreen& moved = screens[4];
    constexpr uint32_t kWindowGround = 0xC4BAA0u;  // (196, 186, 160)
    constexpr uint32_t kPanelGround = 0x464E58u;   // (70, 78, 88)
    // The window over the map, the new-order panel over its queue, then the queue again.
    EXPECT_NE(map.At(300, 500), kWindowGround);
    EXPECT_EQ(opened.At(300, 500), kWindowGround);
    EXPECT_EQ(panel.At(80, 400), kPanelGround);
    EXPECT_EQ(started.At(80, 400), kWindowGround);
    // Two items in the queue at first; the third row is the new division.
    EXPECT_GT(started.Changed(opened, 60, 300, 520, 345), 5000);
    EXPECT_EQ(started.Changed(opened, 60, 200, 290, 250), 0);
    // The production share's knob and the other shares' figures moved.
    EXPECT_GT(moved.Changed(started, 800, 196, 960, 216), 0);
    EXPECT_GT(moved.Changed(started, 800, 236, 960, 260), 500);

    const std::string england = walk_fixture::SavedCountryBlock(Read(kWindowSavedGame), "ENG");
    ASSERT_FALSE(england.empty());
    const std::string order = walk_fixture::SavedBlockAround(england, "\n\tdivision_development = {", "name = \"1st Mil. Division\"");
    EXPECT_NE(order.find("\n\t\tlocation = 399 "), std::string::npos) << order.substr(0, 400);  // London
    EXPECT_NE(order.find("\n\t\tdone = 0 "), std::string::npos) << order.substr(0, 400);
    // The scenario gives England 0.4 for consumer goods and 0.2 for production; the presses raise
    // production by what the other shares can give above their minimums, which may be little.
    EXPECT_GT(WindowValue(england, "production"), 0.2);
    EXPECT_LT(WindowValue(england, "consumer"), 0.4);
}

// The trade window from its button: the European filter, Germany, a tenth of money a day given
// three times, OK: the computer accepts, the agreement stands in the treaty rows and its convoy in
// the convoy list. The automation panel blocks the export of oil and weights oil imports 3; its
// Close keeps them. The saved game holds the agreement and the settings. Germany's answer comes as
// a report box over the trade window, closed by its OK (the answer delay turned off first) before
// the automation panel is opened.
TEST_F(WindowWalkThroughTest, TheTradeWindowMakesAnAgreementWithAComputerAndKeepsItsAutomationSettings) {
    Walk(std::string(kWalkStartGame) + kWalkNoAnswerDelay +
         // The agreement: the pictures of the offer and once the treaty row and the convoy show.
         R"(
        click 656,40
        wait window CTradeWindow
        click 280,123
        click 150,393
        click 605,367
        click 605,367
        click 605,367
        shot
        click 646,465
        wait count 368,556,440,574 00B200 100
        wait count 722,416,870,446 D0E8F8 150
        wait window CMessageBoxGoto
        # the box's OK by its key: its place follows the length of the box's text
        type {Return}
        wait not window CMessageBoxGoto
        shot
    )"
         // The pointer on OK while the next proposal must wait: the roll-over's first line fits
         // its box (which lies over the resource pools' heading and figures); every text reads on
         // its ground, the new agreement's green name on the well, but for the red of France's
         // broken agreements and of the convoys without ships.
         R"(
        texts except "
        contrast except "
        move 640,470
        wait count 660,480,1024,560 EBE1C8 600
        texts except over "Energy"|over "Supplies"|over "Money"|over "Manpower"|-->|@700,490,1024,560
        contrast except (contrast 3.34)
    )"
         // The automation: the pictures of the panel, once the box is on, and once it is closed.
         R"(
        click 500,731
        wait count 340,240,680,500 343A42 50000
        shot
        click 506,308
        click 573,374
        click 573,374
        click 573,374
        wait count 498,300,514,316 7B7259 144
        shot
        click 485,484
        wait not count 340,240,680,500 343A42 1
        shot
    )" + kWalkSaveFromOptions);
    const std::vector<SWindowScreen> screens = TakeScreens(5);
    ASSERT_FALSE(screens.empty());
    const SWindowScreen& offered = screens[0];
    const SWindowScreen& accepted = screens[1];
    const SWindowScreen& automation = screens[2];
    const SWindowScreen& set = screens[3];
    const SWindowScreen& closed = screens[4];
    constexpr uint32_t kWindowGround = 0xC4BAA0u;   // (196, 186, 160)
    constexpr uint32_t kTreatyGreen = 0x00B200u;    // (0, 178, 0): a partner's name in a new agreement
    constexpr uint32_t kPanelGround = 0x343A42u;    // (52, 58, 66)
    constexpr uint32_t kBoxOff = 0x968A6Cu;         // (150, 138, 108)
    constexpr uint32_t kBoxOn = 0x7B7259u;          // (123, 114, 89)
    EXPECT_EQ(offered.At(320, 720), kWindowGround);
    // Germany's treaty row under France's two, and the new London-Kiel convoy.
    EXPECT_EQ(offered.Count(368, 556, 440, 574, kTreatyGreen), 0);
    EXPECT_GT(accepted.Count(368, 556, 440, 574, kTreatyGreen), 100);
    EXPECT_EQ(offered.Count(722, 416, 870, 446, kWindowLogText), 0);
    EXPECT_GT(accepted.Count(722, 416, 870, 446, kWindowLogText), 150);  // the convoy line's text
    // The automation panel over the agreement panel, its first export box turned on and the oil
    // weight's figure changed; Close brings the agreement panel back.
    EXPECT_GT(automation.Count(340, 240, 680, 500, kPanelGround), 50000);
    EXPECT_EQ(automation.Count(498, 300, 514, 316, kBoxOff), 144);
    EXPECT_EQ(set.Count(498, 300, 514, 316, kBoxOn), 144);
    EXPECT_GT(set.Changed(automation, 585, 366, 605, 384), 0);
    EXPECT_EQ(closed.Count(340, 240, 680, 500, kPanelGround), 0);

    const std::string saved = Read(kWindowSavedGame);
    const std::string treaty = walk_fixture::SavedBlockAround(saved, "\n\ttreaty = {", "country = GER \r\n\t\tcountry = ENG ");
    EXPECT_NE(treaty.find("\ttype = trade "), std::string::npos) << treaty;
    EXPECT_NEAR(WindowValue(treaty, "\tmoney"), 0.3, 0.001) << treaty;
    const std::string england = walk_fixture::SavedCountryBlock(saved, "ENG");
    ASSERT_FALSE(england.empty());
    EXPECT_NE(england.find("\n\tblocked_export = { 1 0 0 0 0 0 } "), std::string::npos);
    EXPECT_NE(england.find("\n\tFocusImportValue = { 3.0000 0.0000 0.0000 0.0000 0.0000 0.0000 } "), std::string::npos);
}

// Every text of the intelligence window reads on the ground under it: the own country's page and a
// foreign country's page with its mission rows (England has no agents at the start to open a
// mission's dialog: the window's screenshot test measures one).
TEST_F(WindowWalkThroughTest, TheIntelligenceWindowsTextsReadOnTheirGrounds) {
    Walk(std::string(kWalkStartGame) + "\ncontrast except \"\n" + R"(
        click 265,40
        wait window CIntelligenceWindow
        move 600,20
        shot
        contrast
        texts
        click 280,222
        wait changed 100,250,200,500 500
        click 135,497
        wait pixel 600,300 464E58
        wait count 762,110,906,350 807A72 20000
        move 600,20
        shot
        contrast
        texts
    )");
    TakeScreens(2);
}

// The intelligence window from its button: the European filter, Germany chosen shows its panel
// with the mission rows; two presses on Germany's priority arrow raise it to 2. The saved game
// holds the priority.
TEST_F(WindowWalkThroughTest, TheIntelligenceWindowShowsACountrysMissionsAndRaisesItsSpyPriority) {
    Walk(std::string(kWalkStartGame) + R"(
        click 265,40
        wait window CIntelligenceWindow
        shot
        click 280,222
        wait changed 100,250,200,500 500
        shot
        click 135,497
        wait pixel 600,300 464E58
        wait count 762,110,906,350 807A72 20000
        shot
        click 243,497
        click 243,497
        wait changed 250,488,275,506 1
        shot
    )" + kWalkSaveFromOptions);
    const std::vector<SWindowScreen> screens = TakeScreens(4);
    ASSERT_FALSE(screens.empty());
    const SWindowScreen& opened = screens[0];
    const SWindowScreen& europe = screens[1];
    const SWindowScreen& germany = screens[2];
    const SWindowScreen& raised = screens[3];
    constexpr uint32_t kOwnGround = 0x343A42u;     // (52, 58, 66): the own country's page
    constexpr uint32_t kPanelGround = 0x464E58u;   // (70, 78, 88): another country's panel
    constexpr uint32_t kMissionRow = 0x807A72u;    // (128, 122, 114): a mission that cannot start
    EXPECT_EQ(opened.At(600, 300), kOwnGround);
    // The filter changes the list; Germany's panel and mission rows replace England's.
    EXPECT_GT(europe.Changed(opened, 100, 250, 200, 500), 500);
    EXPECT_EQ(europe.At(600, 300), kOwnGround);
    EXPECT_EQ(germany.At(600, 300), kPanelGround);
    EXPECT_EQ(europe.Count(762, 110, 906, 350, kMissionRow), 0);
    EXPECT_GT(germany.Count(762, 110, 906, 350, kMissionRow), 20000);
    // The priority in Germany's row and its rank on the panel change.
    EXPECT_GT(raised.Changed(germany, 250, 488, 275, 506), 0);
    EXPECT_GT(raised.Changed(germany, 430, 170, 700, 200), 0);

    const std::string england = walk_fixture::SavedCountryBlock(Read(kWindowSavedGame), "ENG");
    const std::string spies = walk_fixture::SavedBlockAround(england, "\n\tSpyInfo = {", "\tcountry = GER \r\n\t\tNumberOfSpies");
    EXPECT_NE(spies.find("\n\t\tspy_priority = 2 "), std::string::npos) << spies;
}

}  // namespace

namespace {

// A click on the home army's counter in London (drawn on the map since the provinces draw their
// units) selects the army: the side window turns from London's province window to the army's
// unit window, and the army's status bar shows under its counter.
TEST_F(WindowWalkThroughTest, AClickOnAnArmysCounterSelectsItAndOpensItsWindow) {
    Walk(std::string(kWalkStartGame) + R"(
        shot
        contrast except "
        click 531,386
        wait window CUnitWindow
        wait changed 510,390,580,405 50
        move 600,20
        contrast
        texts
        shot
    )");
    const std::vector<SWindowScreen> screens = TakeScreens(2);
    ASSERT_EQ(screens.size(), 2u);
    const SWindowScreen& before = screens[0];
    const SWindowScreen& selected = screens[1];
    // The counter stands there before the click (a grey square on the land).
    EXPECT_NE(before.At(531, 386), kWindowLand);
    EXPECT_GT(selected.Changed(before, 0, 104, 256, 380), 10000) << "the unit window replaced the province window";
    EXPECT_GT(selected.Changed(before, 510, 390, 580, 405), 50) << "the status bar under the counter";
}

}  // namespace
