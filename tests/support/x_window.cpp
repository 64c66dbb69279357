/*
 * Drives a window under a test's X display in two ways: xdotool runs as a child process, and
 * direct Xlib calls take pictures, ask for closing and move the focus. The Xlib functions each
 * open their own connection and close it before returning, so they need no set-up and no order
 * among themselves. Window ids travel as decimal text, the form xdotool prints, so an id read with
 * XdoTool can be passed straight on.
 */
#include "tests/support/x_window.h"

#include <stdlib.h>
#include <string.h>

#include "tests/support/test_env.h"

// After the test headers: Xlib defines None and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vtxtest {

ProcessResult RunXdoTool(const std::string& display, const std::vector<std::string>& args,
                         int timeout) {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, {"DISPLAY=" + display}, "", timeout);
}

std::string XdoTool(const std::string& display, const std::vector<std::string>& args, int timeout) {
    const ProcessResult r = RunXdoTool(display, args, timeout);
    // Without a newline the whole output is the line; the exit status is dropped, so a failed run
    // shows only as an unexpected or empty string.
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
    // The handler is process-wide and Xlib's default one ends the program, so it is swapped only
    // for this grab.
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    const Window window = strtoul(id.c_str(), nullptr, 10);
    XWindowAttributes attrs;
    Window child;
    int x = 0, y = 0;
    bool ok = false;
    if (XGetWindowAttributes(dpy, window, &attrs) &&
        XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) {
        // The picture comes from the root window at the translated place: whatever overlaps the
        // window is in it, and a window reaching past the screen gives no image.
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
    // Pending errors must arrive while the ignoring handler is still in place.
    XSync(dpy, False);
    XSetErrorHandler(previous);
    XCloseDisplay(dpy);
    return ok;
}

bool WritePpm(const std::string& path, const WindowPicture& pic) {
    std::string ppm = "P6\n" + std::to_string(pic.w) + " " + std::to_string(pic.h) + "\n255\n";
    ppm.reserve(ppm.size() + pic.px.size() * 3);
    for (uint32_t c : pic.px) {
        ppm += static_cast<char>((c >> 16) & 0xff);
        ppm += static_cast<char>((c >> 8) & 0xff);
        ppm += static_cast<char>(c & 0xff);
    }
    return WriteFile(path, ppm);
}

bool SendDeleteWindow(const std::string& display, const std::string& id) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return false;
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = strtoul(id.c_str(), nullptr, 10);
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window.
    XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev);
    XFlush(dpy);
    XCloseDisplay(dpy);
    return true;
}

bool SetInputFocus(const std::string& display, const std::string& id) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return false;
    const Window to = id.empty() ? PointerRoot : strtoul(id.c_str(), nullptr, 10);
    XSetInputFocus(dpy, to, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return true;
}

} // namespace vtxtest
