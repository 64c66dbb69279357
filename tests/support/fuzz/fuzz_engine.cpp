#include "tests/support/fuzz/fuzz_engine.h"

#include "engine/engine_hooks.h"
#include "engine/log.h"
#include "platform/tfp_gl.h"

namespace vtxfuzz {

namespace {

void GenNames(GLsizei n, GLuint* names) {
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
    InstallEngineHooks();
    StartLog("/dev/null", 2);
    glGenTextures = GenNames;
    glDeleteTextures = DeleteNames;
}

} // namespace vtxfuzz
