// Opens the game screen twice in one run (start-up, then a mode switch) from the
// current directory, which may hold "data/tfp.mpg", and prints how long each took:
// intro_probe LOGFILE [--sound]
#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "shell/startup.h"
#include "platform/profile.h"
#include "platform/tfp_gl.h"
#include "tools/level_editor.h"

#include <SDL/SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

int main(int argc, char** argv) {
    InstallLayerHooks(); // as the game starts
    if (argc < 2)
        return 2;
    // Settings of this run only: a window, no input grab.
    FILE* cfg = fopen("game.cfg", "w");
    if (!cfg)
        return 2;
    fputs("Grab_Input 0\nWindowed 1\n", cfg);
    fclose(cfg);
    lstrcpyn(g_IniPath, "game.cfg", sizeof g_IniPath);
    StartLog(argv[1], 2);
    g_SoundOn = argc > 2 && !strcmp(argv[2], "--sound");
    CPZString caption("intro probe");
    g_WindowCaption = &caption;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !tfp_gl_load())
        return 2;
    g_Screen = new CPZScreen();
    auto t0 = std::chrono::steady_clock::now();
    if (g_Screen->Init(true, false) != 0)
        return 3;
    printf("first %.3f\n", Seconds(t0));
    auto t1 = std::chrono::steady_clock::now();
    if (!g_Screen->SetVideoMode(640, 480, 32, true))
        return 4;
    printf("second %.3f\n", Seconds(t1));
    delete g_Screen;
    g_Screen = nullptr;
    SDL_Quit();
    StopLog();
    return 0;
}
