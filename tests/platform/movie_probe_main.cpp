// Plays one movie through the movie player in a window of its own and prints
// the player's result: movie_probe FILE [--software] [--mute] [--silent]; or
// into an existing X window: movie_probe FILE --window ID WIDTH HEIGHT.
#include "platform/tfp_gl.h"
#include "platform/tfp_mpeg.h"
#include "shell/startup.h"

#include <SDL/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    InstallLayerHooks(); // as the game starts
    if (argc < 2) {
        fprintf(stderr, "usage: movie_probe FILE [--software] [--mute] [--silent]\n"
                        "       movie_probe FILE --window ID WIDTH HEIGHT\n");
        return 2;
    }
    // The count is tested first, so argv[2] to argv[5] exist before they are read. This form does
    // not open a window of its own.
    if (argc == 6 && !strcmp(argv[2], "--window")) {
        // Base 0 lets the window ID be decimal or, with a 0x prefix, hexadecimal.
        int result = tfp_mpeg_play_in_window(argv[1], strtol(argv[3], nullptr, 0), atoi(argv[4]),
                                             atoi(argv[5]));
        printf("RESULT %d\n", result);
        SDL_Quit();
        return 0;
    }
    bool software = false;
    for (int i = 2; i < argc; ++i) {
        // Volume and audio mode go straight to the player here, so they are in place before
        // tfp_mpeg_play starts below.
        if (!strcmp(argv[i], "--software"))
            software = true;
        else if (!strcmp(argv[i], "--mute"))
            tfp_mpeg_set_volume(0.0);
        else if (!strcmp(argv[i], "--silent"))
            tfp_mpeg_set_audio_mode(2);
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 2;
    }
    SDL_WM_SetCaption("movie probe", "movie probe");
    SDL_Surface* surface = nullptr;
    if (software) {
        surface = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
    } else {
        if (!tfp_gl_load()) {
            fprintf(stderr, "GL libraries not loaded\n");
            return 2;
        }
        // SDL reads this attribute when the mode is set, so it has to come before
        // SDL_SetVideoMode.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        surface = SDL_SetVideoMode(640, 480, 32, SDL_OPENGL);
        if (surface) {
            // These calls need the GL context that SDL_SetVideoMode has just made. Clearing and
            // swapping shows a black window until the first frame arrives.
            glViewport(0, 0, 640, 480);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapBuffers();
        }
    }
    // Both branches end up here, so one test covers a failed software or GL mode.
    if (!surface) {
        fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
        return 2;
    }
    int result = tfp_mpeg_play(argv[1], surface);
    printf("RESULT %d\n", result);
    SDL_Quit();
    return 0;
}
