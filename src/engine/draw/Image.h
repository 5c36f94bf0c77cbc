// CImage: the one picture type of the program, a software surface with the game's own blits
// (clipping, even x, shade modes, palette blending into 32-bit targets, reduction by powers
// of two, run-length animation strips) and pixel primitives. CImageNode is the cached,
// counted form that sprites share; g_imageCache finds it by path. 32-bit images use the
// ARGB8888 layout of the back buffer.
#pragma once

#include "core/Geometry.h"
#include "engine/draw/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Surface;
class CPalette;

// A rectangle whose right and bottom are the first coordinates outside.
struct SImageRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const SImageRect&, const SImageRect&) = default;
};

// The value of a cleared pixel (transparent black); hit tests and flood fills treat it as empty.
constexpr uint32_t g_clearPixel = 0;

// Load kinds of the file constructor.
constexpr int kLoadCursor = 0;  // converted to ARGB4444, used through its surface only
constexpr int kLoadNormal = 1;  // every picture but the cursors
constexpr int kLoadNoPicture = 2;

// Draw modes.
constexpr int kDrawCursor = 0;
constexpr int kDrawNormal = 1;
constexpr int kDrawNoPicture = 2;
constexpr int kDrawStrip = 3;
constexpr int kDrawFadingStrip = 4;  // drawn like 1; the fade level is only recorded
constexpr int kDrawLightMap = 5;

// The picture that stands in for any picture that cannot be loaded.
inline constexpr const char* kDummyPicturePath = "gfx\\dummy.bmp";

// Run-length frame data of an 8-bit strip. Codes per frame, rows from the top, each row from
// the left; the low six bits of a code are its count: 00 transparent pixels, 01 shadow
// pixels, 10 a run of the value byte that follows, 11 that many literal value bytes.
struct SFrameData {
    int frameCount = 0;
    int currentFrame = 0;
    int frameWidth = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> frames;
};
constexpr uint8_t kCodeTransparent = 0x00;
constexpr uint8_t kCodeShadow = 0x40;
constexpr uint8_t kCodeRun = 0x80;
constexpr uint8_t kCodeLiteral = 0xC0;
constexpr int kMaxLiteral = 62;
constexpr int kMaxRepeat = 62;  // pixels after the first of a run

// Encodes one frame of 8-bit indices (width x height, rows pitch bytes apart).
std::vector<uint8_t> EncodeFrameCodes(const uint8_t* pixels, int pitch, int frameLeft, int frameWidth,
                                      int height);

class CImageBase : public CBitmap {
public:
    CImageBase() = default;
    // A sized image: 32-bit ARGB8888, or any other depth with the green colour key; cleared.
    CImageBase(int width, int height, int depth);
    ~CImageBase() override;

    uint8_t* PixelAddress(int x, int y) override;
    uint8_t* Lock() override;
    void Unlock() override;

    SDL_Surface* GetSurface() const { return m_surface; }
    bool HasFrameData() const { return m_frameData != nullptr; }
    const SFrameData* GetFrameData() const { return m_frameData.get(); }
    const std::string& GetPath() const { return m_path; }
    int GetFadeLevel() const { return m_fadeLevel; }
    int GetSizeShift() const { return m_sizeShift; }
    void SetSizeShift(int shift) { m_sizeShift = shift; }
    int GetShadeMode() const { return m_shadeMode; }
    void SetShadeMode(int mode) { m_shadeMode = mode; }
    int GetDrawMode() const { return m_drawMode; }
    void SetDrawMode(int mode) { m_drawMode = mode; }
    CPalette* GetPalette() const { return m_palette; }
    uint8_t GetPixelsReleased() const { return m_pixelsReleased; }
    uint32_t GetLineColour() const { return m_lineColour; }
    void SetLineColour(uint32_t colour) { m_lineColour = colour; }

protected:
    // Takes width, height, pitch and depth from the surface.
    void AdoptSurface(SDL_Surface* surface, bool owned);
    void FreeSurface();

    SDL_Surface* m_surface = nullptr;
    bool m_ownsSurface = true;
    int m_fadeLevel = 31;
    std::unique_ptr<SFrameData> m_frameData;
    std::string m_path;
    int m_lockCount = 0;
    int m_sizeShift = 0;
    int m_shadeMode = 0;
    int m_drawMode = kDrawNormal;
    CPalette* m_palette = nullptr;
    uint8_t m_pixelsReleased = 0;
    uint32_t m_lineColour = 0;
};

class CImage : public CImageBase {
public:
    // Loads a picture file (the path as given, no mod folder); a picture that cannot be read
    // becomes "gfx\dummy.bmp", and when that is missing too the image has no surface and
    // draws nothing.
    CImage(const char* path, int loadKind, uint8_t pixelsReleased, bool keepPalette);
    // Wraps a surface; owned unless told otherwise (the window's surface belongs to SDL).
    explicit CImage(SDL_Surface* surface, bool ownsSurface = true);
    CImage(int width, int height, int depth) : CImageBase(width, height, depth) { m_path = "sized image"; }

