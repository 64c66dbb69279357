/*
 * Opens the SDL window with its OpenGL context, reads the video settings and runs each frame from
 * BeginFrame to Flip. Init starts the timer, reads the settings, notes the desktop size and sets
 * the mode before it makes the renderer. The clear of a frame is deferred: BeginFrame only records
 * it in s_PendingClear, and it is carried out when a quad run is drawn, a screenshot is taken or
 * the frame is flipped, unless DropClear cancels it. Setters of blend and texture environment
 * flush the quad batch first, so that queued quads are drawn under the state they were queued
 * with.
 */
#include "engine/screen.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/hpc.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/quad_batch.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "engine/tga.h"
#include "platform/atomic_file.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "platform/tfp_gl.h"
#include "platform/tfp_mpeg.h"
#include "platform/tfp_utils.h"

CPZScreen* g_Screen = nullptr;

// Seconds, at most 0.1, and 0 while there is no screen.
float FrameTime() {
    return g_Screen ? g_Screen->frameTime : 0.0f;
}

namespace {

// Timer reading at the last UpdateFrameTime, in milliseconds.
unsigned int s_PrevFrameTicks = 0;
bool s_IntroPlayed = false;

// The clear BeginFrame asked for and the frame has not drawn over yet.
struct PendingClear {
    bool pending = false;
    bool wholeWindow = false; // the viewport fills the window: no bars to clear
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    // Clears really made; deferred ones that were dropped do not count.
    uint64_t done = 0;
};
PendingClear s_PendingClear;

// The same colour that the default text "0,0,255" gives through ParseClearColor.
constexpr float kDefaultClear[3] = {0.0f, 0.0f, 255.0f / 256.0f};

void ForEachTexture(void (CPZTexture::*op)()) {
    // The next link is read after op returns, so op must neither delete the texture nor change its
    // links.
    for (CPZTexture* t = g_TextureList; t; t = t->next)
        (t->*op)();
}

} // namespace

CPZScreen::CPZScreen()
    : renderer(nullptr), frameTime(0.0f), windowed(true), width(800), height(600),
      bpp(32), clearColor{kDefaultClear[0], kDefaultClear[1], kDefaultClear[2]}, vsync(false),
      clearBackbuf(false), backbufCount(1), grabInput(true), switchMode(true), viewX(0), viewY(0),
      viewW(800), viewH(600), timer(nullptr), desktopW(800), desktopH(600) {}

CPZScreen::~CPZScreen() {
    // The record belongs to the file, not the object, and would otherwise outlive this screen.
    s_PendingClear.pending = false;
    delete renderer;
    delete timer;
}

void CPZScreen::ReadSettings(bool forceWindowed, bool forceFullscreen) {
    width = GetPrivateProfileInt("VIDEO", "Width", 800, g_IniPath);
    height = GetPrivateProfileInt("VIDEO", "Height", 600, g_IniPath);
    const int windowedKey = GetPrivateProfileInt("VIDEO", "Windowed", 1, g_IniPath);
    // When both flags are set, forceWindowed wins; the file's key counts only when neither is.
    windowed = forceWindowed ? true : forceFullscreen ? false : windowedKey != 0;
    backbufCount = GetPrivateProfileInt("VIDEO", "Backbuf_count", 1, g_IniPath);
    if (backbufCount < 1)
        backbufCount = 1;
    if (backbufCount > 3)
        backbufCount = 3;
    bpp = GetPrivateProfileInt("VIDEO", "BPP", 32, g_IniPath);
    vsync = GetPrivateProfileInt("VIDEO", "Vsync", 0, g_IniPath) != 0;
    clearBackbuf = GetPrivateProfileInt("VIDEO", "Clear_Backbuf", 0, g_IniPath) != 0;
    // Room for 14 characters, enough for "255, 255, 255" with its 13.
    char colour[15];
    GetPrivateProfileString("VIDEO", "bgr_color", "0,0,255", colour, sizeof colour, g_IniPath);
    if (!ParseClearColor(colour, clearColor))
        memcpy(clearColor, kDefaultClear, sizeof clearColor);
    grabInput = GetPrivateProfileInt("VIDEO", "Grab_Input", 1, g_IniPath) != 0;
    switchMode = GetPrivateProfileInt("VIDEO", "Switch_Mode", 1, g_IniPath) != 0;
}

bool CPZScreen::ParseClearColor(const char* text, float rgb[3]) {
    if (!text)
        return false;
    // A text that holds no number at all is no list, even though its pieces
    // would read as zeros.
    bool digits = false;
    // Only digits, separators and signs pass, so "0,0,blue" is refused rather than read as three
    // zeros.
    for (const char* p = text; *p; ++p)
        if (*p >= '0' && *p <= '9')
            digits = true;
        else if (!strchr(" ,\t\n+-", *p))
            return false;
    CPZIList list;
    if (!digits || list.CreateFromString(text) != 3)
        return false;
    // "128,64,0" becomes 0.5, 0.25 and 0. rgb is written only after every check has passed, so a
    // refused text leaves it unchanged.
    for (int i = 0; i < 3; ++i)
        rgb[i] = list.data[i] / 256.0f;
    return true;
}

