// CWindowFrameSet: the pictures that frame a window, one set per tile size (16, 8 and 7), made
// once by start-up and deleted by shutdown. The widget toolkit fills the sets in.
#pragma once

class CWindowFrameSet {
public:
    CWindowFrameSet() = default;
    virtual ~CWindowFrameSet() = default;
    CWindowFrameSet(const CWindowFrameSet&) = delete;
    CWindowFrameSet& operator=(const CWindowFrameSet&) = delete;
};

extern CWindowFrameSet* g_windowFrameSet16;
extern CWindowFrameSet* g_windowFrameSet8;
extern CWindowFrameSet* g_windowFrameSet7;

// Makes the set of the type (16, 8 or 7) in its global.
void LoadWindowFrameSet(int type);
// Deletes the three sets.
void DeleteWindowFrameSets();
