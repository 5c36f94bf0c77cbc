// The sample tutorial as a game: the lesson the scenario names is read for the player's country,
// and a saved lesson goes on at the part that was current when it was saved.
#include "SavedGameSession.h"

#include "core/Text.h"
#include "events/VQEvent.h"
#include "shell/Tutorial.h"

#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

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
    CopySampleFolders(m_root, {"tutorial"});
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

TEST_F(TutorialGameTest, SavingAndLoadingTwiceInAWaitingPartKeepsThatPartAndTheCount) {
    CopySampleFolders(m_root, {"tutorial"});
    const SRoundTripHuman human(CountryIdFromTag("GER"));
    StartGame("tutorial\\Chapter1.vqg");
    ASSERT_NE(Tutorial(), nullptr);
    Tick();
    ASSERT_NE(Tutorial()->GetCurrentPart(), nullptr);
    ASSERT_EQ(Tutorial()->GetCurrentPart()->command, kTutWaitForEnter);
    const int started = Tutorial()->GetStartedParts();
    const size_t left = Tutorial()->GetScript().size();

    // Each cycle saves the game loaded by the one before, as a player who saves now and then does.
    for (int cycle = 1; cycle <= 2; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const std::string name = "scenarios\\save games\\lesson" + std::to_string(cycle) + ".vqg";
        SaveBytes(name.c_str());
        StartGame(name.c_str());
        ASSERT_NE(Tutorial(), nullptr);
        Tick();
        ASSERT_NE(Tutorial()->GetCurrentPart(), nullptr);
        EXPECT_EQ(Tutorial()->GetCurrentPart()->command, kTutWaitForEnter);
        EXPECT_TRUE(Tutorial()->IsWaitingForEnter());
        EXPECT_EQ(Tutorial()->GetStartedParts(), started);
        EXPECT_EQ(Tutorial()->GetScript().size(), left);
    }
}

// What the parts run so far left on this machine's screen and input, which a load has to give
// back although the save keeps only the number of parts started.
struct SLessonScreen {
    bool dark = false;
    std::string title;
    std::string body;
    bool passiveAI = false;
    bool paused = false;
    bool scrollLocked = false;
    std::vector<int> lockedButtons;
    size_t hotSpots = 0;
    size_t arrows = 0;

    explicit SLessonScreen(const CVQTutorial& tutorial)
        : dark(tutorial.IsDark()), title(tutorial.GetTitleText()), body(tutorial.GetBodyText()),
          passiveAI(tutorial.IsAIPassive()), paused(tutorial.IsPaused()), scrollLocked(tutorial.m_mapLock != 0),
          hotSpots(tutorial.GetHotSpots().size()), arrows(tutorial.GetArrows().size()) {
        for (auto* node = tutorial.m_lockedButtons.GetHeadNode(); node; node = node->next)
            lockedButtons.push_back(node->value);
    }
    bool operator==(const SLessonScreen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SLessonScreen& s) {
    out << "dark " << s.dark << " title \"" << s.title << "\" passive " << s.passiveAI << " paused " << s.paused
        << " scroll lock " << s.scrollLocked << " hot spots " << s.hotSpots << " arrows " << s.arrows << " locked";
    for (int id : s.lockedButtons) out << ' ' << id;
    return out;
}

// A load in mid-lesson: the parts before the saved one are not run again as a whole (their wars,
// alliances and armies are in the save), but the dark screen, its text band, the passive
// computer players, the stopped clock, locked buttons, hot spots and arrows come back.
struct SMidLessonCase {
    int chapter;
    const char* nation;
    int enterPresses;          // answered waits for Enter before the save
    bool expectLockedButtons;  // the chapter has locked buttons by then
};
constexpr SMidLessonCase kMidLessonCases[] = {
    {1, "GER", 0, false}, {2, "GER", 0, false}, {3, "GER", 0, false}, {4, "GER", 0, false},
    {5, "GER", 0, false}, {6, "JAP", 0, false}, {2, "GER", 1, true},  {3, "GER", 1, true},
    {4, "GER", 1, false},
};
// Every case loads two games: the table runs as a few entries of neighbouring cases, each a
// process of its own that the test runner can start beside the others.
constexpr int kMidLessonShares = 3;

class TutorialMidLessonTest : public TutorialGameTest, public ::testing::WithParamInterface<int> {};

TEST_P(TutorialMidLessonTest, ALoadInMidLessonGivesBackTheScreenThatTheEarlierPartsMade) {
    CopySampleFolders(m_root, {"tutorial"});
    const size_t count = std::size(kMidLessonCases);
    const size_t first = count * static_cast<size_t>(GetParam()) / kMidLessonShares;
    const size_t end = count * static_cast<size_t>(GetParam() + 1) / kMidLessonShares;
    for (size_t index = first; index < end; ++index) {
        const SMidLessonCase& c = kMidLessonCases[index];
        SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " after " + std::to_string(c.enterPresses) +
                     " Enter presses");
        const SRoundTripHuman human(CountryIdFromTag(c.nation));
        StartGame(("tutorial\\Chapter" + std::to_string(c.chapter) + ".vqg").c_str());
        ASSERT_NE(Tutorial(), nullptr);
        // The band's texts read as their keys, so that a band with another part's text shows.
        for (const auto& part : Tutorial()->GetScript())
            if (part->command == kTutAddBoxText)
                for (const std::string& key : {part->nameKey, part->descKey}) g_text.Store(key.c_str(), key.c_str());
        Tick();
        for (int press = 0; press < c.enterPresses; ++press) {
            ASSERT_TRUE(Tutorial()->IsWaitingForEnter());
            CVQInputEvent enter(_CVQEVT_KEYUP_, 13, 0, 0, 0);
            Tutorial()->PreviewInput(&enter);
            Tick();
        }
        ASSERT_NE(Tutorial()->GetCurrentPart(), nullptr);
        const int command = Tutorial()->GetCurrentPart()->command;
        const SLessonScreen before(*Tutorial());
        EXPECT_TRUE(before.passiveAI);
        EXPECT_EQ(!before.lockedButtons.empty(), c.expectLockedButtons);
        if (c.enterPresses == 0) {
            EXPECT_TRUE(before.dark);
            EXPECT_NE(before.title.find("WELCOME_NAME"), std::string::npos);
        }

        SaveBytes("scenarios\\save games\\midlesson.vqg");
        StartGame("scenarios\\save games\\midlesson.vqg");
        ASSERT_NE(Tutorial(), nullptr);
        Tick();
        ASSERT_NE(Tutorial()->GetCurrentPart(), nullptr);
        EXPECT_EQ(Tutorial()->GetCurrentPart()->command, command);
        EXPECT_EQ(SLessonScreen(*Tutorial()), before);
        EXPECT_EQ(Tutorial()->IsWaitingForEnter(), command == kTutWaitForEnter);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialMidLessonTest, ::testing::Range(0, kMidLessonShares),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Share" + std::to_string(info.param) + "Of" + std::to_string(kMidLessonShares);
                         });

