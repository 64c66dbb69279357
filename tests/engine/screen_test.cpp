/*
 * Tests the screen object from its settings to the pixels it shows. The first tests draw nothing:
 * they cover viewport sizes, settings, frame time, screenshot names and event handling. The
 * ScreenGL tests open windows on a private X server, load pictures from a packed archive made once
 * for the suite, draw them, and compare chosen pixels of a screenshot with expected colours. Two
 * functions are replaced here, so that video modes can be refused and a shut-down can be caught as
 * an exception.
 */
#include "engine/screen.h"

#include <SDL/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/hpc.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_string.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "engine/tga.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "platform/tfp_gl.h"
#include "shell/shutdown.h"
#include "tests/engine/image_fixtures.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_env.h"
#include "tools/level_editor.h"

// The shut-down sequence never returns; the test's stand-in leaves by throwing.
struct ShutDownCalled : std::runtime_error {
    explicit ShutDownCalled(int c) : std::runtime_error("shut down"), code(c) {}
    int code;
};

// PumpEvents() ends up here when the window is closed; the exception unwinds through it to the
// test, and the exit code travels with it.
void ShutDown(int code) {
    throw ShutDownCalled(code);
}

// Video modes go through this stand-in, which refuses as many as asked and
// passes the rest to SDL.
static int g_refuseModes = 0;

extern "C" SDL_Surface* SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags) {
    using Fn = SDL_Surface* (*)(int, int, int, Uint32);
    // RTLD_NEXT looks for the name in the objects after this one, which finds SDL's own function;
    // a plain lookup could find this definition again and recurse without end. The pointer is
    // fetched once, at the first call.
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_SetVideoMode"));
    if (g_refuseModes > 0) {
        // Each refusal uses up one count, so a later attempt in the same test gets through to SDL.
        // The error text set here is the one that FailedSwitchKeepsTheWindowAndItsTextures looks
        // for in the log.
        --g_refuseModes;
        SDL_SetError("mode refused by the test");
        return nullptr;
    }
    return real(w, h, bpp, flags);
}

