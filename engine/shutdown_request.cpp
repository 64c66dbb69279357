/*
 * Calls the installed hook, then exits, so callers never regain control.
 */
#include "engine/shutdown_request.h"

#include <stdlib.h>

void (*g_ShutDownHook)(int code) = nullptr;

void RequestShutDown(int code) {
    if (g_ShutDownHook)
        g_ShutDownHook(code);
    exit(code);
}
