/*
 * Keeps one X server for the whole process and, for each test, sets up and tears down the engine
 * globals that a GL window needs. StartServer comes first, then Begin, OpenScreen and Shot; End
 * closes what they opened in reverse order. The server and the GL flag are shared by all fixture
 * objects, and the screen, caption and paths are engine globals, so only one window can be in use
 * at a time.
 */
#include "tests/support/gl_window.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "platform/tfp_gl.h"
#include "tests/support/test_env.h"

// The leak switch of window programs (see the header): only programs that
// use this fixture link this definition.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace vtxtest {

namespace {

XvfbServer* s_server = nullptr;
bool s_glLoaded = false;

std::string ProgramName() {
    char path[PATH_MAX];
    // readlink writes no terminator, so one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "window_test";
    path[n] = '\0';
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

void GlWindow::StartServer(int width, int height) {
    if (s_server)
        return;
    // The pointer is set before the start can fail: later calls do not try again, and Begin
    // reports the empty display.
    s_server = new XvfbServer();
    atexit(StopServer); // a server left by a suite ends with the program
    if (!s_server->Start(width, height))
        return;
    s_server->UseInThisProcess();
    s_glLoaded = tfp_gl_load() != nullptr;
}

void GlWindow::StopServer() {
    delete s_server;
    s_server = nullptr;
    s_glLoaded = false;
}

XvfbServer* GlWindow::Server() {
    return s_server;
}

GlWindow::GlWindow(const std::string& caption) : caption_(caption) {}

GlWindow::~GlWindow() {
    End();
}

void GlWindow::Begin() {
    ASSERT_TRUE(s_server && !s_server->Display().empty()) << "Xvfb did not start";
    ASSERT_TRUE(s_glLoaded) << "GL entry points not loaded";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = BinaryDir() + "/test-artifacts/" + ProgramName() + "/" + (test ? test->name() : "suite");
    RemoveTree(dir_);
    ASSERT_EQ(RunProcess({"/bin/mkdir", "-p", dir_ + "/screenshots"}).status, 0);
    // From here End has work to do, so it also cleans up when a later step fails.
    begun_ = true;
    lstrcpyn(g_ScreenshotsDir, (dir_ + "/screenshots").c_str(), sizeof g_ScreenshotsDir);
    StartLog((dir_ + "/game.log").c_str(), 2);
    captionText_.reset(new CPZString(caption_.c_str()));
    g_WindowCaption = captionText_.get();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
}

void GlWindow::OpenScreen(const std::string& settings, bool forceWindowed) {
    ASSERT_TRUE(begun_) << "GlWindow::Begin first";
    ASSERT_TRUE(WriteFile(dir_ + "/game.cfg", settings));
    ProfileCacheFree();
    lstrcpyn(g_IniPath, (dir_ + "/game.cfg").c_str(), sizeof g_IniPath);
    // A test may open the screen again with other settings; the earlier screen goes first.
    delete g_Screen;
    g_Screen = new CPZScreen();
    ASSERT_EQ(g_Screen->Init(forceWindowed, false), 0) << Log();
}

void GlWindow::End() {
    if (!begun_)
        return;
    begun_ = false;
    delete g_Screen;
    g_Screen = nullptr;
    SDL_Quit();
    // The global only borrows the text that captionText_ owns, so it is cleared before the text is
    // freed.
    g_WindowCaption = nullptr;
    captionText_.reset();
    StopLog();
    if (!::testing::Test::HasFailure())
        RemoveTree(dir_);
}

Screenshot GlWindow::Shot(int number) {
    Screenshot shot;
    Shot(number, shot);
    return shot;
}

void GlWindow::Shot(int number, Screenshot& shot) {
    // Without a screen the result is -1, which matches no shot number from 0 up. Number 7 is read
    // back from /sshot_0007.tga.
    EXPECT_EQ(g_Screen ? g_Screen->SaveScreenshot() : -1, number);
    char name[32];
    snprintf(name, sizeof name, "/sshot_%04d.tga", number);
    EXPECT_TRUE(ReadScreenshot(dir_ + "/screenshots" + name, shot)) << name;
}

std::string GlWindow::Log() const {
    return ReadFile(dir_ + "/game.log");
}

void MoveMouse(int x, int y) {
    SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
    // Up to 400 looks 5 ms apart, about 2 seconds in all; SDL's mouse state follows only as events
    // are pumped.
    for (int i = 0; i < 400; i++) {
        SDL_PumpEvents();
        int mx = -1, my = -1;
        SDL_GetMouseState(&mx, &my);
        if (mx == x && my == y)
            return;
        usleep(5000);
    }
    FAIL() << "the mouse did not reach " << x << "," << y;
}

} // namespace vtxtest
