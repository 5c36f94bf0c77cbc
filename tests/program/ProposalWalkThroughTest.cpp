// A computer's proposal in a running game: a few weeks into the sample scenario France offers its
// ally England the machine tools its engineers already use. The offer waits as a strip in the
// column at the top right; a click on the strip opens it and Accept takes it, and England holds
// the technology in the game the console saves. The real program runs under SDL's dummy drivers
// at its fastest speed, driven by a walk script (WalkFixture.h), its clock driven by the passes.
// Set VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// At the fastest speed a game hour takes 2 clock ticks: with 2 ticks a pass, a game hour a pass.
// The offer comes on the first days France may approach England again; the walk
// waits for its strip with a bound of years of game hours. A folded offer waits a week of game
// hours: the strip is clicked as soon as it shows. Accept is clicked where the box stands among
// the boxes already open (the start's convoy message and a research report may still be): each
// open box puts the next one a cascade step lower and to the right, and the points cover the button
// at the first steps, each at a few heights since the button stands higher the fewer lines the
// offer's text takes; clicks that find no button fall on the box's face or the map. The game's
// draws differ from run to run: an invention or a good harvest may come to England on any day,
// its event window and the message boxes holding the date, so the walk answers them whenever it
// waits.
constexpr int kClockTicksPerPass = 2;
constexpr const char* kProposalWalk = R"(
    type {F12}save start{Return}
    wait file scenarios/start.vqg
    type {F12}
    wait not window CConsole
    shot
    answer CEventWindow CMessageBoxNormal CMessageBoxGoto
    type {Left Ctrl}+++++++
    type {/Left Ctrl}
    wait 20000 count 976,70,1022,92 60543C 200
    wait count 980,72,1000,88 003399 20
    shot
    click 1000,79
    wait window CVQAnswerTradeWindow
    click 568,327
    click 568,313
    click 568,299
    click 568,285
    click 585,343
    click 585,329
    click 585,315
    click 585,301
    click 597,355
    click 597,341
    click 597,327
    click 597,313
    wait not window CVQAnswerTradeWindow
    shot
    type {F12}save walk{Return}
    wait file scenarios/walk.vqg
    type {F12}
)";
constexpr int kMachineTools = 501;

constexpr uint32_t kProposalFlagBlue = 0x003399u;  // the French flag's first band on the strip
constexpr uint32_t kProposalStripPlate = 0x60543Cu;

// The technologies of a country's block; empty when it has none or no "techapps" line.
std::vector<int> ProposalTechnologies(const std::string& block) {
    const std::string key = "\n\ttechapps = {";
    const size_t at = block.find(key);
    if (at == std::string::npos) return {};
    const size_t end = block.find('}', at);
    std::istringstream numbers(block.substr(at + key.size(), end - at - key.size()));
    std::vector<int> ids;
    for (int id = 0; numbers >> id;) ids.push_back(id);
    return ids;
}

bool ProposalHolds(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Whether a picture shows a folded French offer as the first strip of the column.
bool ShowsFrenchStrip(const walk_fixture::SWalkScreen& screen) {
    return screen.Count(976, 70, 1022, 92, kProposalStripPlate) > 200 &&
           screen.Count(980, 72, 1000, 88, kProposalFlagBlue) > 20;
}

class ProposalWalkThroughTest : public walk_fixture::CWalkTest {};

// France last approached England in the sample world on December 1, so its offer comes from
// mid-January on, two weeks of game hours into the walk. The copy dates that approach 13 days
// earlier, so the offer is due from January 3 on: the walk still starts, saves and takes its first
// picture before the offer may come, and then waits for it as long as it takes.
void MoveFrancesLastApproachToNovember(const std::filesystem::path& root) {
    const std::filesystem::path file = root / "scenarios" / "data" / "1936_countries.txt";
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        text = read.str();
    }
    const std::string december = "diplomaticdates = { ENG = { year = 1935 month = december day = 0 hour = 0 } }";
    const size_t at = text.find(december);
    ASSERT_NE(at, std::string::npos) << "France's last approach to England is not where the walk expects it";
    text.replace(at, december.size(), "diplomaticdates = { ENG = { year = 1935 month = november day = 17 hour = 0 } }");
    std::ofstream(file, std::ios::binary) << text;
}

// The game is saved once at the start and once after the answer. England starts without the
// machine tools and France with them; the offer's strip is not there as the game starts, shows
// once it arrives, and is gone once Accept took it; England then holds the technology and France
// keeps it.
TEST_F(ProposalWalkThroughTest, AnAllysOfferArrivesAsAStripAndItsAcceptanceGivesTheTechnology) {
    // The answer buttons' delay is turned off first, so that the first Accept on the box answers
    // it however loaded the machine is.
    m_clockTicksPerPass = kClockTicksPerPass;
    ASSERT_NO_FATAL_FAILURE(MoveFrancesLastApproachToNovember(m_root));
    Walk(std::string(walk_fixture::kWalkStartGame) + walk_fixture::kWalkNoAnswerDelay + kProposalWalk);

    const std::vector<walk_fixture::SWalkScreen> screens = TakeScreens(3);
    ASSERT_FALSE(screens.empty());
    EXPECT_FALSE(ShowsFrenchStrip(screens[0]));
    EXPECT_EQ(screens[0].Count(976, 70, 1022, 92, kProposalStripPlate), 0) << "the strip's place is the column's ground";
    EXPECT_TRUE(ShowsFrenchStrip(screens[1]));
    EXPECT_FALSE(ShowsFrenchStrip(screens[2]));

    const std::string start = Read("scenarios/start.vqg");
    const std::string walked = Read("scenarios/walk.vqg");
    ASSERT_FALSE(walk_fixture::SavedCountryBlock(start, "ENG").empty());
    ASSERT_FALSE(walk_fixture::SavedCountryBlock(walked, "ENG").empty());
    EXPECT_FALSE(ProposalHolds(ProposalTechnologies(walk_fixture::SavedCountryBlock(start, "ENG")), kMachineTools));
    EXPECT_TRUE(ProposalHolds(ProposalTechnologies(walk_fixture::SavedCountryBlock(start, "FRA")), kMachineTools));
    EXPECT_TRUE(ProposalHolds(ProposalTechnologies(walk_fixture::SavedCountryBlock(walked, "ENG")), kMachineTools));
    EXPECT_TRUE(ProposalHolds(ProposalTechnologies(walk_fixture::SavedCountryBlock(walked, "FRA")), kMachineTools));
}

}  // namespace
