/*
 * Runs small step programs tick by tick and compares what they play with tables of expected
 * sounds, ticks and step positions. Some tests tick a CPattern directly through RunTicks and read
 * the plays back from a recording player; others put patterns in g_patternList and walk it as the
 * timer thread does. Sounds are drawn at random, so several tests keep a twin generator with the
 * same seed and draw from it in step. The list, its generator, the listening point and g_sound are
 * global, so the fixture puts them back before and after each test.
 */
#include "engine/sound/PatternList.h"

#include "core/Random.h"
#include "engine/sound/Sound.h"
#include "platform/DataPath.h"
#include "platform/SoundDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace {

// A sound player that only records what it is asked to play.
class CRecordingSound : public CSound {
public:
    struct SPlay {
        int tick;
        int slot;
        int loop;
        int volume;
        int pan;
    };

    bool Load(int, const char*, int) override { return false; }
    void Unload(int) override {}
    // Stamps the play with the recorder's own tick, since the call itself carries no time.
    // RunTicks raises that tick before it ticks the pattern, so the first play of a program is
    // recorded at tick 1.
    void Play(int slot, int loop, int volume, int pan) override {
        plays.push_back({tick, slot, loop, volume, pan});
    }
    void Stop(int) override {}
    void Pause(int) override {}
    void Resume(int) override {}
    void SetFrequency(int, int) override {}
    void SetPan(int, int) override {}
    void SetRowVolume(int, int) override {}
    bool IsPlaying(int) override { return false; }

    // Raised by RunTicks and by nothing else; the tests that walk the whole list leave it at 0 and
    // compare slots alone.
    int tick = 0;
    std::vector<SPlay> plays;
};

// Ticks a pattern n times, numbering the ticks from 1 in the recording; answers the last result.
int RunTicks(CPattern& pattern, int n, CRecordingSound& sound, CRandomGenerator& random, int lx = 0,
             int ly = 0) {
    // Starts at 1, the answer of a pattern that goes on, so the loop is entered. The first other
    // answer stops it, so a program that ends early gets fewer than n ticks and is not ticked past
    // its end.
    int result = 1;
    for (int i = 0; i < n && result == 1; ++i) {
        ++sound.tick;
        result = pattern.Tick(lx, ly, &sound, random);
    }
    return result;
}

std::vector<int> Slots(const CRecordingSound& sound) {
    std::vector<int> slots;
    for (const auto& play : sound.plays) slots.push_back(play.slot);
    return slots;
}

// With the default of no choices the step plays sound a and draws nothing. The default loudness
// makes it audible for an unplaced pattern too, which is judged by loudness and not by distance.
constexpr SPatternStep PlayStep(int32_t units, int32_t a, int32_t b = 0, int32_t c = 0, int8_t choices = 0,
                                uint8_t loudness = 128) {
    return {kPatternPlay, units, 0, {a, b, c}, loudness, 128, choices, {}};
}
// Builds a step that needs just an operation and its argument. Its loudness is 0, which is what
// silences an unplaced pattern that stands on a jump.
constexpr SPatternStep Step(EPatternOp op, int32_t argument) {
    return {op, argument, 0, {}, 0, 0, 0, {}};
}

class PatternListTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Deletes whatever is still listed. A test that owns its pattern through a unique_ptr must
    // therefore take it out of the list before it ends, or the pattern would be deleted twice.
    static void Reset() {
        std::lock_guard lock(*g_patternList.GetMutex());
        // Comes first because a locked list only marks removed nodes; RemoveAll would otherwise
        // leave them in place.
        g_patternList.Unlock();
        // The patterns are deleted before RemoveAll, while the nodes still lead to them. A marked
        // node holds null, which delete accepts.
        for (auto* node = g_patternList.GetHeadNode(); node; node = node->next) delete node->value;
        g_patternList.RemoveAll();
        g_patternList.GetRandom().Seed(1);
        SetAmbientListeningPoint(0, 0);
        g_sound = nullptr;
    }
    // Takes the pattern mutex itself, so the tests call it after the scopes that hold the mutex
    // have closed. Marked nodes are left out, which makes the answer the same for a locked and an
    // unlocked list.
    static std::vector<CPattern*> Listed() {
        std::lock_guard lock(*g_patternList.GetMutex());
        std::vector<CPattern*> listed;
        for (auto* node = g_patternList.GetHeadNode(); node; node = node->next)
            if (!node->removed) listed.push_back(node->value);
        return listed;
    }
};

