#include "engine/quad_batch.h"

#include <cmath>
#include <vector>

#include "engine/screen.h"
#include "engine/texture.h"
#include "platform/tfp_gl.h"

namespace {

struct BatchVertex {
    float x, y, u, v;
    uint8_t rgba[4];
};

struct BatchState {
    int depth = 0;
    bool enabled = true;
    bool additive = false;
    bool modulate = true; // the texture environment GL starts with
    bool white = true;    // every colour of the pending run is opaque white
    CPZTexture* texture = nullptr;
    bool opaque = false;
    bool exact = false;
    bool keyed = false;
    std::vector<BatchVertex> vertices;
    bool programMade = false; // the texel program was made, or found missing
    GLuint program = 0;
    uint64_t quads = 0, calls = 0, opaqueQuads = 0, singleQuads = 0;
};

BatchState& State() {
    static BatchState s;
    return s;
}

// The texel, as a fragment program: what an opaque or keyed white run of
// texels one to one on pixels draws under REPLACE or MODULATE. A software
// rasterizer copies the texels of such a run on its span path, where it runs
// the fixed-function pipeline's own program per pixel block: on llvmpipe, one
// thread, a screen of opaque 40-pixel tiles took 0.6 ms in place of 2.8 ms.
// Other runs keep the fixed-function pipeline: that path filters and blends
// with other roundings.
GLuint TexelProgram() {
    static const char kText[] = "!!ARBfp1.0\n"
                                "TEX result.color, fragment.texcoord[0], texture[0], 2D;\n"
                                "END\n";
    BatchState& s = State();
    if (s.programMade)
        return s.program;
    s.programMade = true;
    s.program = 0;
    if (!glGenProgramsARB || !glBindProgramARB || !glProgramStringARB || !glGetError ||
        !tfp_gl_has_extension("GL_ARB_fragment_program"))
        return 0;
    GLuint name = 0;
    glGenProgramsARB(1, &name);
    if (!name)
        return 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, name);
    glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                       static_cast<GLsizei>(sizeof kText - 1), kText);
    if (glGetError() == GL_NO_ERROR)
        s.program = name;
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    return s.program;
}

} // namespace

void CPZQuadBatch::Begin() {
    ++State().depth;
}

void CPZQuadBatch::End() {
    BatchState& s = State();
    if (s.depth <= 0)
        return;
    if (--s.depth == 0)
        Flush();
}

bool CPZQuadBatch::Open() {
    return State().depth > 0 && State().enabled;
}

bool CPZQuadBatch::Add(CPZTexture* texture, const CPZQuadVertex corners[4], uint32_t colour,
                       bool opaque, bool exact, bool keyed) {
    BatchState& s = State();
    if (s.depth <= 0 || !s.enabled)
        return false;
    keyed = keyed && !opaque && exact;
    if (texture != s.texture || opaque != s.opaque || exact != s.exact || keyed != s.keyed ||
        texture->dirty) {
        Flush();
        texture->Bind();
        s.texture = texture;
        s.opaque = opaque;
        s.exact = exact;
        s.keyed = keyed;
    }
    const uint8_t c[4] = {uint8_t(colour & 0xff), uint8_t((colour >> 8) & 0xff),
                          uint8_t((colour >> 16) & 0xff), uint8_t(colour >> 24)};
    // The two triangles a strip of the four corners makes, in the strip's order.
    static const int kOrder[6] = {0, 1, 2, 2, 1, 3};
    for (int i : kOrder) {
        const CPZQuadVertex& k = corners[i];
        s.vertices.push_back({k.x, k.y, k.u, k.v, {c[0], c[1], c[2], c[3]}});
    }
    if (colour != 0xffffffffu)
        s.white = false;
    ++s.quads;
    if (opaque)
        ++s.opaqueQuads;
    return true;
}

void CPZQuadBatch::Flush() {
    BatchState& s = State();
    if (s.vertices.empty()) {
        s.texture = nullptr;
        return;
    }
    CPZScreen::ClearIfPending();
    if (s.opaque || s.keyed)
        glDisable(GL_BLEND);
    if (s.opaque)
        glDisable(GL_ALPHA_TEST);
    // Another texture may have been bound since the run began (an upload).
    glBindTexture(GL_TEXTURE_2D, s.texture->glName);
    // On texel centres the linear filter returns the texel itself.
    if (s.exact) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // Modulating by opaque white leaves the texel: such a run replaces the
    // colour with the texel and interpolates no vertex colour.
    const bool replace = s.white && s.modulate;
    const GLuint program = (s.opaque || s.keyed) && s.exact && replace ? TexelProgram() : 0;
    const BatchVertex* v = s.vertices.data();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(BatchVertex), &v->x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(BatchVertex), &v->u);
    if (program) {
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    } else if (replace) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    if (!replace) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(BatchVertex), v->rgba);
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(s.vertices.size()));
    if (program)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    else if (replace)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (!replace)
        glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (s.opaque || s.keyed)
        glEnable(GL_BLEND);
    if (s.opaque)
        glEnable(GL_ALPHA_TEST);
    if (s.exact) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    ++s.calls;
    s.vertices.clear();
    s.texture = nullptr;
    s.white = true;
}

bool CPZQuadBatch::Exact(const CPZTexture* texture, const CPZQuadVertex c[4]) {
    // A picture past the largest texture is uploaded scaled down.
    static GLint maxSize = 0;
    if (maxSize <= 0 && glGetIntegerv)
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (texture->paddedW > maxSize || texture->paddedH > maxSize)
        return false;
    // Strip order: top-right, top-left, bottom-right, bottom-left.
    if (c[0].y != c[1].y || c[2].y != c[3].y || c[0].x != c[2].x || c[1].x != c[3].x ||
        c[0].u != c[2].u || c[1].u != c[3].u || c[0].v != c[1].v || c[2].v != c[3].v)
        return false;
    for (int i = 0; i < 4; ++i)
        if (c[i].x != std::floor(c[i].x) || c[i].y != std::floor(c[i].y))
            return false;
    const float texelsX = (c[0].u - c[1].u) * static_cast<float>(texture->paddedW);
    const float texelsY = (c[2].v - c[0].v) * static_cast<float>(texture->paddedH);
    return std::fabs(c[0].x - c[1].x) == std::fabs(texelsX) &&
           std::fabs(c[2].y - c[0].y) == std::fabs(texelsY) && texelsX != 0.0f && texelsY != 0.0f;
}

void CPZQuadBatch::NewContext() {
    State().programMade = false;
    State().program = 0;
}

void CPZQuadBatch::NoteBlendAdditive(bool additive) {
    State().additive = additive;
}

void CPZQuadBatch::NoteTexEnvModulate(bool modulate) {
    State().modulate = modulate;
}

bool CPZQuadBatch::BlendAdditive() {
    return State().additive;
}

void CPZQuadBatch::Forget(const CPZTexture* texture) {
    if (texture && State().texture == texture)
        Flush();
}

uint64_t CPZQuadBatch::QuadCount() {
    return State().quads;
}

uint64_t CPZQuadBatch::DrawCallCount() {
    return State().calls;
}

uint64_t CPZQuadBatch::OpaqueQuadCount() {
    return State().opaqueQuads;
}

uint64_t CPZQuadBatch::SingleQuadCount() {
    return State().singleQuads;
}

void CPZQuadBatch::NoteSingleQuad() {
    ++State().singleQuads;
}

void CPZQuadBatch::SetEnabled(bool enabled) {
    if (!enabled)
        Flush();
    State().enabled = enabled;
}

bool CPZQuadBatch::Enabled() {
    return State().enabled;
}
