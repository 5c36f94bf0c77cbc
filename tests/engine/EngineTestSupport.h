// Shared pieces of the engine tests: a temporary working folder, a headless video object with
// a small back buffer, small palettes and pictures written into the folder, and pixel access.
#pragma once

#include "../../tools/BmpFile.h"
#include "../core/WorkFolder.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A pixel a drawing test expects: where, and which value.
struct SPixel {
    int x;
    int y;
    uint32_t value;
};

// A report handler for the readers' fatal errors that turns the report into an exception, so a
// test can expect it.
[[noreturn]] inline void ThrowReport(const std::string& report) { throw std::runtime_error(report); }

// A palette whose entry i is (i, 255 - i, i / 2), with the given overrides.
inline CColourTable RampColours() {
    CColourTable colours;
    for (int i = 0; i < 256; ++i)
        colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                           static_cast<uint8_t>(i / 2)};
    return colours;
}

inline uint32_t Argb(int r, int g, int b, int a = 255) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// A working folder and a windowed video mode of the given size under the dummy driver. The
// default palette is written first so that strips have colours.
class CVideoTest : public ::testing::Test {
protected:
    void StartVideo(int width = 64, int height = 48) {
        m_folder.Write("gfx/palette/palette.act", EncodeAct(RampColours()));
        g_video = new CVideo;
        ASSERT_TRUE(g_videoReady);
        ASSERT_TRUE(g_video->SetVideoMode(width, height, 16, 1));
        ASSERT_NE(g_backBuffer, nullptr);
        BuildBlendTables();
    }
    void TearDown() override {
        UnloadStartupFonts();
        CloseVideo();
        delete g_video;
        g_video = nullptr;
        DeletePaletteDB();
        ClearImageCache();
        g_screenOutput = 1;
    }
    // The back buffer's pixel.
    static uint32_t Pixel(int x, int y) { return g_backBuffer->GetPixel(x, y); }
    static void FillBack(uint32_t value) { g_backBuffer->Fill(value); }

    CWorkFolder m_folder;
};
