// The politics window in the real program on the sample world, driven by a walk script
// (WalkFixture.h): England's player appoints a waiting minister, invites Australia into its
// alliance and offers Belgium a trade agreement; the saved game holds all three. Set
// VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures the walk looks at.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The console's "acceptall" lets the computer players take every offer (an invitation's answer is
// drawn otherwise), and "d" opens the politics window on England.
constexpr const char* kPolWalkOpen = R"(
    type {F12}acceptall{Return}
    wait window CConsole
    type {F12}
    wait not window CConsole
    type d
    wait window CPoliticsWindow
)";

// Places on the window: the Minister of Security's picture (post 4) and, in the pop-up, the
// first candidate's; the rows of Australia and Belgium in the country list; the action rows
// "Bringing into an alliance" and "Offering a trade agreement"; the plus arrow of the money
// slider; the dialogs' OK.
constexpr const char* kPolSecurityPost = "448,520";
constexpr const char* kPolFirstCandidate = "448,520";
constexpr const char* kPolAustraliaRow = "150,329";
constexpr const char* kPolBelgiumRow = "150,377";
constexpr const char* kPolInviteAction = "880,238";
constexpr const char* kPolTradeAction = "880,166";
constexpr const char* kPolMoneyPlus = "690,272";
constexpr const char* kPolDialogOk = "731,364";

constexpr uint32_t kPolGround = 0xC4BAA0u;     // (196, 186, 160): the window's ground
constexpr uint32_t kPolDialogGround = 0x080705u;  // (8, 7, 5): the pop-up's and dialogs' ground
constexpr uint32_t kPolSelected = 0xFFBD00u;   // the selected country's name
constexpr uint32_t kPolAllyName = 0xFF8000u;   // an ally's name in the list
constexpr uint32_t kPolSureChance = 0x00FA00u; // "chance: 100"

using SPolScreen = walk_fixture::SWalkScreen;

// The line of a saved game's country block (tag) that starts with `key`, without its indent.
std::string PolCountryLine(const std::string& save, const std::string& tag, const std::string& key) {
    const size_t start = save.find("\ncountry = { \r\n\ttag = " + tag + " ");
    if (start == std::string::npos) return {};
    const size_t end = save.find("\ncountry = {", start + 1);
    const size_t at = save.find("\n\t" + key + " ", start);
    if (at == std::string::npos || at > end) return {};
    return save.substr(at + 2, save.find("\r\n", at) - at - 2);
}

class PoliticsWalkThroughTest : public walk_fixture::CWalkTest {};

TEST_F(PoliticsWalkThroughTest, AMinisterChangeAnAllianceOfferAndATradeAgreementTakeEffect) {
    const std::string script = std::string(walk_fixture::kWalkStartGame) + kPolWalkOpen +
                               // The minister pop-up of post 4 over the ministers' frame, and its
                               // one candidate, the deputy of data/db/ministers/eng.csv.
                               "click " + kPolSecurityPost + R"(
        wait count 416,395,736,650 080705 50000
        shot
        click )" + kPolFirstCandidate + R"(
        wait not count 416,395,736,650 080705 5000
        shot
    )" +
                               // Australia asked into the alliance: its name selected, the dialog
                               // with the sure chance.
                               "click " + kPolAustraliaRow + R"(
        wait count 100,322,200,338 FFBD00 1
        click )" + kPolInviteAction + R"(
        wait count 520,305,660,325 00FA00 1
        shot
        click )" + kPolDialogOk + R"(
        wait not count 520,305,660,325 00FA00 1
    )" +
                               // Belgium offered money for nothing, four steps of the slider; the
                               // picture once Australia's name reads an ally's.
                               "click " + kPolBelgiumRow + R"(
        wait not count 100,322,200,338 FFBD00 1
        click )" + kPolTradeAction + R"(
        wait changed 500,250,760,400 2000
        click )" + kPolMoneyPlus + "\nclick " + kPolMoneyPlus + "\nclick " + kPolMoneyPlus + "\nclick " +
                               kPolMoneyPlus + R"(
        wait count 100,322,200,338 FF8000 1
        shot
        click )" + kPolDialogOk + R"(
        wait changed 500,250,760,400 2000
    )" + walk_fixture::kWalkSaveFromOptions;
    Walk(script);

    const std::vector<SPolScreen> screens = TakeScreens(4);
    ASSERT_FALSE(screens.empty());
    const SPolScreen& popup = screens[0];
    const SPolScreen& appointed = screens[1];
    const SPolScreen& invitation = screens[2];
    const SPolScreen& trade = screens[3];
    // The window's ground between the country list and the selected country's frame.
    for (const SPolScreen& screen : screens) EXPECT_EQ(screen.At(330, 720), kPolGround);
    // The pop-up at (416, 395) covers the dark ministers' frame, and is gone after the choice.
    EXPECT_GT(popup.Count(416, 395, 736, 650, kPolDialogGround), 50000);
    EXPECT_LT(appointed.Count(416, 395, 736, 650, kPolDialogGround), 5000);
    // The invitation's sure chance in green; Australia's name, selected, then an ally's.
    EXPECT_GT(invitation.Count(520, 305, 660, 325, kPolSureChance), 0);
    EXPECT_GT(invitation.Count(100, 322, 200, 338, kPolSelected), 0);
    EXPECT_EQ(invitation.Count(100, 322, 200, 338, kPolAllyName), 0);
    EXPECT_GT(trade.Count(100, 322, 200, 338, kPolAllyName), 0);

    const std::string save = Read("scenarios/save games/England_1936_January_1.vqg");
    ASSERT_FALSE(save.empty());
    // The appointment: the deputy in post 4 and the dissent it cost.
    EXPECT_EQ(PolCountryLine(save, "ENG", "MinisterOfSecurity"), "MinisterOfSecurity = { type = 9 id = 2053 } ");
    EXPECT_EQ(PolCountryLine(save, "ENG", "dissent"), "dissent = 1.0000 ");
    // The alliance: Australia joined England's.
    EXPECT_NE(save.find("participant = { ENG FRA AST } "), std::string::npos);
    // The trade agreement, signed on the game's first day.
    const size_t deal = save.find("type = trade \r\n\t\tcountry = BEL \r\n\t\tcountry = ENG \r\n\t\tstartdate = { \r\n\t\t\tyear = 1936 ");
    EXPECT_NE(deal, std::string::npos);
}

