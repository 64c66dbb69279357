// The event pump lives apart from the screen so that code using the screen
// alone does not pull in the shut-down sequence.
#include <SDL/SDL.h>

#include "engine/engine_hooks.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "platform/quit_request.h"

int PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN && tfp_quit_is_quit_key(event.key.keysym.sym))
            tfp_quit_request(TFP_QUIT_KEY);
        else if (event.type == SDL_QUIT)
            tfp_quit_request(TFP_QUIT_CLOSE);
        if (g_Input)
            g_Input->QueueEvent(event);
    }
    const int quit = tfp_quit_pending();
    if (quit == TFP_QUIT_CLOSE || quit == TFP_QUIT_SIGNAL)
        RequestShutDown(0);
    return 0;
}

void* GetMainWindowHandle() {
    return nullptr;
}
