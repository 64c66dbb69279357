#include "tests/support/x_window.h"

#include <stdlib.h>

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
