// Driving and reading back a program's window under a test's Xvfb: xdotool
// with a display, and the window's pixels read with XGetImage.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

namespace vtxtest {

// Runs xdotool on the display; the first line of its output.
std::string XdoTool(const std::string& display, const std::vector<std::string>& args,
                    int timeout = 20);

// A window's pixels (0xRRGGBB, top row first).
struct WindowPicture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Reads the window (an X id in decimal) from the screen; false when it cannot.
bool GrabWindow(const std::string& display, const std::string& id, WindowPicture& out);

// Polls done() every 50 ms until it holds or seconds pass; whether it held.
bool WaitUntil(const std::function<bool()>& done, int seconds = 60);

// Presses the keys on the window (in order, released in reverse) until done()
// holds or seconds pass; whether it held. The game reads its key states once a
// frame, so a press shorter than a slow frame goes unseen, while a held key
// counts as one press: the keys are held until done() holds. A key that was
// already down when the game began to read it counts only once released, so
// when done() does not hold within a while, the keys are let go, and pressed
// anew only if it still does not hold after as long again. The first hold
// lasts hold seconds, each later one twice the one before: an effect that may
// take long to show wants a long first hold.
bool PressKeysUntil(const std::string& display, const std::string& window,
                    const std::vector<std::string>& keys, const std::function<bool()>& done,
                    int seconds = 90, int hold = 5);
// The same with a mouse button (1 left, 2 middle, 3 right).
bool PressButtonUntil(const std::string& display, const std::string& window, int button,
                      const std::function<bool()>& done, int seconds = 90, int hold = 5);

} // namespace vtxtest