namespace {

std::string g_cfgDir;

// A settings file of its own for each call; the profile reader caches files.
void UseSettings(const std::string& text) {
    // The number keeps counting for the whole run, so no two calls share a file name, while the
    // directory is made at the first call and then used again.
    static int n = 0;
    if (g_cfgDir.empty())
        g_cfgDir = vtxtest::MakeTempDir("screen_cfg");
    const std::string path = g_cfgDir + "/game" + std::to_string(n++) + ".cfg";
    ASSERT_TRUE(vtxtest::WriteFile(path, text));
    // Cached settings are dropped before the path changes, so the next read has to open the new
    // file.
    ProfileCacheFree();
    lstrcpyn(g_IniPath, path.c_str(), sizeof g_IniPath);
}

TEST(ScreenViewport, BarsOnlyLeftAndRight) {
    struct Case {
        int sw, sh, w, h;
        int x, y, vw, vh;
    };
    const Case cases[] = {
        {800, 600, 800, 600, 0, 0, 800, 600},
        {1280, 720, 800, 600, 160, 0, 960, 720},
        {800, 800, 800, 600, 0, 0, 800, 800}, // taller: stretched, no bars
        {1000, 600, 800, 600, 100, 0, 800, 600},
        {1281, 720, 800, 600, 160, 0, 960, 720}, // odd leftover goes right
        {640, 600, 800, 600, 0, 0, 640, 600},
    };
    // For 1280x720 and a logical 800x600 the picture is 720 * 800 / 600 = 960 wide, and (1280 -
    // 960) / 2 = 160 goes on the left. At 1281 the leftover is 321, split into 160 left and 161
    // right. At 640x600 the picture would need 800 columns, so it is squeezed into the 640 there
    // are, without bars.
    for (const Case& c : cases) {
        // None of the cases expects -1, so an output that was left unset fails the comparison.
        int x = -1, y = -1, vw = -1, vh = -1;
        CPZScreen::ComputeViewport(c.sw, c.sh, c.w, c.h, x, y, vw, vh);
        EXPECT_EQ(x, c.x) << c.sw << "x" << c.sh;
        EXPECT_EQ(y, c.y) << c.sw << "x" << c.sh;
        EXPECT_EQ(vw, c.vw) << c.sw << "x" << c.sh;
        EXPECT_EQ(vh, c.vh) << c.sw << "x" << c.sh;
    }
}

TEST(ScreenSettings, VideoKeys) {
    struct Case {
        const char* name;
        std::string cfg;
        bool forceWindowed, forceFullscreen;
        bool windowed;
        int backbuf;
        float clear[3];
        bool clearBackbuf, grab, switchMode;
        int width, height, bpp;
    };
    // Colour bytes are divided by 256, not 255, so 255 becomes 0.99609375 and full intensity is
    // not quite reached.
    const float blue[3] = {0, 0, 255 / 256.0f};
    const Case cases[] = {
        {"defaults",
         "",
         false,
         false,
         true,
         1,
         {blue[0], blue[1], blue[2]},
         false,
         true,
         true,
         800,
         600,
         32},
        {"keys",
         "Width 1024\nHeight 768\nBPP 16\nWindowed 0\nClear_Backbuf 1\nGrab_Input 0\nSwitch_Mode "
         "0\n"
         "bgr_color 10,20,30\n",
         false,
         false,
         false,
         1,
         {10 / 256.0f, 20 / 256.0f, 30 / 256.0f},
         true,
         false,
         false,
         1024,
         768,
         16},
        {"backbuffers above three",
         "Backbuf_count 7\n",
         false,
         false,
         true,
         3,
         {blue[0], blue[1], blue[2]},
         false,
         true,
         true,
         800,
         600,
         32},
        {"no backbuffer",
         "Backbuf_count 0\n",
         false,
         false,
         true,
         1,
         {blue[0], blue[1], blue[2]},
         false,
         true,
         true,
         800,
         600,
         32},
        {"negative backbuffers",
         "Backbuf_count -4\n",
         false,
         false,
         true,
         1,
         {blue[0], blue[1], blue[2]},
         false,
         true,
         true,
         800,
         600,
         32},
        {"-w beats the key",
         "Windowed 0\n",
         true,
         false,
         true,
         1,
         {blue[0], blue[1], blue[2]},
         false,
         true,
         true,
         800,
         600,
         32},
        {"-f beats the key",
         "Windowed 1\n",
         false,
         true,
         false,
         1,
         {blue[0], blue[1], blue[2]},
         false,
         true,
         true,
         800,
         600,
         32},
        {"two colour values",
         "bgr_color 10,20\n",
         false,
         false,
         true,
         1,
         {blue[0], blue[1], blue[2]},
         false,
         true,
         true,
         800,
         600,
         32},
        {"colour that is no list",
         "bgr_color red\n",
         false,
         false,
         true,
         1,
         {blue[0], blue[1], blue[2]},
         false,
         true,
         true,
         800,
         600,
         32},
    };
    // A new screen for each case keeps values from carrying over. The back-buffer count is held
    // between 1 and 3 (7 gives 3, while 0 and -4 give 1), a forced mode overrides the Windowed
    // key, and a colour that is not three numbers leaves the default blue.
    for (const Case& c : cases) {
        UseSettings(c.cfg);
        CPZScreen s;
        s.ReadSettings(c.forceWindowed, c.forceFullscreen);
        EXPECT_EQ(s.windowed, c.windowed) << c.name;
        EXPECT_EQ(s.backbufCount, c.backbuf) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(s.clearColor[i], c.clear[i]) << c.name << " colour " << i;
        EXPECT_EQ(s.clearBackbuf, c.clearBackbuf) << c.name;
        EXPECT_EQ(s.grabInput, c.grab) << c.name;
        EXPECT_EQ(s.switchMode, c.switchMode) << c.name;
        EXPECT_EQ(s.width, c.width) << c.name;
        EXPECT_EQ(s.height, c.height) << c.name;
        EXPECT_EQ(s.bpp, c.bpp) << c.name;
    }
}

TEST(ScreenSettings, ClearColourLists) {
    struct Case {
        const char* text;
        bool ok;
        float r, g, b;
    };
    const Case cases[] = {
        {"0,0,255", true, 0, 0, 255 / 256.0f},
        {"1 2\t3", true, 1 / 256.0f, 2 / 256.0f, 3 / 256.0f},
        {"128, 64 ,32", true, 0.5f, 0.25f, 0.125f},
        {"1,2", false, 0, 0, 0},
        {"1,2,3,4", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"blue", false, 0, 0, 0},
        {"1,x,3", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The values start at -1, which no expected colour contains, so the failing cases can show
        // that a refused list does not write the first component. A list needs exactly three
        // numbers: 1,2,3,4 is refused as well as 1,x,3.
        float rgb[3] = {-1, -1, -1};
        EXPECT_EQ(CPZScreen::ParseClearColor(c.text, rgb), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(rgb[0], c.r) << c.text;
            EXPECT_FLOAT_EQ(rgb[1], c.g) << c.text;
            EXPECT_FLOAT_EQ(rgb[2], c.b) << c.text;
        } else {
            EXPECT_FLOAT_EQ(rgb[0], -1) << c.text;
        }
    }
}

TEST(ScreenFrameTime, ElapsedMillisecondsCappedAtATenth) {
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
    CPZScreen s;
    s.timer = new CPZHPC();
    s.timer->Start();
    Uint32 before = SDL_GetTicks();
    s.UpdateFrameTime();
    struct Case {
        unsigned int ms;
        float low;
    };
    const Case cases[] = {
        {0, 0.0f}, {50, 0.05f}, {99, 0.099f}, {100, 0.1f}, {150, 0.1f}, {2000, 0.1f}, {20, 0.02f},
    };
    for (const Case& c : cases) {
        // Moving the start back by ms has the same effect as waiting that long. Soon after
        // SDL_Init the tick count can be under 2000, so the unsigned subtraction may wrap; as long
        // as the elapsed time is taken by unsigned subtraction too, it still comes out right.
        s.timer->SetStart(s.timer->start - c.ms); // the clock jumps ahead by ms
        const Uint32 previous = before;
        // Taken before the update, so that passed in the next round covers the whole span since
        // the timer was last read and the upper bound cannot be too tight.
        before = SDL_GetTicks();
        s.UpdateFrameTime();
        // To the jump adds what really passed since the last update: at most
        // the ticks from before that update to after this one.
        const Uint32 passed = SDL_GetTicks() - previous;
        const float high = std::min(0.1f, static_cast<float>(c.ms + passed) * 0.001f);
        // The cap turns 150 and 2000 into 0.1. The last case, 20 ms right after 2000, fits under
        // its upper bound only if each update starts the measure anew.
        EXPECT_GE(s.frameTime, c.low) << c.ms;
        EXPECT_LE(s.frameTime, high + 1e-6f) << c.ms << " ms and " << passed << " ms that passed";
    }
    // There is no window in this test; with clearing off, BeginFrame() can still be run for the
    // frame time, which it updates itself.
    s.clearBackbuf = false;
    s.timer->SetStart(s.timer->start - 30);
    EXPECT_EQ(s.BeginFrame(), 0);
    EXPECT_GE(s.frameTime, 0.03f);
    SDL_Quit();
}

TEST(ScreenTimer, StartResetAndWait) {
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
    CPZHPC t;
    EXPECT_EQ(t.start, 0u);
    const Uint32 before = SDL_GetTicks();
    EXPECT_EQ(t.Start(), 0);
    // The timer started after before was taken, so it cannot show more than the ticks that have
    // passed since then.
    const unsigned int sinceStart = t.GetTime();
    EXPECT_LE(sinceStart, SDL_GetTicks() - before);
    EXPECT_GE(t.WaitUntil(20), 20u);
    t.SetStart(SDL_GetTicks() - 500);
    EXPECT_GE(t.GetTime(), 500u);
    t.Reset();
    EXPECT_EQ(t.start, 0u);
    SDL_Quit();
}

TEST(ScreenScreenshots, FirstFreeNumber) {
    const std::string dir = vtxtest::MakeTempDir("sshot_names");
    char path[1200];
    EXPECT_EQ(CPZScreen::FindScreenshotPath(dir.c_str(), path, sizeof path), 0);
    EXPECT_EQ(std::string(path), dir + "/sshot_0000.tga");
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/sshot_0000.tga", "x"));
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/sshot_0001.tga", "x"));
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/sshot_0003.tga", "x"));
    // Numbers 0, 1 and 3 are taken, so the gap at 2 is used rather than 4, the number after the
    // last.
    EXPECT_EQ(CPZScreen::FindScreenshotPath(dir.c_str(), path, sizeof path), 2);
    ASSERT_EQ(mkdir((dir + "/sshot_0002.tga").c_str(), 0700), 0); // no regular file
    EXPECT_EQ(CPZScreen::FindScreenshotPath(dir.c_str(), path, sizeof path), 2);
    vtxtest::RemoveTree(dir);
}

TEST(ScreenScreenshots, AllNumbersTakenWritesNothing) {
    const std::string dir = vtxtest::MakeTempDir("sshot_full");
    char path[1200];
    // Every four-digit number from 0000 to 9999 gets a file, which leaves nothing for the search
    // to return.
    for (int n = 0; n <= 9999; ++n) {
        snprintf(path, sizeof path, "%s/sshot_%04d.tga", dir.c_str(), n);
        FILE* f = fopen(path, "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    EXPECT_EQ(CPZScreen::FindScreenshotPath(dir.c_str(), path, sizeof path), -1);
    lstrcpyn(g_ScreenshotsDir, dir.c_str(), sizeof g_ScreenshotsDir);
    CPZScreen s;
    // No window is open here, so the call has to give up when the search fails, before it could
    // read any pixels.
    EXPECT_EQ(s.SaveScreenshot(), -1);
    vtxtest::RemoveTree(dir);
}

TEST(ScreenInit, NeedsTheWindowCaption) {
    CPZString* saved = g_WindowCaption;
    // The global is put back below, since later tests in the same program call Init() and need the
    // caption.
    g_WindowCaption = nullptr;
    CPZScreen s;
    EXPECT_EQ(s.Init(true, false), PZ_FAIL);
    EXPECT_EQ(s.renderer, nullptr);
    g_WindowCaption = saved;
}

TEST(ScreenEvents, WheelStepsAndWindowClose) {
    // SDL's dummy driver gives a working event queue without a display.
    const vtxtest::ScopedEnv env({{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(64, 64, 0, 0), nullptr);
    // With null, SDL_PollEvent() only tells whether something is pending; the second call takes it
    // off. Events from opening the window would otherwise mix with those pushed below.
    while (SDL_PollEvent(nullptr)) {
        SDL_Event drop;
        SDL_PollEvent(&drop);
    }
    EXPECT_EQ(PumpEvents(), 0); // nothing pending; no input object either

    CPZInput* saved = g_Input;
    g_Input = new CPZInput();
    auto push = [](Uint8 type, Uint8 button) {
        SDL_Event e;
        memset(&e, 0, sizeof e);
        e.type = type;
        e.button.type = type;
        e.button.button = button;
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    };
    // Two steps up and one down leave +1. The release of the wheel button and the press of the
    // left button must add nothing: SDL sends a press and a release for one wheel step, and
    // counting both would double it.
    push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP);
    push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP);
    push(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELUP);
    push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN);
    push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    EXPECT_EQ(PumpEvents(), 0);
    EXPECT_EQ(g_Input->wheel_pending, 1);
    EXPECT_EQ(SDL_PollEvent(nullptr), 0); // everything was taken off

    SDL_Event quit;
    memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    // The -1 stays if no exception arrives, so a missing shut-down fails the check.
    int code = -1;
    try {
        PumpEvents();
    } catch (const ShutDownCalled& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(GetMainWindowHandle(), nullptr);
    delete g_Input;
    g_Input = saved;
    SDL_Quit();
}

// ---- Drawing on a private X server with Mesa's software GL ----

using Shot = vtxtest::Screenshot;

struct Probe {
    const char* what;
    int x, y;
    int r, g, b;
    int tolerance;
};

void ExpectProbes(const Shot& shot, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        // The bounds are checked before At(), and a failed ASSERT leaves the function, so the
        // remaining probes of the list are not tried.
        ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < shot.w && p.y < shot.h) << p.what;
        const uint32_t c = shot.At(p.x, p.y);
        const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
        EXPECT_TRUE(std::abs(r - p.r) <= p.tolerance && std::abs(g - p.g) <= p.tolerance &&
                    std::abs(b - p.b) <= p.tolerance)
            << p.what << " at " << p.x << "," << p.y << ": got " << r << "," << g << "," << b
            << " want " << p.r << "," << p.g << "," << p.b;
    }
}

// In a 64 x 32 picture the last eight columns of the last eight rows are magenta, the key colour,
// which becomes transparent on loading. Sitting in one corner, the block shows whether a picture
// was mirrored or turned and not just moved.
uint32_t Quadrants(int x, int y) {
    if (x >= 56 && y >= 24)
        return 0xff00ff; // keyed out
    return x < 32 ? 0xff0000 : 0x00ff00;
}

class ScreenGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Larger than the default 800x600 and of a wider shape, so that full screen without a mode
        // switch has bars to show.
        vtxtest::GlWindow::StartServer(1280, 720);

        // The pictures reach the textures only through the packed archive.
        const std::string src = vtxtest::MakeTempDir("screen_pics");
        mkdir((src + "/gfx").c_str(), 0700);
        vtxtest::WriteFile(src + "/gfx/quad.bmp", vtxtest::MakeBmp(64, 32, Quadrants));
        // Alpha is the top byte: the upper half is solid blue, the lower left is white with alpha
        // 0, and the lower right is solid magenta. The magenta must stay, although the same colour
        // is keyed out of the BMP above.
        vtxtest::WriteFile(src + "/gfx/alpha.tga",
                           vtxtest::MakeTga32(32, 32, [](int x, int y) -> uint32_t {
                               if (y < 16)
                                   return 0xff0000ffu;
                               return x < 16 ? 0x00ffffffu : 0xffff00ffu;
                           }));
        vtxtest::WriteFile(src + "/gfx/frames.bmp",
                           vtxtest::MakeBmp(64, 16, [](int x, int) -> uint32_t {
                               // x / 16 picks the frame: four frames of 16 columns in red, green,
                               // blue and white, so that a drawn colour tells the frame number.
                               const uint32_t c[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
                               return c[x / 16];
                           }));
        vtxtest::WriteFile(src + "/gfx/white.bmp",
                           vtxtest::MakeBmp(16, 16, [](int, int) -> uint32_t { return 0xffffff; }));
        vtxtest::WriteFile(
            src + "/gfx/blocks.jpg",
            vtxtest::ReadFile(std::string(VTX_SOURCE_DIR) + "/tests/fixtures/images/blocks.jpg"));
        archiveDir_ = vtxtest::MakeTempDir("screen_archive");
        const std::string archive = archiveDir_ + "/pics.dat";
        vtxtest::ProcessResult r =
            vtxtest::RunProcess({std::string(VTX_BINARY_DIR) + "/vtxpack/vtxpack", src, archive});
        vtxtest::RemoveTree(src);
        // A failure is only recorded here; SetUp() turns it into a failed test before a window is
        // opened.
        archiveOpen_ = r.status == 0 && pkio_open_archive(archive.c_str(), -1) == PKIO_OK;
    }
    static void TearDownTestSuite() {
        pkio_close_all();
        vtxtest::RemoveTree(archiveDir_);
        vtxtest::GlWindow::StopServer();
    }

    void SetUp() override {
        ASSERT_TRUE(archiveOpen_) << "picture archive not made";
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
    }

    void TearDown() override {
        // Objects are built on sheets, so they go first, and the textures and sheets go before
        // window_.End() while the window is still there.
        objects_.clear();
        sheets_.clear();
        textures_.clear();
        window_.End();
    }

    void OpenScreen(const std::string& cfg) {
        window_.OpenScreen("Grab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n" + cfg);
    }

    CPZTexture* Texture(const char* path) {
        // The vector holds pointers, so the raw pointers returned earlier stay valid when it
        // grows. A failed load still returns a texture, which is why tests check HasFailure()
        // before they draw with it.
        textures_.emplace_back(new CPZTexture());
        EXPECT_EQ(textures_.back()->Load(path, PZ_COLOUR_KEY), 0) << path;
        return textures_.back().get();
    }

    CPZSprite* Sheet(const char* path, int count) {
        sheets_.emplace_back(new CPZSprite());
        EXPECT_EQ(sheets_.back()->Load(path, count, -1, -1), 0) << path;
        return sheets_.back().get();
    }

    CPZSpriteObject* Object(CPZSprite* sheet) {
        objects_.emplace_back(new CPZSpriteObject(sheet));
        return objects_.back().get();
    }

    // Screenshots take the lowest free number, so a test has to ask for 0, 1 and 2 in the order in
    // which it makes them.
    Shot Screenshot(int wantNumber) { return window_.Shot(wantNumber); }

    std::string Log() const { return window_.Log(); }

    static bool archiveOpen_;
    static std::string archiveDir_;
    vtxtest::GlWindow window_{"Vortaxe screen test"};
    std::vector<std::unique_ptr<CPZSpriteObject>> objects_;
    std::vector<std::unique_ptr<CPZSprite>> sheets_;
    std::vector<std::unique_ptr<CPZTexture>> textures_;
};

bool ScreenGL::archiveOpen_ = false;
std::string ScreenGL::archiveDir_;

TEST_F(ScreenGL, WindowSceneOfEveryBlit) {
    OpenScreen("");
    EXPECT_NE(Log().find("- Video mode 800 * 600 (windowed) set -> 800 * 600.\n"),
              std::string::npos)
        << Log();
    EXPECT_EQ(g_Screen->viewX, 0);
    EXPECT_EQ(g_Screen->viewW, 800);
    EXPECT_EQ(g_Screen->viewH, 600);
    ASSERT_NE(g_Screen->renderer, nullptr);

    CPZTexture* quad = Texture("gfx/quad.bmp");
    CPZTexture* alpha = Texture("gfx/alpha.tga");
    CPZTexture* jpeg = Texture("gfx/blocks.jpg");
    CPZSprite* frames = Sheet("gfx/frames.bmp", 4);
    CPZSprite* white = Sheet("gfx/white.bmp", 1);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(jpeg->imageW, 64);
    EXPECT_EQ(frames->frameW, 16);

    // The animation steps one frame per frame of 60 ms at 50 ms per frame.
    frames->frameTimeMin = frames->frameTimeMax = 0.05f;
    CPZSpriteObject* anim = Object(frames);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        g_Screen->timer->SetStart(g_Screen->timer->start - 60);
        g_Screen->BeginFrame();
        EXPECT_GE(g_Screen->frameTime, 0.06f);
        EXPECT_LE(g_Screen->frameTime, 0.1f);
        EXPECT_EQ(anim->Update(), 1);
        seen.push_back(anim->frame);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));

    g_Screen->BeginFrame();
    const CPZRect whole = {0, 0, 64, 32};
    const CPZRect mirrorInto = {400, 20, 464, 52};
    EXPECT_TRUE(quad->dirty);
    EXPECT_EQ(quad->uploadedW, 0);
    quad->BltAt(20, 20, nullptr, 0xffffffffu, 0);
    EXPECT_FALSE(quad->dirty); // uploaded on its first draw
    EXPECT_EQ(quad->uploadedW, 64);
    EXPECT_EQ(quad->uploadedH, 32);
    quad->BltScaled(120, 20, nullptr, 2.0f, 0xffffffffu, 0);
    // With no pivot the picture turns about its centre (332,36): 64 x 32 becomes 32 x 64 and
    // covers x 316 to 347 and y 4 to 67. The turn is counter-clockwise, so the left, red half ends
    // up below and the keyed corner at the top right.
    quad->BltRotated(300, 20, &whole, 1.0f, 1.0f, float(M_PI / 2), nullptr, 0xffffffffu, 0);
    quad->Blt(&mirrorInto, nullptr, 0xffffffffu, PZ_FLIP_H);
    // The tint multiplies the picture: 255 * 128 / 255 turns the red into 128.
    quad->BltAt(20, 120, nullptr, 0xff808080u, 0);
    jpeg->BltAt(500, 20, nullptr, 0xff00ff00u, 0);
    jpeg->BltAt(500, 80, nullptr, 0xffffffffu, 0);
    alpha->BltAt(600, 20, nullptr, 0xffffffffu, 0);
    anim->x = 200;
    anim->y = 200;
    // The object's current frame is 3, the white one, after the three updates; -1 draws it, and so
    // does 99.
    anim->Draw(-1);
    anim->x = 240;
    anim->Draw(99); // outside the sheet: the current frame
    anim->x = 280;
    anim->Draw(1);

    white->blendMode = 1;
    CPZSpriteObject* glow = Object(white);
    // Over the black background an added white of 255 * 128 / 255 gives 128.
    glow->colour = 0x80ffffffu;
    glow->x = 20;
    glow->y = 200;
    glow->Draw(-1);
    glow->colour = 0x80ffff64u; // red 100 at alpha 128 becomes 50
    glow->x = 60;
    glow->DrawScaled(2.0f, 2.0f, -1);
    // The collision view stretches the editor's panel picture over the boxes.
    CLevelEditor editor;
    editor.panelTexture = Texture("gfx/white.bmp");
    CLevelEditor* savedEditor = g_LevelEditor;
    g_LevelEditor = &editor;
    CPZSpriteObject* boxed = Object(frames);
    boxed->x = 300.5f;
    boxed->y = 300;
    // A frame is 16 wide, so the box that begins at 300 still covers 316 but not 318.
    boxed->DrawCollision(0xff0000ffu);
    g_LevelEditor = savedEditor;
    // textures_ owns this picture, so the editor lets go of it before it goes out of scope.
    editor.panelTexture = nullptr;

    // The additive draws above change the blend function; ordinary alpha blending must be back for
    // whatever is drawn next.
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);

    const Shot shot = Screenshot(0);
    ASSERT_EQ(shot.w, 800);
    ASSERT_EQ(shot.h, 600);
    ExpectProbes(shot, {
                           {"cleared", 5, 5, 0, 0, 0, 1},
                           {"plain red half", 30, 30, 255, 0, 0, 1},
                           {"plain green half", 70, 30, 0, 255, 0, 1},
                           {"plain keyed block", 79, 47, 0, 0, 0, 1},
                           {"scaled red", 140, 40, 255, 0, 0, 1},
                           {"scaled green", 230, 40, 0, 255, 0, 1},
                           {"scaled keyed block", 240, 76, 0, 0, 0, 1},
                           {"scaled right of its end", 252, 40, 0, 0, 0, 1},
                           {"rotated red below the centre", 325, 56, 255, 0, 0, 1},
                           {"rotated green above", 325, 14, 0, 255, 0, 1},
                           {"rotated keyed corner", 344, 8, 0, 0, 0, 1},
                           {"rotated not wider than turned", 352, 36, 0, 0, 0, 1},
                           {"mirrored green left", 410, 30, 0, 255, 0, 1},
                           {"mirrored red right", 450, 30, 255, 0, 0, 1},
                           {"mirrored keyed block left", 404, 48, 0, 0, 0, 1},
                           {"mirrored stays in its rectangle", 467, 30, 0, 0, 0, 1},
                           {"grey tint", 30, 130, 128, 0, 0, 2},
                           {"green tint on white", 556, 44, 0, 255, 0, 12},
                           {"green tint on red", 510, 30, 0, 0, 0, 12},
                           {"jpeg red", 510, 90, 255, 0, 0, 12},
                           {"jpeg blue", 540, 90, 0, 0, 255, 12},
                           {"jpeg white", 556, 104, 255, 255, 255, 12},
                           {"tga opaque blue", 610, 25, 0, 0, 255, 1},
                           {"tga alpha zero", 605, 45, 0, 0, 0, 1},
                           {"tga magenta kept", 625, 45, 255, 0, 255, 1},
                           {"animated frame 3", 208, 208, 255, 255, 255, 1},
                           {"frame 99 is the current one", 248, 208, 255, 255, 255, 1},
                           {"frame 1", 288, 208, 0, 255, 0, 1},
                           {"collision box", 302, 302, 255, 0, 0, 1},
                           {"collision box right edge inclusive", 316, 316, 255, 0, 0, 1},
                           {"collision box ends", 318, 302, 0, 0, 0, 1},
                           {"hot spot marker", 308, 308, 255, 200, 78, 3},
                           {"additive white at alpha 128", 28, 208, 128, 128, 128, 1},
                           {"additive red 100 at alpha 128", 75, 215, 50, 128, 128, 1},
                       });
    g_Screen->Flip();
}

