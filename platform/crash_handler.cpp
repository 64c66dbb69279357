#include "platform/crash_handler.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "platform/tfp_utils.h"

namespace {

constexpr int kReportFrames = 64;
constexpr int kDumpFrames = 128;

volatile sig_atomic_t g_reportDepth = 0;
volatile sig_atomic_t g_handled = 0;
char g_message[1024];
char g_reportPath[TFP_PATH_MAX + 32];

// Everything below runs in signal context: plain descriptors, no allocation.
void PutStr(int fd, const char* s) {
    size_t n = strlen(s);
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

void PutText(int fd, const char* s) {
    PutStr(fd, s ? s : "(null)");
}

void PutInt(int fd, int v) {
    char buf[16];
    char* p = buf + sizeof buf;
    *--p = '\0';
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0)
        *--p = '-';
    PutStr(fd, p);
}

// Appends src to dst (capacity cap) and keeps it terminated.
void Append(char* dst, size_t cap, const char* src) {
    size_t len = strlen(dst);
    while (*src && len + 1 < cap)
        dst[len++] = *src++;
    dst[len] = '\0';
}

// One "\t<frame>\n" line per frame, from the frame that returns to from
// (the caller of the reporting entry point) outwards. Counting frames would
// not do: interceptors and inlining change how many lie in between.
void PutFrames(int fd, int max, const void* from) {
    void* frames[kDumpFrames + 16];
    int n = backtrace(frames, kDumpFrames + 16);
    int first = 0;
    for (int i = 0; i < n; ++i) {
        if (frames[i] == from) {
            first = i;
            break;
        }
    }
    for (int i = first; i < n && i < first + max; ++i) {
        PutStr(fd, "\t");
        backtrace_symbols_fd(&frames[i], 1, fd);
    }
}

void WriteReport(int fd, const char* message, const void* from) {
    if (g_reportDepth > 0)
        return;
    ++g_reportDepth;
    PutText(fd, tfp_get_app_name());
    PutStr(fd, " ");
    PutText(fd, tfp_get_app_version());
    PutStr(fd, ", built for ");
    PutText(fd, tfp_get_build_target());
    PutStr(fd, "\n");
    if (message)
        PutStr(fd, message);
    if (const char* note = tfp_get_report_note())
        PutStr(fd, note);
    PutStr(fd, "Stack dump:\n{\n");
    PutFrames(fd, kReportFrames, from);
    PutStr(fd, "}\n\n");
    --g_reportDepth;
}

const char* SignalFormat(int sig) {
    switch (sig) {
    case SIGQUIT:
        return "SIGQUIT caught: ";
    case SIGABRT:
        return "SIGABRT caught: ";
    case SIGFPE:
        return "SIGFPE caught: ";
    case SIGSEGV:
        return "Segmentation Fault: ";
    default:
        return nullptr;
    }
}

int StreamFd(FILE* stream) {
    if (!stream)
        return STDERR_FILENO;
    fflush(stream);
    return fileno(stream);
}

void PutBanner(int fd, int sig) {
    PutStr(STDERR_FILENO, "Signal ");
    PutInt(STDERR_FILENO, sig);
    PutStr(STDERR_FILENO, " caught.\n");
    PutStr(STDERR_FILENO, "This is a BUG, please report it to\n");
    PutStr(STDERR_FILENO, TFP_SUPPORT_URL);
    PutStr(STDERR_FILENO, "\n");
    PutStr(fd, "\n");
    PutStr(fd, VTX_GAME_TITLE);
    PutStr(fd, " ");
    PutStr(fd, VTX_GAME_VERSION);
    PutStr(fd, " (Linux version) by Hollowmere\n");
}

void PutStackDump(int fd, const void* from) {
    PutStr(fd, "Stack dump:\n{\n");
    PutFrames(fd, kDumpFrames, from);
    PutStr(fd, "}\n\n");
}

} // namespace

void tfp_install_crash_handler() {
    // The first backtrace() loads the unwinder; a crash must not be the first.
    void* frame[1];
    backtrace(frame, 1);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = tfp_crash_handler;
    sigemptyset(&sa.sa_mask);
    // A crash inside the report re-enters the handler, which then ends the process.
    sa.sa_flags = SA_NODEFER;
    const int signals[] = {SIGFPE, SIGQUIT, SIGABRT, SIGSEGV};
    for (int sig : signals)
        sigaction(sig, &sa, nullptr);
}

__attribute__((noinline)) void tfp_crash_handler(int sig) {
    const void* from = __builtin_return_address(0);
    if (g_handled)
        _exit(128 + sig);

    g_message[0] = '\0';
    const char* line = SignalFormat(sig);
    const char* crashText = tfp_get_crash_text();
    if (line) {
        Append(g_message, sizeof g_message, line);
        Append(g_message, sizeof g_message, crashText ? crashText : "(null)");
        Append(g_message, sizeof g_message, "\n\n");
    }

    const char* userDir = tfp_get_user_dir();
    // A cut path would write the report somewhere else: skip the file instead.
    if (userDir && strlen(userDir) + sizeof "/backtrace.txt" <= sizeof g_reportPath) {
        g_reportPath[0] = '\0';
        Append(g_reportPath, sizeof g_reportPath, userDir);
        Append(g_reportPath, sizeof g_reportPath, "/backtrace.txt");
        // Only a regular file takes the report, and a FIFO is not waited on.
        struct stat st;
        int fd = stat(g_reportPath, &st) == 0 && !S_ISREG(st.st_mode)
                     ? -1
                     : open(g_reportPath, O_RDWR | O_CREAT | O_NONBLOCK, 0666);
        if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0)) {
            close(fd);
            fd = -1;
        }
        if (fd >= 0) {
            WriteReport(fd, nullptr, from);
            close(fd);
        }
    }
    WriteReport(STDERR_FILENO, line ? g_message : nullptr, from);
    g_handled = 1;
    // A crash is never a clean exit, and no exit handler may run on a broken process.
    _exit(128 + sig);
}

__attribute__((noinline)) void tfp_write_crash_report(FILE* stream, const char* message) {
    WriteReport(StreamFd(stream), message, __builtin_return_address(0));
}

void PrintCrashBanner(FILE* stream, int sig) {
    PutBanner(StreamFd(stream), sig);
}

__attribute__((noinline)) void PrintStackDump(FILE* stream) {
    PutStackDump(StreamFd(stream), __builtin_return_address(0));
}

__attribute__((noinline)) void CrashSignalHandler(int sig) {
    PutBanner(STDERR_FILENO, sig);
    PutStackDump(STDERR_FILENO, __builtin_return_address(0));
    if (g_LogPath[0] == '\0')
        abort();
    FILE* log = pkio_fopen(g_LogPath, "a+");
    if (!log)
        abort();
    PrintCrashBanner(log, sig);
    PrintStackDump(log);
    pkio_fclose(log);
    abort();
}
