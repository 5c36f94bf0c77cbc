// The ambient sound patterns of the battles on the map and the one list of those that sound,
// g_patternList. A pattern is a small step program over the sound-effect slots with a place on
// the map; the clock's timer thread ticks the listed patterns under "PatternPlayer Mutex" and
// they play their sounds when they lie near the centre of the map view. Every other user (the
// battles that own the patterns, the battle window that lists the shown one) takes the same
// mutex around its edits of the list.
#pragma once

#include "core/List.h"
#include "core/Random.h"
#include "platform/NamedMutex.h"

#include <cstdint>
#include <memory>
#include <span>

constexpr const char kPatternMutexName[] = "PatternPlayer Mutex";

class CSound;

// Step operations.
enum EPatternOp : int32_t {
    kPatternPlay = 0,
    kPatternEnd = 1,
    kPatternJump = 2,
    kPatternPause = 3,
};

// One step of a pattern program.
struct SPatternStep {
    int32_t op;
    // Play and pause: units to wait after the step. Jump: the step index to go to. Only the low
    // byte counts.
    int32_t argument;
    int32_t unused;
    int32_t sounds[3];  // the slot numbers a play step chooses from
    // Decides whether an unplaced pattern plays; placed patterns use their distance instead.
    uint8_t loudness;
    uint8_t pan;
    // How many of the sounds a play step chooses from; 0 always takes the first.
    int8_t choiceCount;
    uint8_t rest[5];
};

// The built-in programs.
enum class EPatternProgram { kLand, kNaval, kAir, kBombardment, kArtillery };

std::span<const SPatternStep> GetPatternProgram(EPatternProgram program);
// The program of a battle by its combat type: 1 land, 2 naval, 3 air, 9 artillery bombardment,
// 4 to 8, 10 and 11 the other bombardments. False for any other type.
bool GetBattlePatternProgram(int combatType, EPatternProgram& program);

class CPattern {
public:
    static constexpr int kBattleUnitTicks = 4;
    static constexpr int kNotPlaced = -1;
    // Loudness is 192 at the pattern's place and falls to 0 at 1,536 map pixels from it.
    static constexpr int kMaxLoudness = 192;

    // A pattern at the start of its program: its first tick runs step 0.
    CPattern(std::span<const SPatternStep> program, int x, int y);

    // One timer tick heard from the listening point: plays through sound (when not null) and
    // draws its choices from random. 1 while the pattern goes on, 0 once it has run into an end
    // step, or into a place from which its program cannot reach a wait (a step index outside
    // the program, a run of steps that never waits). The caller holds the pattern mutex.
    int Tick(int listenX, int listenY, CSound* sound, CRandomGenerator& random);

    int GetStepIndex() const { return m_stepIndex; }
    int GetWait() const { return m_wait; }
    int GetLastSound() const { return m_lastSound; }
    int GetCountdown() const { return m_countdown; }
    int GetUnitTicks() const { return m_unitTicks; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    const SPatternStep* GetSteps() const { return m_steps.data(); }

private:
    int Loudness(int listenX, int listenY) const;

    std::span<const SPatternStep> m_steps;  // shared; never freed by the pattern
    int m_stepIndex = 0;
    int m_wait = 1;
    int m_lastSound = 0;
    int m_countdown = 1;
    int m_unitTicks = kBattleUnitTicks;
    int m_x = kNotPlaced;
    int m_y = kNotPlaced;
};

// The listed patterns with the mutex that guards them. Deletes the patterns still listed when
// it is destroyed.
class CPatternList : public CList<CPattern*> {
public:
    CPatternList();
    ~CPatternList() override;

    const NamedMutexHandle& GetMutex() const { return m_mutex; }
    // The generator of the ticks: the timer thread must not draw from the main thread's.
    // Used only while the mutex is held.
    CRandomGenerator& GetRandom() { return m_random; }

    // Gives every listed pattern one tick; one that ends is taken out and deleted (on a locked
    // list its node is only marked). The caller holds the mutex.
    void TickPatterns(int listenX, int listenY, CSound* sound);

private:
    NamedMutexHandle m_mutex;
    CRandomGenerator m_random;
};

extern CPatternList g_patternList;

// The point the patterns are heard from, in map pixels: the map view's scroll position plus
// half its drawing surface. The main thread publishes it; the timer thread reads it.
void SetAmbientListeningPoint(int x, int y);
void GetAmbientListeningPoint(int& x, int& y);

// The clock's timer callback: one tick of the listed patterns, heard from the published point,
// played on g_sound. Holds "PatternPlayer Mutex" for the whole walk.
void TickAmbientPatterns();

// ---------------------------------------------------------------------------------------------
// The edits of the list by the battles and the battle window; each holds the mutex.

// A new battle's pattern: the program of its combat type at the battle province's map point.
// Null for a combat type that has no program.
std::unique_ptr<CPattern> CreateBattlePattern(int combatType, int mapX, int mapY);
// The end of a battle: its pattern leaves the list, then it is deleted.
void DeleteBattlePattern(std::unique_ptr<CPattern> pattern);
// The battle window shows another battle: the previous one's pattern leaves the list and the
// shown one's joins at the tail unless it is listed already. Either may be null.
void ShowBattlePattern(CPattern* previous, CPattern* shown);
// The battle window closes: the shown battle's pattern leaves the list.
void HideBattlePattern(CPattern* shown);
