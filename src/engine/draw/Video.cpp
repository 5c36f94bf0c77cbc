/*
 * Keeps the window, the back buffer and the cursor table in globals that the CVideo methods work
 * on. A CVideo must be constructed first, since it starts SDL's video subsystem, and then
 * SetVideoMode makes the window and surfaces. Drawing collects in the back buffer until Flip
 * copies it to the window. Destroying the CVideo frees only the cursors; CloseVideo takes down the
 * rest.
 */
#include "engine/draw/Video.h"

#include "core/TextFormat.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/TextFit.h"
#include "platform/DataPath.h"

#include <SDL.h>

#include <cstdio>

CVideo* g_video = nullptr;
bool g_videoReady = false;
SDL_Window* g_window = nullptr;
CImage* g_windowImage = nullptr;
CImage* g_backBuffer = nullptr;
CImage* g_scratchImage = nullptr;
SDL_PixelFormat* g_screenFormat = nullptr;
SWindowOrigin g_windowOrigin;
// Zero makes Flip leave the window as it is.
int g_screenOutput = 1;
CImage* g_cursorImages[kCursorSlots] = {};
int g_cursorCount = 0;
int g_currentCursor = 0;
int g_screenWidth = 1024;
int g_screenHeight = 768;
int g_windowed = 0;
SDisplayResetHooks g_displayResetHooks;

