/*
 * Keeps one window per process: a second open reuses it and ignores the new caption and settings.
 * Closing resets the pointer, so a later open starts afresh.
 */
#include "bench/bench_window.h"

#include <memory>

#include "engine/screen.h"
#include "tests/support/gl_window.h"

namespace vtxbench {

namespace {

std::unique_ptr<vtxtest::GlWindow> s_window;

} // namespace

bool OpenBenchWindow(const std::string& caption, const std::string& settings) {
    if (!s_window) {
        vtxtest::GlWindow::StartServer(1024, 768);
        s_window.reset(new vtxtest::GlWindow(caption));
        s_window->Begin();
        // The fixture reports trouble through GoogleTest, so the test's failure state is read
        // here.
        if (::testing::Test::HasFatalFailure())
            return false;
        s_window->OpenScreen(settings);
    }
    return g_Screen && g_Screen->width > 0;
}

void CloseBenchWindow() {
    if (!s_window)
        return;
    s_window->End();
    s_window.reset();
    vtxtest::GlWindow::StopServer();
}

} // namespace vtxbench
