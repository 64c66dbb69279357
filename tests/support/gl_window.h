// The one fixture of every test program that opens a GL window in its own
// process: the program's private Xvfb (Mesa's software GL), the window's
// settings, log and caption, the screen, its screenshots and the artifacts
// directory that keeps them when a test fails. Linking it also turns off
// LeakSanitizer's exit scan for the program: Mesa keeps worker threads and
// allocations in modules that are unloaded before exit, which the scan cannot
// name or crashes on. Programs without a window keep leak checking.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/screenshot.h"

class CPZString;

namespace vtxtest {

class XvfbServer;

class GlWindow {
public:
    // Starts this program's X server (width x height, once; later calls reuse
    // it), points the process at it and loads the GL entry points.
    static void StartServer(int width = 1024, int height = 768);
    static void StopServer();

    explicit GlWindow(const std::string& caption);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Fresh directory test-artifacts/<program>/<test> with screenshots and
    // game.log, the caption, SDL video. A fatal failure when the server or GL
    // is missing.
    void Begin();
    // Writes settings as game.cfg (the settings file) and opens g_Screen;
    // forceWindowed as CPZScreen::Init takes it.
    void OpenScreen(const std::string& settings, bool forceWindowed = false);
    // Closes the screen, SDL and the log; the directory stays when the test failed.
    void End();

    // Saves screenshot number (expected) and reads it back.
    Screenshot Shot(int number);
    void Shot(int number, Screenshot& shot);
    std::string Log() const;
    const std::string& Dir() const { return dir_; }

    static XvfbServer* Server();

private:
    std::string caption_;
    std::unique_ptr<CPZString> captionText_;
    std::string dir_;
    bool begun_ = false;
};

// Warps the system mouse to a position in the window and waits until SDL
// sees it there (the menu's frame takes its cursor from it); a failure when
// it never does.
void MoveMouse(int x, int y);

// A fixture whose test suite starts the program's X server and stops it.
class GlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GlWindow::StartServer(1024, 768); }
    static void TearDownTestSuite() { GlWindow::StopServer(); }
};

} // namespace vtxtest