int CPZScreen::Init(bool forceWindowed, bool forceFullscreen) {
    LogSection("Init GFX");
    // The caption must exist before Init is called.
    if (!g_WindowCaption)
        return PZ_FAIL;
    delete timer;
    timer = new (std::nothrow) CPZHPC();
    if (!timer || timer->Start() != 0) {
        LogError("CPZScreen::Init: Unable to init HPC");
        return PZ_FAIL;
    }
    ReadSettings(forceWindowed, forceFullscreen);

    // The icon comes from the data directory, never from wherever the
    // program was started.
    const char* dataDir = tfp_get_data_dir();
    if (dataDir && dataDir[0]) {
        char iconPath[1100];
        _snprintf(iconPath, sizeof iconPath, "%s/vtx.bmp", dataDir);
        // A missing or unreadable icon is no error; start-up goes on without it.
        if (IsRegularFile(iconPath)) {
            if (SDL_Surface* icon = SDL_LoadBMP(iconPath)) {
                // SDL wants the icon set before the first SDL_SetVideoMode.
                SDL_WM_SetIcon(icon, nullptr);
                SDL_FreeSurface(icon);
            }
        }
    }

    // Before a mode is set, SDL reports the size of the desktop here; afterwards it would be that
    // of the window. The constructor's 800 x 600 stays when nothing usable is reported.
    if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) {
        if (info->current_w > 0 && info->current_h > 0) {
            desktopW = info->current_w;
            desktopH = info->current_h;
        }
    }

    if (!SetVideoMode(width, height, bpp, windowed))
        return PZ_FAIL;
    // Replaced only once a mode stands, so the renderer is made with a GL context present.
    delete renderer;
    renderer = new CPZRenderer();
    return 0;
}

void CPZScreen::ComputeViewport(int surfaceW, int surfaceH, int w, int h, int& x, int& y, int& vw,
                                int& vh) {
    vw = surfaceW;
    vh = surfaceH;
    x = 0;
    y = 0;
    // Cross-multiplying compares the aspect ratios without rounding, in long long so that the
    // products cannot overflow int. For 800 x 600 on a 1920 x 1080 surface, 1152000 > 864000, so
    // vw = 800 * 1080 / 600 = 1440 and x = 240, a bar on either side. A surface that is not wider
    // in proportion, such as 1280 x 1024, is filled whole and the picture stretched.
    if (h > 0 && (long long)surfaceW * h > (long long)w * surfaceH) {
        vw = static_cast<int>((long long)w * surfaceH / h);
        x = (surfaceW - vw) / 2;
    }
}

// Plays "data/tfp.mpg" once over the new surface; without sound it plays
// silently and never opens the sound device.
static void PlayIntroMovie(SDL_Surface* surface) {
    const char* path = tfp_find_path("data/tfp.mpg", 0);
    if (!path) {
        Log("Intro movie not found, skipped");
        return;
    }
    std::string moviePath = path;
    Log("Intro movie '%s' playing", path);
    if (!g_SoundOn) {
        tfp_mpeg_set_volume(0.0);
        tfp_mpeg_set_audio_mode(2);
    }
    if (tfp_mpeg_play(moviePath.c_str(), surface) == TFP_MPEG_FAILED)
        Log("Intro movie '%s' could not be played, skipped", moviePath.c_str());
}