namespace {

constexpr int kScratchSize = 512;

SDL_Surface* CreateArgbSurface(int width, int height) {
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

CVideo::CVideo() {
    // The slots are cleared without a delete, so cursors loaded earlier must be freed before
    // another CVideo is constructed.
    for (CImage*& slot : g_cursorImages) slot = nullptr;
    g_cursorCount = 0;
    g_videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    g_defaultPalette = GetPalette("palette.act");
}

CVideo::~CVideo() {
    FreeCursorImages();
}

bool CVideo::SetVideoMode(int width, int height, int /*depth*/, int windowed) {
    if (!g_videoReady) return false;
    if (!g_backBuffer) {
        SDL_DisplayMode mode{};
        const bool known = SDL_GetCurrentDisplayMode(0, &mode) == 0;
        Uint32 flags = 0;
        // A request for exactly the desktop's size gets a borderless window whatever the windowed
        // flag says. On a 1920x1080 desktop, 1024x768 gives a fullscreen window with grabbed
        // input, or a plain one when windowed is set.
        if (known && width == mode.w && height == mode.h)
            flags = SDL_WINDOW_BORDERLESS;
        else if (!windowed)
            flags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_INPUT_GRABBED;
        SDL_Window* window = SDL_CreateWindow("VQ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              width, height, flags);
        if (!window) return false;
        SDL_Surface* windowSurface = SDL_GetWindowSurface(window);
        // The size comes from the window surface, not from the request, so that Flip can use one
        // rectangle for both.
        SDL_Surface* back = windowSurface ? CreateArgbSurface(windowSurface->w, windowSurface->h) : nullptr;
        SDL_Surface* scratch = back ? CreateArgbSurface(kScratchSize, kScratchSize) : nullptr;
        // Each surface is tried only if the one before it exists, so this one test catches all
        // three failures.
        if (!scratch) {
            // Nothing half made is kept: the caller reports the failure.
            if (back) SDL_FreeSurface(back);
            SDL_DestroyWindow(window);
            return false;
        }
        g_window = window;
        g_windowImage = new CImage(windowSurface, false);
        g_backBuffer = new CImage(back);
        g_scratchImage = new CImage(scratch);
        // The format belongs to the back surface and is valid only as long as that lives.
        g_screenFormat = back->format;
        SDL_FillRect(back, nullptr, SDL_MapRGBA(g_screenFormat, 0, 0, 0, 255));
        Flip();
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        g_windowOrigin = {0, 0, windowSurface->w, windowSurface->h};
    } else {
        // On later calls the size and the windowed flag are ignored. SDL drops the old window
        // surface when the window is resized, so it is fetched anew; the back buffer and its
        // contents stay.
        SDL_Surface* windowSurface = g_window ? SDL_GetWindowSurface(g_window) : nullptr;
        if (!windowSurface) return false;
        // Deleted only once the new surface is in hand, so a failure above leaves the globals
        // unchanged.
        delete g_windowImage;
        g_windowImage = new CImage(windowSurface, false);
    }
    if (g_paletteDB) g_paletteDB->RebuildAll();
    return true;
}

void CVideo::Flip() {
    // Comes before the early return, so it also runs for frames that are not copied to the window.
    NoteTextFrameShown();
    if (!g_screenOutput || !g_backBuffer || !g_window) return;
    SDL_Surface* windowSurface = SDL_GetWindowSurface(g_window);
    if (!windowSurface) return;
    SDL_Surface* back = g_backBuffer->GetSurface();
    // The back buffer has an alpha channel, and SDL blends such surfaces by default; the frame has
    // to replace the window's pixels instead.
    SDL_SetSurfaceBlendMode(back, SDL_BLENDMODE_NONE);
    // Only the back buffer's clip area is copied, so a narrowed clip rectangle limits what reaches
    // the window.
    SDL_Rect area = back->clip_rect;
    SDL_UpperBlit(back, &area, windowSurface, &area);
    SDL_UpdateWindowSurface(g_window);
}

CImage* CVideo::GetBackBuffer() const {
    return g_backBuffer;
}
int CVideo::GetWidth() const {
    return g_backBuffer ? g_backBuffer->GetWidth() : 0;
}
int CVideo::GetHeight() const {
    return g_backBuffer ? g_backBuffer->GetHeight() : 0;
}

uint32_t CVideo::MapColour(int red, int green, int blue) {
    if (!g_screenFormat) return 0;
    // 300 becomes 255; -1 also becomes 255, by its low byte, and -256 becomes 0.
    auto component = [](int v) { return static_cast<uint8_t>(v > 255 ? 255 : (v & 0xFF)); };
    return SDL_MapRGBA(g_screenFormat, component(red), component(green), component(blue), 255);
}

int CVideo::LoadCursorImage(const char* path) {
    if (g_cursorCount >= kCursorSlots) return -1;
    delete g_cursorImages[g_cursorCount];
    g_cursorImages[g_cursorCount] = nullptr;
    // The first load fills slots 0 and 1 and answers 1, so 16 slots take 15 loads, numbered 1 to
    // 15.
    if (g_cursorCount == 0) {
        g_cursorImages[0] = new CImage(path, kLoadCursor, 0, false);
        g_cursorCount = 1;
        if (g_cursorCount >= kCursorSlots) return -1;
        delete g_cursorImages[1];
    }
    g_cursorImages[g_cursorCount] = new CImage(path, kLoadCursor, 0, false);
    return g_cursorCount++;
}

void CVideo::FreeCursorImages() {
    for (int i = 0; i < g_cursorCount; ++i) {
        delete g_cursorImages[i];
        g_cursorImages[i] = nullptr;
    }
    // Back at 0, so the next load fills slot 0 again.
    g_cursorCount = 0;
}

void CVideo::ResetDisplay() {
    if (g_displayResetHooks.freeFrontEndButtons) g_displayResetHooks.freeFrontEndButtons();
    SetVideoMode(GetWidth(), GetHeight(), 16, g_windowed);
    // Without this each reset would use up three more slots. With the table empty, the loads below
    // answer 1, 2 and 3.
    FreeCursorImages();
    const int inactive = LoadCursorImage("gfx\\interface\\cursor_inactive.bmp");
    const int active = LoadCursorImage("gfx\\interface\\cursor_active.bmp");
    if (g_displayResetHooks.setInterfaceCursors) g_displayResetHooks.setInterfaceCursors(inactive, active);
    g_currentCursor = LoadCursorImage("gfx\\interface\\cursor_active.bmp");
}

bool CVideo::SaveScreenshot() {
    if (!g_backBuffer || !g_backBuffer->GetSurface()) return false;
    // Takes the lowest free number: with ScreenSave0.bmp and ScreenSave1.bmp present, it writes
    // ScreenSave2.bmp.
    for (int n = 0;; ++n) {
        const std::string name = FormatText("ScreenSave%d.bmp", n);
        // Screenshots always go to the working folder, never the mod folder.
        if (DataFileExists(name)) continue;
        const auto host = ResolveDataPathForCreate(name);
        if (!host) return false;
        SDL_RWops* stream = SDL_RWFromFile(host->c_str(), "wb");
        if (!stream) return false;
        // The last argument has SDL close the stream, also when saving fails.
        const bool written = SDL_SaveBMP_RW(g_backBuffer->GetSurface(), stream, 1) == 0;
        // The folder has a new file, which the next search for a free number must be able to see.
        InvalidateDataPathCache();
        return written;
    }
}

void CVideo::BlackenOutside(int left, int top, int right, int bottom) {
    const int w = GetWidth();
    const int h = GetHeight();
    ClearBackBufferRect(right - 1, 0, w - 1, h - 1);
    ClearBackBufferRect(0, bottom - 1, w - 1, h - 1);
    // With left at 0 the strip would end at column -1, so it is left out; the same goes for top.
    // Where strips overlap, the corners are just painted twice.
    if (left > 0) ClearBackBufferRect(0, 0, left - 1, h - 1);
    if (top > 0) ClearBackBufferRect(0, 0, w - 1, top - 1);
}

void CloseVideo() {
    if (g_video) g_video->FreeCursorImages();
    // The wrapper goes before the window, because SDL frees the window surface together with the
    // window.
    delete g_windowImage;
    g_windowImage = nullptr;
    delete g_backBuffer;
    g_backBuffer = nullptr;
    delete g_scratchImage;
    g_scratchImage = nullptr;
    g_screenFormat = nullptr;
    if (g_window) SDL_DestroyWindow(g_window);
    g_window = nullptr;
    if (g_videoReady) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // With this false and the pointers null, a second call does no harm, and SetVideoMode refuses
    // until a new CVideo is constructed.
    g_videoReady = false;
}