// Start-up resolves the table before any window: the probe's own context is
// gone afterwards and none is current, and the window then opened draws
// with a context of its own.
TEST_F(ScreenGL, ResolvingAtStartUpLeavesNoContextForTheWindowToFind) {
    auto currentContext = reinterpret_cast<void* (*)()>(g_GL.glXGetCurrentContext);
    ASSERT_NE(currentContext, nullptr);
    // The check after the probe means something only if no context is current beforehand.
    ASSERT_EQ(currentContext(), nullptr) << "a context before any window";
    ASSERT_EQ(tfp_gl_resolve(0, tfp_gl_get_handle(), nullptr), 1);
    EXPECT_NE(tfp_gl_get_renderer(), nullptr);
    EXPECT_EQ(currentContext(), nullptr) << "the probe left its context current";

    OpenScreen("");
    EXPECT_NE(currentContext(), nullptr);
    CPZTexture* quad = Texture("gfx/quad.bmp");
    ASSERT_FALSE(HasFailure());
    g_Screen->BeginFrame();
    quad->BltAt(20, 20, nullptr, 0xffffffffu, 0);
    ExpectProbes(Screenshot(0), {{"the picture's red half", 30, 30, 255, 0, 0, 1},
                                 {"its green half", 70, 30, 0, 255, 0, 1}});
    g_Screen->Flip();
}

