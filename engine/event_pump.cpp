// The event pump lives apart from the screen so that code using the screen
// alone does not pull in the shut-down sequence.
#include <SDL/SDL.h>

#include "engine/input.h"
#include "engine/screen.h"
#include "engine/engine_hooks.h"

int PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            if (g_Input && event.button.button == SDL_BUTTON_WHEELUP)
                g_Input->wheel_pending += 1;
            else if (g_Input && event.button.button == SDL_BUTTON_WHEELDOWN)
                g_Input->wheel_pending -= 1;
        } else if (event.type == SDL_QUIT) {
            RequestShutDown(0);
        }
    }
    return 0;
}

void* GetMainWindowHandle() {
    return nullptr;
}