// Each chapter of the tutorial page starts as its nation with its own lesson, whose every part is
// a known command and whose every text is in the text tables, and a save in it goes on where it
// was.
TEST_F(TutorialGameTest, EveryChapterReadsItsLessonWithKnownTextsAndGoesOnAfterALoad) {
    CopySampleFolders(m_root, {"tutorial"});
    CText texts;
    texts.Load(0);
    const struct {
        int chapter;
        const char* nation;
    } kChapters[] = {{1, "GER"}, {2, "GER"}, {3, "GER"}, {4, "GER"}, {5, "GER"}, {6, "JAP"}};
    for (const auto& c : kChapters) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter));
        const SRoundTripHuman human(CountryIdFromTag(c.nation));
        const std::string file = "tutorial\\Chapter" + std::to_string(c.chapter) + ".vqg";
        StartGame(file.c_str());
        ASSERT_NE(Tutorial(), nullptr);
        EXPECT_EQ(Tutorial()->GetIndex(), CountryIdFromTag(c.nation));
        ASSERT_FALSE(Tutorial()->GetScript().empty());
        for (const auto& part : Tutorial()->GetScript()) {
            EXPECT_NE(part->command, kTutUnknown);
            for (const std::string& key : {part->nameKey, part->descKey}) {
                if (!key.empty()) {
                    EXPECT_FALSE(texts.IsMissing(key.c_str())) << key;
                }
            }
        }
        const std::string description = "TUTORIAL_DESC_" + std::to_string(c.chapter);
        EXPECT_FALSE(texts.IsMissing(description.c_str())) << description;

        // A save at the first part that waits goes on there.
        Tick();
        ASSERT_NE(Tutorial()->GetCurrentPart(), nullptr);
        const int command = Tutorial()->GetCurrentPart()->command;
        const int started = Tutorial()->GetStartedParts();
        const std::string saved = "scenarios\\save games\\chapter" + std::to_string(c.chapter) + ".vqg";
        SaveBytes(saved.c_str());
        StartGame(saved.c_str());
        ASSERT_NE(Tutorial(), nullptr);
        Tick();
        ASSERT_NE(Tutorial()->GetCurrentPart(), nullptr);
        EXPECT_EQ(Tutorial()->GetCurrentPart()->command, command);
        EXPECT_EQ(Tutorial()->GetStartedParts(), started);
    }
    // A lesson row that cannot do what it names is reported with its file's name.
    EXPECT_EQ(ReadText(m_root / "ParsingErrors.csv").find("tutorial"), std::string::npos);
}

}  // namespace