// Nothing is depth-tested or stencilled: the window has neither buffer, in a
// window and after a switch to full screen and back (a new context each).
TEST_F(ScreenGL, TheWindowHasNoDepthOrStencilBuffer) {
    OpenScreen("");
    auto bits = [](GLenum which) {
        // The -1 stays if the query fails, so an error cannot pass for zero bits.
        GLint n = -1;
        glGetIntegerv(which, &n);
        return n;
    };
    EXPECT_EQ(bits(GL_DEPTH_BITS), 0);
    EXPECT_EQ(bits(GL_STENCIL_BITS), 0);
    ASSERT_EQ(g_Screen->ToggleFullscreen(), 0);
    ASSERT_EQ(g_Screen->ToggleFullscreen(), 0);
    EXPECT_EQ(bits(GL_DEPTH_BITS), 0);
    EXPECT_EQ(bits(GL_STENCIL_BITS), 0);
}

TEST_F(ScreenGL, WiderFullScreenKeepsTheAspectWithBars) {
    // Without a mode switch the desktop keeps its 1280x720, and the logical 800x600 picture is
    // scaled into the middle.
    OpenScreen("Windowed 0\nSwitch_Mode 0\n");
    EXPECT_FALSE(g_Screen->windowed);
    EXPECT_EQ(g_Screen->desktopW, 1280);
    EXPECT_NE(Log().find("- Video mode 800 * 600 (fullscreen) set -> 1280 * 720.\n"),
              std::string::npos)
        << Log();
    EXPECT_EQ(g_Screen->viewX, 160);
    EXPECT_EQ(g_Screen->viewY, 0);
    EXPECT_EQ(g_Screen->viewW, 960);
    EXPECT_EQ(g_Screen->viewH, 720);
    EXPECT_EQ(g_Screen->width, 800);

    CPZTexture* white = Texture("gfx/white.bmp");
    CPZTexture* quad = Texture("gfx/quad.bmp");
    ASSERT_FALSE(HasFailure());
    auto scene = [&]() {
        g_Screen->BeginFrame();
        const CPZRect all = {0, 0, 800, 600};
        white->Blt(&all, nullptr, 0xffffffffu, 0);
        quad->BltAt(700, 500, nullptr, 0xffffffffu, 0);
    };
    scene();
    // The bars are outside the viewport: read the window itself.
    std::vector<uint32_t> row(1280);
    // Row 360 crosses the middle of the window. The view covers x 160 to 1119, so 80 and 1200 lie
    // in the bars, and 170 and 1110 just inside the picture. The row has to be read before Flip(),
    // because a swap leaves the back buffer's contents undefined.
    glReadPixels(0, 360, 1280, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, row.data());
    EXPECT_EQ(row[80] & 0xffffff, 0u) << "left bar";
    EXPECT_EQ(row[1200] & 0xffffff, 0u) << "right bar";
    EXPECT_EQ(row[170] & 0xffffff, 0xffffffu) << "picture";
    EXPECT_EQ(row[1110] & 0xffffff, 0xffffffu) << "picture";

    // Logical pixels are 1.2 window pixels.
    const Shot shot = Screenshot(0);
    // The screenshot holds the view, not the window: 960 wide, without the bars. Logical 710 is
    // therefore found at 710 * 1.2 = 852, with no offset of 160.
    ASSERT_EQ(shot.w, 960);
    ASSERT_EQ(shot.h, 720);
    ExpectProbes(shot, {
                           {"logical top-left", 4, 4, 255, 255, 255, 1},
                           {"logical bottom-right", 955, 715, 255, 255, 255, 1},
                           {"red at logical 710,510", 852, 612, 255, 0, 0, 2},
                           {"green at logical 750,510", 900, 612, 0, 255, 0, 2},
                       });
    g_Screen->Flip();

    // Back to a window: the textures get new names and draw again.
    EXPECT_EQ(g_Screen->ToggleFullscreen(), 0);
    EXPECT_TRUE(g_Screen->windowed);
    EXPECT_EQ(g_Screen->viewW, 800);
    // A new mode brings a new GL context, so the texture already has a name there, but its pixels
    // go up at the next draw.
    EXPECT_NE(quad->glName, 0u);
    EXPECT_TRUE(quad->dirty);
    scene();
    const Shot again = Screenshot(1);
    ASSERT_EQ(again.w, 800);
    ExpectProbes(again, {
                            {"white after the switch", 10, 10, 255, 255, 255, 1},
                            {"red after the switch", 710, 510, 255, 0, 0, 1},
                        });
    g_Screen->Flip();
}

