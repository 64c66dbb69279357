// Whether an X display can be opened, for start-up's failure message: SDL's
// X11 driver only says that no video device is available.
#pragma once

// True when the display (null: DISPLAY) opens; it is closed again.
bool tfp_x11_display_opens(const char* name);

// The pointer's place in SDL's window in window pixels, read from the X
// server; false without an X11 window or with the pointer on another screen.
bool tfp_x11_pointer_in_window(int* x, int* y);
