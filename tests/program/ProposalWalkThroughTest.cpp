// A computer's proposal in a running game: a few weeks into the sample scenario France offers its
// ally England the machine tools its engineers already use. The offer waits as a strip in the
// column at the top right; a click on the strip opens it and Accept takes it, and England holds
// the technology in the game the console saves. The real program runs under SDL's dummy drivers
// at its fastest speed (ProgramFixture.h), its clock driven by the passes: a game hour a pass.
// The strip and the Accept button are clicked every so many passes over the span the offer may
// arrive in; while nothing waits there, the clicks only touch the sea and the map.
// Set VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The passes of the clicks: the strip at each of them, the Accept points 20 passes later, and a
// picture one pass before each strip click. The offer comes on the first days France may approach
// England again (from January 15, about pass 440), and a folded offer waits a week of game hours:
// a click every 40 passes reaches it. The clicks run to pass 880, a fortnight of game hours after
// the offer's first day. The answer buttons' delay is turned off first, so the first Accept on
// the box answers it.
constexpr int kClockTicksPerPass = 2;  // at the fastest speed, a game hour
constexpr int kProposalFirstClick = 120;
constexpr int kProposalClickStep = 40;
constexpr int kProposalAcceptDelay = 20;
constexpr int kProposalClicks = 20;
constexpr int kProposalSavePass = kProposalFirstClick + kProposalClicks * kProposalClickStep;
constexpr const char* kProposalStrip = "1000,79";
// Accept where the box stands among the boxes already open (the start's convoy message and a
// research report may still be): each open box puts the next one a cascade step lower and to the
// right, and the points cover the button at the first steps; at each step the button stands
// higher the fewer lines the offer's text takes, so each step is tried at a few heights (a point
// above the button lands on the box's face and does nothing).
constexpr const char* kProposalAccept[] = {"568,327", "568,313", "568,299", "568,285", "585,343", "585,329",
                                           "585,315", "585,301", "597,355", "597,341", "597,327", "597,313"};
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

// The game is saved once at the start and once after the clicks. England starts without the
// machine tools and France with them; the offer shows as a strip in one picture and is gone by
// the next, taken by the clicks; England then holds the technology and France keeps it.
TEST_F(ProposalWalkThroughTest, AnAllysOfferArrivesAsAStripAndItsAcceptanceGivesTheTechnology) {
    // In the options menu (F10, pass 52): settings, the answer buttons' delay row and "None", OK,
    // back to the game; the offer's buttons then answer the first Accept however loaded the
    // machine is.
    std::string clicks = std::string(walk_fixture::kWalkStartGameAtPasses) + ";54:512,331;59:450,285;60:470,369;62:574,573;64:512,526";
    std::string screenshots;
    for (int k = 0; k < kProposalClicks; ++k) {
        const int pass = kProposalFirstClick + k * kProposalClickStep;
        clicks += ";" + std::to_string(pass) + ":" + kProposalStrip;
        int at = pass + kProposalAcceptDelay;
        for (const char* accept : kProposalAccept) clicks += ";" + std::to_string(at++) + ":" + accept;
        screenshots += (k ? "," : "") + std::to_string(pass - 1);
    }
    const std::string keys = "44:{F12}save start{Return};46:{F12};50:{Left Ctrl}+++++++;51:{/Left Ctrl};52:{F10};" +
                             std::to_string(kProposalSavePass) + ":{F12}save walk{Return};" +
                             std::to_string(kProposalSavePass + 2) + ":{F12}";
    m_clockTicksPerPass = kClockTicksPerPass;
    Walk(clicks, keys, screenshots, kProposalSavePass + 4);

    const std::vector<walk_fixture::SWalkScreen> screens = TakeScreens(kProposalClicks);
    ASSERT_FALSE(screens.empty());
    int first = -1;
    for (int k = 0; k < kProposalClicks && first < 0; ++k)
        if (ShowsFrenchStrip(screens[static_cast<size_t>(k)])) first = k;
    ASSERT_GT(first, 0) << "no picture shows the offer's strip, or it was there before the game ran";
    ASSERT_LT(first + 1, kProposalClicks) << "the offer came too late to be answered";
    EXPECT_FALSE(ShowsFrenchStrip(screens[static_cast<size_t>(first + 1)]));
    // The strip's place was the column's background before.
    EXPECT_EQ(screens[static_cast<size_t>(first - 1)].Count(976, 70, 1022, 92, kProposalStripPlate), 0);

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
