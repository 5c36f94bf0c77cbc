// Text buttons on stock pictures, the OK and Cancel buttons, the button bars, lighted buttons
// and picture buttons.
#include "engine/widgets/GenericButton.h"

#include "WidgetTestSupport.h"
#include "core/ModFolder.h"
#include "engine/draw/Font.h"
#include "engine/draw/Palette.h"

#include <gtest/gtest.h>

namespace {

class GenericButtonTest : public CWidgetTest {};

// Pixels of one frame of a button's picture that have the colour.
int CountColour(const CVQBtn& button, int frame, uint32_t colour) {
    CImage* image = button.GetImage();
    const int width = button.GetFrameWidth();
    int n = 0;
    // Frames lie side by side in one strip, so with a frame width of 64 frame 2 covers x 128 to
    // 191. The mask drops the top byte of both colours, so pixels that differ only there count as
    // equal.
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = frame * width; x < (frame + 1) * width; ++x)
            if ((image->GetPixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

TEST_F(GenericButtonTest, StockWidthsRoundUpToTheNextPicture) {
    struct Case {
        int width, stock;
    };
    // A width that matches a stock picture keeps it (504), and one pixel more takes the next (505
    // gives 600). Zero and negative widths fall to the smallest, 28. A width beyond the largest
    // gets 600, so the picture can be narrower than the request.
    for (const Case& c : {Case{64, 64}, Case{65, 86}, Case{505, 600}, Case{504, 504}, Case{1, 28},
                          Case{0, 28}, Case{-40, 28}, Case{29, 40}, Case{401, 504}, Case{5000, 600}})
        EXPECT_EQ(StockButtonWidth(c.width), c.stock) << c.width;
    EXPECT_EQ(StockButtonPicture(86), "gfx\\interface\\genericbutton86.bmp");
}

TEST_F(GenericButtonTest, AWidthOfZeroIsMeasuredOnTheBarOfTheFontsSize) {
    // The large bar: caps of 8, a centre of 16; the small bar: caps of 6, a centre of 12.
    struct Case {
        CFont* font;
        const char* text;
        int caps, tile;
    };
    for (const Case& c :
         {Case{&g_font20Bold, "Continue", 16, 16}, Case{&g_font20Bold, "", 16, 16},
          Case{&g_font14Bold, "Continue the game", 12, 12}, Case{&g_font14Bold, "x", 12, 12}}) {
        SCOPED_TRACE(c.text);
        CVQGenericButton button("", 0, 0, 0);
        button.Build(c.text, c.font, 0);
        // The division truncates and one tile is added. A text of 40 pixels on the large bar gives
        // 16 + (40 / 16 + 1) * 16 = 64. One of exactly 48 still gets a fourth tile, 80 in all, and
        // so the stock picture of 86.
        const int expected = c.caps + (c.font->GetTextWidth(c.text) / c.tile + 1) * c.tile;
        EXPECT_EQ(button.GetRequestedWidth(), expected);
        EXPECT_EQ(button.GetFrameWidth(), StockButtonWidth(expected));
        EXPECT_EQ(button.GetImage()->GetWidth(), 4 * StockButtonWidth(expected));
        EXPECT_EQ(button.GetCaption(), c.text);
    }
}

TEST_F(GenericButtonTest, ANegativeXCentresTheButton) {
    // The sign of x chooses the rule: -300 means centred on x = 300, so a button 400 wide starts
    // at 100. A positive x, as in the second button, is the left edge itself.
    CVQGenericButton button("Centred", 5, -300, 10);
    EXPECT_EQ(button.GetId(), 5);
    EXPECT_EQ(button.GetHotKey(), 0);
    EXPECT_EQ(button.GetFrameWidth(), 400);
    EXPECT_EQ(button.GetPosition(), CPoint(300 - 400 / 2, 10));
    CVQGenericButton placed("Placed", 0, 40, 10);
    EXPECT_EQ(placed.GetPosition(), CPoint(40, 10));
}

TEST_F(GenericButtonTest, OkAndCancelCarryTheirCaptionInEveryFrameOfAPrivatePicture) {
    CVQOKButton ok;
    EXPECT_EQ(ok.GetHotKey(), 13);
    EXPECT_EQ(ok.GetCaption(), "OK");
    CVQCancelButton cancel;
    EXPECT_EQ(cancel.GetHotKey(), 14);
    EXPECT_EQ(cancel.GetCaption(), g_text.Lookup("CANCEL"));
    // One caption colour per frame. The second and third differ by a single step of red, so only
    // an exact comparison tells these frames apart.
    const uint32_t colours[4] = {CVideo::MapColour(0, 0, 0), CVideo::MapColour(126, 127, 127),
                                 CVideo::MapColour(127, 127, 127), CVideo::MapColour(100, 100, 100)};
    const int inked = CountColour(ok, 0, colours[0]);
    // Without this check the other frames could pass with no caption drawn at all, as 0 equals 0.
    EXPECT_GT(inked, 0);
    for (int frame = 1; frame < 4; ++frame) EXPECT_EQ(CountColour(ok, frame, colours[frame]), inked) << frame;
    // A later OK button with another text leaves the first one's picture alone.
    g_text.Store("OK", "Fine by me");
    CVQOKButton later;
    EXPECT_EQ(later.GetCaption(), "Fine by me");
    EXPECT_NE(later.GetImage(), ok.GetImage());
    EXPECT_EQ(CountColour(ok, 0, colours[0]), inked);
    // g_text is global, so the usual text is put back. The checks above are EXPECTs, which do not
    // end the test, so this line is reached even when one fails.
    g_text.Store("OK", "OK");
}

TEST_F(GenericButtonTest, AMissingBarMeasuresByTheCaptionAlone) {
    FreeButtonBars();
    CVQGenericButton button("", 0, 0, 0);
    // With the bars gone there are no caps or tiles to add, and the requested width is the bare
    // text width.
    button.Build("Measured", &g_font14Bold, 0);
    EXPECT_EQ(button.GetRequestedWidth(), g_font14Bold.GetTextWidth("Measured"));
    CVQGenericButton empty("", 0, 0, 0);
    // An empty caption may come with a null font: it measures 0, which then takes the smallest
    // stock picture.
    empty.Build("", nullptr, 0);
    EXPECT_EQ(empty.GetRequestedWidth(), 0);
    EXPECT_EQ(empty.GetFrameWidth(), 28);
}

TEST_F(GenericButtonTest, TheBarsLoadTwelvePiecesWithThePaletteOfTheirHeight) {
    for (const CButtonBar* bar : {&g_buttonBarLarge, &g_buttonBarSmall})
        for (const CSprite* piece : *bar) ASSERT_NE(piece, nullptr);
    // A piece is found by adding its part to its state, so both constants are needed for one
    // index.
    EXPECT_EQ(g_buttonBarLarge[kBarLeft + kBarPlain]->GetFrameWidth(), 8);
    EXPECT_EQ(g_buttonBarLarge[kBarCentre + kBarPlain]->GetFrameWidth(), 16);
    EXPECT_EQ(g_buttonBarLarge[kBarRight + kBarDisabled]->GetImage()->GetPalette(), GetPalette("tb2.bmp"));
    EXPECT_EQ(g_buttonBarSmall[kBarCentre + kBarOver]->GetImage()->GetPalette(), GetPalette("tb.bmp"));
    EXPECT_EQ(g_buttonBarSmall[kBarLeft + kBarDown]->GetImage()->GetPath(),
              "gfx\\interface\\tbsmall_down_l.bmp");
    FreeButtonBars();
    // Freeing must also null the entries, or a later look at the bar would find dangling pointers.
    for (const CSprite* piece : g_buttonBarLarge) EXPECT_EQ(piece, nullptr);
}

TEST_F(GenericButtonTest, LightedButtonsShowTheirStatesByBrightness) {
    CVQLightedButton button(kUnknownPicturePath);
    EXPECT_EQ(button.GetFrameCount(), 1);
    EXPECT_EQ(button.GetFrameWidth(), button.GetImage()->GetWidth());
    button.SetPosition(10, 10);
    EXPECT_EQ(button.GetShadeMode(), 0);
    // The point lies inside the button, whose corner was set to (10, 10). With a single frame
    // there is no pressed picture to show, so the shade mode carries the state: 0 up, 2 pressed, 1
    // disabled.
    Press(button, 12, 12);
    EXPECT_EQ(button.GetShadeMode(), 2);
    button.Disable();
    EXPECT_EQ(button.GetShadeMode(), 1);
    button.Enable();
    EXPECT_EQ(button.GetShadeMode(), 0);
}

TEST_F(GenericButtonTest, PictureButtonsFallBackToTheUnknownPicture) {
    m_folder.Write("pics/portrait.bmp", EncodeBmp8(6, 6, std::vector<uint8_t>(36, 7), RampColours()));
    m_folder.Write("mymod/pics/modded.bmp", EncodeBmp8(6, 6, std::vector<uint8_t>(36, 7), RampColours()));
    struct Case {
        const char* name;
        const char* path;
        const char* mod;
        const char* shown;
    };
    const Case cases[] = {
        {"a picture that exists", "pics\\portrait.bmp", "", "pics\\portrait.bmp"},
        {"a picture that exists nowhere", "pics\\missing.bmp", "", kUnknownPicturePath},
        {"a picture of the mod folder", "pics\\modded.bmp", "mymod", "pics\\modded.bmp"},
        {"no path", nullptr, "", kUnknownPicturePath},
        {"an empty path", "", "", kUnknownPicturePath},
    };
    // The slot starts null and is reused by the later cases, so the call is tried both on an empty
    // slot and on one that already holds a button.
    CVQLightedButton* slot = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_modFolder = c.mod;
        SetPictureButton(&slot, c.path);
        ASSERT_NE(slot, nullptr);
        // The name stays the path that was asked for even when the file lies in the mod folder;
        // only a picture that cannot be found changes it.
        EXPECT_EQ(slot->GetImage()->GetName(), c.shown);
        EXPECT_EQ(slot->GetImage()->GetPalette(), GetPalette("leader_minister_palette.bmp"));
    }
    g_modFolder.clear();
    delete slot;
}

}  // namespace
