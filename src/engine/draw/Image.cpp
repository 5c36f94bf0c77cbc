/*
 * Holds pictures on SDL surfaces and draws them, and shapes, into one another in software. A
 * picture is loaded from a BMP, or wrapped around an existing surface, and BlitRect then rounds,
 * clips and routes it to an SDL blit, a palette blend or a run-length strip. BuildFrameMasks turns
 * an 8-bit picture into such a strip and gives up its surface, so pixel access stops working on it
 * afterwards. Code that touches pixels brackets the work with Lock and Unlock, which do not nest.
 * BuildBlendTables has to run before light-map strips or TintRect can have their effect, because
 * both read the shared tables it fills.
 */
#include "engine/draw/Image.h"

#include "engine/draw/FillRect.h"

#include "core/Ternary.h"
#include "core/Utilities.h"
#include "engine/draw/Palette.h"
#include "engine/draw/TextInk.h"
#include "engine/draw/Video.h"
#include "platform/DataPath.h"

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

// Maps paths to nodes without owning them: erasing or clearing entries leaves the nodes themselves
// undeleted.
CImageCache g_imageCache;
// Both tables are indexed by 5-bit channel values (0 to 31) and hold zeros until BuildBlendTables
// has run. In that state a light map would paint black and a tint would add nothing.
uint8_t g_blendMultiply[32][32];
uint8_t g_blendLighten[32][32];

namespace {

// True for the 32-bit layouts the program's own loops write (alpha or padding highest).
bool IsArgb32(const SDL_Surface* surface) {
    return surface && (surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                       surface->format->format == SDL_PIXELFORMAT_RGB888);
}

bool IsIndex8(const SDL_Surface* surface) {
    return surface && surface->format->BitsPerPixel == 8;
}

// Rectangles that do not meet give left >= right or top >= bottom rather than a special value, so
// the caller has to test for emptiness; ClipToRect does so in its result.
SImageRect Intersect(const SImageRect& a, const SImageRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Halves the three colour channels in one shift and keeps the top byte. The mask drops the bit
// that each channel would otherwise pass down to the one below it. For example 0xFF6432C8 (100,
// 50, 200) becomes 0xFF321964 (50, 25, 100).
uint32_t HalveRgb(uint32_t p) {
    return ((p >> 1) & 0x007F7F7Fu) | (p & 0xFF000000u);
}

// Gives the first two entries their fixed meaning: index 0 is green with alpha 0, so it is clear,
// and index 1 is black with alpha 127, so it darkens what lies below. BlendPalette decides by
// these alphas and does not consult the surface's colour key. Palettes with fewer than two entries
// are left alone.
void SetEntryConventions(SDL_Palette* palette) {
    if (!palette || palette->ncolors < 2) return;
    const SDL_Color conventions[2] = {{0, 255, 0, 0}, {0, 0, 0, 127}};
    SDL_SetPaletteColors(palette, conventions, 0, 2);
}

// Opens a game path for SDL: the UTF-8 form first, then the bytes as written.
SDL_RWops* OpenPicture(const char* path) {
    auto host = ResolveDataPath(Latin1ToUtf8(path));
    if (!host) host = ResolveDataPath(path);
    if (!host) return nullptr;
    return SDL_RWFromFile(host->c_str(), "rb");
}

// Clearing the lowest bit rounds towards minus infinity, also below zero: 7 becomes 6 and -1
// becomes -2.
int RoundDownEven(int v) {
    return v & ~1;
}

// One row of 8-bit indices over 32-bit pixels through two tables: each pixel becomes
// (pixel & kept[index]) | colour[index].
void MaskRow(const uint8_t* in, uint32_t* out, int width, const uint32_t* kept, const uint32_t* colour) {
    int col = 0;
#if defined(__SSE2__)
    // Handles whole groups of four pixels and leaves the remaining zero to three to the plain loop
    // below, which does the entire row where SSE2 is not available. A width of 10 gives two groups
    // and two single pixels.
    for (; col + 4 <= width; col += 4) {
        const uint8_t a = in[col], b = in[col + 1], c = in[col + 2], d = in[col + 3];
        // _mm_set_epi32 takes its highest lane first, so the arguments run from d to a in order
        // that a meets the pixel at the lowest address.
        const __m128i keep = _mm_set_epi32(static_cast<int>(kept[d]), static_cast<int>(kept[c]),
                                           static_cast<int>(kept[b]), static_cast<int>(kept[a]));
        const __m128i add = _mm_set_epi32(static_cast<int>(colour[d]), static_cast<int>(colour[c]),
                                          static_cast<int>(colour[b]), static_cast<int>(colour[a]));
        auto* at = reinterpret_cast<__m128i*>(out + col);
        // The unaligned load and store are needed because a row may start at any destination
        // column, not just at a multiple of 16 bytes.
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(at), keep), add));
    }
#endif
    for (; col < width; ++col) out[col] = (out[col] & kept[in[col]]) | colour[in[col]];
}

}  // namespace

// Each byte from 0x80 up becomes two bytes: the top two bits go into the lead byte and the low six
// into the second. For example 0xE9 becomes 0xC3 0xA9. A null text gives an empty string.
std::string Latin1ToUtf8(const char* text) {
    std::string out;
    if (!text) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p >= 0x80) {
            out += static_cast<char>(0xC0 | (*p >> 6));
            out += static_cast<char>(0x80 | (*p & 0x3F));
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// CImageBase

CImageBase::CImageBase(int width, int height, int depth) {
    SDL_Surface* surface = nullptr;
    if (width > 0 && height > 0) {
        if (depth == 32) {
            // The masks put alpha highest and blue lowest, which is the ARGB8888 layout IsArgb32
            // accepts, so blends and strips can be drawn into such a picture.
            surface =
                SDL_CreateRGBSurface(0, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        } else {
            surface = SDL_CreateRGBSurface(0, width, height, depth, 0, 0, 0, 0);
            // A new palette is all opaque white: index 0 must be the clear entry, as in every
            // 8-bit picture read from a file, or a cleared picture draws as a white block.
            if (surface) SetEntryConventions(surface->format->palette);
            if (surface) SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, 0, 255, 0));
        }
    }
    if (surface) {
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
        AdoptSurface(surface, true);
    }
}

CImageBase::~CImageBase() {
    ForgetTextInk(this);
    FreeSurface();
}

// Copies the surface's measurements into members so that the pixel loops need not go through SDL.
// An earlier surface is not released here, and a null surface leaves the old measurements in
// place. With owned false, FreeSurface only drops the pointer and the caller stays responsible for
// the surface.
void CImageBase::AdoptSurface(SDL_Surface* surface, bool owned) {
    m_surface = surface;
    m_ownsSurface = owned;
    m_pixels = nullptr;
    if (!surface) return;
    m_width = surface->w;
    m_height = surface->h;
    m_pitch = surface->pitch;
    m_bytesPerPixel = surface->format->BytesPerPixel;
    m_bitsPerPixel = surface->format->BitsPerPixel;
}

// Ends a lock still held before freeing, since the surface must not be used afterwards. Width,
// height and pitch are kept on purpose of later use: a strip made by BuildFrameMasks is still
// placed and clipped by them after its surface has gone.
void CImageBase::FreeSurface() {
    if (m_surface && m_lockCount > 0) SDL_UnlockSurface(m_surface);
    m_lockCount = 0;
    if (m_surface && m_ownsSurface) SDL_FreeSurface(m_surface);
    m_surface = nullptr;
    m_pixels = nullptr;
}

