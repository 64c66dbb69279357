// Quad batching: while a CPZQuadBatchScope is open, the renderer collects
// consecutive quads of one texture and one GL state into vertex arrays and
// draws each run with one glDrawArrays, in the order they were asked for.
// Quads whose picture and colour are fully opaque, drawn with the alpha blend,
// go in runs with blending and the alpha test off, quads of texels one to one
// on pixels whose alpha is 0 or 255 in runs with blending off, and quads that
// map texels one to one onto pixels in runs that sample the nearest texel;
// all leave the same pixels. Outside a scope every quad is drawn at once.
#pragma once

#include <cstdint>

class CPZTexture;
struct CPZQuadVertex;

class CPZQuadBatch {
public:
    // Scopes nest; the outermost End draws what is pending.
    static void Begin();
    static void End();
    static bool Open();
    // Queues one quad (corners in strip order); false when no scope is open.
    // exact: axis-aligned, one texel per pixel, on whole pixels; keyed: exact,
    // not opaque, drawn with the alpha blend in an opaque colour, and every
    // texel's alpha 0 or 255, so that the alpha test alone leaves its pixels.
    static bool Add(CPZTexture* texture, const CPZQuadVertex corners[4], uint32_t colour,
                    bool opaque, bool exact, bool keyed = false);
    // The corners cover whole pixels with one texel each, edges on the axes.
    static bool Exact(const CPZTexture* texture, const CPZQuadVertex corners[4]);
    // Draws the pending run. The screen's blend and texture-environment
    // setters call it before they change the state.
    static void Flush();
    // The screen's blend mode, so that only the alpha blend counts as opaque.
    static void NoteBlendAdditive(bool additive);
    static bool BlendAdditive();
    // The screen's texture environment: runs of opaque white quads under
    // MODULATE are drawn with REPLACE, which leaves the same pixels.
    static void NoteTexEnvModulate(bool modulate);
    // A new GL context: the program made in the old one is gone.
    static void NewContext();
    // Forgets a texture that is going away, drawing its quads first.
    static void Forget(const CPZTexture* texture);

    // Counts since the program started: quads queued, draw calls made,
    // quads that went through an opaque run, and quads drawn one at a time
    // (no scope open, or batching off).
    static uint64_t QuadCount();
    static uint64_t DrawCallCount();
    static uint64_t OpaqueQuadCount();
    static uint64_t SingleQuadCount();
    // The renderer counts each quad it draws one at a time.
    static void NoteSingleQuad();
    // Batching off (the default is on): every quad is drawn one at a time
    // even inside a scope; for comparisons.
    static void SetEnabled(bool enabled);
    static bool Enabled();
};

class CPZQuadBatchScope {
public:
    CPZQuadBatchScope() { CPZQuadBatch::Begin(); }
    ~CPZQuadBatchScope() { CPZQuadBatch::End(); }
    CPZQuadBatchScope(const CPZQuadBatchScope&) = delete;
    CPZQuadBatchScope& operator=(const CPZQuadBatchScope&) = delete;
};
