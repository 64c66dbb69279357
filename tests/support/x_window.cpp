#include "tests/support/x_window.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/support/test_env.h"

// After the test headers: Xlib defines None and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vtxtest {

std::string XdoTool(const std::string& display, const std::vector<std::string>& args,
                    int timeout) {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult r = RunProcess(argv, {"DISPLAY=" + display}, "", timeout);
    const size_t nl = r.out.find('\n');
    return nl == std::string::npos ? r.out : r.out.substr(0, nl);
}

bool WaitUntil(const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

namespace {

bool PressUntil(const std::string& display, const std::string& window,
                const std::vector<std::string>& down, const std::vector<std::string>& up,
                const std::function<bool()>& done, int seconds, int firstHold) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const auto left = [&](int most) {
        const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                           end - std::chrono::steady_clock::now())
                           .count();
        return static_cast<int>(std::max<long long>(0, std::min<long long>(most, s)));
    };
    for (int hold = firstHold;; hold *= 2) {
        std::vector<std::string> args = {"windowfocus", "--sync", window};
        args.insert(args.end(), down.begin(), down.end());
        XdoTool(display, args);
        const bool held = WaitUntil(done, left(hold));
        // Without the window: it may be gone, and a key left down would reach the next program.
        XdoTool(display, up);
        if (held || WaitUntil(done, left(hold)))
            return true;
        if (left(1) == 0)
            return false;
    }
}

} // namespace

bool PressKeysUntil(const std::string& display, const std::string& window,
                    const std::vector<std::string>& keys, const std::function<bool()>& done,
                    int seconds, int hold) {
    // The modifiers go down a little before the key they modify.
    std::vector<std::string> down, up;
    for (const std::string& k : keys) {
        if (!down.empty())
            down.insert(down.end(), {"sleep", "0.2"});
        down.insert(down.end(), {"keydown", k});
    }
    for (auto k = keys.rbegin(); k != keys.rend(); ++k)
        up.insert(up.end(), {"keyup", *k});
    return PressUntil(display, window, down, up, done, seconds, hold);
}

bool PressButtonUntil(const std::string& display, const std::string& window, int button,
                      const std::function<bool()>& done, int seconds, int hold) {
    return PressUntil(display, window, {"mousedown", std::to_string(button)},
                      {"mouseup", std::to_string(button)}, done, seconds, hold);
}

namespace {

// A window that has just gone is no failure of the test program.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

bool GrabWindow(const std::string& display, const std::string& id, WindowPicture& out) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return false;
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    const Window window = strtoul(id.c_str(), nullptr, 10);
    XWindowAttributes attrs;
    Window child;
    int x = 0, y = 0;
    bool ok = false;
    if (XGetWindowAttributes(dpy, window, &attrs) &&
        XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) {
        XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, attrs.width, attrs.height,
                                AllPlanes, ZPixmap);
        if (img) {
            out.w = attrs.width;
            out.h = attrs.height;
            out.px.resize(size_t(out.w) * out.h);
            for (int j = 0; j < out.h; ++j)
                for (int i = 0; i < out.w; ++i)
                    out.px[size_t(j) * out.w + i] = XGetPixel(img, i, j) & 0xffffff;
            XDestroyImage(img);
            ok = true;
        }
    }
    XSync(dpy, False);
    XSetErrorHandler(previous);
    XCloseDisplay(dpy);
    return ok;
}

} // namespace vtxtest
