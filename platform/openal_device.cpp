#include "platform/openal_device.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/tfp_utils.h"

namespace {

int g_RefCount = 0;
ALCdevice* g_Device = nullptr;
ALCcontext* g_Context = nullptr;
int g_ProbeState = -1;
// Outcome of the fallback's own probe child, run only after the first probe
// crashed: -1 not run, 1 ended normally, 0 crashed too.
int g_FallbackProbeState = -1;
void (*g_ProbeHook)() = nullptr;
int g_ProbeTimeoutMs = 5000;

bool PathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Sets ALSOFT_CONF for one open attempt and puts the old value back after it.
class ScopedAlConf {
public:
    explicit ScopedAlConf(const std::string& path) {
        const char* old = getenv("ALSOFT_CONF");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        setenv("ALSOFT_CONF", path.c_str(), 1);
    }
    ~ScopedAlConf() {
        if (hadOld_)
            setenv("ALSOFT_CONF", old_.c_str(), 1);
        else
            unsetenv("ALSOFT_CONF");
    }
    ScopedAlConf(const ScopedAlConf&) = delete;
    ScopedAlConf& operator=(const ScopedAlConf&) = delete;

private:
    bool hadOld_ = false;
    std::string old_;
};

// Opens the default device when none is open yet, then a context on it.
bool OpenDeviceAndContext() {
    if (!g_Device)
        g_Device = alcOpenDevice(nullptr);
    if (!g_Device)
        return false;
    if (!g_Context)
        g_Context = alcCreateContext(g_Device, nullptr);
    return g_Context != nullptr;
}

bool RetryWithConf(const std::string& conf) {
    ScopedAlConf scoped(conf);
    return OpenDeviceAndContext();
}

std::string DataFile(const char* name) {
    const char* path = tfp_find_path(name, 0);
    return path ? std::string(path) : std::string();
}

// Runs the open attempt in a child. 1 when the child ended by itself, 0 when
// it was killed by a signal, did not end in time or could not be forked.
int RunProbe() {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return 0;
    if (pid == 0) {
        tfp_raise_fork_depth();
        signal(SIGFPE, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        signal(SIGABRT, SIG_DFL);
        signal(SIGSEGV, SIG_DFL);
        if (g_ProbeHook)
            g_ProbeHook();
        tfp_al_try_open();
        _exit(0);
    }

    struct timespec step = {0, 10 * 1000 * 1000};
    int waitedMs = 0;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFSIGNALED(status) ? 0 : 1;
        if (r < 0 && errno != EINTR)
            return 0;
        if (waitedMs >= g_ProbeTimeoutMs) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return 0;
        }
        nanosleep(&step, nullptr);
        waitedMs += 10;
    }
}

} // namespace

int tfp_al_try_open() {
    if (OpenDeviceAndContext())
        return 0;

    const char* home = tfp_get_home_dir();
    if (home && *home) {
        const std::string homeDir(home);
        // A user's own configuration is never overridden.
        const std::string userConf = homeDir + "/.alsoftrc";
        if (!PathExists(userConf)) {
            const std::string oldConf = homeDir + "/.openalrc";
            std::string retries[4] = {
                DataFile("conf/alsoftrc"), PathExists(oldConf) ? oldConf : std::string(),
                DataFile("conf/openalrc"), DataFile("conf/alsoftrc_final_fallback")};
            for (const std::string& conf : retries) {
                if (g_Context)
                    break;
                if (!conf.empty())
                    RetryWithConf(conf);
            }
        }
    }
    return g_Context ? 0 : 1;
}

int tfp_al_open() {
    if (!g_Context) {
        bool failed;
        if (g_ProbeState == -1) {
            g_ProbeState = RunProbe();
            failed = g_ProbeState == 0 || tfp_al_try_open() != 0;
        } else if (g_ProbeState == 1) {
            failed = tfp_al_try_open() != 0;
        } else {
            failed = true;
        }
        // After a crashed probe the fallback is itself tried in a child first:
        // the library crash that ended the probe would end the game here.
        if (failed && g_ProbeState == 0 && g_FallbackProbeState == -1)
            g_FallbackProbeState = RunProbe();
        if (failed && (g_ProbeState == 1 || g_FallbackProbeState == 1))
            tfp_al_try_open();
        if (!g_Context) {
            if (g_Device)
                alcCloseDevice(g_Device);
            g_Device = nullptr;
            return 0;
        }
    }
    alcMakeContextCurrent(g_Context);
    ++g_RefCount;
    return 1;
}

int tfp_al_close() {
    if (g_RefCount <= 0)
        return 0;
    if (--g_RefCount == 0) {
        alcMakeContextCurrent(nullptr);
        if (g_Context)
            alcDestroyContext(g_Context);
        if (g_Device)
            alcCloseDevice(g_Device);
        g_Context = nullptr;
        g_Device = nullptr;
    }
    return 1;
}

int tfp_al_is_open() {
    return g_RefCount > 0 ? 1 : 0;
}

ALCdevice* tfp_al_get_device() {
    return g_RefCount > 0 ? g_Device : nullptr;
}

ALCcontext* tfp_al_get_context() {
    return g_RefCount > 0 ? g_Context : nullptr;
}

int tfp_al_get_probe_state() {
    return g_ProbeState;
}

void tfp_al_set_probe_hook(void (*hook)()) {
    g_ProbeHook = hook;
}

void tfp_al_set_probe_timeout(int milliseconds) {
    g_ProbeTimeoutMs = milliseconds;
}
