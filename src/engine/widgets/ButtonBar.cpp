/*
 * Fills and empties the two global bars of button pieces. A bar owns its sprites through plain
 * pointers: LoadButtonBar frees the old ones before it makes new ones, and FreeButtonBar leaves
 * null in each slot, so either may be called repeatedly.
 */
#include "engine/widgets/ButtonBar.h"

#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"

#include <string>

CButtonBar g_buttonBarLarge = {};
CButtonBar g_buttonBarSmall = {};

void LoadButtonBar(CButtonBar& bar, const char* name) {
    FreeButtonBar(bar);
    static constexpr const char* kStates[] = {"plain", "over", "down", "dis"};
    struct SPiece {
        const char* suffix;
        int slot;
    };
    static constexpr SPiece kPieces[] = {{"c", kBarCentre}, {"l", kBarLeft}, {"r", kBarRight}};
    // Files load state by state, centre, left and right for each.
    for (int state = 0; state < 4; ++state) {
        for (const SPiece& piece : kPieces) {
            const std::string path =
                std::string("gfx\\interface\\") + name + "_" + kStates[state] + "_" + piece.suffix + ".bmp";
            auto* sprite = new CSprite(path.c_str(), false);
            // A sprite without a picture still takes its slot; only the palette is skipped.
            if (CImage* picture = sprite->GetImage())
                picture->SetPalette(GetPalette(sprite->GetFrameHeight() > 20 ? "tb2.bmp" : "tb.bmp"));
            // The right piece in state down goes to slot 8 + 2 = 10, from "tb_down_r.bmp" for the
            // bar "tb".
            bar[static_cast<size_t>(piece.slot + state)] = sprite;
        }
    }
}

void FreeButtonBar(CButtonBar& bar) {
    for (CSprite*& piece : bar) {
        delete piece;
        piece = nullptr;
    }
}

void LoadButtonBars() {
    LoadButtonBar(g_buttonBarLarge, "tb");
    LoadButtonBar(g_buttonBarSmall, "tbsmall");
}

void FreeButtonBars() {
    FreeButtonBar(g_buttonBarLarge);
    FreeButtonBar(g_buttonBarSmall);
}