// The count only moves between 0 and 1: a second Lock returns the same pointer without counting. A
// single Unlock therefore ends the lock for everyone, and a method that locks and unlocks inside,
// such as GetPixel, also ends a lock its caller was holding. Returns null when there is no surface
// or SDL refuses.
uint8_t* CImageBase::Lock() {
    if (!m_surface) return nullptr;
    if (m_lockCount == 0) {
        if (SDL_LockSurface(m_surface) != 0) return nullptr;
        ++m_lockCount;
        m_pixels = static_cast<uint8_t*>(m_surface->pixels);
    }
    return m_pixels;
}

void CImageBase::Unlock() {
    // Makes an Unlock after a failed Lock harmless, which is why the drawing methods call it
    // without checking whether they got pixels.
    if (m_lockCount == 0) return;
    SDL_UnlockSurface(m_surface);
    m_pixels = nullptr;
    --m_lockCount;
}

// Leaves the surface locked on return, so the caller has to Unlock once it has finished with the
// address. The coordinates are not checked here; GetPixel checks them before calling.
uint8_t* CImageBase::PixelAddress(int x, int y) {
    uint8_t* pixels = Lock();
    if (!pixels) return nullptr;
    return pixels + static_cast<ptrdiff_t>(x) * m_bytesPerPixel + static_cast<ptrdiff_t>(y) * m_pitch;
}

// ---------------------------------------------------------------------------------------------
// Construction

CImage::CImage(const char* path, int loadKind, uint8_t pixelsReleased, bool keepPalette) {
    m_pixelsReleased = pixelsReleased;
    m_palette = g_defaultPalette;
    m_path = path ? path : "";
    if (LoadFile(path, loadKind, keepPalette)) return;
    // One attempt at the stand-in picture; when it is missing too the image stays empty.
    m_path = kDummyPicturePath;
    if (!path || !EqualNoCase(path, kDummyPicturePath)) LoadFile(kDummyPicturePath, loadKind, false);
}

CImage::CImage(SDL_Surface* surface, bool ownsSurface) {
    m_palette = g_defaultPalette;
    AdoptSurface(surface, ownsSurface);
}

// Sets the draw mode first, so it is in place even when loading fails. A no-picture load succeeds
// without a surface. On the failure paths any surface already read has been freed and m_surface
// has not been changed.
bool CImage::LoadFile(const char* path, int loadKind, bool keepPalette) {
    m_drawMode =
        loadKind == kLoadCursor ? kDrawCursor : (loadKind == kLoadNoPicture ? kDrawNoPicture : kDrawNormal);
    if (loadKind == kLoadNoPicture) return true;
    if (!path) return false;
    SDL_RWops* stream = OpenPicture(path);
    if (!stream) return false;
    // The second argument makes SDL close the stream, on failure too, so it must not be closed
    // again here.
    SDL_Surface* surface = SDL_LoadBMP_RW(stream, 1);
    if (!surface) return false;

    if (loadKind == kLoadCursor) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB4444, 0);
        SDL_FreeSurface(surface);
        if (!converted) return false;
        // Cursor pictures are used through their surface only.
        m_surface = converted;
        m_ownsSurface = true;
        return true;
    }

    // Entry 0 becomes pure green even when the caller keeps the palette; without keepPalette an
    // 8-bit picture then also gets alpha 0 there and the shadow entry at index 1.
    if (surface->format->palette) {
        const SDL_Color green = {0, 255, 0, 255};
        SDL_SetPaletteColors(surface->format->palette, &green, 0, 1);
    }
    if (!keepPalette) {
        // Three-byte pixels are widened to four because the pixel routines have no three-byte
        // case: GetPixel would return 0 and DrawLine would do nothing.
        if (surface->format->BytesPerPixel == 3) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(surface);
            if (!converted) return false;
            surface = converted;
        } else if (surface->format->BytesPerPixel == 1) {
            SetEntryConventions(surface->format->palette);
        }
    }
    AdoptSurface(surface, true);
    // Index 0 is the transparent entry of 8-bit pictures; other formats key pure green.
    const uint32_t key = surface->format->palette ? 0u : SDL_MapRGB(surface->format, 0, 255, 0);
    SDL_SetColorKey(surface, SDL_TRUE, key);
    return true;
}

// A null name becomes empty, and longer names are cut to 255 bytes.
void CImageNode::SetName(const char* name) {
    m_name = name ? name : "";
    if (m_name.size() > 255) m_name.resize(255);
}

// ---------------------------------------------------------------------------------------------
// Placement and palettes

CPoint CImage::AlignIn(int horizontal, int vertical, const CImage& container) const {
    auto place = [](int how, int own, int outer) {
        if (how < 0) return 0;
        if (how == 0) return outer / 2 - own / 2;
        return outer - own;
    };
    return CPoint(place(horizontal, m_width, container.m_width),
                  place(vertical, m_height, container.m_height));
}

// Stores the pointer, which strips use at draw time, and also writes the colours into the
// surface's own palette when it has one. A strip has no surface, so for it only the pointer
// counts. The image does not free the palette, so it must outlive its use here.
void CImage::SetPalette(CPalette* palette) {
    m_palette = palette;
    if (!palette || !m_surface || !m_surface->format->palette) return;
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        const CPalette::SColour& c = palette->GetColour(i);
        colours[i] = {c.red, c.green, c.blue, 255};
    }
    // The first two entries are set again after the copy, since the clear and shadow indices must
    // keep their meaning whatever colours the game palette has there.
    colours[0] = {0, 255, 0, 0};
    colours[1] = {0, 0, 0, 127};
    SDL_SetPaletteColors(m_surface->format->palette, colours, 0,
                         std::min(256, m_surface->format->palette->ncolors));
}

// Has an effect on strips only. Both branches overwrite the draw mode, so a strip that was set to
// kDrawLightMap loses that mode here.
void CImage::SetFadeLevel(int level) {
    if (!m_frameData) return;
    if (level >= 32) {
        m_drawMode = kDrawNormal;
        m_fadeLevel = 0;
    } else {
        m_drawMode = kDrawFadingStrip;
        m_fadeLevel = level;
    }
}

// ---------------------------------------------------------------------------------------------
// Run-length frame data

std::vector<uint8_t> EncodeFrameCodes(const uint8_t* pixels, int pitch, int frameLeft, int frameWidth,
                                      int height) {
    std::vector<uint8_t> codes;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch + frameLeft;
        const int last = frameWidth - 1;
        int p = 0;
        while (p < frameWidth) {
            // Literals: pixels that are neither transparent nor shadow and differ from their
            // right neighbour; the row's last pixel always ends in a run code.
            int literal = 0;
            while (p + literal < last && literal < kMaxLiteral && row[p + literal] > 1 &&
                   row[p + literal] != row[p + literal + 1])
                ++literal;
            if (literal > 0) {
                codes.push_back(static_cast<uint8_t>(kCodeLiteral + literal));
                codes.insert(codes.end(), row + p, row + p + literal);
                p += literal;
                continue;
            }
            // Counts the further pixels equal to the first one, so the stored length is repeat + 1
            // and is never zero. That sum has to fit in the six count bits, which limits
            // kMaxRepeat.
            int repeat = 0;
            while (p + repeat < last && repeat < kMaxRepeat && row[p + repeat + 1] == row[p]) ++repeat;
            const uint8_t value = row[p];
            if (value == 0) {
                codes.push_back(static_cast<uint8_t>(kCodeTransparent + repeat + 1));
            } else if (value == 1) {
                codes.push_back(static_cast<uint8_t>(kCodeShadow + repeat + 1));
            } else {
                codes.push_back(static_cast<uint8_t>(kCodeRun + repeat + 1));
                codes.push_back(value);
            }
            p += repeat + 1;
        }
    }
    return codes;
}