    // Copies the source rectangle to the destination at (x, y). False when clipping leaves
    // nothing. The clip rectangle (null: the whole destination) has its left and right made
    // even in place; nothing is ever written outside the destination.
    bool BlitRect(int x, int y, SImageRect source, SImageRect* clip, CImage* destination);
    bool BlitTo(int x, int y, CImage* destination);
    // Cuts the source rectangle and moves (x, y) so that the drawn part lies in the clip.
    bool ClipToRect(int& x, int& y, SImageRect& source, const SImageRect& clip) const;
    // Placement inside a container: negative left/top, 0 centred, positive right/bottom.
    CPoint AlignIn(int horizontal, int vertical, const CImage& container) const;

    void SetPalette(CPalette* palette);
    // Builds the run-length frame data of an 8-bit picture and frees its pixels for good.
    bool BuildFrameMasks(int frameCount);
    void SetFadeLevel(int level);

    void Clear();
    void Fill(uint32_t pixel);
    void FillBytes(uint8_t value);
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawOutlinedLine(int x1, int y1, int x2, int y2);
    void FillTriangle(CPoint a, CPoint b, CPoint c, uint32_t pixel);
    void FillTriangleMask(CPoint a, CPoint b, CPoint c);
    // Texture coordinates are indices into the texel row; a non-zero offset draws a shadow.
    void DrawTexturedTriangle(CPoint a, CPoint b, CPoint c, CPoint offset, uint16_t u1, uint16_t u2,
                              uint16_t u3, const uint32_t* texels, size_t texelCount);
    void DarkenRect(int left, int top, int right, int bottom);
    void TintRect(int left, int top, int right, int bottom, int amountIndex);
    void ScaleColours(int left, int top, int right, int bottom, float red, float green, float blue);
    void FloodFill(int x, int y, uint32_t pixel);
    bool IsClearAt(int x, int y);
    // Fills the destination from (x, y) down with this picture's rows, each rotated left by
    // the wrap column, starting at the first row and wrapping to row 0.
    void CopyWrappedFrom(int x, int y, int wrapColumn, int firstRow, CImage* destination);

    // The pixel at (x, y) as stored (index, 16- or 32-bit value); 0 outside.
    uint32_t GetPixel(int x, int y);

private:
    // Replaces the colour of every pixel in the rectangle by map(r, g, b), keeping its alpha.
    template <class F>
    void MapColours(int left, int top, int right, int bottom, F&& map);
    bool LoadFile(const char* path, int loadKind, bool keepPalette);
    void BlitFrameStrip(int x, int y, SImageRect source, const SImageRect& clip, CImage* destination);
    void BlendPalette(const SImageRect& source, int tx, int ty, CImage* destination, float brightness);
    void BlendPaletteReduced(const SImageRect& source, int tx, int ty, int width, int height,
                             CImage* destination, float brightness);
};

class CImageNode : public CImage {
public:
    CImageNode(const char* path, int loadKind, uint8_t pixelsReleased, bool keepPalette)
        : CImage(path, loadKind, pixelsReleased, keepPalette) {}
    CImageNode(int width, int height, int depth) : CImage(width, height, depth) {}

    const std::string& GetName() const { return m_name; }
    void SetName(const char* name);
    int GetRefCount() const { return m_refCount; }
    int AddRef() { return ++m_refCount; }
    int Release() { return --m_refCount; }

private:
    std::string m_name;
    int m_refCount = 1;
};

// The cache of shared pictures. Keys compare without regard to case; the map holds no
// reference, the nodes count their holders.
struct SImageCacheHash {
    size_t operator()(const std::string& path) const;
};
struct SImageCacheEqual {
    bool operator()(const std::string& a, const std::string& b) const;
};
using CImageCache = std::unordered_map<std::string, CImageNode*, SImageCacheHash, SImageCacheEqual>;
extern CImageCache g_imageCache;

CImageNode* FindCachedImage(const char* path);
void InsertCachedImage(const char* path, CImageNode* node);
void EraseCachedImage(const char* path);
// Empties the cache at program exit; nodes still held are not deleted.
void ClearImageCache();

// 32 x 32 tables of 5-bit values built by BuildBlendTables.
extern uint8_t g_blendMultiply[32][32];
extern uint8_t g_blendLighten[32][32];
void BuildBlendTables();

// Sets the rectangle (inclusive corners) of the back buffer to opaque black.
void ClearBackBufferRect(int left, int top, int right, int bottom);

// The program's 8-bit path text as UTF-8 (each byte of 0x80 or more becomes two bytes).
std::string Latin1ToUtf8(const char* text);
