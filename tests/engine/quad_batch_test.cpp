/*
 * Tests that queuing textured quads and drawing them in runs gives the same picture as drawing
 * each at once. The fixture opens a small window and paints two test sheets with known opaque and
 * see-through areas. Compare() draws a scene with batching off and then on and compares the pixels
 * it reads back, while other tests count draw calls, quads and opaque quads. Queued quads are
 * drawn at the latest when the outermost batch scope ends, so pictures and counters are read after
 * it.
 */
#include "engine/quad_batch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/screen.h"
#include "engine/texture.h"
#include "platform/tfp_gl.h"
#include "tests/support/gl_window.h"

namespace {

constexpr int kW = 320, kH = 240;

// A 64 x 64 sheet: the left half opaque in stripes of colour, the top right
// quarter half transparent, the bottom right quarter with a transparent hole.
void PaintPixels(CPZTexture& t) {
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The casts keep the low byte: x and y reach 63, so r and g stop at 252, while (x ^ y)
            // * 8 can reach 504 and wraps to 248. Neighbouring pixels differ in colour, so a
            // shifted quad shows up in a comparison.
            const uint8_t r = uint8_t(x * 4), g = uint8_t(y * 4), b = uint8_t((x ^ y) * 8);
            uint8_t a = 255;
            if (x >= 32 && y < 32)
                a = 128;
            if (x >= 40 && x < 56 && y >= 40 && y < 56)
                a = 0;
            t.PutPixel(x, y, r, g, b, a, false);
        }
    t.dirty = true;
}

void PaintSheet(CPZTexture& t) {
    ASSERT_EQ(t.Create(64, 64), 0);
    PaintPixels(t);
}

bool Enabled(GLenum cap) {
    GLboolean on = GL_FALSE;
    glGetBooleanv(cap, &on);
    return on == GL_TRUE;
}

std::vector<uint8_t> ReadScreen() {
    std::vector<uint8_t> px(size_t(g_Screen->viewW) * g_Screen->viewH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(g_Screen->viewX, g_Screen->viewY, g_Screen->viewW, g_Screen->viewH, GL_RGBA,
                 GL_UNSIGNED_BYTE, px.data());
    return px;
}

class QuadBatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtxtest::GlWindow::StartServer(kW, kH); }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(
            window_.OpenScreen("Width " + std::to_string(kW) + "\nHeight " + std::to_string(kH) +
                                   "\nWindowed 1\nClear_Backbuf 1\nbgr_color 40,60,80\n",
                               true));
        ASSERT_TRUE(g_Screen);
        ASSERT_NO_FATAL_FAILURE(PaintSheet(sheet_));
        ASSERT_NO_FATAL_FAILURE(PaintSheet(other_));
        // One transparent pixel makes the same rectangle opaque in sheet_ and see-through in
        // other_. The dirty flag is still set from painting, so the change goes up with the first
        // draw.
        other_.PutPixel(0, 0, 0, 0, 0, 0, false);
    }
    void TearDown() override {
        // The switch is static and shared by the tests, so a test that stopped half way must not
        // leave it off.
        CPZQuadBatch::SetEnabled(true);
        sheet_.Free();
        other_.Free();
        window_.End();
    }

    // The frame drawn with batching on and off.
    void Compare(const std::function<void()>& draw) {
        std::vector<uint8_t> pictures[2];
        // Pass 0 draws without batching and gives the reference, pass 1 draws with it. Since draw
        // runs twice, it must itself set up whatever it changes.
        for (int pass = 0; pass < 2; ++pass) {
            CPZQuadBatch::SetEnabled(pass == 1);
            g_Screen->BeginFrame();
            {
                // The inner block ends the batch before the pixels are read; otherwise quads still
                // queued would be missing from the picture.
                const CPZQuadBatchScope batch;
                draw();
            }
            pictures[pass] = ReadScreen();
        }
        CPZQuadBatch::SetEnabled(true);
        ASSERT_EQ(pictures[0].size(), pictures[1].size());
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i)
            if (pictures[0][i] != pictures[1][i] && differ++ == 0)
                first = i;
        // first is a byte index: 1290 is pixel 322, which is column 2 of row 1. Rows count from
        // the bottom, as glReadPixels delivers them.
        EXPECT_EQ(differ, 0u) << "first at pixel " << first / 4 % kW << "," << first / 4 / kW;
    }

    vtxtest::GlWindow window_{"Vortaxe quad batch"};
    CPZTexture sheet_, other_;
};