// Converts once only: it refuses when frame data already exists or the surface is not 8-bit.
// Frames share the width equally and any remainder is dropped, so 100 columns in 3 frames give 33
// each and the last column is ignored. More frames than columns is a failure that leaves the
// picture as it was.
bool CImage::BuildFrameMasks(int frameCount) {
    if (m_frameData || !IsIndex8(m_surface)) return false;
    if (frameCount < 1) frameCount = 1;
    const int frameWidth = m_width / frameCount;
    if (frameWidth <= 0) return false;
    uint8_t* pixels = Lock();
    if (!pixels) return false;
    auto data = std::make_unique<SFrameData>();
    data->frameCount = frameCount;
    data->frameWidth = frameWidth;
    data->height = m_height;
    data->frames.reserve(static_cast<size_t>(frameCount));
    for (int f = 0; f < frameCount; ++f)
        data->frames.push_back(EncodeFrameCodes(pixels, m_pitch, f * frameWidth, frameWidth, m_height));
    // Every frame is encoded by now, so the pixels can go. The unlock comes before FreeSurface,
    // and the surface is released only after the frame data has been stored.
    Unlock();
    m_frameData = std::move(data);
    m_buffer.reset();
    m_pixelsReleased = 1;
    FreeSurface();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Blits

bool CImage::ClipToRect(int& x, int& y, SImageRect& source, const SImageRect& clip) const {
    const int s = m_sizeShift;
    // The far ends are worked out before x, y and the source change; taken later, they would be
    // short by whatever the left and top cuts removed.
    const int rightEnd = x + ((source.right - source.left) >> s);
    const int bottomEnd = y + ((source.bottom - source.top) >> s);
    if (x < clip.left) {
        source.left += (clip.left - x) << s;
        x = clip.left;
    }
    if (y < clip.top) {
        source.top += (clip.top - y) << s;
        y = clip.top;
    }
    if (rightEnd > clip.right) source.right -= (rightEnd - clip.right) << s;
    if (bottomEnd > clip.bottom) source.bottom -= (bottomEnd - clip.bottom) << s;
    return source.left < source.right && source.top < source.bottom;
}

bool CImage::BlitTo(int x, int y, CImage* destination) {
    return BlitRect(x, y, {0, 0, m_width, m_height}, nullptr, destination);
}

// Returns false without a destination or when clipping leaves nothing; true does not promise that
// pixels were written, since modes and surfaces that cannot be drawn also end in true. Horizontal
// edges are rounded down to even columns, and the caller's clip rectangle is changed by that
// rounding.
bool CImage::BlitRect(int x, int y, SImageRect source, SImageRect* clip, CImage* destination) {
    if (!destination) return false;
    const int incomingX = x;
    const int incomingY = y;
    x = RoundDownEven(x);
    source.left = RoundDownEven(source.left);
    source.right = RoundDownEven(source.right);
    const SImageRect whole = {0, 0, destination->m_width, destination->m_height};
    SImageRect area = whole;
    if (clip) {
        clip->left = RoundDownEven(clip->left);
        clip->right = RoundDownEven(clip->right);
        area = *clip;
    }
    // A strip is placed from the unrounded position with no landing step, so its clip is cut
    // to the destination before anything else.
    if (m_frameData) area = Intersect(area, whole);
    if (!ClipToRect(x, y, source, area)) return false;
    if (m_frameData) {
        // The strip gets the position as it came in, because BlitFrameStrip counts columns and
        // rows from the frame's own corner and rejects those outside the source and clip itself.
        // Passing the clipped x and y would shift the picture by the part cut off.
        BlitFrameStrip(incomingX, incomingY, source, area, destination);
        return true;
    }

    // Landing point: positions past an edge wrap around it.
    int tx = x;
    int ty = y;
    // Only one width or height is added or taken away, so 650 in a destination 640 wide lands at
    // 10. With no clip given, the landing point already lies inside and nothing changes.
    if (tx >= destination->m_width)
        tx -= destination->m_width;
    else if (tx < 0)
        tx += destination->m_width;
    if (ty >= destination->m_height)
        ty -= destination->m_height;
    else if (ty < 0)
        ty += destination->m_height;

    // Both pictures have to be in normal mode. Strips have branched off above, so their own modes
    // are not subject to this test.
    if (m_drawMode != kDrawNormal || destination->m_drawMode != kDrawNormal) return true;
    if (!m_surface || !destination->m_surface) return true;

    const int w = source.right - source.left;
    const int h = source.bottom - source.top;
    SDL_Rect from = {source.left, source.top, w, h};
    SDL_Rect to = {tx, ty, w, h};
    uint8_t modulation = 255;
    float brightness = 1.0f;
    // The same shade is kept in two forms: an 8-bit factor for SDL's blits and a float for the
    // blends done here.
    if (m_shadeMode == 1) {
        modulation = 127;
        brightness = 0.5f;
    } else if (m_shadeMode != 0) {
        modulation = 200;
        brightness = 200.0f / 255.0f;
    }
    // The factor stays on the surface after the blit, so it is set each time, also to 255, or an
    // earlier shade would carry over to a later draw.
    SDL_SetSurfaceColorMod(m_surface, modulation, modulation, modulation);

    const bool blend = IsIndex8(m_surface) && IsArgb32(destination->m_surface);
    if (m_sizeShift <= 0) {
        if (blend)
            BlendPalette(source, tx, ty, destination, brightness);
        else
            SDL_UpperBlit(m_surface, &from, destination->m_surface, &to);
        return true;
    }

    // The shift is held to 30 so that 1 << n stays within an int.
    const float k = static_cast<float>(1 << std::min(m_sizeShift, 30));
    // Adding half the divisor before truncating rounds to the nearest size: 10 pixels at a divisor
    // of 4 give (10 + 2) / 4 = 3.
    to.w = static_cast<int>((static_cast<float>(w) + k / 2.0f) / k);
    to.h = static_cast<int>((static_cast<float>(h) + k / 2.0f) / k);
    if (blend) {
        BlendPaletteReduced(source, tx, ty, to.w, to.h, destination, brightness);
    } else if (IsIndex8(m_surface)) {
        // An 8-bit picture going to a destination that is not 32-bit ARGB is first copied at full
        // size into the scratch image, at the same coordinates, and scaled from there. Without a
        // scratch image nothing is drawn.
        if (g_scratchImage && g_scratchImage->m_surface) {
            SDL_Rect scratch = from;
            SDL_UpperBlit(m_surface, &from, g_scratchImage->m_surface, &scratch);
            SDL_Rect scaledFrom = from;
            SDL_UpperBlitScaled(g_scratchImage->m_surface, &scaledFrom, destination->m_surface, &to);
        }
    } else if (SDL_UpperBlitScaled(m_surface, &from, destination->m_surface, &to) != 0) {
        std::printf("%s\n", SDL_GetError());
    }
    return true;
}

// Draws at full size, weighting each pixel by the alpha of its palette entry. It writes 32-bit
// pixels directly, so BlitRect calls it only for an 8-bit source and an ARGB destination; source
// and destination can therefore not be the same picture.
void CImage::BlendPalette(const SImageRect& source, int tx, int ty, CImage* destination, float brightness) {
    const SDL_Palette* palette = m_surface->format->palette;
    if (!palette) return;
    // The landed rectangle is cut to the picture and to the destination, whatever clip the
    // caller gave.
    SImageRect from = source;
    int dx = tx;
    int dy = ty;
    // Whatever is cut from the source's left or top moves the landing point by the same amount: a
    // left of -4 becomes 0 and dx grows by 4. The cuts at the destination's edges below work the
    // other way round.
    if (from.left < 0) {
        dx -= from.left;
        from.left = 0;
    }
    if (from.top < 0) {
        dy -= from.top;
        from.top = 0;
    }
    from.right = std::min(from.right, m_width);
    from.bottom = std::min(from.bottom, m_height);
    if (dx < 0) {
        from.left -= dx;
        dx = 0;
    }
    if (dy < 0) {
        from.top -= dy;
        dy = 0;
    }
    // Has to follow the corrections of from.left and dx, as it measures the room left from both.
    // With a destination 640 wide, dx = 600 and left = 10, the right edge is at most 50.
    from.right = std::min(from.right, from.left + destination->m_width - dx);
    from.bottom = std::min(from.bottom, from.top + destination->m_height - dy);
    if (from.left >= from.right || from.top >= from.bottom) return;

    // Per entry: C x a x f and 1 - a in single precision, as every pixel computes them.
    float scaled[256][3];
    float keep[256];
    // Reads scaled and keep by reference, so the entry has to be filled in before the call. The
    // shadow entry (black, alpha 127) takes a channel of 100 to 100 x 0.502 = 50. The
    // destination's top byte passes through unchanged.
    const auto blend = [&](uint8_t index, uint32_t d) {
        const float k = keep[index];
        const uint32_t r = static_cast<uint32_t>(scaled[index][0] + static_cast<float>((d >> 16) & 255) * k);
        const uint32_t g = static_cast<uint32_t>(scaled[index][1] + static_cast<float>((d >> 8) & 255) * k);
        const uint32_t b = static_cast<uint32_t>(scaled[index][2] + static_cast<float>(d & 255) * k);
        return (d & 0xFF000000u) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
    };
    // An opaque entry keeps exactly nothing of the pixel below, so its sum is one colour for
    // every pixel; a clear entry leaves the pixel as it is. Both become a mask and a colour, and
    // only the entries in between are summed per pixel.
    uint32_t kept[256];
    uint32_t colour[256];
    bool mixed[256];
    int mixedCount = 0;
    uint8_t onlyMixed = 0;
    for (int i = 0; i < 256; ++i) {
        // Indices beyond the end of a short palette are drawn as opaque black.
        const SDL_Color c = i < palette->ncolors ? palette->colors[i] : SDL_Color{0, 0, 0, 255};
        const float a = static_cast<float>(c.a) / 255.0f;
        scaled[i][0] = static_cast<float>(c.r) * a * brightness;
        scaled[i][1] = static_cast<float>(c.g) * a * brightness;
        scaled[i][2] = static_cast<float>(c.b) * a * brightness;
        keep[i] = 1.0f - a;
        const auto index = static_cast<uint8_t>(i);
        mixed[i] = c.a != 0 && c.a != 255;
        if (mixed[i]) {
            ++mixedCount;
            onlyMixed = index;
        }
        kept[i] = c.a == 255 ? 0xFF000000u : 0xFFFFFFFFu;
        // Blending over 0 gives the entry's final colour with an empty top byte; the mask of
        // 0xFF000000 then supplies the destination's own top byte.
        colour[i] = c.a == 255 ? blend(index, 0) : 0u;
    }
    const uint8_t* src = Lock();
    uint8_t* dst = destination->Lock();
    if (src && dst) {
        const int width = from.right - from.left;
        for (int row = from.top; row < from.bottom; ++row) {
            const uint8_t* in = src + static_cast<ptrdiff_t>(row) * m_pitch + from.left;
            uint32_t* out = reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(dy + row - from.top) *
                                                                  destination->m_pitch) +
                            dx;
            // The mixed entries count as clear in the first pass and are summed in the second.
            MaskRow(in, out, width, kept, colour);
            // With a single mixed entry memchr can jump from hit to hit. The search length shrinks
            // as the position advances, and at the row's end it is zero, which makes memchr return
            // null and stops the loop.
            if (mixedCount == 1) {
                // Usually the one shadow entry: found a word at a time.
                const uint8_t* end = in + width;
                const uint8_t* at = in;
                while ((at = static_cast<const uint8_t*>(std::memchr(at, onlyMixed, static_cast<size_t>(end - at))))) {
                    out[at - in] = blend(onlyMixed, out[at - in]);
                    ++at;
                }
            } else if (mixedCount > 1) {
                for (int col = 0; col < width; ++col)
                    if (mixed[in[col]]) out[col] = blend(in[col], out[col]);
            }
        }
    }
    destination->Unlock();
    Unlock();
}

