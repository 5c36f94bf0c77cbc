// The ambient sound patterns of the battles on the map and the one list of those that sound,
// g_patternList. The clock's timer thread ticks the list under "PatternPlayer Mutex"; every
// other user takes the same mutex around its edits of the list.
#pragma once

#include "core/List.h"
#include "platform/NamedMutex.h"

#include <atomic>

constexpr const char kPatternMutexName[] = "PatternPlayer Mutex";

class CPattern {
public:
    virtual ~CPattern() = default;
    // One timer tick with the listening point; 1 while the pattern goes on, 0 once it has run
    // into its end.
    virtual int Tick(int listenX, int listenY);
};

// Deletes the patterns still listed when it is destroyed.
class CPatternList : public CList<CPattern*> {
public:
    CPatternList();
    ~CPatternList() override;

    const NamedMutexHandle& GetMutex() const { return m_mutex; }

private:
    NamedMutexHandle m_mutex;
};

extern CPatternList g_patternList;

// The point the patterns are heard from, in map pixels. The main thread sets it; the timer
// thread reads it.
void SetAmbientListeningPoint(int x, int y);

// Gives every listed pattern one tick; a pattern that has ended is taken out and deleted.
// Runs on the clock's timer thread and holds "PatternPlayer Mutex" for the whole walk.
void TickAmbientPatterns();