// ---------------------------------------------------------------------------------------------
// The built-in programs

TEST_F(PatternListTest, BuiltInProgramsPlayTheirStepsInOrderWithTheirWaits) {
    // The plays of the first rounds of each program: the wait after the play in units of four
    // ticks, and the sounds and choice count of its step. After their last step the land
    // program starts again at step 0, the others at step 1.
    struct SPlayStep {
        int units;
        std::vector<int> sounds;
    };
    struct Case {
        EPatternProgram program;
        std::vector<SPlayStep> plays;
    };
    const std::vector<int> n3a = {3, 4, 3}, n3b = {3, 4, 4}, a3a = {17, 18, 17}, a3b = {17, 18, 18};
    // A sound named twice is drawn more often: in {34, 35, 35} two of the three remainders lead to
    // 35.
    const std::vector<int> b3 = {0, 1, 2}, art2 = {34, 35}, art3 = {34, 35, 35};
    const Case kCases[] = {
        {EPatternProgram::kLand,
         {{8, {6, 11, 8}},
          {7, {7, 8, 6}},
          {6, {6, 9, 7}},
          {14, {7, 6, 9}},
          {8, {6, 11, 10}},
          {8, {11, 10, 11}},
          {7, {8, 7, 6}},
          {7, {10, 9, 10}},
          {14, {6, 6, 8}},
          {8, {6, 11, 8}},
          {7, {7, 8, 6}}}},
        {EPatternProgram::kNaval,
         {{16, n3a}, {17, n3b}, {16, n3a}, {18, n3b}, {17, n3b}, {16, n3a}, {18, n3b}, {17, n3b}}},
        {EPatternProgram::kAir,
         {{16, a3a}, {17, a3b}, {16, a3a}, {18, a3b}, {17, a3b}, {16, a3a}, {18, a3b}}},
        {EPatternProgram::kBombardment, {{33, b3}, {30, b3}, {32, b3}, {30, b3}, {32, b3}, {30, b3}}},
        {EPatternProgram::kArtillery,
         {{16, art2}, {16, art3}, {16, art2}, {16, art3}, {16, art2}, {16, art3}, {16, art2}, {16, art3}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.program));
        CPattern pattern(GetPatternProgram(c.program), 10, 10);
        CRecordingSound sound;
        sound.SetVolume(7000);
        // Both generators start from the same seed. The pattern draws from one; the other is drawn
        // once for each expected play, so a surplus or missing draw shifts the later choices
        // apart.
        CRandomGenerator random(1234);
        CRandomGenerator twin(1234);
        int total = 0;
        // The total includes the wait after the last listed play but not the tick that follows it.
        // The land rows add up to 94 units, or 376 ticks; the next play would come at tick 377 and
        // so is not recorded.
        for (const SPlayStep& step : c.plays) total += step.units * CPattern::kBattleUnitTicks;
        ASSERT_EQ(RunTicks(pattern, total, sound, random, 10, 10), 1);

        ASSERT_EQ(sound.plays.size(), c.plays.size());
        int expectedTick = 1;  // the first tick runs step 0 at once
        for (size_t i = 0; i < c.plays.size(); ++i) {
            const auto& play = sound.plays[i];
            const auto& sounds = c.plays[i].sounds;
            EXPECT_EQ(play.tick, expectedTick) << "play " << i;
            // The draw modulo the number of sounds picks the slot. With {6, 11, 8} a remainder of
            // 1 gives slot 11.
            EXPECT_EQ(play.slot, sounds[static_cast<size_t>(twin.Next()) % sounds.size()]) << "play " << i;
            EXPECT_EQ(play.loop, 0);
            EXPECT_EQ(play.volume, 7000);  // the effects volume
            EXPECT_EQ(play.pan, CSound::kDefaultPan);
            expectedTick += c.plays[i].units * CPattern::kBattleUnitTicks;
        }
        EXPECT_EQ(pattern.GetLastSound(), sound.plays.back().slot);
    }
}