bool CPZScreen::SetVideoMode(int w, int h, int depth, bool inWindow) {
    // A depth of 0 asks SDL for the display's current one; the configured depth counts only for a
    // fullscreen mode switch.
    int modeW = w, modeH = h, modeBpp = 0;
    Uint32 flags = SDL_OPENGL;
    if (!inWindow) {
        flags |= SDL_FULLSCREEN;
        if (switchMode) {
            modeBpp = depth;
        } else {
            // Without a mode switch the surface takes the desktop's size, and the viewport and
            // projection below scale the w x h picture to it.
            modeW = desktopW;
            modeH = desktopH;
        }
    }
    // A clear recorded for the old surface must not reach the new one.
    s_PendingClear.pending = false;
    // Nothing is depth-tested or stencilled. Asking for neither buffer lets a
    // software rasterizer draw the frame's axis-aligned quads on its 2D path:
    // mission 1's flight on llvmpipe took 12 % less CPU a frame without them.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Surface* surface = SDL_SetVideoMode(modeW, modeH, modeBpp, flags);
    if (!surface) {
        const char* display = getenv("DISPLAY");
        LogError("CPZScreen::Init: Unable to set video mode %i x %i (%s).", w, h, SDL_GetError());
        Log("CPZScreen::Init: the mode was asked for with OpenGL on display \"%s\"",
            display ? display : "");
        return false;
    }
    // The batch's fragment program belonged to the previous context; its name must not be used in
    // this one.
    CPZQuadBatch::NewContext();
    Log("Video mode %d * %d (%s) set -> %d * %d", w, h, inWindow ? "windowed" : "fullscreen",
        surface->w, surface->h);
    SDL_WM_SetCaption(g_WindowCaption && g_WindowCaption->text ? g_WindowCaption->text : "",
                      nullptr);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_WM_GrabInput(grabInput ? SDL_GRAB_ON : SDL_GRAB_OFF);

    if (!s_IntroPlayed) {
        // The intro movie plays here, on the first mode of the run only.
        s_IntroPlayed = true;
        PlayIntroMovie(surface);
    }

    ComputeViewport(surface->w, surface->h, w, h, viewX, viewY, viewW, viewH);

    glViewport(viewX, viewY, viewW, viewH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Coordinates run from 0,0 at the top left to w,h at the bottom right, whatever the surface
    // size: in a viewport 1440 wide, each of 800 units covers 1.8 pixels.
    glOrtho(0.0, w, h, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_ALPHA_TEST);
    // With 8-bit alpha, 3 (0.0118) is discarded and 4 (0.0157) is the lowest value drawn.
    glAlphaFunc(GL_GREATER, 0.015f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The batch keeps its own note of the blend mode, which has to follow each glBlendFunc.
    CPZQuadBatch::NoteBlendAdditive(false);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glShadeModel(GL_FLAT);
    // Scale 1 and bias 0 let pixel values pass unchanged, both in texture uploads and in the
    // read-back of SaveScreenshot.
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    glPixelTransferi(GL_RED_SCALE, 1);
    glPixelTransferi(GL_GREEN_SCALE, 1);
    glPixelTransferi(GL_BLUE_SCALE, 1);
    glPixelTransferi(GL_ALPHA_SCALE, 1);
    glPixelTransferi(GL_RED_BIAS, 0);
    glPixelTransferi(GL_GREEN_BIAS, 0);
    glPixelTransferi(GL_BLUE_BIAS, 0);
    glPixelTransferi(GL_ALPHA_BIAS, 0);
    return true;
}

void CPZScreen::UpdateFrameTime() {
    const unsigned int now = timer ? timer->GetTime() : 0;
    // The unsigned difference stays right when the tick counter wraps: from 4294967290 to 10 is 16
    // ms, or 0.016 s.
    frameTime = static_cast<float>(now - s_PrevFrameTicks) * 0.001f;
    // After a long stall, say 2 s, the game advances by 0.1 s only instead of one huge step.
    if (frameTime > 0.1f)
        frameTime = 0.1f;
    s_PrevFrameTicks = now;
}

int CPZScreen::BeginFrame() {
    // Quads still queued belong to the frame before; drawn after the new clear is recorded, they
    // would trigger it and land in this frame.
    CPZQuadBatch::Flush();
    UpdateFrameTime();
    if (clearBackbuf) {
        memcpy(s_PendingClear.rgb, clearColor, sizeof clearColor);
        const SDL_Surface* surface = SDL_GetVideoSurface();
        s_PendingClear.wholeWindow =
            surface && viewX == 0 && viewY == 0 && viewW == surface->w && viewH == surface->h;
        s_PendingClear.pending = true;
    }
    return 0;
}

bool CPZScreen::ClearPending() {
    return s_PendingClear.pending;
}

// For a caller about to paint the entire view. With bars beside the viewport the clear stays
// pending, since such a picture does not reach them. Anything left unpainted after a dropped clear
// shows old buffer contents.
void CPZScreen::DropClear() {
    if (s_PendingClear.wholeWindow)
        s_PendingClear.pending = false;
}

void CPZScreen::ClearIfPending() {
    if (!s_PendingClear.pending)
        return;
    s_PendingClear.pending = false;
    glClearColor(s_PendingClear.rgb[0], s_PendingClear.rgb[1], s_PendingClear.rgb[2], 1.0f);
    // glClear is not limited by the viewport, so the bars are cleared as well.
    glClear(GL_COLOR_BUFFER_BIT);
    ++s_PendingClear.done;
}

uint64_t CPZScreen::ClearCount() {
    return s_PendingClear.done;
}

void CPZScreen::Flip() {
    CPZQuadBatch::Flush();
    // Flush has already cleared if it had quads to draw; this covers a frame in which nothing was
    // drawn.
    ClearIfPending();
    // Waits until GL has completed the frame's drawing before the buffers are swapped.
    glFinish();
    SDL_GL_SwapBuffers();
}

// A new mode brings a new GL context, so every texture gets a new name and is
// uploaded again when next drawn; that holds for a failed switch too, after
// the old mode is set back.
int CPZScreen::ToggleFullscreen() {
    // The names have to be released while the context that made them is still current.
    ForEachTexture(&CPZTexture::ReleaseGLName);
    if (SetVideoMode(width, height, bpp, !windowed)) {
        windowed = !windowed;
        ForEachTexture(&CPZTexture::CreateGLName);
        return 0;
    }
    // windowed has not changed yet, so this asks for the mode in use before. The result is a
    // failure even when that mode comes back, because the switch did not happen.
    SetVideoMode(width, height, bpp, windowed);
    ForEachTexture(&CPZTexture::CreateGLName);
    return PZ_FAIL;
}

void CPZScreen::ToggleGrabInput() {
    grabInput = !grabInput;
    SDL_WM_GrabInput(grabInput ? SDL_GRAB_ON : SDL_GRAB_OFF);
    if (g_Input)
        g_Input->TakePointerPlace();
}

int CPZScreen::FindScreenshotPath(const char* dir, char* path, int size) {
    // Takes the lowest free number, so gaps are filled: with 0000 and 0002 present it returns 1.
    // path then holds the free name; -1 means that all 10000 are taken.
    for (int n = 0; n <= 9999; ++n) {
        _snprintf(path, size, "%s/sshot_%04d.tga", dir, n);
        if (!IsRegularFile(path))
            return n;
    }
    return -1;
}

int CPZScreen::SaveScreenshot() {
    char path[PLATFORM_PATH_SIZE + 32];
    const int n = FindScreenshotPath(g_ScreenshotsDir, path, sizeof path);
    if (n < 0)
        return -1;
    if (viewW < 1 || viewH < 1)
        return -1;
    // Queued quads and a deferred clear are not in the buffer yet and would be absent from the
    // picture.
    CPZQuadBatch::Flush();
    ClearIfPending();
    std::vector<uint32_t> pixels(size_t(viewW) * viewH);
    // Pixels of four bytes always meet an alignment of 4, and row length 0 means the width read,
    // so the rows fill the vector exactly, without padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    // Each pixel arrives as one 32-bit value with alpha in the top byte, then red, green and blue;
    // the bottom row comes first.
    glReadPixels(viewX, viewY, viewW, viewH, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    // The picture is put together in memory and written through the one
    // writer, which takes only a regular file (never waits on a FIFO).
    char* bytes = nullptr;
    size_t length = 0;
    FILE* f = open_memstream(&bytes, &length);
    if (!f) {
        LogError("CPZScreen::SaveScreenshot: Unable to create file %s", path);
        return -1;
    }
    CTgaHeader header;
    header.SetTrueColor(viewW, viewH);
    bool ok = header.Write(f, pixels.data());
    // bytes and length are settled only once the stream is closed, so this precedes their use.
    if (fclose(f) != 0)
        ok = false;
    // Stands in the log line when the picture could not be put together and the writer never ran.
    std::string reason = "out of memory";
    ok = ok && tfp_write_file_atomic(path, bytes, length, &reason);
    // The buffer of open_memstream belongs to the caller, after success and failure alike.
    free(bytes);
    if (!ok) {
        LogError("CPZScreen::SaveScreenshot: Unable to write file %s (%s)", path, reason.c_str());
        return -1;
    }
    return n;
}

void CPZScreen::SetTexEnvCombine4x() {
    CPZQuadBatch::Flush();
    // With the note still true, a later Flush of white quads would switch to REPLACE and then put
    // back MODULATE, losing the combine mode.
    CPZQuadBatch::NoteTexEnvModulate(false);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // The combined colour is multiplied by 4 and then clamped: 0.2 becomes 0.8, and 0.3 becomes 1.
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 4.0f);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 4.0f);
}

void CPZScreen::SetTexEnvCombine2x() {
    CPZQuadBatch::Flush();
    CPZQuadBatch::NoteTexEnvModulate(false);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 2.0f);
}

void CPZScreen::SetTexEnvModulate() {
    CPZQuadBatch::Flush();
    CPZQuadBatch::NoteTexEnvModulate(true);
    // The scales set for the combine mode need no reset, as GL applies them in that mode only.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void CPZScreen::SetBlendAdditive() {
    CPZQuadBatch::Flush();
    CPZQuadBatch::NoteBlendAdditive(true);
    // Source and target are summed and clamped, without weighting by alpha: 200 over 100 gives
    // 255. The alpha test still discards nearly transparent pixels.
    glBlendFunc(GL_ONE, GL_ONE);
}

void CPZScreen::SetBlendAlpha() {
    CPZQuadBatch::Flush();
    // Noted after the flush, so that the additive run just drawn is not affected.
    CPZQuadBatch::NoteBlendAdditive(false);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
