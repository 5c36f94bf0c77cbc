// A saved game cut off or with its structure broken is reported, never read on silently.
#include "SavedGameSession.h"

#include <algorithm>

namespace {

class CutGameFileTest : public SaveRoundTripTest {
protected:
    void SetUp() override {
        SaveRoundTripTest::SetUp();
        CloseLogFiles();
        OpenParsingErrorLog();
    }
};

TEST_F(CutGameFileTest, CutAndBrokenSavesAreReported) {
    StartGame("scenarios\\1936.vqg");
    const std::string save = SaveBytes("scenarios\\save games\\whole.vqg");
    EndGame();
    // The whole save reads without a report, so each report below is the damage's.
    const SOutcome whole = LoadText(save);
    EXPECT_TRUE(whole.started);
    EXPECT_EQ(whole.reported.find_first_not_of("\n"), std::string::npos) << whole.reported;

    // A save cut after a line inside a block says where the file ends. The cut goes back to the
    // end of a line within a block that opens no block: a block cut before its first line (a
    // province before its leading id) breaks that block's own rule first, and a cut between two
    // top-level blocks leaves whole blocks.
    auto cutAt = [&save](double share) {
        size_t end = save.rfind('\n', static_cast<size_t>(static_cast<double>(save.size()) * share));
        while (end != std::string::npos && end > 0) {
            const size_t start = save.rfind('\n', end - 1);
            const std::string line = save.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
            const size_t last = line.find_last_not_of(" \t\r");
            const auto depth = std::count(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(end), '{') -
                               std::count(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(end), '}');
            if (depth > 0 && (last == std::string::npos || line[last] != '{')) break;
            end = start;
        }
        return end == std::string::npos ? std::string() : save.substr(0, end + 1);
    };
    for (const double share : {0.1, 0.35, 0.6, 0.85, 0.999}) {
        SCOPED_TRACE("cut at " + std::to_string(share));
        const SOutcome outcome = LoadText(cutAt(share));
        EXPECT_NE((outcome.reported + outcome.fatal).find("The file ends inside"), std::string::npos)
            << outcome.reported << outcome.fatal;
        EXPECT_FALSE(outcome.started) << "no game starts on a file cut off";
    }
    // A cut anywhere, in a word, a quoted name or just after a block's "{", is told as what it
    // is, never as a rule of the block it broke. A cut between two whole objects leaves a whole
    // file, so such a place moves into the next object.
    for (const double share : {0.1, 0.1003, 0.27, 0.5, 0.73, 0.9}) {
        SCOPED_TRACE("cut at byte share " + std::to_string(share));
        size_t end = static_cast<size_t>(static_cast<double>(save.size()) * share);
        const auto depthAt = [&save](size_t at) {
            return std::count(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(at), '{') -
                   std::count(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(at), '}');
        };
        if (depthAt(end) == 0) end = save.find('{', end) + 1;
        const SOutcome outcome = LoadText(save.substr(0, end));
        EXPECT_EQ(outcome.fatal, "");
        EXPECT_NE(outcome.reported.find("The file ends inside"), std::string::npos) << outcome.reported;
        EXPECT_NE(outcome.reported.find("is cut off"), std::string::npos) << outcome.reported;
        EXPECT_FALSE(outcome.started);
    }
    // A flipped brace breaks the file's structure wherever it stands: it is never read on silently.
    for (const size_t position : {save.size() / 7, save.size() / 3, save.size() / 2, save.size() - 400}) {
        SCOPED_TRACE("flipped after " + std::to_string(position));
        std::string flipped = save;
        const size_t brace = flipped.find_first_of("{}", position);
        ASSERT_NE(brace, std::string::npos);
        flipped[brace] = static_cast<char>(flipped[brace] ^ 0x5A);
        const SOutcome outcome = LoadText(flipped);
        EXPECT_NE((outcome.reported + outcome.fatal).find_first_not_of("\n"), std::string::npos);
    }
}

}  // namespace