// Shrinks by taking the top left pixel of each k x k block, without averaging. The width and
// height are those of the result, already rounded up or down by BlitRect, so the loops test
// against the source's ends as well.
void CImage::BlendPaletteReduced(const SImageRect& source, int tx, int ty, int width, int height,
                                 CImage* destination, float brightness) {
    const SDL_Palette* palette = m_surface->format->palette;
    if (!palette) return;
    const int k = 1 << std::min(m_sizeShift, 30);
    uint32_t opaque[256];
    bool drawn[256];
    for (int i = 0; i < 256; ++i) {
        const SDL_Color c = i < palette->ncolors ? palette->colors[i] : SDL_Color{0, 0, 0, 255};
        // Integer alpha: only 255 is opaque, everything else counts as transparent.
        drawn[i] = c.a / 255 == 1;
        const uint32_t r = static_cast<uint32_t>(static_cast<float>(c.r) * brightness);
        const uint32_t g = static_cast<uint32_t>(static_cast<float>(c.g) * brightness);
        const uint32_t b = static_cast<uint32_t>(static_cast<float>(c.b) * brightness);
        opaque[i] = (r << 16) | (g << 8) | b;
    }
    const uint8_t* src = Lock();
    uint8_t* dst = destination->Lock();
    if (src && dst) {
        for (int j = 0; j < height; ++j) {
            const int dy = ty + j;
            const int sy = source.top + j * k;
            // A row outside the destination is skipped because a later one may still land inside,
            // whereas running past the end of the source ends the loop: later rows lie further on.
            if (dy < 0 || dy >= destination->m_height) continue;
            if (sy < 0 || sy >= m_height || sy >= source.bottom) break;
            uint32_t* out =
                reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(dy) * destination->m_pitch);
            const uint8_t* in = src + static_cast<ptrdiff_t>(sy) * m_pitch;
            for (int i = 0; i < width; ++i) {
                const int dx = tx + i;
                const int sx = source.left + i * k;
                if (sx < 0 || sx >= m_width || sx >= source.right) break;
                if (dx < 0 || dx >= destination->m_width) continue;
                const uint8_t index = in[sx];
                if (drawn[index]) out[dx] = (out[dx] & 0xFF000000u) | opaque[index];
            }
        }
    }
    destination->Unlock();
    Unlock();
}

