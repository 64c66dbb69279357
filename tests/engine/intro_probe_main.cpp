// Opens the game screen twice in one run (start-up, then a mode switch) from the
// current directory, which may hold "data/tfp.mpg", and prints how long each took
// and how many FFmpeg libraries are mapped after the first (and whether the
// player still holds them):
// intro_probe LOGFILE [--sound] [--ffmpeg-dir=DIR (FFmpeg from DIR only)]
#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/profile.h"
#include "platform/tfp_ffmpeg.h"
#include "platform/tfp_gl.h"
#include "shell/startup.h"
#include "tools/level_editor.h"

#include <SDL/SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

static double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// FFmpeg's libraries in this process's mappings.
static int MappedFfmpegLibraries() {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> names;
    std::string line;
    while (std::getline(maps, line)) {
        for (const char* lib : {"/libavformat.so", "/libavcodec.so", "/libavutil.so",
                                "/libswscale.so", "/libswresample.so"})
            if (line.find(lib) != std::string::npos)
                names.insert(lib);
    }
    return static_cast<int>(names.size());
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
    g_SoundOn = false;
    for (int i = 2; i < argc; ++i) {
        if (!strcmp(argv[i], "--sound"))
            g_SoundOn = true;
        else if (!strncmp(argv[i], "--ffmpeg-dir=", 13))
            tfp_ffmpeg_set_directory(argv[i] + 13);
    }
    CPZString caption("intro probe");
    g_WindowCaption = &caption;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !tfp_gl_load())
        return 2;
    g_Screen = new CPZScreen();
    auto t0 = std::chrono::steady_clock::now();
    if (g_Screen->Init(true, false) != 0)
        return 3;
    printf("first %.3f\n", Seconds(t0));
    printf("ffmpeg_mapped %d loaded %d\n", MappedFfmpegLibraries(), tfp_ffmpeg_loaded());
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
