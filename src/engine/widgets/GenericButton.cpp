/*
 * Builds text buttons by picking a stock picture wide enough for the request and drawing the
 * caption into each of its four frames; picture buttons get a single frame and show their states
 * by shade. The OK, Back and Cancel buttons go through the same Build with a fixed width of 64 and
 * add their hot keys afterwards. SetPictureButton swaps the button held in a caller's slot and
 * falls back to the unknown picture when the file cannot be opened.
 */
#include "engine/widgets/GenericButton.h"

#include "core/ModFolder.h"
#include "core/Text.h"
#include "engine/draw/Font.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"
#include "engine/widgets/ButtonBar.h"
#include "platform/DataPath.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kOkHotKey = 13;
constexpr int kCancelHotKey = 14;

int PieceWidth(const CButtonBar& bar, int slot) {
    const CSprite* piece = bar[static_cast<size_t>(slot)];
    return piece ? piece->GetFrameWidth() : 0;
}

bool FileOpens(const std::string& path) {
    std::FILE* file = OpenDataFile(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace

// Rounds up to the next stock width: 100 gives 120, 64 stays 64, and zero or less gives 28.
// Anything from 505 up takes 600, even when it is wider than that.
int StockButtonWidth(int width) {
    if (width > 504) return 600;
    for (const int stock : kStockButtonWidths)
        if (stock >= width) return stock;
    return 600;
}

std::string StockButtonPicture(int stockWidth) {
    return "gfx\\interface\\genericbutton" + std::to_string(stockWidth) + ".bmp";
}

CVQGenericButton::CVQGenericButton(const char* text, int id, int x, int y) {
    Build(text, GetWidgetFont("eurostilecond14bold.bmp"), 400);
    m_id = id;
    // This has to follow Build, which sets the frame width: x = -320 with a 120-pixel frame puts
    // the left edge at 260.
    if (x < 0) x = -x - m_frameWidth / 2;
    SetPosition(x, y);
}

void CVQGenericButton::Build(const char* text, CFont* font, int width) {
    m_caption = text ? std::string(text).substr(0, kMaxCaption) : std::string();
    const int fontHeight = font ? font->GetCellHeight() : 0;
    const CButtonBar& bar = fontHeight < 15 ? g_buttonBarSmall : g_buttonBarLarge;
    const int caps = 2 * PieceWidth(bar, kBarLeft + kBarPlain);
    const int tile = PieceWidth(bar, kBarCentre + kBarPlain);
    const int textWidth = font ? font->GetTextWidth(m_caption.c_str()) : 0;
    // Whole centre tiles are counted with one to spare, so the caption has room. With 8-pixel
    // tiles and caps of 20 together, a 50-pixel caption takes 7 tiles and asks for 76, which
    // becomes stock width 86.
    if (width == 0) {
        // Without a bar picture there is no tile to count in: the caption's own width is used.
        if (tile > 0)
            width = caps + std::max(textWidth / tile + 1, 1) * tile;
        else
            width = caps + textWidth;
    }
    m_requestedWidth = width;
    const int stock = StockButtonWidth(width);

    SetAnchor(0, 0);
    LoadImageFile(StockButtonPicture(stock).c_str(), false);
    SetFrameCount(1);
    // A private copy: the caption must not reach other buttons sharing the picture.
    ReloadImage();
    SetFrameCount(4);
    // Without a font or picture the button stays blank, but the caption and requested width are
    // already recorded.
    if (!font || !m_image) return;
    const int frame = m_frameWidth;
    const int y = m_image->GetHeight() / 2 - font->GetCellHeight() / 2;
    const uint32_t colours[4] = {CVideo::MapColour(0, 0, 0), CVideo::MapColour(126, 127, 127),
                                 CVideo::MapColour(127, 127, 127), CVideo::MapColour(100, 100, 100)};
    // The caption is centred in each frame separately: with frames of 100 and a text of 40 it
    // starts at 30, 130, 230 and 330.
    for (int j = 0; j < 4; ++j)
        font->DrawLeft(m_caption.c_str(), j * frame + frame / 2 - textWidth / 2, y, m_image, colours[j],
                       nullptr);
}

CVQOKButton::CVQOKButton() {
    Build(g_text.Lookup("OK"), GetWidgetFont("eurostilecond14bold.bmp"), 64);
    m_hotKey = kOkHotKey;
    m_id = 0;
}

CVQBackButton::CVQBackButton() {
    Build(g_text.Lookup("BACK"), GetWidgetFont("eurostilecond14bold.bmp"), 64);
    m_hotKey = kBackHotKey;
}

CVQCancelButton::CVQCancelButton() {
    Build(g_text.Lookup("CANCEL"), GetWidgetFont("eurostilecond14bold.bmp"), 64);
    m_hotKey = kCancelHotKey;
    m_id = 0;
}

CVQLightedButton::CVQLightedButton(const char* path) : CVQBtn(path, 0) {
    SetFrameCount(1);
    SetShadeMode(0);
}

void SetPictureButton(CVQLightedButton** slot, const char* path, const char* palette) {
    if (!slot) return;
    // The old button goes before the path is read, so neither path nor palette may point into it.
    delete *slot;
    *slot = nullptr;
    const char* chosen = kUnknownPicturePath;
    if (path && *path) {
        const std::string candidate =
            g_modFolder.empty() ? std::string(path) : ModFolderPath(g_modFolder, path);
        // The plain path is handed on even when it was the mod folder's copy that opened.
        if (FileOpens(candidate) || FileOpens(path)) chosen = path;
    }
    auto* button = new CVQLightedButton(chosen);
    if (CImage* picture = button->GetImage()) picture->SetPalette(GetPalette(palette));
    *slot = button;
}
