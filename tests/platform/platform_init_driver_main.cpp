// Runs the platform start-up with the given arguments and prints its result
// and the globals it set, one key=value per line.
#include "engine/log.h"
#include "platform/platform_init.h"
#include "platform/tfp_gl.h"
#include "shell/startup.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    InstallLayerHooks(); // as the game starts
    int result = PlatformInit(argc, argv);
    printf("result=%d\n", result);
    printf("windowed=%d\nfullscreen=%d\nnosound=%d\nsound=%d\nstderr=%d\n", g_OptWindowed,
           g_OptFullscreen, g_OptNoSound, g_OptSound, g_LogToStderr ? 1 : 0);
    printf("withgl=%s\n", tfp_gl_get_library() ? tfp_gl_get_library() : "(none)");
    printf("gl_loaded=%d\n", tfp_gl_get_handle() != nullptr);
    printf("config=%s\nsaves=%s\nscreenshots=%s\nlog=%s\n", g_ConfigPath, g_SavesDir,
           g_ScreenshotsDir, g_LogPath);
    printf("config_len=%zu\n", strlen(g_ConfigPath));
    SoundSystemFree();
    return 0;
}
