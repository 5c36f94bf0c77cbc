// Orders given to several units in the running program on the sample world (WalkFixture.h): the
// home army split in two through the reorganisation window, the two halves caught in a drag box
// and merged again from the multi-unit window, and both sent against a revolt next door at a
// chosen hour through the timed-attack menu. Each walk checks the windows at the places they are
// drawn and the game the program saved. Set VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The home army's counter in London opens its unit window; the window's reorganise button makes
// an empty second army there and opens the reorganisation window, where the plus button of the
// upper list's first row moves that division into the new army (its row shows in the lower list).
// A picture is taken of each window as it shows.
constexpr const char* kOrdersSplit = R"(
    click 531,386
    wait window CUnitWindow
    shot
    click 226,591
    wait window CReorgWindow
    shot
    click 64,184
    wait count 16,432,236,480 807464 3000
    shot
)";
// The console saves the game and closes.
constexpr const char* kOrdersSave = R"(
    type {F12}save walk{Return}
    wait file scenarios/walk.vqg
    type {F12}
)";
constexpr const char* kOrdersSavedGame = "scenarios/walk.vqg";

constexpr uint32_t kOrdersPlate = 0x807464u;    // (128, 116, 100): a division row's plate
constexpr uint32_t kOrdersSideBar = 0x343A42u;  // (52, 58, 66): the side bar's ground
constexpr uint32_t kOrdersRule = 0xA09270u;     // (160, 146, 112): the rule's light line
constexpr uint32_t kOrdersWhite = 0xFFFFFFu;
constexpr uint32_t kOrdersStandIn = 0xA0A8B0u;  // (160, 168, 176): the stand-in picture's fill

using SOrdersScreen = walk_fixture::SWalkScreen;

// England's block of a saved game (CR LF line ends taken out), up to the next country's.
std::string OrdersEnglandBlock(std::string file) {
    std::erase(file, '\r');
    return walk_fixture::SavedCountryBlock(file, "ENG");
}