// Opaque with the ring around them; the others are not.
const CPZRect kOpaque = {0, 0, 24, 32}, kOpaqueLow = {0, 32, 24, 64}, kHalf = {32, 0, 64, 32},
              kHoled = {32, 32, 64, 64};

TEST_F(QuadBatch, TilesSpritesAndTextLeaveTheSamePixels) {
    Compare([&]() {
        // A tile layer: opaque and see-through cells over each other.
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 11; ++c)
                sheet_.BltAt(c * 32 - 7, r * 32 - 3, (r + c) % 3 ? &kOpaque : &kHoled, 0xffffffffu,
                             0);
        for (int i = 0; i < 12; ++i)
            sheet_.BltAt(10 + i * 23, 40 + i * 7, i % 2 ? &kOpaqueLow : &kHalf, 0xffffffffu, 0);
        // Sprites: tinted, faded, scaled, mirrored, rotated about a pivot.
        const float pivot[2] = {16.0f, 16.0f};
        for (int i = 0; i < 10; ++i) {
            // Shifts bind tighter than |, so this joins alpha, green and a full low byte. Alpha is
            // 0x80 for every third sprite. From i = 6 on, 0x30 * i passes 255, as in 0x120, and
            // its top bit runs into the byte above green.
            const uint32_t colour =
                (i % 3 == 0 ? 0x80u : 0xffu) << 24 | uint32_t(0x30 * i) << 8 | 0xffu;
            sheet_.BltRotated(20 + i * 29, 150, i % 2 ? &kOpaque : &kHoled, 1.0f + 0.13f * i,
                              0.7f + 0.05f * i, 0.37f * i, pivot, colour, i % 4 ? 0 : PZ_FLIP_H);
            sheet_.BltScaledXY(5 + i * 31, 200, &kOpaqueLow, 0.6f + 0.1f * i, 1.2f, 0xffffffffu,
                               i % 3 ? PZ_FLIP_V : 0);
        }
        // An additive run in the middle, then another texture, then the first again.
        CPZScreen::SetBlendAdditive();
        // The switch to additive blending must first draw what is queued, or the tiles and sprites
        // before it would be added to the picture as well.
        for (int i = 0; i < 6; ++i)
            sheet_.BltAt(100 + i * 9, 90 + i * 5, &kOpaque, 0x80a0c0ffu, 0);
        CPZScreen::SetBlendAlpha();
        // This quad lies between two draws of sheet_ and overlaps the next one, so joining the
        // draws of sheet_ across it would change which quad is on top.
        other_.BltAt(200, 20, nullptr, 0xffffffffu, 0);
        sheet_.BltAt(230, 60, &kOpaque, 0xffffffffu, 0);
        other_.BltAt(250, 100, &kOpaque, 0xffffffffu, PZ_FLIP_H | PZ_FLIP_V);
        // Opaque white quads under a combining texture environment, where
        // white does not leave the picture as it is.
        CPZScreen::SetTexEnvCombine2x();
        sheet_.BltAt(260, 140, &kOpaque, 0xffffffffu, 0);
        sheet_.BltAt(284, 140, &kOpaque, 0xffffffffu, 0);
        CPZScreen::SetTexEnvModulate();
        sheet_.BltAt(260, 180, &kOpaque, 0xffffffffu, 0);
    });
}

