// The video object: the program's one window and the 32-bit back buffer that every drawing
// goes to and that Flip copies to the window once per frame; screen colours, the cursor
// picture table and screenshots. Works under SDL's dummy video driver for tests.
#pragma once

#include <cstdint>

class CImage;
struct SDL_Window;
struct SDL_PixelFormat;

constexpr int kCursorSlots = 16;

class CVideo {
public:
    // Starts SDL's video subsystem and finds or loads the default palette.
    CVideo();
    ~CVideo();
    CVideo(const CVideo&) = delete;
    CVideo& operator=(const CVideo&) = delete;

    // Makes the window and surfaces on the first call, fetches the window surface again on
    // later ones. False when the video subsystem is not ready or SDL cannot make the window
    // or a surface. The depth is not used.
    bool SetVideoMode(int width, int height, int depth, int windowed);
    void Flip();
    CImage* GetBackBuffer() const;
    int GetWidth() const;
    int GetHeight() const;
    // The opaque screen colour; 0 before the first mode set. Components above 255 count as
    // 255, any other value by its low eight bits.
    static uint32_t MapColour(int red, int green, int blue);
    // Loads a cursor picture and answers its slot; slot 0 keeps a copy of the first one.
    // -1 when the table is full.
    int LoadCursorImage(const char* path);
    void FreeCursorImages();
    // Rebuilds the display after the window changed and reloads the interface cursors.
    void ResetDisplay();
    // Writes the back buffer to the first free "ScreenSave%d.bmp" of the working folder.
    // False when no back buffer exists or the file could not be written.
    bool SaveScreenshot();
    // Paints black every part of the back buffer outside the rectangle.
    void BlackenOutside(int left, int top, int right, int bottom);
};

// Hooks of the display reset into subsystems that are not part of the engine: the front
// end's shared button sprites and the interface's two cursors. Null hooks are skipped.
struct SDisplayResetHooks {
    void (*freeFrontEndButtons)() = nullptr;
    void (*setInterfaceCursors)(int inactiveCursor, int activeCursor) = nullptr;
};
extern SDisplayResetHooks g_displayResetHooks;

extern CVideo* g_video;
extern bool g_videoReady;
extern SDL_Window* g_window;
extern CImage* g_windowImage;
extern CImage* g_backBuffer;
extern CImage* g_scratchImage;
extern SDL_PixelFormat* g_screenFormat;
struct SWindowOrigin {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
extern SWindowOrigin g_windowOrigin;
extern int g_screenOutput;
extern CImage* g_cursorImages[kCursorSlots];
extern int g_cursorCount;
extern int g_currentCursor;

// The screen size and windowed flag that start-up asks for.
extern int g_screenWidth;
extern int g_screenHeight;
extern int g_windowed;

// Deletes the window, the surfaces and the cursors and quits SDL's video subsystem; the
// video object of tests and of the front end's quit.
void CloseVideo();
