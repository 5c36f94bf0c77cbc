/*
 * Keeps three global frame sets, each picked by its type number; loading a type again replaces its
 * set.
 */
#include "engine/WindowFrameSet.h"

#include <initializer_list>

CWindowFrameSet* g_windowFrameSet16 = nullptr;
CWindowFrameSet* g_windowFrameSet8 = nullptr;
CWindowFrameSet* g_windowFrameSet7 = nullptr;

namespace {
CWindowFrameSet*& SetOfType(int type) {
    if (type == 16) return g_windowFrameSet16;
    if (type == 8) return g_windowFrameSet8;
    // Each type other than 16 and 8 ends here, so an unexpected number replaces the 7 set.
    return g_windowFrameSet7;
}
}  // namespace

void LoadWindowFrameSet(int type) {
    CWindowFrameSet*& set = SetOfType(type);
    delete set;
    set = new CWindowFrameSet;
}

void DeleteWindowFrameSets() {
    for (CWindowFrameSet** set : {&g_windowFrameSet16, &g_windowFrameSet8, &g_windowFrameSet7}) {
        delete *set;
        *set = nullptr;
    }
}
