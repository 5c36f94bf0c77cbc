// CModifiers: the minister and idea modifiers ("db\ministers\minister_modifiers.txt",
// "db\Ideas\Ideas.txt"), loaded once at start-up and released at shutdown. The rules database
// completes the lists and their sums.
#pragma once

class CModifiers {
public:
    static void Load();
    static void Unload();
};