TEST_F(PatternListTest, BattlesGetTheProgramOfTheirKindAtTheStartOfIt) {
    struct Case {
        int combatType;
        bool exists;
        EPatternProgram program;
    };
    const Case kCases[] = {
        {1, true, EPatternProgram::kLand},
        {2, true, EPatternProgram::kNaval},
        {3, true, EPatternProgram::kAir},
        {4, true, EPatternProgram::kBombardment},
        {8, true, EPatternProgram::kBombardment},
        {9, true, EPatternProgram::kArtillery},
        {10, true, EPatternProgram::kBombardment},
        {11, true, EPatternProgram::kBombardment},
        {0, false, {}},
        {12, false, {}},
        {-1, false, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.combatType);
        std::unique_ptr<CPattern> pattern = CreateBattlePattern(c.combatType, 812, 344);
        ASSERT_EQ(pattern != nullptr, c.exists);
        if (!pattern) continue;
        // The addresses are equal, so the pattern refers to the program table and does not copy
        // it. A program built by a test must therefore outlive its pattern.
        EXPECT_EQ(pattern->GetSteps(), GetPatternProgram(c.program).data());
        EXPECT_EQ(pattern->GetStepIndex(), 0);
        EXPECT_EQ(pattern->GetWait(), 1);
        // A countdown of 1 with a wait of 1 lets the first tick run step 0 at once, instead of
        // after a whole unit of four ticks.
        EXPECT_EQ(pattern->GetCountdown(), 1);
        EXPECT_EQ(pattern->GetUnitTicks(), 4);
        EXPECT_EQ(pattern->GetLastSound(), 0);
        EXPECT_EQ(pattern->GetX(), 812);
        EXPECT_EQ(pattern->GetY(), 344);
    }
}

// ---------------------------------------------------------------------------------------------
// Distance and loudness

