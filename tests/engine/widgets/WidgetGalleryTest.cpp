// A headless gallery of the widgets on the sample world's pictures: scripted input presses a
// button, scrolls a list, drags a window, types into an edit box, browses a temporary save
// folder in the file dialog and moves a slider. The back buffer is saved as a screenshot into
// the test's folder and read back at chosen pixels.
#include "WidgetTestSupport.h"
#include "engine/draw/Font.h"
#include "engine/draw/Palette.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/FileDialog.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class CCountedButton : public CVQGenericButton {
public:
    CCountedButton(const char* text, int x, int y) : CVQGenericButton(text, 1, x, y) {}
    void OnClicked() override { ++clicks; }
    int clicks = 0;
};

class WidgetGalleryTest : public CWidgetTest {};

TEST_F(WidgetGalleryTest, ScriptedInputOverEveryKindOfWidgetEndsInTheExpectedScreen) {
    m_folder.Write("scenarios/save games/first.vqg", "saved");
    m_folder.Write("scenarios/save games/campaign/second.vqg", "saved");
    const uint32_t background = Argb(20, 40, 60);
    g_backBuffer->Fill(background);

    // A window dragged from (100, 100) to (300, 60).
    CPoint place(100, 100);
    CWindow window(&place, 16, 160, 96);
    Press(window, 110, 110);
    Hold(window, 200, 90);
    Hold(window, 310, 70);
    Release(window, 310, 70);
    ASSERT_EQ(CPoint(window.GetX(), window.GetY()), CPoint(300, 60));

    // A button pressed and let go.
    CCountedButton button("Press me", 40, 200);
    Press(button, 50, 205);
    Release(button, 50, 205);
    g_mousePos = CPoint(0, 0);  // the mouse leaves before the next frame
    SendTick(button);
    EXPECT_EQ(button.clicks, 1);

    // A list of thirty rows scrolled by its down arrow and the wheel.
    CNewListBox list(200, 112, 1);
    list.SetPosition(40, 260);
    for (int i = 0; i < 30; ++i) list.AddSelectableString(("Entry " + std::to_string(i)).c_str(), i);
    list.ScrollToFraction(0.0f);
    const CPoint down = list.GetDownButton()->GetPosition();
    Press(list, down.x + 3, down.y + 3);
    Release(list, down.x + 3, down.y + 3);
    list.HandleEvent(Input(_CVQEVT_MOUSEWHEEL_, 60, 300, -120).get());
    EXPECT_EQ(list.GetFirstVisibleIndex(), 2);

    // An edit box typed into.
    CEditBox edit(40, 420, 200, 32, &g_font14, g_backBuffer, nullptr);
    edit.SetTextColour(CVideo::MapColour(255, 255, 0));
    for (const char c : std::string("Tarnholm")) SendKey(edit, c);
    EXPECT_EQ(edit.GetText(), "Tarnholm");

    // The file dialog browsing into a subfolder and picking its game.
    CSprite dialogBack(330, 420, 32);
    dialogBack.SetPosition(600, 300);
    CFileDialog dialog("Load game", &dialogBack, "");
    dialog.Draw(0);
    const CPoint folderRow(600 + 42 + 30, 300 + 64 + 20 + 10);  // the row after the parent row
    Press(dialog, folderRow.x, folderRow.y);
    Release(dialog, folderRow.x, folderRow.y);
    dialog.HandleEvent(Input(_CVQEVT_MOUSELBDOUBLECLICK_, folderRow.x, folderRow.y).get());
    Release(dialog, folderRow.x, folderRow.y);
    EXPECT_EQ(dialog.GetFolder(), "scenarios\\save games\\campaign");
    dialog.Draw(0);
    Release(dialog, folderRow.x, folderRow.y);
    EXPECT_EQ(dialog.GetNameBox()->GetText(), "second");

    // A slider moved three quarters along.
    CSlider slider(0, 100, 0, 1, "gfx\\interface\\btn_pil_down.bmp", "gfx\\interface\\btn_pil_up.bmp",
                   "gfx\\interface\\btn_slider.bmp", "gfx\\interface\\balk.bmp");
    slider.SetPosition(60, 520);
    const CPoint knob = slider.GetKnob()->GetPosition();
    Press(slider, knob.x + 5, knob.y + 5);
    Hold(slider, 60 + 90, knob.y + 5);
    Release(slider, 60 + 90, knob.y + 5);
    EXPECT_FLOAT_EQ(slider.GetValue(), 75);

    // The frame: everything drawn over a fresh background, then saved.
    g_backBuffer->Fill(background);
    window.Draw(0);
    button.Draw(0);
    list.Draw(0);
    edit.Draw(0);
    dialog.Draw(0);
    slider.Draw(0);
    ASSERT_TRUE(g_video->SaveScreenshot());
    ASSERT_TRUE(std::filesystem::exists(m_folder.GetRoot() / "ScreenSave0.bmp"));
    CImage shot("ScreenSave0.bmp", kLoadNormal, 0, false);
    ASSERT_EQ(shot.GetWidth(), 1024);
    ASSERT_EQ(shot.GetHeight(), 768);
    auto at = [&](int x, int y) { return Rgb(&shot, x, y); };
    const uint32_t back = background & 0xFFFFFF;

    // The window at its new place, its corner tile over the dialogue palette; gone from the old.
    CImageNode* corner = g_windowFrameSet16->GetTile(CWindowFrameSet::kTopLeft)->GetImage();
    const CPalette::SColour c =
        GetPalette("dialogue.act")->GetColour(static_cast<int>(corner->GetPixel(0, 0)));
    EXPECT_EQ(at(300, 60), RgbOf(c.red, c.green, c.blue));
    EXPECT_EQ(at(100, 100), back);
    // The button's picture in its normal frame at its place.
    EXPECT_EQ(at(40 + 4, 200 + 12), Rgb(button.GetImage(), 4, 12));
    // The list's rows: the text colour appears beside the box's left edge, not beyond its height.
    int rowInk = 0;
    for (int y = 260; y < 260 + 112; ++y)
        for (int x = 40; x < 240; ++x)
            if (at(x, y) == RgbOf(255, 255, 255)) ++rowInk;
    EXPECT_GT(rowInk, 0);
    // The edit box: yellow text and the white caret after it.
    const int caretX = 40 + g_font14.GetTextWidth("Tarnholm");
    EXPECT_EQ(at(caretX, 421), RgbOf(255, 255, 255));
    int yellow = 0;
    for (int x = 40; x < caretX; ++x)
        for (int y = 420; y < 434; ++y)
            if (at(x, y) == RgbOf(255, 255, 0)) ++yellow;
    EXPECT_GT(yellow, 0);
    // The file dialog's darkened field and its white frame.
    EXPECT_EQ(at(600 + 32, 300 + 58), RgbOf(255, 255, 255));
    EXPECT_EQ(at(600 + 291, 300 + 330), ((back >> 1) & 0x7F7F7F));
    // The slider's knob three quarters along the track, in its own colours.
    const CPoint moved = slider.GetKnob()->GetPosition();
    EXPECT_EQ(moved.x, 60 + 90 - slider.GetKnob()->GetFrameWidth() / 2);
    CImageNode* knobPicture = slider.GetKnob()->GetImage();
    const SDL_Color k = knobPicture->GetSurface()->format->palette->colors[knobPicture->GetPixel(7, 11)];
    EXPECT_EQ(at(moved.x + 7, moved.y + 11), RgbOf(k.r, k.g, k.b));
}

}  // namespace
