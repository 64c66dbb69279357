// Test program for the porting utilities: sets them up as the game does and
// then either prints what it found ("info") or crashes with a signal.
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/tfp_utils.h"
#include "shell/startup.h"

namespace {

int HasGameData(const char* dir) {
    std::string marker = std::string(dir) + "/data/vtx.dat";
    return access(marker.c_str(), R_OK) == 0;
}

const char* OrNone(const char* s) {
    return s ? s : "(none)";
}

} // namespace

// Kept out of line and unmangled so the stack dump can be checked for it.
extern "C" __attribute__((noinline)) void vtx_probe_crash_here(const char* how) {
    if (strcmp(how, "fault") == 0) {
        // An unmapped page, without being a null pointer the sanitizers would report first.
        volatile uintptr_t nowhere = 64;
        *reinterpret_cast<volatile int*>(nowhere) = 1;
    } else if (strcmp(how, "abort") == 0) {
        raise(SIGABRT);
    } else if (strcmp(how, "fpe") == 0) {
        raise(SIGFPE);
    } else if (strcmp(how, "quit") == 0) {
        raise(SIGQUIT);
    } else {
        raise(SIGSEGV);
    }
    // Keeps the signal call from becoming a tail call that drops this frame.
    asm volatile("" ::: "memory");
}

int main(int argc, char** argv) {
    InstallLayerHooks(); // as the game starts
    const char* mode = argc > 1 ? argv[1] : "segv";
    int ok = tfp_utils_init(argv[0], "vort", "vort", "VORT_DATA", HasGameData);
    if (strcmp(mode, "info") == 0) {
        const char* err = tfp_get_error_text();
        printf("result=%d\ndata=%s\nuser=%s\nexe=%s\nclass=%d\nerror=%s", ok,
               OrNone(tfp_get_data_dir()), OrNone(tfp_get_user_dir()), OrNone(tfp_get_exe_path()),
               tfp_get_exe_class(), OrNone(err));
        return 0;
    }
    vtx_probe_crash_here(mode);
    fprintf(stderr, "still running after the crash\n");
    return 0;
}
