// CLoadingBar: the bar that start-up shows while it brings the program up. Start-up sets its
// percentage and text before every draw and deletes it before the main loop. The front end
// completes its drawing.
#pragma once

#include <string>

class CLoadingBar {
public:
    explicit CLoadingBar(int width) : m_width(width) {}

    void Start() {}
    int Draw(int /*layer*/) { return 0; }

    int GetWidth() const { return m_width; }

    int m_percent = 0;
    std::string m_text;

private:
    int m_width;
};

// The bar on screen while a game is set up, moved by the game file's readers; null when none is.
inline CLoadingBar* g_loadingBar = nullptr;