// Replays the codes of one frame from its first pixel and lets put discard whatever falls outside,
// as a run-length stream cannot be entered in the middle. It needs a palette and a 32-bit ARGB
// destination, and otherwise draws nothing.
void CImage::BlitFrameStrip(int x, int y, SImageRect source, const SImageRect& clip, CImage* destination) {
    SFrameData& data = *m_frameData;
    if (data.frameWidth <= 0 || !m_palette || !IsArgb32(destination->m_surface)) return;
    // The source's left edge picks the frame: 130 with frames 64 wide is frame 2. Subtracting 128
    // then turns the source into columns within that frame.
    const int frame = source.left / data.frameWidth;
    if (frame < 0 || frame >= data.frameCount) return;
    data.currentFrame = frame;
    source.left -= frame * data.frameWidth;
    source.right -= frame * data.frameWidth;

    uint8_t* pixels = destination->Lock();
    if (!pixels) return;
    const int pitch = destination->m_pitch;
    // The shade is applied by choosing another colour table, so the loop stores finished 32-bit
    // colours.
    const uint32_t* colours = m_palette->GetShadeTable(m_shadeMode);
    const int s = (m_sizeShift >= 1 && m_sizeShift <= 5) ? m_sizeShift : 0;
    // Has the low s bits set, so the phases e and r count round from 0 to 2^s - 1. With a shift of
    // 1 a phase is zero at every second step.
    const int mask = (1 << s) - 1;
    const int firstRow = source.top >> s;
    const int endRow = source.bottom >> s;
    const bool lightMap = m_drawMode == kDrawLightMap;

    // Every write lands inside the clip, which lies inside the destination.
    auto put = [&](int d, int destRow, auto&& write) {
        if (d < source.left || d >= source.right || destRow < firstRow || destRow >= endRow) return;
        const int px = x + (d >> s);
        const int py = y + destRow;
        if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) return;
        write(*reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(py) * pitch + 4 * px));
    };

    const std::vector<uint8_t>& codes = data.frames[static_cast<size_t>(frame)];
    // d is the column in the frame, e and r are the column and row phases for reduced drawing, and
    // destRow is the current destination row. Pixels are drawn only while both phases are zero.
    int d = 0;
    int e = 0;
    int r = 0;
    int destRow = 0;
    for (size_t i = 0; i < codes.size();) {
        const uint8_t code = codes[i++];
        const int n = code & 0x3F;
        const uint8_t kind = code & 0xC0;
        if (kind == kCodeTransparent) {
            d += n;
            e = (e + n) & mask;
        } else {
            uint8_t value = 0;
            if (kind == kCodeRun) {
                // A code whose following bytes would run past the end of the data stops the
                // drawing instead of reading beyond it.
                if (i >= codes.size()) break;
                value = codes[i++];
            }
            const size_t literalStart = i;
            if (kind == kCodeLiteral) {
                if (i + static_cast<size_t>(n) > codes.size()) break;
                // The literal bytes are stepped over at once, also when none of them is drawn, so
                // that i points to the next code.
                i += static_cast<size_t>(n);
            }
            for (int k = 0; k < n; ++k) {
                if (e == 0 && r == 0) {
                    if (kind == kCodeShadow) {
                        put(d, destRow, [](uint32_t& p) { p = HalveRgb(p); });
                    } else if (kind == kCodeLiteral) {
                        const uint32_t c = colours[codes[literalStart + static_cast<size_t>(k)]];
                        put(d, destRow, [c](uint32_t& p) { p = c; });
                    } else if (lightMap) {
                        // Reduces the entry to 32 brightness levels, of which 31 leaves the pixel
                        // untouched. Each channel is cut to its top five bits, looked up and
                        // widened again. For value 128 the level is 16, and a red of 200 gives 25,
                        // then 12, then 96.
                        const int level = value >> 3;
                        if (level < 31) {
                            put(d, destRow, [level](uint32_t& p) {
                                const uint32_t red = g_blendMultiply[level][(p >> 19) & 31] << 3;
                                const uint32_t green = g_blendMultiply[level][(p >> 11) & 31] << 3;
                                const uint32_t blue = g_blendMultiply[level][(p >> 3) & 31] << 3;
                                p = (p & 0xFF000000u) | (red << 16) | (green << 8) | blue;
                            });
                        }
                    } else {
                        const uint32_t c = colours[value];
                        put(d, destRow, [c](uint32_t& p) { p = c; });
                    }
                }
                ++d;
                e = (e + 1) & mask;
            }
        }
        // One test per code is enough, since EncodeFrameCodes ends a code at each row's end. The
        // destination row advances only when the row phase comes round to zero.
        if (d >= data.frameWidth) {
            d -= data.frameWidth;
            r = (r + 1) & mask;
            if (r == 0) ++destRow;
        }
    }
    destination->Unlock();
}

// ---------------------------------------------------------------------------------------------
// Filling and pixels

uint32_t CImage::GetPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint8_t* p = PixelAddress(x, y);
    uint32_t value = 0;
    if (p) {
        if (m_bytesPerPixel == 1)
            value = *p;
        else if (m_bytesPerPixel == 2)
            value = static_cast<uint32_t>(p[0] | (p[1] << 8));
        else if (m_bytesPerPixel == 4)
            std::memcpy(&value, p, 4);
    }
    Unlock();
    return value;
}

// Clear means index 0 in an 8-bit picture and g_clearPixel in the others.
void CImage::Clear() {
    if (!m_surface) return;
    if (m_bytesPerPixel == 1) {
        FillBytes(0);
        return;
    }
    SDL_FillRect(m_surface, nullptr, g_clearPixel);
}

// The value is stored as it is, so it has to be in the surface's own format already.
void CImage::Fill(uint32_t pixel) {
    if (m_surface) SDL_FillRect(m_surface, nullptr, pixel);
}

// Sets m_width bytes per row, which covers the full row only for one-byte pixels. Going row by row
// leaves the padding between width and pitch alone.
void CImage::FillBytes(uint8_t value) {
    uint8_t* pixels = Lock();
    if (pixels)
        for (int y = 0; y < m_height; ++y)
            std::memset(pixels + static_cast<ptrdiff_t>(y) * m_pitch, value, static_cast<size_t>(m_width));
    Unlock();
}

namespace {

// Steps along the line with whole numbers, visiting both ends; equal ends give one point. From
// (0,0) to (3,1) it visits (0,0), (1,0), (2,1) and (3,1).
template <class F>
void ForEachLinePoint(int x1, int y1, int x2, int y2, F&& visit) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        visit(x1, y1);
        if (x1 == x2 && y1 == y2) break;
        // Both tests use the error from before the step. Recomputing it between them would alter
        // the decision about y after x has moved.
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

}  // namespace