TEST_F(ScreenGL, FailedSwitchKeepsTheWindowAndItsTextures) {
    OpenScreen("");
    CPZTexture* quad = Texture("gfx/quad.bmp");
    ASSERT_FALSE(HasFailure());
    g_Screen->BeginFrame();
    quad->BltAt(10, 10, nullptr, 0xffffffffu, 0);
    g_Screen->Flip();

    // One refusal hits the full-screen attempt; the return to a window is the second attempt and
    // gets through. The count of 0 afterwards shows that the refusal was used.
    g_refuseModes = 1;
    EXPECT_EQ(g_Screen->ToggleFullscreen(), PZ_FAIL);
    EXPECT_EQ(g_refuseModes, 0);
    EXPECT_TRUE(g_Screen->windowed);
    EXPECT_EQ(g_Screen->viewW, 800);
    EXPECT_NE(
        Log().find(
            "! CPZScreen::Init: Unable to set video mode 800 x 600 (mode refused by the test). !\n"
            "- CPZScreen::Init: the mode was asked for with OpenGL on display \""),
        std::string::npos)
        << Log();
    EXPECT_NE(quad->glName, 0u);
    g_Screen->BeginFrame();
    // Drawing has to work in the restored window, so the textures must be usable there after the
    // failed switch.
    quad->BltAt(10, 10, nullptr, 0xffffffffu, 0);
    ExpectProbes(Screenshot(0), {{"red still drawn", 20, 20, 255, 0, 0, 1},
                                 {"green still drawn", 60, 20, 0, 255, 0, 1}});
    g_Screen->Flip();

    // Refused both ways the first mode also fails Init.
    delete g_Screen;
    // The single refusal is enough here, as Init() reports failure instead of getting through with
    // another attempt. The new object takes the deleted one's place, so g_Screen does not dangle
    // when TearDown() runs.
    g_refuseModes = 1;
    g_Screen = new CPZScreen();
    EXPECT_EQ(g_Screen->Init(true, false), PZ_FAIL);
    EXPECT_EQ(g_Screen->renderer, nullptr);
}

