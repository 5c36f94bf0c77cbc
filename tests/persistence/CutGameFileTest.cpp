// A saved game cut off or with its structure broken is reported, never read on silently.
#include "SavedGameSession.h"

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

    // A save cut anywhere says where the file ends, unless the cut block's own rule fails first
    // (a province block cut before its leading id is a fatal error of its own).
    for (const double share : {0.1, 0.35, 0.6, 0.85, 0.999}) {
        SCOPED_TRACE("cut at " + std::to_string(share));
        const SOutcome outcome = LoadText(save.substr(0, static_cast<size_t>(static_cast<double>(save.size()) * share)));
        const bool endNamed = (outcome.reported + outcome.fatal).find("The file ends inside") != std::string::npos;
        EXPECT_TRUE(endNamed || outcome.fatal.find("scenarios\\damaged.vqg") != std::string::npos)
            << outcome.reported << outcome.fatal;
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
