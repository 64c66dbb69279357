/*
 * Formats printf-style calls on a 256-byte stack buffer and passes the line to the current hook,
 * which must copy text it wants to keep.
 */
#include "platform/platform_log.h"

#include <stdarg.h>
#include <stdio.h>

void PrintErrorToStderr(const char* message) {
    fprintf(stderr, "! %s !\n", message);
}

constexpr PlatformLogHooks kPlatformLogHookDefaults = {PLATFORM_LOG_HOOKS(VTX_HOOK_DEFAULT)};
PlatformLogHooks g_PlatformLogHooks = kPlatformLogHookDefaults;
bool g_LogToStderr = false;

namespace {

void Format(char* out, size_t size, const char* format, va_list args) {
    // A null or empty format skips vsnprintf, so the buffer needs its terminator first.
    out[0] = '\0';
    if (format && format[0])
        vsnprintf(out, size, format, args);
}

} // namespace

void tfp_log(const char* format, ...) {
    // The default hook drops the line, so formatting it is skipped.
    if (g_PlatformLogHooks.info == kPlatformLogHookDefaults.info)
        return;
    char message[256];
    va_list args;
    va_start(args, format);
    Format(message, sizeof message, format, args);
    va_end(args);
    g_PlatformLogHooks.info(message);
}

void tfp_log_error(const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    Format(message, sizeof message, format, args);
    va_end(args);
    g_PlatformLogHooks.error(message);
}