TEST_F(PatternListTest, PlacedPatternIsHeardOnlyWithin1536MapPixels) {
    struct Case {
        int dx;
        int dy;
        bool heard;
    };
    // The limit is exclusive and measured as a straight line, so 1086 on both axes is heard
    // although 1087 is not. The last two rows have offsets whose squares do not fit 32 bits; a
    // distance worked out in int could wrap round to a small one.
    const Case kCases[] = {
        {0, 0, true},
        {1535, 0, true},
        {1536, 0, false},
        {0, -1536, false},
        {-1535, 0, true},
        {1086, 1086, true},   // d = 1535.8
        {1087, 1087, false},  // d = 1537.2
        {INT_MAX - 1000, 0, false},
        {INT_MIN + 2000, INT_MIN + 500, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        CPattern pattern(GetPatternProgram(EPatternProgram::kLand), 1000, 500);
        CRecordingSound sound;
        CRandomGenerator random(7);
        CRandomGenerator twin(7);
        // Added in 64 bits so that the sum cannot overflow on the way. The offsets are chosen so
        // that the result fits an int again: 1000 plus INT_MAX - 1000 is exactly INT_MAX.
        const int lx = static_cast<int>(1000LL + c.dx);
        const int ly = static_cast<int>(500LL + c.dy);
        ASSERT_EQ(RunTicks(pattern, 1, sound, random, lx, ly), 1);
        EXPECT_EQ(sound.plays.size(), c.heard ? 1u : 0u);
        // Heard or not, the program moves on: the choice is drawn and the wait begins.
        const int expected[] = {6, 11, 8};
        EXPECT_EQ(pattern.GetLastSound(), expected[twin.Next() % 3]);
        EXPECT_EQ(pattern.GetStepIndex(), 1);
        EXPECT_EQ(pattern.GetWait(), 8);
        // Equal states prove that exactly one number was drawn, in the silent rows as well as the
        // heard ones.
        EXPECT_EQ(random.GetState(), twin.GetState());
    }
}

TEST_F(PatternListTest, UnplacedPatternGoesByTheLoudnessOfItsCurrentStep) {
    // The loudness is taken from the step the pattern stands on before it runs: a jump step
    // carries none, so the play it leads to is silent.
    const SPatternStep program[] = {
        PlayStep(1, 20, 0, 0, 0, 128),
        PlayStep(1, 21, 0, 0, 0, 0),
        PlayStep(1, 22, 0, 0, 0, 1),
        Step(kPatternJump, 0),
    };
    // Without a place the distance does not count: the listening point given below is far away,
    // yet two of the steps are heard.
    CPattern pattern(program, CPattern::kNotPlaced, CPattern::kNotPlaced);
    CRecordingSound sound;
    CRandomGenerator random(1);
    // Units of 4 ticks: steps 0, 1, 2, then the jump and step 0 again in one unit, then step 1.
    ASSERT_EQ(RunTicks(pattern, 4 * 4 + 1, sound, random, 99999, 99999), 1);
    // The steps run at ticks 1, 5, 9, 13 and 17. Sound 20 is heard, 21 has loudness 0, and 22 has
    // loudness 1, which is enough. At tick 13 the pattern stands on the jump, so the second 20 is
    // silent, and at tick 17 so is 21.
    EXPECT_EQ(Slots(sound), (std::vector<int>{20, 22}));
    EXPECT_EQ(pattern.GetLastSound(), 21);
}

// ---------------------------------------------------------------------------------------------
// Step operations and programs that cannot go on

TEST_F(PatternListTest, StepOperationsAndBrokenProgramsEndSafely) {
    // The tick count is an upper limit, since RunTicks stops when a program ends. A result of 0
    // means that the program is over, 1 that it goes on.
    struct Case {
        const char* name;
        std::vector<SPatternStep> program;
        int ticks;
        int result;
        std::vector<int> slots;  // in play order
        int stepIndex;
    };
    // Several rows come in pairs around the tick at which a wait runs out. A pause of 3 units
    // begun at tick 1 lasts 12 ticks, so nothing is played up to tick 12 and sound 5 comes at tick
    // 13.
    const std::vector<Case> kCases = {
        // A play with no wait lets the next step run in the same tick; the end answers 0 and
        // keeps the index on the end step.
        {"end", {PlayStep(0, 1), PlayStep(2, 2), Step(kPatternEnd, 0)}, 20, 0, {1, 2}, 2},
        // A pause waits without playing.
        {"pause", {Step(kPatternPause, 3), PlayStep(1, 5), Step(kPatternEnd, 0)}, 12, 1, {}, 1},
        {"pause over", {Step(kPatternPause, 3), PlayStep(1, 5), Step(kPatternEnd, 0)}, 13, 1, {5}, 2},
        // Only the low byte of an argument counts: 0x102 waits 2 units, 0x201 jumps to 1.
        {"low byte wait", {PlayStep(0x102, 7), PlayStep(1, 8), Step(kPatternEnd, 0)}, 8, 1, {7}, 1},
        {"low byte wait over", {PlayStep(0x102, 7), PlayStep(1, 8), Step(kPatternEnd, 0)}, 9, 1, {7, 8}, 2},
        {"low byte jump", {PlayStep(1, 1), PlayStep(1, 2), Step(kPatternJump, 0x201)}, 9, 1, {1, 2, 2}, 2},
        // Programs that could never reach a wait end instead of spinning the timer thread.
        {"jumps only", {Step(kPatternJump, 1), Step(kPatternJump, 0)}, 1, 0, {}, 0},
        {"plays without wait", {PlayStep(0, 4), Step(kPatternJump, 0)}, 1, 0, {4}, 0},
        {"jump outside", {PlayStep(1, 4), Step(kPatternJump, 9)}, 10, 0, {4}, 9},
        {"runs off the end", {PlayStep(1, 4)}, 10, 0, {4}, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CPattern pattern(c.program, 0, 0);  // heard from the listening point 0, 0
        CRecordingSound sound;
        CRandomGenerator random(3);
        EXPECT_EQ(RunTicks(pattern, c.ticks, sound, random), c.result);
        EXPECT_EQ(Slots(sound), c.slots);
        // The index may be left outside the program: the jump to 9 leaves it at 9 although there
        // are just two steps. It has to be checked against the length before a step is read.
        EXPECT_EQ(pattern.GetStepIndex(), c.stepIndex);
    }
}

TEST_F(PatternListTest, ChoiceCountDecidesTheDrawAndNeverReadsPastTheThreeSounds) {
    struct Case {
        int8_t choices;
        bool draws;
        int modulus;  // of the draw; the slot is sounds[draw % modulus]
    };
    // A count of 0 plays the first sound without a draw, while 1 draws although the choice is
    // already settled. A negative count goes by its size, so -2 means 2, and larger sizes are cut
    // to 3. For -128 the size, 128, does not fit back into an int8_t.
    const Case kCases[] = {{0, false, 1}, {1, true, 1},   {2, true, 2},   {3, true, 3},
                           {-2, true, 2}, {100, true, 3}, {-128, true, 3}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.choices));
        const SPatternStep program[] = {PlayStep(1, 40, 41, 42, c.choices), Step(kPatternJump, 0)};
        CPattern pattern(program, 0, 0);
        CRecordingSound sound;
        CRandomGenerator random(11);
        CRandomGenerator twin(11);
        // Each round takes one unit, as the jump and the next play share a tick. The plays fall on
        // ticks 1, 5 and so on up to 77, which makes 20 in 80 ticks.
        RunTicks(pattern, 4 * 20, sound, random);
        ASSERT_EQ(sound.plays.size(), 20u);
        for (const auto& play : sound.plays) {
            const int expected = c.draws ? 40 + twin.Next() % c.modulus : 40;
            EXPECT_EQ(play.slot, expected);
        }
        EXPECT_EQ(random.GetState(), twin.GetState());
    }
}

