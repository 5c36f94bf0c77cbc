// Text buttons on stock pictures chosen by width (CVQGenericButton, with the OK and Cancel
// buttons), the one-frame picture button that shows its states by brightness
// (CVQLightedButton), and SetPictureButton, which puts a picture file (portraits and the like)
// on such a button.
#pragma once

#include "engine/widgets/Button.h"

#include <string>

class CFont;

// The longest caption a generic button keeps, in bytes.
constexpr size_t kMaxCaption = 511;

// The stock picture widths, narrowest first; wider requests than the last but one take 600.
constexpr int kStockButtonWidths[] = {28, 40, 64, 86, 120, 156, 192, 228, 320, 400, 504, 600};
// The stock width for a requested width.
int StockButtonWidth(int width);
// "gfx\interface\genericbutton<W>.bmp".
std::string StockButtonPicture(int stockWidth);

class CVQGenericButton : public CVQBtn {
public:
    // A negative x centres the button on -x.
    CVQGenericButton(const char* text, int id, int x, int y);

    // The caption drawn into a private copy of the stock picture of the width (0: as wide as
    // the caption needs on the button bar of the font's size).
    void Build(const char* text, CFont* font, int width);

    const std::string& GetCaption() const { return m_caption; }
    // The frame width the last Build asked for, before the stock width was chosen.
    int GetRequestedWidth() const { return m_requestedWidth; }

protected:
    CVQGenericButton() = default;

private:
    std::string m_caption;
    int m_requestedWidth = 0;
};

// "OK", Enter as hot key.
class CVQOKButton : public CVQGenericButton {
public:
    CVQOKButton();
};

// "CANCEL", Escape as hot key.
class CVQCancelButton : public CVQGenericButton {
public:
    CVQCancelButton();
};

// "BACK", 64 wide, with the game's back key (14) as hot key.
class CVQBackButton : public CVQGenericButton {
public:
    static constexpr int kBackHotKey = 14;
    CVQBackButton();
};

class CVQLightedButton : public CVQBtn {
public:
    explicit CVQLightedButton(const char* path);

    void ShowNormal() override { SetShadeMode(0); }
    void ShowPressed() override { SetShadeMode(2); }
    void ShowHover() override { SetShadeMode(2); }
    void ShowDisabled() override { SetShadeMode(1); }
};

inline constexpr const char* kUnknownPicturePath = "gfx\\interface\\pics\\unknown.bmp";

// Replaces the button in the slot by a lighted button showing the picture, or the unknown
// picture when the path is empty or names no file (under the mod folder or plainly). The
// picture takes the palette "leader_minister_palette.bmp".
void SetPictureButton(CVQLightedButton** slot, const char* path, const char* palette = "leader_minister_palette.bmp");
// The palette of the ministers' portraits in the politics and espionage windows.
inline constexpr const char* kMinistersPalette = "ministers_palette.bmp";
