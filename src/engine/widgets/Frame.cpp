/*
 * Loads the picture sets for window borders and draws plain bordered panels. A set is nine
 * sprites, filled from a table of file names chosen by type number, and three sets are held in
 * globals that LoadWindowFrameSets fills and FreeWindowFrameSets empties. CVQSolidFrame needs none
 * of them: it paints its own picture once, in the constructor.
 */
#include "engine/widgets/Frame.h"

#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"

// These own their sets through raw pointers and are null before loading and after freeing.
CWindowFrameSet* g_windowFrameSet16 = nullptr;
CWindowFrameSet* g_windowFrameSet8 = nullptr;
CWindowFrameSet* g_windowFrameSet7 = nullptr;

namespace {

// All three tables list the tiles in one order, bottom, centre, top, each as middle, left, right,
// so a tile index means the same place in any set.
constexpr const char* kFrameFiles16[CWindowFrameSet::kTileCount] = {
    "gfx\\interface\\win_b.bmp", "gfx\\interface\\win_bl.bmp", "gfx\\interface\\win_br.bmp",
    "gfx\\interface\\win_c.bmp", "gfx\\interface\\win_cl.bmp", "gfx\\interface\\win_cr.bmp",
    "gfx\\interface\\win_t.bmp", "gfx\\interface\\win_tl.bmp", "gfx\\interface\\win_tr.bmp"};
constexpr const char* kFrameFiles8[CWindowFrameSet::kTileCount] = {
    "gfx\\interface\\win8_b.bmp", "gfx\\interface\\win8_bl.bmp", "gfx\\interface\\win8_br.bmp",
    "gfx\\interface\\win8_c.bmp", "gfx\\interface\\win8_cl.bmp", "gfx\\interface\\win8_cr.bmp",
    "gfx\\interface\\win8_t.bmp", "gfx\\interface\\win8_tl.bmp", "gfx\\interface\\win8_tr.bmp"};
// Row then column of a three-by-three grid, 1 top or left.
constexpr const char* kFrameFiles7[CWindowFrameSet::kTileCount] = {
    "gfx\\interface\\tt32.bmp", "gfx\\interface\\tt31.bmp", "gfx\\interface\\tt33.bmp",
    "gfx\\interface\\tt22.bmp", "gfx\\interface\\tt21.bmp", "gfx\\interface\\tt23.bmp",
    "gfx\\interface\\tt12.bmp", "gfx\\interface\\tt11.bmp", "gfx\\interface\\tt13.bmp"};

}  // namespace

CWindowFrameSet::~CWindowFrameSet() = default;

const char* const* WindowFrameFiles(int type) {
    switch (type) {
        case 16:
            return kFrameFiles16;
        case 8:
            return kFrameFiles8;
        case 7:
            return kFrameFiles7;
        default:
            return nullptr;
    }
}

std::unique_ptr<CWindowFrameSet> LoadWindowFrameSet(int type) {
    const char* const* files = WindowFrameFiles(type);
    // An unknown type gets the files of type 16, whereas WindowFrameFiles itself answers null.
    if (!files) files = kFrameFiles16;
    CPalette* palette = GetPalette("dialogue.act");
    auto set = std::make_unique<CWindowFrameSet>();
    for (int tile = 0; tile < CWindowFrameSet::kTileCount; ++tile) {
        auto sprite = std::make_unique<CSprite>(files[tile], false);
        if (sprite->GetImage()) sprite->GetImage()->SetPalette(palette);
        set->SetTile(tile, std::move(sprite));
    }
    return set;
}

void LoadWindowFrameSets() {
    // Freeing first keeps a second load from leaking the old sets; pointers taken from them
    // earlier become invalid.
    FreeWindowFrameSets();
    g_windowFrameSet16 = LoadWindowFrameSet(16).release();
    g_windowFrameSet8 = LoadWindowFrameSet(8).release();
    g_windowFrameSet7 = LoadWindowFrameSet(7).release();
}

void FreeWindowFrameSets() {
    delete g_windowFrameSet16;
    delete g_windowFrameSet8;
    delete g_windowFrameSet7;
    // Clearing the pointers makes a repeated call harmless, as deleting null does nothing.
    g_windowFrameSet16 = g_windowFrameSet8 = g_windowFrameSet7 = nullptr;
}

CVQSolidFrame::CVQSolidFrame(int width, int height, int, int64_t border, int64_t fill)
    : CSprite(width, height, 32) {
    CImage* picture = GetImage();
    if (!picture) return;
    if (picture->GetBytesPerPixel() == 1)
        picture->FillBytes(0);
    else
        picture->Fill(g_clearPixel);
    // The colours are compared with the default marker at 64 bits and only then narrowed to a
    // pixel.
    const uint32_t borderPixel =
        border == kDefaultColour ? CVideo::MapColour(116, 101, 94) : static_cast<uint32_t>(border);
    const uint32_t fillPixel =
        fill == kDefaultColour ? CVideo::MapColour(213, 210, 198) : static_cast<uint32_t>(fill);
    picture->SetLineColour(borderPixel);
    picture->DrawLine(width - 1, 0, width - 1, height - 1);
    picture->DrawLine(0, height - 1, width - 1, height - 1);
    picture->DrawLine(0, 0, 0, height - 1);
    picture->DrawLine(0, 0, width - 1, 0);
    // The fill spreads from the middle and is held in by the border, so all four lines must be
    // drawn first. For 100 by 50 they run along columns 0 and 99 and rows 0 and 49, and the fill
    // starts at 50, 25.
    picture->FloodFill(width / 2, height / 2, fillPixel);
}