void CImage::DrawLine(int x1, int y1, int x2, int y2) {
    if (m_bytesPerPixel != 4 || m_width <= 0 || m_height <= 0) return;
    // A line colour of 0 counts as not set yet and is replaced for good by opaque black in the
    // screen's format. A caller who sets 0 therefore gets black as well.
    if (m_lineColour == 0 && g_screenFormat) m_lineColour = SDL_MapRGBA(g_screenFormat, 0, 0, 0, 255);
    // The ends are pulled to the nearest pixel inside rather than clipped along the line. This
    // keeps every visited point within the picture, so the writes need no test of their own, but a
    // line reaching outside may change its slope.
    x1 = std::clamp(x1, 0, m_width - 1);
    x2 = std::clamp(x2, 0, m_width - 1);
    y1 = std::clamp(y1, 0, m_height - 1);
    y2 = std::clamp(y2, 0, m_height - 1);
    uint8_t* pixels = Lock();
    if (pixels) {
        ForEachLinePoint(x1, y1, x2, y2, [&](int x, int y) {
            *reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * m_pitch + 4 * x) = m_lineColour;
        });
    }
    Unlock();
}

void CImage::DrawOutlinedLine(int x1, int y1, int x2, int y2) {
    // std::clamp needs its lower bound not to exceed the upper one, and with a lower bound of 1
    // that takes at least two pixels each way.
    if (m_bytesPerPixel != 4 || m_width < 2 || m_height < 2) return;
    if (m_lineColour == 0 && g_screenFormat) m_lineColour = SDL_MapRGBA(g_screenFormat, 0, 0, 0, 255);
    x1 = std::clamp(x1, 1, m_width - 1);
    x2 = std::clamp(x2, 1, m_width - 1);
    y1 = std::clamp(y1, 1, m_height - 1);
    y2 = std::clamp(y2, 1, m_height - 1);
    std::vector<std::pair<int, int>> line;
    ForEachLinePoint(x1, y1, x2, y2, [&](int x, int y) { line.emplace_back(x, y); });
    // Sorted because binary_search below depends on it.
    std::sort(line.begin(), line.end());
    // The four neighbours of the line that are not on it are darkened once each, opaque.
    std::vector<std::pair<int, int>> border;
    for (const auto& [x, y] : line) {
        for (const auto& n :
             {std::pair{x + 1, y}, std::pair{x - 1, y}, std::pair{x, y + 1}, std::pair{x, y - 1}}) {
            if (n.first < 0 || n.second < 0 || n.first >= m_width || n.second >= m_height) continue;
            if (!std::binary_search(line.begin(), line.end(), n)) border.push_back(n);
        }
    }
    // Neighbouring line points share border pixels. Without removing the duplicates such a pixel
    // would be halved repeatedly, from 200 to 100 to 50, and leave dark spots.
    std::sort(border.begin(), border.end());
    border.erase(std::unique(border.begin(), border.end()), border.end());
    uint8_t* pixels = Lock();
    if (pixels) {
        auto at = [&](int x, int y) -> uint32_t& {
            return *reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * m_pitch + 4 * x);
        };
        for (const auto& [x, y] : border) at(x, y) = HalveRgb(at(x, y)) | 0xFF000000u;
        for (const auto& [x, y] : line) at(x, y) = m_lineColour;
    }
    Unlock();
}

namespace {

// Calls span(y, x0, x1) for each row of the triangle, x1 exclusive, cut to the size.
template <class F>
void ScanTriangle(CPoint a, CPoint b, CPoint c, int width, int height, F&& span) {
    // Three swaps order the corners from top to bottom. The edge from a to c then spans all rows,
    // and the other side consists of a to b followed by b to c.
    if (a.y > b.y) std::swap(a, b);
    if (a.y > c.y) std::swap(a, c);
    if (b.y > c.y) std::swap(b, c);
    auto edgeX = [](CPoint p, CPoint q, int y) {
        // A level edge has no slope, and returning its start avoids a division by zero.
        if (q.y == p.y) return static_cast<double>(p.x);
        return p.x + static_cast<double>(q.x - p.x) * (y - p.y) / (q.y - p.y);
    };
    const int top = std::max(a.y, 0);
    const int bottom = std::min(c.y, height - 1);
    for (int y = top; y <= bottom; ++y) {
        const double xl = edgeX(a, c, y);
        const double xr = y < b.y ? edgeX(a, b, y) : edgeX(b, c, y);
        int x0 = static_cast<int>(std::min(xl, xr) + 0.5);
        // Adding 0.5 rounds to the nearest column, and the extra 1 makes the end exclusive. For
        // corners (0,0), (10,10) and (0,20), row 5 runs from 0 to 5, so the span is 0 to 6.
        int x1 = static_cast<int>(std::max(xl, xr) + 0.5) + 1;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, width);
        if (x0 < x1) span(y, x0, x1);
    }
}

}  // namespace

void CImage::FillTriangle(CPoint a, CPoint b, CPoint c, uint32_t pixel) {
    if (m_bytesPerPixel != 4 && m_bytesPerPixel != 1) return;
    uint8_t* pixels = Lock();
    if (pixels) {
        // An 8-bit picture takes the colour as its palette index.
        ScanTriangle(a, b, c, m_width, m_height, [&](int y, int x0, int x1) {
            uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * m_pitch;
            if (m_bytesPerPixel == 1)
                std::memset(row + x0, static_cast<uint8_t>(pixel), static_cast<size_t>(x1 - x0));
            else
                std::fill(reinterpret_cast<uint32_t*>(row) + x0, reinterpret_cast<uint32_t*>(row) + x1, pixel);
        });
    }
    Unlock();
}

// Covers the same pixels as FillTriangle, with the fixed index 5, and accepts 8-bit pictures only.
void CImage::FillTriangleMask(CPoint a, CPoint b, CPoint c) {
    if (m_bytesPerPixel != 1) return;
    uint8_t* pixels = Lock();
    if (pixels) {
        ScanTriangle(a, b, c, m_width, m_height, [&](int y, int x0, int x1) {
            std::memset(pixels + static_cast<ptrdiff_t>(y) * m_pitch + x0, 5, static_cast<size_t>(x1 - x0));
        });
    }
    Unlock();
}

