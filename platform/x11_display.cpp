/*
 * Two probes of the X server: one opens and closes a connection of its own, the other borrows
 * SDL's connection to ask for the pointer.
 */
#include "platform/x11_display.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>

bool tfp_x11_display_opens(const char* name) {
    Display* display = XOpenDisplay(name);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

bool tfp_x11_pointer_in_window(int* x, int* y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    Window root, child;
    int rootX, rootY, winX, winY;
    unsigned int mask;
    // SDL may use this connection from another thread, so the query runs between its lock and
    // unlock calls.
    info.info.x11.lock_func();
    const Bool same = XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child,
                                    &rootX, &rootY, &winX, &winY, &mask);
    info.info.x11.unlock_func();
    if (!same)
        return false;
    *x = winX;
    *y = winY;
    return true;
}
