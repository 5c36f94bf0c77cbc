// Window frame sets and the solid frame. A frame set is the nine tiles (edges, corners and
// centre) from which windows draw their frames; start-up makes the three sets (tile sizes 16,
// 8 and the 8-pixel "tt" set), shutdown deletes them. CVQSolidFrame is a sprite showing a
// plain bordered rectangle (the drop-down's frames).
#pragma once

#include "engine/draw/Sprite.h"

#include <array>
#include <cstdint>
#include <memory>

class CWindowFrameSet {
public:
    // The tiles in the order of their files.
    enum ETile {
        kBottom,
        kBottomLeft,
        kBottomRight,
        kCentre,
        kLeft,
        kRight,
        kTop,
        kTopLeft,
        kTopRight,
        kTileCount
    };

    CWindowFrameSet() = default;
    ~CWindowFrameSet();
    CWindowFrameSet(const CWindowFrameSet&) = delete;
    CWindowFrameSet& operator=(const CWindowFrameSet&) = delete;

    CSprite* GetTile(int tile) const {
        return tile >= 0 && tile < kTileCount ? m_tiles[tile].get() : nullptr;
    }
    void SetTile(int tile, std::unique_ptr<CSprite> sprite) {
        m_tiles[static_cast<size_t>(tile)] = std::move(sprite);
    }

private:
    std::array<std::unique_ptr<CSprite>, kTileCount> m_tiles;
};

// The nine files of a set type (16, 8 or 7), in tile order; null for other types.
const char* const* WindowFrameFiles(int type);

// Makes the nine tiles of the type, each given the palette "dialogue.act". Types other than
// 16, 8 and 7 get the 16-pixel set.
std::unique_ptr<CWindowFrameSet> LoadWindowFrameSet(int type);

extern CWindowFrameSet* g_windowFrameSet16;
extern CWindowFrameSet* g_windowFrameSet8;
extern CWindowFrameSet* g_windowFrameSet7;

// Start-up: the three sets, types 16, 8 and 7 in this order. Shutdown: deletes them.
void LoadWindowFrameSets();
void FreeWindowFrameSets();

class CVQSolidFrame : public CSprite {
public:
    static constexpr int64_t kDefaultColour = -1;

    // A picture of the size with a one-pixel border and a filled inside; colours are screen
    // pixel values, -1 for the defaults (border 116, 101, 94; fill 213, 210, 198). The third
    // argument is not read.
    CVQSolidFrame(int width, int height, int unused = 0, int64_t border = kDefaultColour,
                  int64_t fill = kDefaultColour);
};