// The army block of the country block that is named `name`, up to the next unit or division
// outside it (the next line opening at one tab); empty when there is none.
std::string OrdersArmy(const std::string& england, const std::string& name) {
    const size_t named = england.find("\n\t\tname = \"" + name + "\" ");
    if (named == std::string::npos) return {};
    const size_t start = england.rfind("\n\tlandunit = {", named);
    if (start == std::string::npos) return {};
    size_t end = start + 1;
    do end = england.find("\n\t", end + 1);
    while (end != std::string::npos && england[end + 2] == '\t');
    return england.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// How often the text stands in the block.
int OrdersCount(const std::string& block, const std::string& text) {
    int count = 0;
    for (size_t at = block.find(text); at != std::string::npos; at = block.find(text, at + 1)) ++count;
    return count;
}

class OrdersWalkThroughTest : public walk_fixture::CWalkTest {};

// Reorganisation: the window shows the home army above with both divisions and the new army
// below, empty; after the move each holds one. The saved game holds the two armies in London.
TEST_F(OrdersWalkThroughTest, TheReorganisationWindowMovesADivisionIntoANewArmy) {
    Walk(std::string(walk_fixture::kWalkStartGame) + kOrdersSplit + kOrdersSave);
    const std::vector<SOrdersScreen> screens = TakeScreens(3);
    ASSERT_FALSE(screens.empty());
    const SOrdersScreen& unitWindow = screens[0];
    const SOrdersScreen& opened = screens[1];
    const SOrdersScreen& moved = screens[2];
    // The rule between the two halves at y 376.
    EXPECT_LT(unitWindow.Count(0, 376, 256, 380, kOrdersRule), 50);
    EXPECT_GT(opened.Count(0, 376, 256, 380, kOrdersRule), 200);
    // The upper list from (16, 160): two division rows of 48, then one.
    EXPECT_GT(opened.Count(16, 160, 236, 208, kOrdersPlate), 3000);
    EXPECT_GT(opened.Count(16, 208, 236, 256, kOrdersPlate), 3000);
    EXPECT_GT(moved.Count(16, 160, 236, 208, kOrdersPlate), 3000);
    EXPECT_EQ(moved.Count(16, 208, 236, 256, kOrdersPlate), 0);
    // The lower army's row at (16, 400), its list from (16, 432): empty, then the moved division
    // with its minus button at (56, 448).
    EXPECT_GT(opened.Changed(unitWindow, 16, 400, 240, 432), 1000);
    EXPECT_EQ(opened.Count(16, 448, 236, 480, kOrdersSideBar), 220 * 32);
    EXPECT_GT(moved.Count(16, 432, 236, 480, kOrdersPlate), 3000);
    EXPECT_GT(moved.Changed(opened, 56, 448, 72, 464), 100);

    const std::string england = OrdersEnglandBlock(Read(kOrdersSavedGame));
    ASSERT_FALSE(england.empty());
    const std::string home = OrdersArmy(england, "ENG Home Army");
    EXPECT_NE(home.find("\n\t\tlocation = 399 "), std::string::npos) << home.substr(0, 300);
    EXPECT_EQ(OrdersCount(home, "\n\t\tdivision = {"), 1) << home;
    EXPECT_EQ(OrdersCount(home, "\n\t\t\tname = \"2nd Home Division\" "), 1) << home;
    // The new army: the first unnamed army of the sample names, in London with the other division.
    const std::string added = OrdersArmy(england, "Eighth Army");
    EXPECT_NE(added.find("\n\t\tlocation = 399 "), std::string::npos) << added.substr(0, 300);
    EXPECT_EQ(OrdersCount(added, "\n\t\tdivision = {"), 1) << added;
    EXPECT_EQ(OrdersCount(added, "\n\t\t\tname = \"1st Home Division\" "), 1) << added;
}

// Merging: a drag box around London takes both armies (not the fleet in its port) and shows the
// multi-unit window; its merge button joins them into the first, which stays selected in its unit
// window. The saved game holds one army with both divisions.
TEST_F(OrdersWalkThroughTest, ADragBoxTakesTwoArmiesThatTheMultiUnitWindowMerges) {
    Walk(std::string(walk_fixture::kWalkStartGame) + kOrdersSplit + R"(
        press 505,362
        release 560,396
        wait window CMultiUnitWindow
        shot
        click 226,608
        wait window CUnitWindow
        shot
    )" + kOrdersSave);
    const std::vector<SOrdersScreen> screens = TakeScreens(5);
    ASSERT_FALSE(screens.empty());
    const SOrdersScreen& reorganised = screens[2];
    const SOrdersScreen& boxed = screens[3];
    const SOrdersScreen& merged = screens[4];
    // The window's title centred at (128, 104), white: "2 armies, 2 divisions".
    EXPECT_EQ(reorganised.Count(8, 100, 248, 124, kOrdersWhite), 0);
    EXPECT_GT(boxed.Count(8, 100, 248, 124, kOrdersWhite), 300);
    // The list from (8, 128): the province row, then the two armies' rows; nothing below them.
    EXPECT_GT(boxed.Changed(reorganised, 8, 128, 240, 232), 3000);
    EXPECT_EQ(boxed.Count(8, 240, 240, 560, kOrdersSideBar), 232 * 320);
    // The rule at y 586 and the merge, reorganise and offensive buttons at (208, 592), (168, 592)
    // and (128, 592).
    EXPECT_GT(boxed.Count(0, 586, 256, 590, kOrdersRule), 200);
    for (const int left : {208, 168, 128})
        EXPECT_LT(boxed.Count(left, 592, left + 36, 624, kOrdersSideBar), 200) << left;
    // After the merge the unit window shows the home army with two division rows.
    EXPECT_EQ(merged.Count(8, 100, 248, 124, kOrdersWhite), 0);
    EXPECT_GT(merged.Count(16, 280, 236, 324, kOrdersPlate), 3000);
    EXPECT_GT(merged.Count(16, 328, 236, 372, kOrdersPlate), 3000);

    const std::string england = OrdersEnglandBlock(Read(kOrdersSavedGame));
    ASSERT_FALSE(england.empty());
    const std::string home = OrdersArmy(england, "ENG Home Army");
    EXPECT_NE(home.find("\n\t\tlocation = 399 "), std::string::npos) << home.substr(0, 300);
    EXPECT_EQ(OrdersCount(home, "\n\t\tdivision = {"), 2) << home;
    EXPECT_EQ(OrdersArmy(england, "Eighth Army"), "");
}

// A timed attack: the console starts a revolt in Marbridge, beside London; with both halves of
// the home army selected, a right click there opens the timed-attack menu centred on the pointer
// (attack first, the arrive-together box since both stand beside it). The box is ticked, the start
// moved a day and two hours on, and OK orders both. The saved game holds both attacks from that
// hour with their arrival.
TEST_F(OrdersWalkThroughTest, TwoArmiesAttackARevoltAtTheHourTheTimedAttackMenuSets) {
    // The menu is 176 × 248 at (352, 256); the box at (8, 93), the plus buttons at (122, 141) and
    // (122, 167), OK at (104, 220), each drawn 4 pixels lower than placed.
    // The tick shows in the box, then the day and the hour change in their rows.
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        type {F12}revolt 20{Return}
        type {F12}
    )" + kOrdersSplit + R"(
        rclick 440,380
        wait window CTimeMenu
        shot
        click 368,360
        wait changed 362,355,374,367 100
        click 482,434
        wait changed 400,429,460,445 20
        click 482,408
        wait changed 400,403,460,419 20
        click 482,408
        shot
        click 487,490
        wait not window CTimeMenu
        shot
    )" + kOrdersSave);
    const std::vector<SOrdersScreen> screens = TakeScreens(6);
    ASSERT_FALSE(screens.empty());
    const SOrdersScreen& before = screens[2];
    const SOrdersScreen& menu = screens[3];
    const SOrdersScreen& set = screens[4];
    const SOrdersScreen& ordered = screens[5];
    // Every counter on the map around London (armies, fleets in port) shows its own picture,
    // none the stand-in.
    for (const SOrdersScreen* screen : {&before, &ordered}) EXPECT_EQ(screen->Count(300, 96, 1024, 660, kOrdersStandIn), 0);
    // The menu covers the map around the pointer.
    EXPECT_GT(menu.Changed(before, 352, 256, 528, 504), 20000);
    // The ticked box, the hour (y 147) and the day (y 173) shown in the middle, x 78.
    EXPECT_GT(set.Changed(menu, 362, 355, 374, 367), 100);
    EXPECT_GT(set.Changed(menu, 400, 403, 460, 419), 20);
    EXPECT_GT(set.Changed(menu, 400, 429, 460, 445), 20);
    EXPECT_EQ(set.Changed(menu, 352, 264, 528, 320), 0) << "the mission rows stay";
    // After OK the menu is gone and both armies' mission lines in the reorganisation window read
    // the move.
    EXPECT_LT(ordered.Changed(before, 352, 256, 528, 320), 2000);
    EXPECT_GT(ordered.Changed(before, 80, 146, 200, 160), 50);
    EXPECT_GT(ordered.Changed(before, 80, 418, 200, 432), 50);

    const std::string england = OrdersEnglandBlock(Read(kOrdersSavedGame));
    ASSERT_FALSE(england.empty());
    // From January 2, 2:00 (days count from 0); the march to the neighbour takes 33 hours.
    for (const char* name : {"ENG Home Army", "Eighth Army"}) {
        const std::string army = OrdersArmy(england, name);
        EXPECT_NE(army.find("\n\t\tmission = { \n\t\t\ttype = attack \n\t\t\ttarget = 20 "), std::string::npos)
            << name << army.substr(0, 600);
        EXPECT_NE(army.find("\n\t\t\tstartdate = { year = 1936 month = january day = 1 hour = 2 } "),
                  std::string::npos)
            << name;
        EXPECT_NE(army.find("\n\t\tmovetime = { \n\t\t\tyear = 1936 \n\t\t\tmonth = january \n\t\t\tday = 2 "
                            "\n\t\t\thour = 11 "),
                  std::string::npos)
            << name << army;
        EXPECT_NE(army.find("\n\t\tmovement = { 20 } "), std::string::npos) << name;
    }
}

}  // namespace
