// How the platform layer reports, and the platform's one hook table: its
// information and error lines go to the engine's log through hooks that the
// shell's InstallLayerHooks fills, so that the platform never names the log.
// Empty, information lines are dropped, error lines go to stderr and the
// reason for the fatal-error box is not kept.
#pragma once

#include "platform/hook_table.h"

// info and error take one line, already formatted; setLastError the reason
// the fatal-error box shows.
#define PLATFORM_LOG_HOOKS(X)                                                                      \
    X(void, info, (const char* message), void())                                                   \
    X(void, error, (const char* message), PrintErrorToStderr(args...))                             \
    X(void, setLastError, (const char* text), void())
struct PlatformLogHooks {
    PLATFORM_LOG_HOOKS(VTX_HOOK_FIELD)
};
extern const PlatformLogHooks kPlatformLogHookDefaults;
extern PlatformLogHooks g_PlatformLogHooks;

// Set by the command-line option --stderr; the log copies its lines there.
extern bool g_LogToStderr;

// printf-style lines cut to 255 characters, handed to the hooks.
void tfp_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void tfp_log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The error slot's default: "! message !" on stderr.
void PrintErrorToStderr(const char* message);