// Records for each row the leftmost and rightmost edge points with their texture coordinates, then
// fills between them. A non-zero offset makes the triangle a shadow: the corners are moved by it,
// the pixels below are halved and the texels are ignored.
void CImage::DrawTexturedTriangle(CPoint a, CPoint b, CPoint c, CPoint offset, uint16_t u1, uint16_t u2,
                                  uint16_t u3, const uint32_t* texels, size_t texelCount) {
    constexpr int kEdgeRows = 2560;
    if (m_height > kEdgeRows || m_bytesPerPixel != 4 || m_width <= 0 || m_height <= 0) return;
    CPoint corners[3] = {a, b, c};
    // Texture coordinates carry 16 fraction bits. The largest, 65535 shifted by 16, does not fit
    // in a signed 32-bit number, hence the 64-bit type throughout.
    const int64_t u[3] = {static_cast<int64_t>(u1) << 16, static_cast<int64_t>(u2) << 16,
                          static_cast<int64_t>(u3) << 16};
    int maxX = 0;
    int maxY = 0;
    for (CPoint& p : corners) {
        // Clamping after the offset keeps every row index inside the edge tables and every column
        // inside the picture.
        p.x = std::clamp(p.x + offset.x, 0, m_width - 1);
        p.y = std::clamp(p.y + offset.y, 0, m_height - 1);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (maxX <= 0 || maxY <= 0) return;
    // Left and right edge tables: x and the 16.16 texture coordinate per row.
    static int leftX[kEdgeRows], rightX[kEdgeRows];
    static int64_t leftU[kEdgeRows], rightU[kEdgeRows];
    // Starting from the extremes lets the first edge point on a row replace both. A row no edge
    // touches keeps left greater than right and is skipped when filling.
    std::fill(leftX, leftX + m_height, INT32_MAX);
    std::fill(rightX, rightX + m_height, INT32_MIN);
    for (int i = 0; i < 3; ++i) {
        CPoint p = corners[i];
        CPoint q = corners[(i + 1) % 3];
        int64_t up = u[i];
        int64_t uq = u[(i + 1) % 3];
        // Edges are walked downwards, so the coordinate has to be swapped together with its
        // corner.
        if (p.y > q.y) {
            std::swap(p, q);
            std::swap(up, uq);
        }
        const int rows = q.y - p.y;
        for (int y = p.y; y <= q.y; ++y) {
            const int t = y - p.y;
            const int x = rows == 0 ? p.x : p.x + (q.x - p.x) * t / rows;
            const int64_t uu = rows == 0 ? up : up + (uq - up) * t / rows;
            if (x < leftX[y]) {
                leftX[y] = x;
                leftU[y] = uu;
            }
            if (x > rightX[y]) {
                rightX[y] = x;
                rightU[y] = uu;
            }
        }
    }
    const bool shadow = offset.x != 0 || offset.y != 0;
    uint8_t* pixels = Lock();
    if (pixels) {
        for (int y = 0; y < m_height; ++y) {
            if (leftX[y] > rightX[y]) continue;
            uint32_t* row = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * m_pitch);
            const int span = rightX[y] - leftX[y];
            // The right edge column is left out. The loop body runs only when left is less than
            // right, so the division by span is never by zero.
            for (int x = leftX[y]; x < rightX[y]; ++x) {
                if (shadow) {
                    row[x] = HalveRgb(row[x]);
                } else if (texels && texelCount > 0) {
                    // Interpolates along the row. From coordinate 0 to 10 over 4 pixels, the
                    // second pixel has 2.5 and takes texel 2.
                    const int64_t coordinate = leftU[y] + (rightU[y] - leftU[y]) * (x - leftX[y]) / span;
                    const size_t index =
                        std::min(static_cast<size_t>(std::max<int64_t>(coordinate >> 16, 0)), texelCount - 1);
                    row[x] = texels[index];
                }
            }
        }
    }
    Unlock();
}

namespace {

// Clamps a colour rectangle to the image (right and bottom exclusive) with even left and right.
bool ClampColourRect(int& left, int& top, int& right, int& bottom, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    top = std::clamp(top, 0, height - 1);
    bottom = std::clamp(bottom, 1, height);
    left = RoundDownEven(std::clamp(left, 0, width - 1));
    right = RoundDownEven(std::clamp(right, 1, width));
    return left < right && top < bottom;
}

}  // namespace

// Unpacks each pixel to red, green, blue and alpha bytes, lets map change them in place and packs
// them again, so it works for any format SDL can map. Bounds are not checked: callers clamp the
// rectangle first, with right and bottom exclusive.
template <class F>
void CImage::MapColours(int left, int top, int right, int bottom, F&& map) {
    uint8_t* pixels = Lock();
    if (pixels) {
        for (int y = top; y < bottom; ++y) {
            uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * m_pitch;
            for (int x = left; x < right; ++x) {
                uint32_t value = 0;
                std::memcpy(&value, row + x * m_bytesPerPixel, static_cast<size_t>(m_bytesPerPixel));
                uint8_t rgba[4];
                SDL_GetRGBA(value, m_surface->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
                map(rgba);
                value = SDL_MapRGBA(m_surface->format, rgba[0], rgba[1], rgba[2], rgba[3]);
                std::memcpy(row + x * m_bytesPerPixel, &value, static_cast<size_t>(m_bytesPerPixel));
            }
        }
    }
    Unlock();
}

void CImage::DarkenRect(int left, int top, int right, int bottom) {
    // One-byte pixels are palette indices, and halving them would pick unrelated colours.
    if (m_bytesPerPixel == 1 || !m_surface) return;
    if (!ClampColourRect(left, top, right, bottom, m_width, m_height)) return;
    if (!IsArgb32(m_surface)) {
        MapColours(left, top, right, bottom, [](uint8_t* rgba) {
            for (int i = 0; i < 3; ++i) rgba[i] = static_cast<uint8_t>(rgba[i] >> 1);
        });
        return;
    }
    uint8_t* pixels = Lock();
    if (pixels) {
        for (int y = top; y < bottom; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * m_pitch);
            for (int x = left; x < right; ++x) row[x] = HalveRgb(row[x]);
        }
    }
    Unlock();
}

void CImage::TintRect(int left, int top, int right, int bottom, int amountIndex) {
    if (m_bytesPerPixel == 1 || !m_surface) return;
    if (!ClampColourRect(left, top, right, bottom, m_width, m_height)) return;
    // Row 0 of the table returns its column unchanged, so the amount added is the index taken
    // modulo 32: 20 adds 20 to each channel, and 40 adds 8.
    const int amount = g_blendLighten[0][amountIndex & 31];
    // Sums stop at 255: a bright pixel must not wrap round to a dark one.
    MapColours(left, top, right, bottom, [amount](uint8_t* rgba) {
        for (int i = 0; i < 3; ++i) rgba[i] = static_cast<uint8_t>(std::min(rgba[i] + amount, 255));
    });
}

void CImage::ScaleColours(int left, int top, int right, int bottom, float red, float green, float blue) {
    // The bounds below go down to m_width - 2 and m_height - 2, so smaller pictures would hand
    // std::clamp a range turned the wrong way round.
    if (m_bytesPerPixel == 1 || !m_surface || m_width < 2 || m_height < 2) return;
    top = std::clamp(top, 0, m_height - 2);
    left = std::clamp(left, 0, m_width - 2);
    bottom = std::clamp(bottom, 1, m_height - 1);
    right = std::clamp(right, 1, m_width - 1);
    const float factors[3] = {red, green, blue};
    MapColours(left, top, right, bottom, [&factors](uint8_t* rgba) {
        for (int i = 0; i < 3; ++i)
            rgba[i] = static_cast<uint8_t>(std::clamp(static_cast<float>(rgba[i]) * factors[i], 0.0f, 255.0f));
    });
}