// A picture read from a file holds the file's bytes, not its pixels, until a
// reader asks; the pixels it then decodes are the ones LoadPixels makes, and
// from then on they stay, so writes reach the next upload.
TEST_F(ScreenGL, FilePicturesKeepTheirPixelsOnlyForReaders) {
    OpenScreen("");
    CPZTexture* quad = Texture("gfx/quad.bmp");
    CPZTexture* jpeg = Texture("gfx/blocks.jpg");
    ASSERT_FALSE(HasFailure());
    for (CPZTexture* t : {quad, jpeg}) {
        EXPECT_EQ(t->surface, nullptr);
        EXPECT_TRUE(t->Loaded());
    }
    EXPECT_EQ(quad->paddedW, 64);
    EXPECT_EQ(quad->paddedH, 32);

    g_Screen->BeginFrame();
    quad->BltAt(10, 10, nullptr, 0xffffffffu, 0);
    jpeg->BltAt(100, 10, nullptr, 0xffffffffu, 0);
    EXPECT_FALSE(quad->dirty);
    EXPECT_EQ(quad->uploadedW, 64);
    EXPECT_EQ(quad->surface, nullptr); // let go after the upload
    EXPECT_EQ(jpeg->surface, nullptr);
    ExpectProbes(Screenshot(0), {{"red", 20, 20, 255, 0, 0, 1}, {"green", 60, 20, 0, 255, 0, 1}});
    g_Screen->Flip();

    // Every pixel as LoadPixels decodes the same file, padding included;
    // reading leaves the upload as it was.
    CPZTexture fromBytes;
    const std::string jpegBytes =
        vtxtest::ReadFile(std::string(VTX_SOURCE_DIR) + "/tests/fixtures/images/blocks.jpg");
    ASSERT_EQ(fromBytes.LoadPixels(jpegBytes.data(), jpegBytes.size(), "blocks", PZ_COLOUR_KEY), 0);
    // Mismatches are summed, each comparison adding 0 or 1, so a bad decode gives one failure with
    // a count instead of thousands of lines.
    int differ = 0;
    for (int y = 0; y < fromBytes.paddedH; ++y)
        for (int x = 0; x < fromBytes.paddedW; ++x)
            differ += jpeg->GetPixel(x, y, true) != fromBytes.GetPixel(x, y, true);
    EXPECT_EQ(differ, 0);
    // Reading decodes the pixels again but must not ask for a new upload, since the texture
    // already holds the same picture.
    EXPECT_FALSE(jpeg->dirty);
    EXPECT_EQ(jpeg->uploadedW, 64);
    // Red is in the lowest byte and alpha in the highest, so opaque red reads as 0xff0000ff; a
    // keyed pixel is 0 in colour and alpha alike.
    EXPECT_EQ(quad->GetPixel(63, 31, false), 0u); // keyed out
    EXPECT_EQ(quad->GetPixel(0, 0, false), 0xff0000ffu);

    // A written pixel survives the next upload and the one after a new mode.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(quad->PutPixel(x, y, 0, 0, 255, 255, true), 0);
    // PutPixel() changes the pixels in memory; the flag makes the next draw upload them. The block
    // covers rows 0 to 15, so with the picture at (10,10) the screen is blue at y 15, and still
    // red at y 35, which is row 25.
    quad->dirty = true;
    g_Screen->BeginFrame();
    quad->BltAt(10, 10, nullptr, 0xffffffffu, 0);
    ASSERT_NE(quad->surface, nullptr);
    ExpectProbes(Screenshot(1),
                 {{"written blue", 20, 15, 0, 0, 255, 1}, {"red below it", 20, 35, 255, 0, 0, 1}});
    g_Screen->Flip();
    // Two switches lead back to a window with a new context. The written picture must then come
    // from its kept pixels, as the file would bring the red back, while the JPEG can be decoded
    // from its bytes again.
    EXPECT_EQ(g_Screen->ToggleFullscreen(), 0);
    EXPECT_EQ(g_Screen->ToggleFullscreen(), 0);
    ASSERT_TRUE(g_Screen->windowed);
    g_Screen->BeginFrame();
    quad->BltAt(10, 10, nullptr, 0xffffffffu, 0);
    jpeg->BltAt(100, 10, nullptr, 0xffffffffu, 0);
    ExpectProbes(Screenshot(2), {{"blue after the switch", 20, 15, 0, 0, 255, 1},
                                 {"green after the switch", 60, 20, 0, 255, 0, 1}});
    g_Screen->Flip();

    // A picture the file is no smaller than keeps its pixels from the start.
    CPZTexture* alpha = Texture("gfx/alpha.tga");
    ASSERT_FALSE(HasFailure());
    EXPECT_NE(alpha->surface, nullptr);
    alpha->Free();
    EXPECT_FALSE(alpha->Loaded());
}

