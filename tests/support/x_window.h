// Driving and reading back a program's window under a test's Xvfb: xdotool
// with a display, and the window's pixels read with XGetImage.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/pixels.h"

namespace vtxtest {

// Runs xdotool on the display; the first line of its output.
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

} // namespace vtxtest
