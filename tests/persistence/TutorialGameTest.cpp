// The sample tutorial as a game: the lesson the scenario names is read for the player's country,
// and a saved lesson goes on at the part that was current when it was saved.
#include "SavedGameSession.h"

#include "events/VQEvent.h"
#include "shell/Tutorial.h"

#include <set>

namespace {

class TutorialGameTest : public SaveRoundTripTest {
protected:
    CVQTutorial* Tutorial() const { return dynamic_cast<CVQTutorial*>(g_player); }
    void Tick() {
        CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
        Tutorial()->PreviewInput(&tick);
    }
};

TEST_F(TutorialGameTest, TheSampleLessonUsesEveryCommandAndASaveResumesAtItsCurrentPart) {
    CopySampleFolders(m_root, {"tutorial", "config"});
    const SRoundTripHuman human(CountryIdFromTag("GER"));
    StartGame("tutorial\\Chapter1.vqg");
    ASSERT_NE(Tutorial(), nullptr);
    std::set<int> commands;
    for (const auto& part : Tutorial()->GetScript()) commands.insert(part->command);
    EXPECT_EQ(commands.count(kTutUnknown), 0u);
    EXPECT_EQ(commands.size(), 55u) << "every command of the table";
    const size_t parts = Tutorial()->GetScript().size();

    // The lesson opens with parts that complete at once, up to the wait for Enter.
    Tick();
    ASSERT_NE(Tutorial()->GetCurrentPart(), nullptr);
    EXPECT_EQ(Tutorial()->GetCurrentPart()->command, kTutWaitForEnter);
    EXPECT_TRUE(Tutorial()->IsAIPassive());
    EXPECT_TRUE(Tutorial()->IsDark());
    const int started = Tutorial()->GetStartedParts();
    EXPECT_EQ(started, 6);

    SaveBytes("scenarios\\save games\\lesson.vqg");
    StartGame("scenarios\\save games\\lesson.vqg");
    ASSERT_NE(Tutorial(), nullptr);
    EXPECT_EQ(Tutorial()->GetStartedParts(), started);
    ASSERT_EQ(Tutorial()->GetScript().size(), parts - static_cast<size_t>(started - 1));
    EXPECT_EQ(Tutorial()->GetScript().front()->command, kTutWaitForEnter) << "the current part runs again";
}

}  // namespace