TEST_F(ScreenGL, MirroredRotationKeepsRectangleAndPivotPoint) {
    OpenScreen("");
    CPZTexture* quad = Texture("gfx/quad.bmp");
    ASSERT_FALSE(HasFailure());
    // A 32 x 16 part: red left half, green right half; pivot (8, 8) is red.
    const CPZRect part = {16, 0, 48, 16};
    // The pivot is given in pixels of the part, and mirrored it lies 32 - 8 = 24 from the left
    // edge. In the half turn at x 440 it stays at 464, and the green half, which was 8 to 24
    // pixels to its left, ends up as far to its right, at 472 to 488.
    const float pivot[2] = {8, 8};
    struct Case {
        const char* name;
        int x, y, flags;
        float angle;
        std::vector<Probe> probes;
    };
    const float quarter = float(M_PI / 2);
    const std::vector<Case> cases = {
        {"plain",
         40,
         40,
         0,
         0.0f,
         {{"red", 44, 48, 255, 0, 0, 1},
          {"green", 68, 48, 0, 255, 0, 1},
          {"right end", 73, 48, 0, 0, 0, 1}}},
        {"mirrored: same rectangle",
         140,
         40,
         PZ_FLIP_H,
         0.0f,
         {{"green left", 144, 48, 0, 255, 0, 1},
          {"red right", 168, 48, 255, 0, 0, 1},
          {"not left of x", 137, 48, 0, 0, 0, 1},
          {"right end", 173, 48, 0, 0, 0, 1}}},
        // Unmirrored the pivot sits at (x + 8, y + 8); a quarter turn puts
        // the green half above it.
        {"quarter turn",
         240,
         100,
         0,
         quarter,
         {{"pivot red", 248, 108, 255, 0, 0, 1},
          {"green above", 248, 92, 0, 255, 0, 1},
          {"nothing below", 248, 124, 0, 0, 0, 1}}},
        // Mirrored, the same picture point lies at (x + 24, y + 8); the
        // turn keeps it there and the green half goes below.
        {"mirrored quarter turn",
         340,
         100,
         PZ_FLIP_H,
         quarter,
         {{"pivot red", 364, 108, 255, 0, 0, 1},
          {"green below", 364, 124, 0, 255, 0, 1},
          {"nothing above", 364, 92, 0, 0, 0, 1}}},
        {"mirrored half turn",
         440,
         100,
         PZ_FLIP_H,
         float(M_PI),
         {{"red on the pivot", 464, 108, 255, 0, 0, 1},
          {"green past it", 484, 108, 0, 255, 0, 1},
          {"left part empty", 444, 108, 0, 0, 0, 1}}},
    };
    g_Screen->BeginFrame();
    for (const Case& c : cases)
        quad->BltRotated(c.x, c.y, &part, 1.0f, 1.0f, c.angle, pivot, 0xffffffffu, c.flags);

    // A sprite object that faces the other way stays where it was.
    CPZSprite* sheet = Sheet("gfx/quad.bmp", 2); // two 32 x 32 frames
    ASSERT_FALSE(HasFailure());
    // Frame 0 is the left 32 columns, red throughout, so green would mean that the neighbouring
    // frame was drawn. Mirrored, the object must still fill x 40 to 71, which the black probes at
    // 37 and 75 enclose.
    CPZSpriteObject* o = Object(sheet);
    o->x = 40;
    o->y = 200;
    o->flip = PZ_FLIP_H;
    o->DrawRotated(1.0f, 1.0f, 0);
    o->flip = 0;
    o->x = 140;
    o->DrawRotated(1.0f, 1.0f, 0);

    const Shot shot = Screenshot(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectProbes(shot, c.probes);
    }
    ExpectProbes(shot, {
                           {"object mirrored inside its frame", 44, 204, 255, 0, 0, 1},
                           {"object mirrored right end", 68, 228, 255, 0, 0, 1},
                           {"object mirrored not left of x", 37, 210, 0, 0, 0, 1},
                           {"object mirrored not right of its frame", 75, 210, 0, 0, 0, 1},
                           {"object plain", 144, 204, 255, 0, 0, 1},
                       });
    g_Screen->Flip();
}

