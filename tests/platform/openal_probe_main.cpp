// Opens the shared OpenAL device as the game does and prints what happened.
// Usage: openal_probe MODE [init]; MODE ok, crash, crash_once, hang or refcount; with
// "init" the porting utilities (and their crash handler) are set up first,
// with the data directory taken from $VTXPROBE_DATA. With $VTXPROBE_LOG set,
// the log is started there and the audio interface is initialised last.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "engine/log.h"
#include "platform/bass.h"
#include "platform/openal_device.h"
#include "platform/tfp_utils.h"
#include "shell/startup.h"

namespace {

void CrashHook() {
    raise(SIGSEGV);
}

// Crashes the first probe only: the fallback's probe child ends normally.
void CrashOnceHook() {
    if (tfp_al_get_probe_state() == -1)
        raise(SIGSEGV);
}

void HangHook() {
    for (;;)
        pause();
}

const char* EnvOr(const char* name) {
    const char* v = getenv(name);
    return v ? v : "(unset)";
}

double NowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    InstallLayerHooks(); // as the game starts
    if (argc < 2)
        return 2;
    const char* mode = argv[1];
    if (argc > 2 && strcmp(argv[2], "init") == 0 &&
        !tfp_utils_init(argv[0], "vtxprobe", nullptr, "VTXPROBE_DATA", nullptr))
        return 3;
    if (strcmp(mode, "crash") == 0)
        tfp_al_set_probe_hook(CrashHook);
    else if (strcmp(mode, "crash_once") == 0)
        tfp_al_set_probe_hook(CrashOnceHook);
    else if (strcmp(mode, "hang") == 0) {
        tfp_al_set_probe_hook(HangHook);
        tfp_al_set_probe_timeout(300);
    }

    const double start = NowMs();
    const int opened = tfp_al_open();
    printf("open=%d\nprobe=%d\nelapsed_ms=%d\n", opened, tfp_al_get_probe_state(),
           static_cast<int>(NowMs() - start));
    printf("current=%d\n", opened && alcGetCurrentContext() == tfp_al_get_context() ? 1 : 0);
    printf("conf=%s\nld=%s\n", EnvOr("ALSOFT_CONF"), EnvOr("LD_LIBRARY_PATH"));
    if (strcmp(mode, "refcount") == 0) {
        printf("second=%d\n", tfp_al_open());
        const int close1 = tfp_al_close();
        printf("close1=%d open_after1=%d\n", close1, tfp_al_is_open());
        const int close2 = tfp_al_close();
        printf("close2=%d open_after2=%d device=%d\n", close2, tfp_al_is_open(),
               tfp_al_get_device() != nullptr ? 1 : 0);
        printf("close3=%d\n", tfp_al_close());
    } else if (opened) {
        tfp_al_close();
        // Later opens go the way the probe decided, without a new probe.
        printf("reopen=%d probe_after=%d\n", tfp_al_open(), tfp_al_get_probe_state());
        tfp_al_close();
    } else {
        printf("reopen=%d\n", tfp_al_open());
    }
    if (const char* log = getenv("VTXPROBE_LOG")) {
        StartLog(log, 2);
        bass_enum_devices();
        printf("bass_init=%d\n", BASS_Init(1, 44100, 0, nullptr, nullptr));
        BASS_Free();
        StopLog();
    }
    return 0;
}
