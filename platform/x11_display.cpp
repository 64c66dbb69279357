#include "platform/x11_display.h"

#include <X11/Xlib.h>

bool tfp_x11_display_opens(const char* name) {
    Display* display = XOpenDisplay(name);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}
