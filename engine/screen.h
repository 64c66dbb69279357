// The program's one window: the SDL video mode with its OpenGL context, the
// logical screen that all drawing is laid out in and its aspect-keeping
// viewport, the fixed GL state, the frame time, buffer flips, full-screen
// toggling and screenshots.
#pragma once

#include <stdint.h>

class CPZHPC;
class CPZRenderer;

class CPZScreen {
public:
    CPZScreen();
    ~CPZScreen();
    CPZScreen(const CPZScreen&) = delete;
    CPZScreen& operator=(const CPZScreen&) = delete;

    // Reads the VIDEO settings and opens the first video mode; 0 or 0x80004005.
    int Init(bool forceWindowed, bool forceFullscreen);
    // The VIDEO settings of g_IniPath into the fields.
    void ReadSettings(bool forceWindowed, bool forceFullscreen);
    bool SetVideoMode(int w, int h, int bpp, bool windowed);

    // frameTime = seconds since the previous frame, at most 0.1.
    void UpdateFrameTime();
    // With clearBackbuf the clear is left pending until the frame's first
    // drawing (ClearIfPending), so that a layer that covers the whole screen
    // with opaque cells can drop it (DropClear).
    int BeginFrame();
    static bool ClearPending();
    // Keeps the clear while the viewport leaves bars of the window uncovered.
    static void DropClear();
    // Clears now when a clear is pending; the renderer calls it before it draws.
    static void ClearIfPending();
    // Clears done since the program started.
    static uint64_t ClearCount();
    void Flip();
    int ToggleFullscreen();
    void ToggleGrabInput();
    // The number of the screenshot written, -1 when none could be written.
    int SaveScreenshot();

    static void SetTexEnvCombine4x();
    static void SetTexEnvCombine2x();
    static void SetTexEnvModulate();
    static void SetBlendAdditive();
    static void SetBlendAlpha();

    // Viewport of a logical w x h picture on a surface: bars left and right
    // when the surface is relatively wider, otherwise the whole surface.
    static void ComputeViewport(int surfaceW, int surfaceH, int w, int h, int& x, int& y,
                                int& viewW, int& viewH);
    // Three integers 0..255 as 0..1 colours (value / 256); false, leaving
    // rgb alone, for any other text.
    static bool ParseClearColor(const char* text, float rgb[3]);
    // The first "%s/sshot_%04d.tga" name in dir that is not a regular file;
    // its number, or -1 when all 10000 exist.
    static int FindScreenshotPath(const char* dir, char* path, int size);

    CPZRenderer* renderer;
    float frameTime;
    bool windowed;
    int width, height;
    int bpp;
    float clearColor[3];
    bool vsync;
    bool clearBackbuf;
    int backbufCount;
    bool grabInput;
    bool switchMode;
    int viewX, viewY, viewW, viewH;
    CPZHPC* timer;
    int desktopW, desktopH;
};

extern CPZScreen* g_Screen;

// The frame time of the current frame in seconds (g_Screen's); 0 without a screen.
float FrameTime();

// A colour as the screen takes it, 0xAABBGGRR, of four channels each cut to a byte.
constexpr uint32_t Rgba(int r, int g, int b, int a) {
    return static_cast<uint32_t>(a & 0xff) << 24 | static_cast<uint32_t>(b & 0xff) << 16 |
           static_cast<uint32_t>(g & 0xff) << 8 | static_cast<uint32_t>(r & 0xff);
}

// Drains the SDL event queue: keys and mouse buttons (and the wheel) go to
// the input object, a quit key is latched (platform/quit_request.h), and a
// closed window or a SIGTERM/SIGINT ends the program; 0.
int PumpEvents();
// Native window for message boxes: none.
void* GetMainWindowHandle();