// ---------------------------------------------------------------------------------------------
// The list and the timer thread's walk

TEST_F(PatternListTest, WalkTicksEveryPatternAndDeletesThoseThatEnd) {
    // One program ends after its first unit, the other after three.
    const SPatternStep shortProgram[] = {PlayStep(1, 1), Step(kPatternEnd, 0)};
    const SPatternStep longProgram[] = {PlayStep(3, 2), Step(kPatternEnd, 0)};
    // Made with new and not deleted here: the walk deletes a listed pattern once its program ends.
    auto* first = new CPattern(shortProgram, 0, 0);
    auto* second = new CPattern(longProgram, 0, 0);
    g_patternList.AddTail(first);
    g_patternList.AddTail(second);
    CRecordingSound sound;
    {
        // TickPatterns is called with the pattern mutex already held, whereas TickAmbientPatterns
        // waits for the mutex by itself.
        std::lock_guard lock(*g_patternList.GetMutex());
        g_patternList.TickPatterns(0, 0, &sound);
        EXPECT_EQ(Slots(sound), (std::vector<int>{1, 2}));
        // With these four walks there have been five, and the short program reaches its end step
        // at tick 5, after one unit of four ticks.
        for (int i = 0; i < 4; ++i) g_patternList.TickPatterns(0, 0, &sound);
    }
    EXPECT_EQ(Listed(), std::vector<CPattern*>{second});  // the first ended and was deleted
    {
        std::lock_guard lock(*g_patternList.GetMutex());
        // Brings the count to 13 walks. The long program waits 3 units, or 12 ticks, after tick 1,
        // so its end step runs on the last of them.
        for (int i = 0; i < 8; ++i) g_patternList.TickPatterns(0, 0, &sound);
    }
    EXPECT_TRUE(g_patternList.IsEmpty());
    EXPECT_EQ(sound.plays.size(), 2u);
}

TEST_F(PatternListTest, LockedListOnlyMarksTheEndedPattern) {
    const SPatternStep program[] = {Step(kPatternEnd, 0)};
    g_patternList.AddTail(new CPattern(program, 0, 0));
    g_patternList.Lock();
    // The end step runs on the first walk. The pattern is deleted at once, while its node stays
    // behind holding null.
    TickAmbientPatterns();
    EXPECT_EQ(g_patternList.GetCount(), 1);  // the marked node stays until Unlock
    EXPECT_EQ(g_patternList.GetHeadNode()->value, nullptr);
    TickAmbientPatterns();  // and is not ticked again
    g_patternList.Unlock();
    EXPECT_TRUE(g_patternList.IsEmpty());
}