// Replaces the connected area of g_clearPixel around the start, joined through the four sides and
// not across corners. A start outside is moved to the nearest pixel inside, and a start that is
// not clear changes nothing.
void CImage::FloodFill(int x, int y, uint32_t pixel) {
    // Filling with the clear value itself would leave every pixel clear, and the spans would keep
    // putting each other back on the stack without end.
    if (pixel == g_clearPixel || m_width <= 0 || m_height <= 0) return;
    if (m_bytesPerPixel != 1 && m_bytesPerPixel != 4) return;
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    uint8_t* pixels = Lock();
    if (!pixels) return;
    auto isClear = [&](int px, int py) {
        const uint8_t* p = pixels + static_cast<ptrdiff_t>(py) * m_pitch + px * m_bytesPerPixel;
        if (m_bytesPerPixel == 1) return *p == g_clearPixel;
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v == g_clearPixel;
    };
    auto set = [&](int px, int py) {
        uint8_t* p = pixels + static_cast<ptrdiff_t>(py) * m_pitch + px * m_bytesPerPixel;
        if (m_bytesPerPixel == 1)
            *p = static_cast<uint8_t>(pixel);
        else
            std::memcpy(p, &pixel, 4);
    };
    // An explicit stack of row spans: a large area must not exhaust the call stack.
    std::vector<std::pair<int, int>> stack;
    if (isClear(x, y)) stack.emplace_back(x, y);
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        // Another span may have filled this point since it was put on the stack.
        if (!isClear(sx, sy)) continue;
        int left = sx;
        while (left > 0 && isClear(left - 1, sy)) --left;
        int right = sx;
        while (right + 1 < m_width && isClear(right + 1, sy)) ++right;
        for (int px = left; px <= right; ++px) set(px, sy);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= m_height) continue;
            // Puts only the first pixel of each clear stretch on the stack, as the rest of the
            // stretch is found when it is taken off. For a span from 2 to 9 with columns 3 to 5
            // and 8 clear in the next row, the seeds are 3 and 8.
            bool inSpan = false;
            for (int px = left; px <= right; ++px) {
                const bool clear = isClear(px, ny);
                if (clear && !inSpan) stack.emplace_back(px, ny);
                inSpan = clear;
            }
        }
    }
    Unlock();
}

bool CImage::IsClearAt(int x, int y) {
    // Tested before the surface, because a strip has none and would otherwise count as clear
    // everywhere.
    if (m_frameData) return false;
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_surface) return true;
    const uint32_t value = GetPixel(x, y);
    // In 8-bit pictures the shadow index 1 and the index 255 count as clear too.
    if (m_bytesPerPixel == 1) return value == g_clearPixel || value == 1 || value == 255;
    return value == g_clearPixel;
}

// Copies this picture to (x, y) as a scrolling background: each row starts at wrapColumn and
// continues from column 0, and the rows repeat until the destination's bottom. Pixels are copied
// raw, so both pictures need the same pixel size, and copying onto itself is refused.
void CImage::CopyWrappedFrom(int x, int y, int wrapColumn, int firstRow, CImage* destination) {
    if (!destination || destination == this || m_width <= 0 || m_height <= 0) return;
    if (m_bytesPerPixel != destination->m_bytesPerPixel || m_bytesPerPixel == 0) return;
    if (x < 0 || y < 0 || x >= destination->m_width || y >= destination->m_height) return;
    const int bpp = m_bytesPerPixel;
    // Adding the width before the second remainder brings negative offsets into range: -3 with a
    // width of 10 gives 7.
    const int c = ((wrapColumn % m_width) + m_width) % m_width;
    int row = ((firstRow % m_height) + m_height) % m_height;
    // Rows are cut to the destination's width; copying stops at its last row.
    const int width = std::min(m_width, destination->m_width - x);
    // The head runs from the start column to the right edge and the tail is taken from column 0.
    // Starting at 7 in a picture 10 wide with enough room, the head is 3 and the tail 7.
    const int head = std::min(m_width - c, width);
    const int tail = width - head;
    const uint8_t* src = Lock();
    uint8_t* dst = destination->Lock();
    if (src && dst) {
        for (int dy = y; dy < destination->m_height; ++dy) {
            const uint8_t* in = src + static_cast<ptrdiff_t>(row) * m_pitch;
            uint8_t* out =
                dst + static_cast<ptrdiff_t>(dy) * destination->m_pitch + static_cast<ptrdiff_t>(x) * bpp;
            std::memcpy(out, in + static_cast<ptrdiff_t>(c) * bpp, static_cast<size_t>(head * bpp));
            if (tail > 0) std::memcpy(out + head * bpp, in, static_cast<size_t>(tail * bpp));
            row = row + 1 == m_height ? 0 : row + 1;
        }
    }
    destination->Unlock();
    Unlock();
}

// ---------------------------------------------------------------------------------------------
// Cache, blend tables, back buffer

size_t SImageCacheHash::operator()(const std::string& path) const {
    // The sum of the characters as signed bytes, letters folded so that keys equal without
    // regard to case land in one bucket; then FNV-1a over its four bytes, lowest first.
    uint32_t sum = 0;
    for (char ch : path)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(TernaryFoldCase(ch))));
    uint32_t hash = 0x811C9DC5u;
    for (int i = 0; i < 4; ++i) {
        hash ^= (sum >> (8 * i)) & 0xFFu;
        hash *= 16777619u;
    }
    return hash;
}

// Has to treat letters as the hash does: two paths equal here but with different sums would be
// looked for in different buckets. It also separates paths with the same sum, such as "ab" and
// "ba".
bool SImageCacheEqual::operator()(const std::string& a, const std::string& b) const {
    return EqualNoCase(a.c_str(), b.c_str());
}

CImageNode* FindCachedImage(const char* path) {
    if (!path) return nullptr;
    const auto it = g_imageCache.find(path);
    return it == g_imageCache.end() ? nullptr : it->second;
}

void InsertCachedImage(const char* path, CImageNode* node) {
    // When an equal path is already present, even in other letter case, its node is replaced and
    // the old spelling stays as the key. The node replaced is not deleted.
    if (path) g_imageCache.insert_or_assign(path, node);
}

void EraseCachedImage(const char* path) {
    if (path) g_imageCache.erase(path);
}

void ClearImageCache() {
    g_imageCache.clear();
}

// Multiply gives a x b / 32 and lighten a + b - a x b / 32, both cut to whole numbers. For 16 and
// 16 the results are 8 and 24. For 31 and 31 they are 30 and 31, so every entry stays within five
// bits.
void BuildBlendTables() {
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            const float fa = static_cast<float>(a);
            const float fb = static_cast<float>(b);
            g_blendMultiply[b][a] = static_cast<uint8_t>((fa / 32.0f) * fb);
            g_blendLighten[a][b] = static_cast<uint8_t>(fb * (32.0f - fa) / 32.0f + fa);
        }
    }
}

// Right and bottom are inclusive here, unlike in the colour rectangles of CImage. The rectangle is
// cut to the back buffer, and one lying wholly outside clears nothing.
void ClearBackBufferRect(int left, int top, int right, int bottom) {
    if (!g_backBuffer || g_backBuffer->GetBytesPerPixel() != 4) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, g_backBuffer->GetWidth() - 1);
    bottom = std::min(bottom, g_backBuffer->GetHeight() - 1);
    if (left > right || top > bottom) return;
    uint8_t* pixels = g_backBuffer->Lock();
    if (pixels) {
        for (int y = top; y <= bottom; ++y) {
            uint32_t* row =
                reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * g_backBuffer->GetPitch());
            std::fill(row + left, row + right + 1, 0xFF000000u);
        }
    }
    g_backBuffer->Unlock();
}

// Fills by drawing one horizontal line per row, with all four edges inclusive. The colour travels
// through the image's line colour, which is put back afterwards. DrawLine's rules apply: only
// four-byte pixels are drawn, and a pixel value of 0 turns into opaque black once g_screenFormat
// is set.
void FillImageRect(CImage& image, int left, int top, int right, int bottom, uint32_t pixel) {
    if (right < left || bottom < top) return;
    const uint32_t kept = image.GetLineColour();
    image.SetLineColour(pixel);
    for (int y = top; y <= bottom; ++y) image.DrawLine(left, y, right, y);
    image.SetLineColour(kept);
}
