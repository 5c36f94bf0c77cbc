// A whole frame drawn headless: sprites and an animated strip in the display list, ticked and
// drawn, coloured and shadowed text over them, saved as a screenshot and checked pixel by pixel.
#include "EngineTestSupport.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Sprite.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Draws one line of text with the font at a place; a drawable like any widget caption.
class CTextLine : public CDrawable {
public:
    CTextLine(CFont& font, std::string text, int x, int y)
        : m_font(font), m_text(std::move(text)), m_x(x), m_y(y) {}
    int Draw(int) override {
        m_font.DrawLeftShadowed(m_text.c_str(), m_x, m_y, g_backBuffer, CVideo::MapColour(255, 255, 255),
                                nullptr);
        return 0;
    }

private:
    CFont& m_font;
    std::string m_text;
    int m_x, m_y;
};

class DemoSceneTest : public CVideoTest {
protected:
    void SetUp() override {
        StartVideo(160, 120);
        // A 10 x 6 panel of index 40 with a shadow column, and a strip of four 8 x 8 frames
        // of indices 100, 110, 120, 130 with a transparent corner.
        std::vector<uint8_t> panel(60, 40);
        for (int y = 0; y < 6; ++y) panel[static_cast<size_t>(y * 10 + 9)] = 1;
        m_folder.Write("gfx/panel.bmp", EncodeBmp8(10, 6, panel, RampColours()));
        std::vector<uint8_t> strip(32 * 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x)
                strip[static_cast<size_t>(y * 32 + x)] = (x % 8 == 0 && y == 0) ? 0 : 100 + 10 * (x / 8);
        m_folder.Write("gfx/strip.bmp", EncodeBmp8(32, 8, strip, RampColours()));
        // A font of 4 x 6 cells whose glyphs fill 3 x 5 pixels.
        std::vector<uint8_t> cells(4 * 6 * kFontCells, 255);
        for (int i = 0; i < kFontCells; ++i)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 3; ++x) cells[static_cast<size_t>((i * 6 + y) * 4 + x)] = 0x1F;
        m_folder.Write("gfx/fonts/demo.bmp", EncodeBmp8(4, 6 * kFontCells, cells, RampColours()));
        ASSERT_TRUE(m_font.Load("gfx\\fonts\\demo.bmp", 6));
        g_displayList = new CDisplayList;
    }
    void TearDown() override {
        delete g_displayList;
        g_displayList = nullptr;
        CVideoTest::TearDown();
    }

    CFont m_font;
};

TEST_F(DemoSceneTest, AFrameOfSpritesStripsAndTextSavesAsAScreenshot) {
    FillBack(Argb(0, 0, 64));
    auto* panel = new CSprite("gfx\\panel.bmp", false);
    panel->SetPosition(20, 10);
    auto* shaded = new CSprite("gfx\\panel.bmp", false);  // shares the picture
    shaded->SetPosition(40, 10);
    shaded->SetShadeMode(1);
    auto* strip = new CSprite("gfx\\strip.bmp", false);
    ASSERT_TRUE(strip->GetImage()->BuildFrameMasks(4));
    strip->SetFrameCount(4);
    strip->SetPeriod(3);
    strip->SetPosition(61, 30);  // odd: the strip is placed from the odd column
    auto* once = new CSprite("gfx\\strip.bmp", false);
    once->SetFrameCount(4);
    once->SetPeriod(1);
    once->SetPlayOnce(true);
    once->SetRemoveWhenFinished(true);
    once->SetPosition(100, 30);
    auto* text = new CTextLine(m_font, "A\xA7Rb%007c", 20, 60);
    g_displayList->Add(panel, 100, 0);
    g_displayList->Add(shaded, 100, 0);
    g_displayList->Add(strip, 200, 0);
    g_displayList->Add(once, 150, 0);
    g_displayList->Add(text, 300, 0);

    // Seven ticks of the animation through the list's dispatch: the strip reaches frame 2;
    // the play-once sprite passes its end on the fourth tick and is deleted then.
    auto tick = [](CDrawable* d) {
        auto* sprite = dynamic_cast<CSprite*>(d);
        return sprite ? sprite->HandleAnimationTick(1) : kEventNotHandled;
    };
    int deletions = 0;
    for (int i = 0; i < 7; ++i) deletions += g_displayList->DispatchTo(tick) == kEventConsumed;
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(g_displayList->GetCount(), 4);
    EXPECT_EQ(strip->GetCurrentFrame(), 2);

    g_displayList->DrawAll();
    ASSERT_TRUE(g_video->SaveScreenshot());
    SDL_Surface* saved = SDL_LoadBMP((m_folder.GetRoot() / "ScreenSave0.bmp").c_str());
    ASSERT_NE(saved, nullptr);
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(saved, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(saved);
    auto at = [shot](int x, int y) {
        return static_cast<const uint32_t*>(shot->pixels)[y * shot->pitch / 4 + x] | 0xFF000000u;
    };
    const uint32_t background = Argb(0, 0, 64);
    struct Case {
        const char* what;
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {"panel", 20, 10, Argb(40, 215, 20)},
        {"panel's last even column", 27, 15, Argb(40, 215, 20)},
        {"panel's shadow column halves the background", 29, 10, Argb(0, 0, 32)},
        {"shaded panel at half brightness", 40, 10, Argb(20, 107, 10)},
        {"strip frame 2 from the odd column", 62, 30, Argb(120, 135, 60)},
        {"strip's transparent corner", 61, 30, background},
        {"strip's first column below the corner", 61, 31, Argb(120, 135, 60)},
        {"strip's right edge", 68, 37, Argb(120, 135, 60)},
        {"past the strip", 69, 37, background},
        {"the deleted play-once sprite left nothing", 101, 31, background},
        {"text in the start colour", 20, 60, Argb(255, 255, 255)},
        {"the next glyph covers the shadow", 23, 61, Argb(240, 0, 0)},
        {"a colour code", 24, 60, Argb(240, 0, 0)},
        {"a percent code", 28, 64, Argb(224, 0, 0)},
        {"below the text", 20, 66, background},
        {"the shadow below the first glyph", 23, 65, Argb(0, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.expected) << c.what;
    SDL_FreeSurface(shot);
    // The list does not own its drawables.
    for (CDrawable* d : std::initializer_list<CDrawable*>{panel, shaded, strip, text}) {
        g_displayList->RemoveDrawable(d);
        delete d;
    }
}

}  // namespace
