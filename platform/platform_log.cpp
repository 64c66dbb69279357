#include "platform/platform_log.h"

#include <stdarg.h>
#include <stdio.h>

PlatformLogHooks g_PlatformLogHooks = {nullptr, nullptr, nullptr};
bool g_LogToStderr = false;

namespace {

void Format(char* out, size_t size, const char* format, va_list args) {
    out[0] = '\0';
    if (format && format[0])
        vsnprintf(out, size, format, args);
}

} // namespace

void tfp_log(const char* format, ...) {
    if (!g_PlatformLogHooks.info)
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
    if (g_PlatformLogHooks.error)
        g_PlatformLogHooks.error(message);
    else
        fprintf(stderr, "! %s !\n", message);
}

void tfp_set_last_error(const char* text) {
    if (g_PlatformLogHooks.setLastError)
        g_PlatformLogHooks.setLastError(text);
}