TEST_F(ScreenGL, ScreenshotWriteFailuresAreReported) {
    OpenScreen("");
    g_Screen->BeginFrame();
    const std::string shots = window_.Dir() + "/screenshots";
    // A link to a device under the first free name is refused and left as it is.
    ASSERT_EQ(symlink("/dev/full", (shots + "/sshot_0000.tga").c_str()), 0);
    // The count runs on for the whole program, so the checks compare with the value before the
    // first failure.
    const int errors = GetLogErrorCount();
    EXPECT_EQ(g_Screen->SaveScreenshot(), -1);
    EXPECT_EQ(GetLogErrorCount(), errors + 1);
    EXPECT_NE(std::string(g_LastError).find("sshot_0000.tga (it is a device)"), std::string::npos)
        << g_LastError;
    struct stat st;
    // lstat() looks at the link itself; stat() would follow it to the device and could not tell
    // whether the link is still there.
    ASSERT_EQ(lstat((shots + "/sshot_0000.tga").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(unlink((shots + "/sshot_0000.tga").c_str()), 0);

    // A missing directory is the second kind of failure and adds one more error.
    lstrcpyn(g_ScreenshotsDir, (window_.Dir() + "/no/such/dir").c_str(), sizeof g_ScreenshotsDir);
    EXPECT_EQ(g_Screen->SaveScreenshot(), -1);
    EXPECT_EQ(GetLogErrorCount(), errors + 2);

    lstrcpyn(g_ScreenshotsDir, shots.c_str(), sizeof g_ScreenshotsDir);
    // With the directory set back and the link gone, the same screen saves again, so a failure
    // leaves nothing behind that blocks the next attempt.
    EXPECT_EQ(g_Screen->SaveScreenshot(), 0);
}

} // namespace