// A colour-keyed picture, every alpha 0 or 255, drawn one to one in white and
// tinted over see-through cells: without blending its pixels are the same.
TEST_F(QuadBatch, AKeyedPictureLeavesTheSamePixelsAsBlended) {
    CPZTexture keyed;
    ASSERT_EQ(keyed.Create(32, 32), 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            keyed.PutPixel(x, y, uint8_t(x * 8), uint8_t(y * 8), 200, (x + y) % 5 ? 255 : 0, false);
    keyed.dirty = true;
    EXPECT_TRUE(keyed.KeyedAlpha());
    EXPECT_FALSE(sheet_.KeyedAlpha()); // its half transparent quarter
    Compare([&]() {
        for (int i = 0; i < 6; ++i)
            sheet_.BltAt(i * 40, 10, &kHalf, 0xffffffffu, 0);
        for (int i = 0; i < 6; ++i)
            keyed.BltAt(i * 40 + 5, 14, nullptr, i % 2 ? 0xff40c0ffu : 0xffffffffu, 0);
        // Faded or scaled it blends as before.
        keyed.BltAt(20, 80, nullptr, 0x80ffffffu, 0);
        keyed.BltScaledXY(60, 80, nullptr, 1.5f, 1.5f, 0xffffffffu, 0);
    });
    keyed.Free();
}

TEST_F(QuadBatch, ConsecutiveQuadsOfOneTextureAndStateGoInOneCall) {
    struct Case {
        const char* name;
        std::function<void(CPZTexture&, CPZTexture&)> draw;
        uint64_t calls, quads, opaque;
    };
    const Case cases[] = {
        {"one texture, all opaque",
         [](CPZTexture& a, CPZTexture&) {
             for (int i = 0; i < 20; ++i)
                 a.BltAt(i * 16, 0, &kOpaque, 0xffffffffu, 0);
         },
         1, 20, 20},
        {"opaque and see-through alternate",
         [](CPZTexture& a, CPZTexture&) {
             // Neighbours differ between opaque and blended drawing, so no two of them can share a
             // call: four quads, four calls, two of them opaque.
             for (int i = 0; i < 4; ++i)
                 a.BltAt(i * 16, 0, i % 2 ? &kHalf : &kOpaque, 0xffffffffu, 0);
         },
         4, 4, 2},
        {"faded opaque parts blend",
         [](CPZTexture& a, CPZTexture&) {
             // Alpha 0xfe is one short of full, which is enough to count as see-through.
             for (int i = 0; i < 5; ++i)
                 a.BltAt(i * 16, 0, &kOpaque, 0xfeffffffu, 0);
         },
         1, 5, 0},
        {"two textures in turn keep their order",
         [](CPZTexture& a, CPZTexture& b) {
             // Joining the three quads of each sheet would save four calls but change the drawing
             // order, so six calls are expected.
             for (int i = 0; i < 3; ++i) {
                 a.BltAt(i * 16, 0, &kHoled, 0xffffffffu, 0);
                 b.BltAt(i * 16, 40, &kHoled, 0xffffffffu, 0);
             }
         },
         6, 6, 0},
        {"an additive stretch breaks the run and is never opaque",
         [](CPZTexture& a, CPZTexture&) {
             // Three runs come out of this: one opaque quad, two additive ones together, and one
             // opaque quad after normal blending is back.
             a.BltAt(0, 0, &kOpaque, 0xffffffffu, 0);
             CPZScreen::SetBlendAdditive();
             a.BltAt(10, 0, &kOpaque, 0xffffffffu, 0);
             a.BltAt(20, 0, &kOpaque, 0xffffffffu, 0);
             CPZScreen::SetBlendAlpha();
             a.BltAt(30, 0, &kOpaque, 0xffffffffu, 0);
         },
         3, 4, 2},
        // The ring stops at the picture's edge; a part that is opaque itself
        // but borders the see-through quarter blends.
        {"the ring that filtering reaches",
         [](CPZTexture& a, CPZTexture&) {
             // Filtering may read one pixel beyond a part. inner spans columns 1 to 30, so its
             // ring ends at 31 and is opaque; bordering ends at 31 and its ring reaches column 32,
             // where alpha is 128. The first two quads share one call and the third needs a
             // second.
             const CPZRect edge = {0, 0, 24, 64}, inner = {1, 1, 31, 31},
                           bordering = {0, 0, 32, 32};
             a.BltAt(0, 0, &edge, 0xffffffffu, 0);
             a.BltAt(0, 0, &inner, 0xffffffffu, 0);
             a.BltAt(0, 0, &bordering, 0xffffffffu, 0);
         },
         2, 3, 2},
    };
    for (const Case& c : cases) {
        g_Screen->BeginFrame();
        // The counters run on from case to case, so each case takes the difference from here.
        const uint64_t calls = CPZQuadBatch::DrawCallCount(), quads = CPZQuadBatch::QuadCount(),
                       opaque = CPZQuadBatch::OpaqueQuadCount();
        {
            const CPZQuadBatchScope batch;
            c.draw(sheet_, other_);
        }
        EXPECT_EQ(CPZQuadBatch::DrawCallCount() - calls, c.calls) << c.name;
        EXPECT_EQ(CPZQuadBatch::QuadCount() - quads, c.quads) << c.name;
        EXPECT_EQ(CPZQuadBatch::OpaqueQuadCount() - opaque, c.opaque) << c.name;
        // The screen's own state is back after every scope: blending and the
        // alpha test on, no fragment program, no client arrays.
        EXPECT_TRUE(Enabled(GL_BLEND)) << c.name;
        EXPECT_TRUE(Enabled(GL_ALPHA_TEST)) << c.name;
        EXPECT_FALSE(Enabled(GL_FRAGMENT_PROGRAM_ARB)) << c.name;
        EXPECT_FALSE(Enabled(GL_VERTEX_ARRAY)) << c.name;
        EXPECT_FALSE(Enabled(GL_COLOR_ARRAY)) << c.name;
    }
}

TEST_F(QuadBatch, APictureChangedBetweenQuadsIsDrawnAsItWasForEach) {
    Compare([&]() {
        // The first pass leaves the sheet overwritten, so each pass has to begin by painting it
        // again.
        PaintPixels(sheet_);
        sheet_.BltAt(0, 0, &kOpaque, 0xffffffffu, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                sheet_.PutPixel(x, y, 255, 0, 0, 255, false);
        sheet_.dirty = true;
        // The quad queued earlier has to be drawn with the old pixels before this upload replaces
        // them in the texture; otherwise both quads would come out red.
        sheet_.BltAt(40, 0, &kOpaque, 0xffffffffu, 0);
        // A now see-through part is no longer drawn as opaque.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                sheet_.PutPixel(x, y, 0, 255, 0, 60, false);
        sheet_.dirty = true;
        sheet_.BltAt(80, 0, &kOpaque, 0xffffffffu, 0);
    });
}

TEST_F(QuadBatch, OutsideAScopeEveryQuadIsDrawnAtOnce) {
    const uint64_t calls = CPZQuadBatch::DrawCallCount();
    EXPECT_FALSE(CPZQuadBatch::Open());
    sheet_.BltAt(0, 0, &kOpaque, 0xffffffffu, 0);
    sheet_.BltAt(32, 0, &kOpaque, 0xffffffffu, 0);
    EXPECT_EQ(CPZQuadBatch::DrawCallCount(), calls);
    {
        const CPZQuadBatchScope outer;
        {
            const CPZQuadBatchScope inner;
            sheet_.BltAt(0, 0, &kOpaque, 0xffffffffu, 0);
        }
        EXPECT_TRUE(CPZQuadBatch::Open()); // the inner end leaves the run to the outer one
        EXPECT_EQ(CPZQuadBatch::DrawCallCount(), calls);
        sheet_.BltAt(32, 0, &kOpaque, 0xffffffffu, 0);
    }
    EXPECT_FALSE(CPZQuadBatch::Open());
    // One quad was queued inside the inner scope and one after it, and they leave together when
    // the outer scope ends: one more call.
    EXPECT_EQ(CPZQuadBatch::DrawCallCount(), calls + 1);
}

} // namespace