// Every text of the politics window reads on the ground under it: the own country's page with
// its alliance line and the minister pop-up, a foreign country's page with its action list, the
// invitation's dialog with its warning and chance, and the trade negotiations (whose tall dialog
// covers the ideas' labels, as it stands over the window).
TEST_F(PoliticsWalkThroughTest, ItsTextsReadOnTheirGroundsOnEveryPageAndDialog) {
    Walk(std::string(walk_fixture::kWalkStartGame) + kPolWalkOpen + "\ncontrast except \"\n" + R"(
        move 600,20
        shot
        contrast
        texts
        click )" + std::string(kPolSecurityPost) + R"(
        wait changed 416,395,736,650 20000
        move 600,20
        shot
        contrast
        texts except Minister of Intelligence
        click 695,462
        wait changed 416,395,736,650 20000
        click )" + kPolAustraliaRow + R"(
        wait count 100,322,200,338 FFBD00 1
        move 600,20
        shot
        contrast
        texts
        click )" + kPolInviteAction + R"(
        wait count 520,305,660,325 00FA00 1
        move 600,20
        shot
        contrast
        texts
        click 880,190
        wait changed 416,400,976,660 20000
        move 600,20
        shot
        contrast
        texts except National Identity|Social Policy|National Culture
    )");
    TakeScreens(5);
}

}  // namespace

namespace {

// The negotiations with Australia open on each half's technology tab (disabled here, as neither
// country has a technology the other lacks, so its list is an empty well). The resources tab puts
// six resource icons down the half's left edge, each beside its slider, in place of the item list;
// the other half keeps its list until its own resources tab is clicked.
TEST_F(PoliticsWalkThroughTest, TheNegotiationsResourcesTabShowsItsIconsAndSlidersOnEitherHalf) {
    Walk(std::string(walk_fixture::kWalkStartGame) + kPolWalkOpen + "\nclick " + kPolAustraliaRow + R"(
        wait count 100,322,200,338 FFBD00 1
        click 880,190
        wait changed 416,400,976,660 20000
        move 600,20
        shot
        click 554,204
        wait changed 436,236,620,400 100
        move 600,20
        shot
        click 820,204
        wait changed 716,236,900,400 100
        move 600,20
        shot
    )");
    const std::vector<SPolScreen> screens = TakeScreens(3);
    ASSERT_FALSE(screens.empty());
    constexpr uint32_t kWell = 0x767676u;  // (118, 118, 118): the lists' wells
    // The halves' item lists (player's from x 436, target's from x 716) and their icon columns.
    const struct {
        const char* half;
        int left;
        size_t shown;  // the first picture with the half's resources tab shown
    } kHalves[] = {{"player's", 436, 1}, {"target's", 716, 2}};
    for (const auto& half : kHalves) {
        for (size_t i = 0; i < screens.size(); ++i) {
            const SPolScreen& screen = screens[i];
            const bool resources = i >= half.shown;
            // Six icons, 32 apart from y 232, each on neither the well nor the dialog's ground.
            for (int k = 0; k < 6; ++k) {
                const uint32_t icon = screen.At(half.left + 15, 245 + 32 * k);
                EXPECT_EQ(resources, icon != kWell && icon != kPolDialogGround) << half.half << " picture " << i << " icon " << k;
            }
            // The sliders' column to the right of the icons.
            EXPECT_EQ(resources, screen.Changed(screens[0], half.left + 56, 236, half.left + 184, 420) > 1000)
                << half.half << " picture " << i;
        }
    }
}

}  // namespace
