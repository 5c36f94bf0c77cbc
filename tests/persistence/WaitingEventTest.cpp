// A scripted event waiting for the player's choice when the game is saved waits again after the
// load, offering what it offered.
#include "SavedGameSession.h"

#include "country/CountryKinds.h"

namespace {

class WaitingEventTest : public SaveRoundTripTest {};

// The computer players' agents are not saved: they start afresh after the load (their air targets
// drawn and fleets reshaped anew), so the play-on comparison holds them.
struct SWaitingComputerPlayersHeld {
    SWaitingComputerPlayersHeld() { g_computerPlayersHeld = true; }
    ~SWaitingComputerPlayersHeld() { g_computerPlayersHeld = false; }
};

// An event fired for the player and saved before the choice is made comes back waiting, with the
// province it drew at firing; choosing after the load plays on as choosing without a save.
TEST_F(WaitingEventTest, EventWaitingForItsChoiceComesBackWaiting) {
    constexpr int kEventId = 9101;
    SWaitingComputerPlayersHeld held;
    Write("db/events/waiting.txt",
          "event = {\n\tid = 9101\n\tcountry = GER\n\tname = \"Waiting Choice\"\n"
          "\tdate = { year = 1936 month = january day = 3 }\n\tdeathdate = { year = 1937 month = january day = 1 }\n"
          "\taction_a = {\n\t\tname = \"Points\"\n"
          "\t\tcommand = { type = province_keypoints which = -1 value = 2 }\n"
          "\t\tcommand = { type = money value = 25 }\n\t}\n"
          "\taction_b = {\n\t\tname = \"Nothing\"\n\t\tcommand = { type = money value = -5 }\n\t}\n}\n");
    Write("scenarios/waiting.vqg", Sample() + "\nevent = \"db\\\\events\\\\waiting.txt\"\n");
    const int germany = CountryIdFromTag("GER");
    ASSERT_GT(germany, 0);
    const SRoundTripHuman human(germany);
    auto offered = [] {
        const CVQGameEvent* event = FindGameEvent(kEventId);
        std::vector<int> which;
        if (event)
            for (int action = 0; action < CVQGameEvent::kActionCount; ++action)
                for (const auto& command : event->GetAction(action).commands) which.push_back(command->which);
        return which;
    };
    auto chooseAndPlayOn = [this] {
        FindGameEvent(kEventId)->PostChoice(0);
        g_scheduler.RunAllDue();
        PlayHours(3 * 24);
        return SaveBytes("scenarios\\save games\\chosen.vqg");
    };

    StartGame("scenarios\\waiting.vqg");
    PlayHours(4 * 24);
    CVQGameEvent* fired = FindGameEvent(kEventId);
    ASSERT_NE(fired, nullptr);
    ASSERT_TRUE(fired->active);
    const std::vector<int> firedTargets = offered();
    ASSERT_EQ(firedTargets.size(), 3u);
    EXPECT_GT(firedTargets[0], 0) << "the province drawn at firing";
    const std::string waiting = SaveBytes("scenarios\\save games\\waiting.vqg");
    EXPECT_NE(waiting.find("waiting_event"), std::string::npos);
    const std::string straight = chooseAndPlayOn();

    StartGame("scenarios\\save games\\waiting.vqg");
    const CVQGameEvent* loaded = FindGameEvent(kEventId);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->active);
    ASSERT_NE(loaded->country, nullptr);
    EXPECT_EQ(loaded->country->GetIndex(), germany);
    EXPECT_EQ(offered(), firedTargets);
    EXPECT_EQ(FirstDifference(waiting, SaveBytes("scenarios\\save games\\waiting.vqg")), "");
    EXPECT_EQ(FirstDifference(straight, chooseAndPlayOn()), "");
}

}  // namespace
