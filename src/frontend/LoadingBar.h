// CLoadingBar: the bar and step text shown over the loading picture while the program starts and
// while a game is set up. Start keeps the strip of the back buffer the bar covers; every draw
// puts that strip back first, so the previous step leaves no trace. Callers set the percentage
// and text, then draw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CLoadingBar {
public:
    explicit CLoadingBar(int width) : m_width(width) {}

    // Saves the rows the bar and its text cover, over the whole screen width.
    void Start();
    // Restores the strip, then draws the bar (per cent of 1024 columns, clamped to 0..100) and
    // the text above it; flips the screen. Without a back buffer it draws nothing.
    int Draw(int layer);

    int GetWidth() const { return m_width; }

    int m_percent = 0;
    std::string m_text;
    uint8_t m_showText = 1;

private:
    int m_width;
    // The saved rows, top row first, each as wide as the back buffer's pitch.
    std::vector<uint8_t> m_strip;
    int m_stripTop = 0;
    int m_stripRows = 0;
};

// The bar on screen while a game is set up, moved by the game file's readers; null when none is.
inline CLoadingBar* g_loadingBar = nullptr;
