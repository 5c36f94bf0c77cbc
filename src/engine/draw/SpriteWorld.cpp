/*
 * These sprites keep their place in m_world, which the overridden position methods use instead of
 * the base's m_position. Draw takes one of two paths: layer 6 blits to m_target at the world
 * position unchanged, while other layers go through MapToScreen and the map zoom to the back
 * buffer. Hit tests build on GetScreenBox, which follows the second path. Read fills a sprite from
 * a script block, then loads and sets up its picture once the whole block is known.
 */
#include "engine/draw/SpriteWorld.h"

#include "core/Random.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"
#include "persistence/ScriptReader.h"
#include "world/GameMap.h"

#include <algorithm>
#include <string>

namespace {

// The pictures' own draws (start frames): never the game's generator, which every machine must
// move alike.
CRandomGenerator& CosmeticRandom() {
    static CRandomGenerator random;
    return random;
}

// Keyword ids of sprite definitions.
constexpr int32_t kWordSprite = 463;
constexpr int32_t kWordBitmap = 464;
constexpr int32_t kWordOrigin = 465;
constexpr int32_t kWordFrames = 466;
constexpr int32_t kWordSpeed = 467;
constexpr int32_t kWordStatic = 473;
constexpr int32_t kWordPalette = 475;
constexpr int32_t kWordTransparency = 571;
constexpr int32_t kWordOpacity = 572;

// Values of the transparency field that Read acts on; with any other value, draw mode and fade
// level are left alone.
constexpr int kPlainStrip = 1;
constexpr int kLightMapStrip = 2;

}  // namespace

CSpriteWorld::CSpriteWorld() {
    ResetToMap();
}

CSpriteWorld::CSpriteWorld(const char* path, bool keepPalette) : CSprite(path, keepPalette) {
    ResetToMap();
}

CSpriteWorld::CSpriteWorld(int width, int height, int depth) : CSprite(width, height, depth) {
    ResetToMap();
}

// Runs after the base constructor's reset and replaces its zero anchor and full-screen clip.
void CSpriteWorld::ResetToMap() {
    m_world = CPoint(0, 0);
    if (m_image) m_anchor = CPoint(m_image->GetWidth() / 2, m_image->GetHeight() / 2);
    TargetMap();
    m_scaleAdjustment = 0;
}

void CSpriteWorld::TargetMap() {
    // Copies the view rectangle as it is now. Layer 6 draws use this stored clip; map draws read
    // g_viewRect afresh.
    m_clipRect = {g_viewRect.left, g_viewRect.top, g_viewRect.right, g_viewRect.bottom};
    m_target = g_backBuffer;
    m_static = 0;
}

void CSpriteWorld::MakeStatic() {
    m_target = g_mapViewImage;
    m_clipRect = {0, 0, g_mapViewImage ? g_mapViewImage->GetWidth() : 0,
                  g_mapViewImage ? g_mapViewImage->GetHeight() : 0};
    m_static = 1;
}

// Hides the base method rather than overriding it, so CSprite's own LoadImage still runs the base
// version. The palette flag is ignored.
bool CSpriteWorld::LoadImageFile(const char* path, bool /*keepPalette*/) {
    const bool loaded = CSprite::LoadImageFile(path, false);
    CSpriteWorld::SetFrameCount(1);
    return loaded;
}

void CSpriteWorld::SetFrameCount(int n) {
    // A definition's count comes from a data file: at least one frame, and never frames
    // narrower than a pixel.
    const int width = m_image ? m_image->GetWidth() : 0;
    // On a picture 64 wide, a count of 0 becomes 1 and a count of 500 becomes 64.
    m_frameCount = std::clamp(n, 1, std::max(width, 1));
    m_frameWidth = width / m_frameCount;
    // Frame width must be set first, as SetFrame cuts the source rectangle with it.
    SetFrame(CosmeticRandom().Next() % m_frameCount);
    const int height = m_image ? m_image->GetHeight() : 0;
    // Uses the size shift in force now: 120 pixels in 4 frames at shift 1 gives 30, then 15, so
    // anchor x is 7. A later shift change does not move the anchor.
    m_anchor = CPoint((m_frameWidth >> m_sizeShift) / 2, (height >> m_sizeShift) / 2);
}