TEST_F(PatternListTest, WalkWaitsForThePatternMutex) {
    auto* pattern = new CPattern(GetPatternProgram(EPatternProgram::kLand), 0, 0);
    g_patternList.AddTail(pattern);
    // Locked before the thread starts, so the walk cannot slip in ahead of the check.
    std::unique_lock editing(*g_patternList.GetMutex());
    std::thread timerThread([] { TickAmbientPatterns(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // A walk would have run step 0 and begun a new countdown. The read cannot race with the walk
    // because this thread still holds the mutex.
    EXPECT_EQ(pattern->GetCountdown(), 1) << "the walk ran while another thread edited the list";
    editing.unlock();
    timerThread.join();
    EXPECT_EQ(pattern->GetStepIndex(), 1);
}

TEST_F(PatternListTest, WalkDrawsFromItsOwnGeneratorNotTheGames) {
    g_patternList.AddTail(new CPattern(GetPatternProgram(EPatternProgram::kLand), 0, 0));
    VQSrand(77);
    // Notes the first number after the seed. Seeding again rewinds the game's generator, so the
    // same number must come out after the walk unless the walk has drawn from it.
    const int expected = VQRand();
    VQSrand(77);
    const uint32_t before = g_patternList.GetRandom().GetState();
    TickAmbientPatterns();
    EXPECT_NE(g_patternList.GetRandom().GetState(), before);  // the walk drew its choice
    EXPECT_EQ(VQRand(), expected);                            // and left the game's alone
}

TEST_F(PatternListTest, WalkPlaysOnTheSoundPlayerAtThePublishedListeningPoint) {
    SetDataRoot(VQ_DATA_DIR);
    CDirectSound player(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(player.HasDevice());
    LoadStartupSounds(player);
    g_sound = &player;
    auto* pattern = new CPattern(GetPatternProgram(EPatternProgram::kLand), 5000, 2000);
    g_patternList.AddTail(pattern);

    // 2000 map pixels away, beyond the limit of 1536. The step still runs and records its sound,
    // which is how the slot that must not be playing is known.
    SetAmbientListeningPoint(5000 + 2000, 2000);  // too far
    TickAmbientPatterns();
    const int farSlot = pattern->GetLastSound();
    EXPECT_FALSE(player.IsPlaying(player.GetSlotRow(farSlot)));

    SetAmbientListeningPoint(5100, 1900);
    // Step 0 was run by the walk above and waits 8 units. These 32 ticks use up that wait, so the
    // last of them runs step 1, now heard from about 141 map pixels away.
    for (int i = 0; i < 8 * CPattern::kBattleUnitTicks; ++i) TickAmbientPatterns();
    const int nearSlot = pattern->GetLastSound();
    EXPECT_EQ(pattern->GetStepIndex(), 2);
    EXPECT_TRUE(player.IsPlaying(player.GetSlotRow(nearSlot)));
    {
        // The player is a local object, so the global pointer has to be cleared before it is
        // destroyed. Holding the mutex keeps a walk from using the pointer in the meantime.
        std::lock_guard lock(*g_patternList.GetMutex());
        g_sound = nullptr;
    }
    TickAmbientPatterns();  // without a player the walk goes on silently
}

TEST_F(PatternListTest, ListeningPointKeepsBothHalves) {
    // The negative and extreme values would show a sign or a high bit of one coordinate spilling
    // into the other.
    const int kPoints[][2] = {{0, 0}, {29951, 11519}, {-1, -1}, {INT_MIN, INT_MAX}, {-5, 7}};
    for (const auto& p : kPoints) {
        SetAmbientListeningPoint(p[0], p[1]);
        // The value 1 occurs in none of the points, so an output that was not written cannot pass
        // as correct.
        int x = 1, y = 1;
        GetAmbientListeningPoint(x, y);
        EXPECT_EQ(x, p[0]);
        EXPECT_EQ(y, p[1]);
    }
}

// ---------------------------------------------------------------------------------------------
// Battles and the battle window

TEST_F(PatternListTest, BattleWindowListsTheShownBattleOnly) {
    // The battles own their patterns; listing one does not hand it over. Each must be out of the
    // list before it is deleted.
    std::unique_ptr<CPattern> a = CreateBattlePattern(1, 0, 0);
    std::unique_ptr<CPattern> b = CreateBattlePattern(2, 0, 0);
    ShowBattlePattern(nullptr, a.get());
    EXPECT_EQ(Listed(), std::vector<CPattern*>{a.get()});
    ShowBattlePattern(nullptr, a.get());  // already listed: not twice
    EXPECT_EQ(Listed(), std::vector<CPattern*>{a.get()});
    // Takes the first pattern out and puts the second in, in one call. Null as the first argument
    // means that no battle was shown before.
    ShowBattlePattern(a.get(), b.get());
    EXPECT_EQ(Listed(), std::vector<CPattern*>{b.get()});
    ShowBattlePattern(b.get(), b.get());  // the same battle again stays listed
    EXPECT_EQ(Listed(), std::vector<CPattern*>{b.get()});
    HideBattlePattern(b.get());
    EXPECT_TRUE(Listed().empty());
    ShowBattlePattern(nullptr, a.get());
    DeleteBattlePattern(std::move(a));  // the battle ends while shown
    EXPECT_TRUE(Listed().empty());
    // This pattern was hidden above, so it is deleted without being listed. A null pattern is
    // accepted as well.
    DeleteBattlePattern(std::move(b));
    DeleteBattlePattern(nullptr);
}

TEST_F(PatternListTest, BattleEndingOnALockedListLeavesNoPathToItsPattern) {
    std::unique_ptr<CPattern> a = CreateBattlePattern(3, 0, 0);
    std::unique_ptr<CPattern> b = CreateBattlePattern(1, 0, 0);
    CPattern* kept = b.get();
    ShowBattlePattern(nullptr, a.get());
    ShowBattlePattern(nullptr, kept);
    g_patternList.Lock();
    // The list is locked, so the node cannot go yet. Its value is set to null instead, so that no
    // walk can reach the deleted pattern through it.
    DeleteBattlePattern(std::move(a));
    EXPECT_EQ(g_patternList.GetCount(), 2);
    EXPECT_EQ(g_patternList.GetHeadNode()->value, nullptr);
    TickAmbientPatterns();  // skips the marked node (ASan would see the deleted pattern)
    EXPECT_EQ(kept->GetStepIndex(), 1);
    g_patternList.Unlock();
    EXPECT_EQ(Listed(), std::vector<CPattern*>{kept});
    // Also takes the pattern out of the list, which keeps the fixture's Reset from deleting it a
    // second time.
    DeleteBattlePattern(std::move(b));
}

// The list is edited on the main thread while the timer thread walks it and both play sounds.
// Run under ThreadSanitizer to see the locking hold.
TEST_F(PatternListTest, EditsAndWalksFromTwoThreads) {
    SetDataRoot(VQ_DATA_DIR);
    CDirectSound player(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(player.HasDevice());
    LoadStartupSounds(player);
    g_sound = &player;
    SetAmbientListeningPoint(0, 0);

    std::atomic<bool> done{false};
    // Counts finished walks. The main thread waits for the first one, so that its edits really
    // overlap with walking.
    std::atomic<int> walks{0};
    std::thread timerThread([&] {
        while (!done.load()) {
            TickAmbientPatterns();
            walks.fetch_add(1);
            std::this_thread::yield();
        }
    });
    while (walks.load() == 0) std::this_thread::yield();
    std::unique_ptr<CPattern> shown;
    for (int round = 0; round < 300; ++round) {
        std::unique_ptr<CPattern> next = CreateBattlePattern(1 + round % 11, round % 7, round % 5);
        // The new pattern replaces the old one in the list before the old one is deleted below. In
        // the first round there is no old pattern, and both calls are given null.
        ShowBattlePattern(shown.get(), next.get());
        // Every third pattern is hidden right away, so the next round replaces and deletes one
        // that is no longer listed.
        if (round % 3 == 0) HideBattlePattern(next.get());
        DeleteBattlePattern(std::move(shown));
        shown = std::move(next);
        player.PlayDefault(25);
        if (round % 50 == 0) player.SetVolume(round % 100);
    }
    // One walk may be under way at this moment, so a single further count could belong to it. Two
    // more make sure that a whole walk has run after the last edit.
    const int walksBefore = walks.load();
    while (walks.load() < walksBefore + 2) std::this_thread::yield();
    DeleteBattlePattern(std::move(shown));
    done.store(true);
    timerThread.join();
    EXPECT_TRUE(Listed().empty());
    // The timer thread has been joined, so no lock is needed. The pointer must be cleared before
    // the local player goes out of scope.
    g_sound = nullptr;
}

}  // namespace
