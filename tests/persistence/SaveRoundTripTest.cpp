// A saved game gives back the same game: the sample world set up as the program sets up a game,
// saved, loaded and saved again byte for byte, and played on from a save against playing on.
#include "SavedGameSession.h"

#include "ai/AIKing.h"
#include "country/CountryKinds.h"

namespace {

// Saving a loaded game and loading that save gives the same file again, on the sample scenario
// and on one of our own: another start date, a pooled leader, a seated and a waiting minister,
// a long army name.
TEST_F(SaveRoundTripTest, LoadSaveLoadSaveIsByteIdentical) {
    std::string own = Sample();
    ReplaceAll(own, "startdate = { year = 1936 month = january", "startdate = { year = 1938 month = may");
    ReplaceAll(own, "globaldata = {", "globaldata = {\n"
                                     "\tleader = { id = { type = 6 id = 8802 } name = \"Pooled General\" "
                                     "category = general rank = 2 skill = 3 origin = \"ITA\" }\n");
    // One minister seated and one waiting in the country's own list.
    ReplaceAll(own, "\ttag = GER", "\ttag = GER\n"
                                  "\tminister = { id = { type = 9 id = 8801 } name = \"Seated Minister\" "
                                  "position = HeadOfState category = fascist cabinet = ruling year = 1938 }\n"
                                  "\tminister = { id = { type = 9 id = 8803 } name = \"Waiting Minister\" "
                                  "position = ForeignMinister category = fascist cabinet = ruling year = 1938 }\n"
                                  "\tHeadOfState = { type = 9 id = 8801 }\n");
    ReplaceAll(own, "\tname = \"2nd Army\"", "\tname = \"" + std::string(600, 'W') + "\"");
    Write("scenarios/own.vqg", own);
    for (const char* scenario : {"scenarios\\1936.vqg", "scenarios\\own.vqg"}) {
        SCOPED_TRACE(scenario);
        StartGame(scenario);
        SaveBytes("scenarios\\save games\\a.vqg");
        StartGame("scenarios\\save games\\a.vqg");
        const std::string first = SaveBytes("scenarios\\save games\\a.vqg");
        // The cabinets come back with their ministers.
        EXPECT_NE(first.find("minister = {"), std::string::npos);
        EXPECT_NE(first.find("HeadOfState = {"), std::string::npos);
        StartGame("scenarios\\save games\\a.vqg");
        const std::string second = SaveBytes("scenarios\\save games\\a.vqg");
        EXPECT_EQ(FirstDifference(first, second), "");
    }
}

// Playing on from a save is playing on: thirty days, a save, a load and thirty days more give
// the save of sixty days straight.
// The computer players' agents are not part of a saved game (only their preferences are): they
// start afresh after a load, so the comparison holds them and asks everything else back.
struct SComputerPlayersHeld {
    SComputerPlayersHeld() { g_computerPlayersHeld = true; }
    ~SComputerPlayersHeld() { g_computerPlayersHeld = false; }
};

TEST_F(SaveRoundTripTest, SaveLoadAndPlayOnEqualsPlayingOn) {
    constexpr int kHalf = 30 * 24;
    SComputerPlayersHeld held;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2 * kHalf);
    const std::string straight = SaveBytes("scenarios\\save games\\b.vqg");
    StartGame("scenarios\\1936.vqg");
    PlayHours(kHalf);
    SaveBytes("scenarios\\save games\\half.vqg");
    StartGame("scenarios\\save games\\half.vqg");
    PlayHours(kHalf);
    const std::string resumed = SaveBytes("scenarios\\save games\\b.vqg");
    EXPECT_EQ(FirstDifference(straight, resumed), "");
}

// What the play-on comparison holds back must not touch the game: the computer players starting
// on a loaded game leave the game's generator where the save left it.
TEST_F(SaveRoundTripTest, ComputerPlayersStartingOnALoadLeaveTheGamesGeneratorAlone) {
    {
        SComputerPlayersHeld held;
        StartGame("scenarios\\1936.vqg");
        PlayHours(24);
        SaveBytes("scenarios\\save games\\held.vqg");
        StartGame("scenarios\\save games\\held.vqg");
    }
    const uint32_t before = GetSharedRandom().GetState();
    int started = 0;
    const auto active = [](const CVQAI& computer) { return computer.king && computer.king->IsActive(); };
    for (CVQCountry* country : g_countries)
        if (auto* computer = dynamic_cast<CVQAI*>(country); computer && !active(*computer)) {
            computer->StartAI();
            started += active(*computer) ? 1 : 0;
        }
    g_scheduler.RunAllDue();
    ASSERT_GT(started, 0);
    EXPECT_EQ(GetSharedRandom().GetState(), before);
}

}  // namespace
