#include "engine/engine_hooks.h"

#include "engine/log.h"
#include "platform/platform_log.h"

namespace {

void LogInfoLine(const char* message) {
    Log("%s", message);
}

void LogErrorLine(const char* message) {
    LogError("%s", message);
}

} // namespace

void InstallEngineHooks() {
    g_PlatformLogHooks.info = LogInfoLine;
    g_PlatformLogHooks.error = LogErrorLine;
    g_PlatformLogHooks.setLastError = SetLastError;
}
