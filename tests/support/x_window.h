// Driving and reading back a program's window under a test's Xvfb: xdotool
// with a display, and the window's pixels read with XGetImage.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/pixels.h"
#include "tests/support/test_env.h"

namespace vtxtest {

// Runs xdotool on the display: its status and output.
ProcessResult RunXdoTool(const std::string& display, const std::vector<std::string>& args,
                         int timeout = 20);
// The same; the first line of its output.
std::string XdoTool(const std::string& display, const std::vector<std::string>& args,
                    int timeout = 20);

// A window's pixels (0xRRGGBB, top row first), read with PixelReads.
struct WindowPicture : PixelReads<WindowPicture> {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Reads the window (an X id in decimal) from the screen; false when it cannot.
bool GrabWindow(const std::string& display, const std::string& id, WindowPicture& out);

// Keeps a picture as a binary PPM.
bool WritePpm(const std::string& path, const WindowPicture& pic);

// Asks the window to close as a window manager's close button does
// (WM_DELETE_WINDOW); false when the display cannot be opened.
bool SendDeleteWindow(const std::string& display, const std::string& id);

// Gives the input focus to the window (an X id in decimal; empty: to the
// window under the pointer, away from every program's own) as a window
// manager does; false when the display cannot be opened.
bool SetInputFocus(const std::string& display, const std::string& id);

} // namespace vtxtest
