// How the platform layer reports, and the platform's one hook table: its
// information and error lines go to the engine's log through hooks that the
// shell's InstallLayerHooks fills, so that the platform never names the log.
// An empty slot drops information lines and writes error lines to stderr.
#pragma once

struct PlatformLogHooks {
    void (*info)(const char* message);      // one information line, already formatted
    void (*error)(const char* message);     // one error line, already formatted
    void (*setLastError)(const char* text); // the reason the fatal-error box shows
};
extern PlatformLogHooks g_PlatformLogHooks;

// Set by the command-line option --stderr; the log copies its lines there.
extern bool g_LogToStderr;

// printf-style lines cut to 255 characters, handed to the hooks.
void tfp_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void tfp_log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void tfp_set_last_error(const char* text);
