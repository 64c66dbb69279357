/*
 * Readies the engine once per process so that loaders can run with no GL context: log lines are
 * routed to the engine and discarded, and texture names come from a counter.
 */
#include "tests/support/fuzz/fuzz_engine.h"

#include "engine/engine_hooks.h"
#include "engine/log.h"
#include "platform/platform_log.h"
#include "platform/tfp_gl.h"

namespace vtxfuzz {

namespace {

void GenNames(GLsizei n, GLuint* names) {
    // Starts at 1 because GL keeps 0 for the default texture; names are not reused after deletion.
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

void DeleteNames(GLsizei, const GLuint*) {}

} // namespace

void InitEngine() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Init();
    // The platform's lines into the engine's log, as the shell wires them.
    g_PlatformLogHooks.info = [](const char* message) { Log("%s", message); };
    g_PlatformLogHooks.error = [](const char* message) { LogError("%s", message); };
    g_PlatformLogHooks.setLastError = SetLastError;
    StartLog("/dev/null", 2);
    glGenTextures = GenNames;
    glDeleteTextures = DeleteNames;
}

} // namespace vtxfuzz