int CSpriteWorld::Read(CScriptReader* reader) {
    m_speed = 25;
    TargetMap();
    if (reader->ReadAssignment() != 1 || !reader->GetKey().Is(kWordSprite))
        reader->Fail("Sprite keyword not found..");

    std::string bitmap;
    CPoint origin;
    int frames = 1;
    int transparency = 0;
    int opacity = 0;
    CPalette* palette = nullptr;
    // Inside the first switch, continue goes to the loop's test of reading, while break falls
    // through to the field handling below.
    for (bool reading = true; reading;) {
        switch (reader->ReadAssignment()) {
            case 0:
                reader->GetStream().Next();  // the block's "}"
                reading = false;
                continue;
            case -1:
                reading = false;
                continue;
            case -2:
                continue;
            default:
                break;
        }
        const CToken& value = reader->GetValue();
        switch (reader->GetKey().GetId()) {
            case kWordBitmap:
                bitmap = value.GetText();
                break;
            case kWordOrigin:
                // The value token is the opening brace itself, so the point is read from just
                // after it.
                if (!value.Is(kTokenOpenBrace)) reader->Fail("No left curly");
                origin.Read(*reader);
                break;
            case kWordFrames:
                frames = ParseScriptInt(value.GetText());
                break;
            case kWordSpeed:
                m_speed = ParseScriptInt(value.GetText());
                break;
            case kWordStatic:
                // Sets only the flag; target and clip stay as TargetMap left them, unlike with
                // MakeStatic.
                m_static = value.Is(kKeywordYes) ? 1 : 0;
                break;
            case kWordPalette:
                palette = GetPalette(value.GetText());
                break;
            case kWordTransparency:
                transparency = ParseScriptInt(value.GetText());
                break;
            case kWordOpacity:
                opacity = ParseScriptInt(value.GetText());
                break;
            default:
                reader->Fail("SpriteWorld : Unexpected field");
        }
    }

    // Fields may come in any order, so they are applied only now. The order here matters: loading
    // resets the count to one frame, and setting the count centres the anchor, which the
    // definition's origin then replaces.
    LoadImageFile((kUnitPictureFolder + bitmap).c_str(), false);
    SetFrameCount(frames);
    // No picture is larger than the bitmap reader's limit; an anchor far beyond it would only
    // overflow the screen arithmetic.
    m_anchor = CPoint(std::clamp(origin.x, -kBitmapMaxDimension, kBitmapMaxDimension),
                      std::clamp(origin.y, -kBitmapMaxDimension, kBitmapMaxDimension));
    if (!m_image) return 0;
    if (palette) {
        m_definitionPalette = palette;
        // The picture comes from the cache, so palette, masks and draw mode set from here on are
        // seen by every sprite sharing it.
        m_image->SetPalette(palette);
    }
    // Takes the clamped count, not the number in the file.
    m_image->BuildFrameMasks(m_frameCount);
    // Transparency 1 with opacity 8 sets fade level 8; 1 with 0 selects the strip mode; 2 with 0
    // the light map. A 2 with any opacity changes nothing.
    if (transparency == kPlainStrip && opacity != 0)
        m_image->SetFadeLevel(opacity);
    else if (transparency == kPlainStrip)
        m_image->SetDrawMode(kDrawStrip);
    else if (transparency == kLightMapStrip && opacity == 0)
        m_image->SetDrawMode(kDrawLightMap);
    return 0;
}

int CSpriteWorld::Draw(int layer) {
    if (m_hidden || !m_image) return 0;
    const int mode = m_image->GetDrawMode();
    if (m_image->HasFrameData() && mode != kDrawStrip && mode != kDrawLightMap)
        m_image->SetFadeLevel(m_fadeValue);
    if (layer == 6) {
        if (!m_target) return 0;
        m_image->SetSizeShift(std::clamp(m_sizeShift, 0, 4));
        m_image->SetShadeMode(m_shadeMode);
        m_image->BlitRect(m_origin.x + m_world.x - m_anchor.x, m_origin.y + m_world.y - m_anchor.y,
                          m_sourceRect, &m_clipRect, m_target);
        return 0;
    }
    if (!g_backBuffer) return 0;
    // Shifts add up: adjustment 1, size shift 0 and zoom 2 give 3, an eighth of the size. A
    // negative sum is held at full size.
    m_image->SetSizeShift(std::clamp(m_scaleAdjustment + m_sizeShift + g_mapZoom, 0, 4));
    m_image->SetShadeMode(m_shadeMode);
    m_target = g_backBuffer;
    // The clip runs down to the buffer's bottom edge instead of the view's, so a picture may reach
    // below the view rectangle.
    SImageRect clip = {g_viewRect.left, g_viewRect.top, g_viewRect.right, g_backBuffer->GetHeight()};
    CPoint screen;
    // The anchor is taken off in map coordinates, before the transform, so that it is transformed
    // along with the position.
    MapToScreen(CPoint(m_world.x - m_anchor.x, m_world.y - m_anchor.y), screen);
    m_image->BlitRect(screen.x, screen.y, m_sourceRect, &clip, g_backBuffer);
    return 0;
}

void CSpriteWorld::MoveAndDraw(int x, int y) {
    SetPosition(x, y);
    Draw(6);
}

void CSpriteWorld::GetScreenBox(int& left, int& top, int& width, int& height) const {
    // Keeps the shift counts valid: shifting an int by a negative amount or by its full width is
    // undefined.
    const int zoom = std::clamp(g_mapZoom, 0, 30);
    CPoint screen;
    MapToScreen(CPoint(m_world.x - m_anchor.x, m_world.y - m_anchor.y), screen);
    left = screen.x;
    top = screen.y;
    const int pictureHeight = m_image ? m_image->GetHeight() : 0;
    const int shift = std::clamp(m_sizeShift, 0, 30);
    // A frame 64 wide at size shift 1 and zoom 1 gives 16.
    width = (m_frameWidth >> shift) >> zoom;
    height = (pictureHeight >> shift) >> zoom;
}

bool CSpriteWorld::HitTestPixel(int x, int y) {
    int left, top, width, height;
    GetScreenBox(left, top, width, height);
    if (x < left || x >= left + width - 2 || y < top || y >= top + height) return false;
    if (m_solid) return true;
    if (!m_image) return false;
    const int zoom = std::clamp(g_mapZoom, 0, 30);
    // Turns screen pixels back into picture pixels: at zoom 1, a point 5 right and 3 down in frame
    // 2 of width 40 looks up column 80 + 10 = 90, row 6.
    return !m_image->IsClearAt(m_currentFrame * m_frameWidth + ((x - left) << zoom), (y - top) << zoom);
}

bool CSpriteWorld::IntersectsRect(int left, int top, int right, int bottom) {
    int l, t, width, height;
    GetScreenBox(l, t, width, height);
    // Touching counts: a box from 10 with width 20 meets a rectangle that starts at 30.
    return l <= right && left <= l + width && t <= bottom && top <= t + height;
}
