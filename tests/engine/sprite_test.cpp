/*
 * Checks how CPZSprite cuts a picture into frames and how its loaders fail. The layout tests
 * decode a small BMP into the sprite's texture and then call LayoutFrames or LayoutFramesWH
 * directly, so they need neither a sheet on disk nor GL. The texture has to be there first, as the
 * frame sizes are derived from its width and height. The load tests call Load and LoadWH with bad
 * input and look at the error text and the texture pointer.
 */
#include "engine/sprite.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "tests/engine/image_fixtures.h"

namespace {

// A sheet whose texture holds a grey picture of w x h, decoded without GL.
void GivePicture(CPZSprite& s, int w, int h) {
    const std::string bmp = vtxtest::MakeBmp(w, h, [](int, int) -> uint32_t { return 0x808080; });
    s.texture = new CPZTexture();
    // ASSERT_EQ needs a void function and leaves only this helper, so the calling test goes on
    // after a failure here.
    ASSERT_EQ(s.texture->LoadPixels(bmp.data(), bmp.size(), "sheet.bmp", PZ_COLOUR_KEY), 0);
}

// The first numbers are the picture size and the arguments of LayoutFrames, the next five the
// fields expected afterwards.
struct FrameCase {
    const char* name;
    int imageW, imageH, count, w, h;
    int frameW, frameH, columns, rows, frameCount;
    int probe; // a frame whose rectangle is checked
    CPZRect probeRect;
};

// A size of -1 is derived from the count: 256 / 8 = 32 wide and the full 64 high. A count of 0 is
// derived from the size: 100 / 32 = 3 columns by 64 / 32 = 2 rows, 6 frames.
TEST(SpriteFrames, LayoutOfLoad) {
    // Asking for 5 frames of a 64x32 picture keeps all 5, although 2 fit: frame 4 falls in row 4 /
    // 2 = 2, at top 64, below the picture. In the last case 100 / 25 gives 4 columns; a width
    // padded to 128 would give 5.
    const FrameCase cases[] = {
        {"one row of count frames", 256, 64, 8, -1, -1, 32, 64, 8, 1, 8, 7, {224, 0, 256, 64}},
        {"rows from the frame size", 100, 64, 0, 32, 32, 32, 32, 3, 2, 6, 3, {0, 32, 32, 64}},
        {"third of a row", 100, 64, 0, 32, 32, 32, 32, 3, 2, 6, 2, {64, 0, 96, 32}},
        {"count beyond the picture", 64, 32, 5, 32, 32, 32, 32, 2, 1, 5, 4, {0, 64, 32, 96}},
        {"padded width not used", 100, 30, 4, 25, 30, 25, 30, 4, 1, 4, 3, {75, 0, 100, 30}},
    };
    for (const FrameCase& c : cases) {
        CPZSprite s;
        GivePicture(s, c.imageW, c.imageH);
        ASSERT_EQ(s.LayoutFrames("sheet.bmp", c.count, c.w, c.h), 0) << c.name;
        EXPECT_EQ(s.frameW, c.frameW) << c.name;
        EXPECT_EQ(s.frameH, c.frameH) << c.name;
        EXPECT_EQ(s.columns, c.columns) << c.name;
        EXPECT_EQ(s.rows, c.rows) << c.name;
        ASSERT_EQ(s.frameCount, c.frameCount) << c.name;
        const CPZRect& r = s.frames[c.probe];
        EXPECT_EQ(r.left, c.probeRect.left) << c.name;
        EXPECT_EQ(r.top, c.probeRect.top) << c.name;
        EXPECT_EQ(r.right, c.probeRect.right) << c.name;
        EXPECT_EQ(r.bottom, c.probeRect.bottom) << c.name;
    }
}

// Here the last two arguments are columns and rows: 90 / 3 = 30 and 40 / 2 = 20. Only 5 of the 6
// cells are used, so frame 4 ends at 60.
TEST(SpriteFrames, LayoutOfLoadWH) {
    CPZSprite s;
    GivePicture(s, 90, 40);
    ASSERT_EQ(s.LayoutFramesWH("sheet.bmp", 5, 3, 2), 0);
    EXPECT_EQ(s.frameW, 30);
    EXPECT_EQ(s.frameH, 20);
    EXPECT_EQ(s.columns, 3);
    EXPECT_EQ(s.rows, 2);
    EXPECT_EQ(s.frameCount, 5);
    EXPECT_EQ(s.frames[3].left, 0);
    EXPECT_EQ(s.frames[3].top, 20);
    EXPECT_EQ(s.frames[4].right, 60);
}

TEST(SpriteFrames, EveryLayoutHasOneWholeFrameRectAndACentredHotSpot) {
    CPZSprite s;
    GivePicture(s, 99, 17);
    // Leftovers from before the layout, which must replace them with one rectangle of 99 / 3 = 33
    // by 17. The hot spot halves are cut: 16 and 8.
    s.collRects[1] = {1, 2, 3, 4};
    s.collCount = 3;
    ASSERT_EQ(s.LayoutFrames("sheet.bmp", 3, -1, -1), 0);
    EXPECT_EQ(s.collCount, 1);
    EXPECT_EQ(s.collRects[0].left, 0);
    EXPECT_EQ(s.collRects[0].top, 0);
    EXPECT_EQ(s.collRects[0].right, 33);
    EXPECT_EQ(s.collRects[0].bottom, 17);
    EXPECT_EQ(s.hotX, 16);
    EXPECT_EQ(s.hotY, 8);
}

// Whole-number division gives 256 / 300 = 0, a frame without width. Such a failure logs one error
// and leaves neither texture nor frames behind.
TEST(SpriteFrames, FrameSidesBelowOnePixelFailTheLoad) {
    struct Case {
        const char* name;
        bool wh;
        int count, a, b;
    };
    const Case cases[] = {
        {"more frames than pixels in a row", false, 300, -1, -1},
        {"zero width", false, 0, 0, 16},
        {"zero height", false, 0, 16, 0},
        {"negative size with no count", false, 0, -1, -1},
        {"more columns than pixels", true, 4, 400, 1},
    };
    for (const Case& c : cases) {
        CPZSprite s;
        GivePicture(s, 256, 64);
        // The count runs on from earlier cases, so only the difference is compared.
        const int errors = GetLogErrorCount();
        const int r = c.wh ? s.LayoutFramesWH("bad.bmp", c.count, c.a, c.b)
                           : s.LayoutFrames("bad.bmp", c.count, c.a, c.b);
        EXPECT_EQ(r, PZ_FAIL) << c.name;
        EXPECT_EQ(GetLogErrorCount(), errors + 1) << c.name;
        EXPECT_NE(std::string(g_LastError).find("Wrong frame size"), std::string::npos) << c.name;
        EXPECT_EQ(s.texture, nullptr) << c.name;
        EXPECT_EQ(s.frames, nullptr) << c.name;
    }
}

// Neither file needs to exist for the count cases: the message is about the counts, which shows
// that they are checked before the picture.
TEST(SpriteLoad, BadArgumentsFailBeforeAnyPictureIsRead) {
    struct Case {
        const char* name;
        const char* path;
        int countX, countY;
        const char* message;
    };
    const Case cases[] = {
        {"null path", nullptr, 2, 2, "Unable to load sprite with NULL file path."},
        {"countX 0", "DATA\\GFX\\x.bmp", 0, 2,
         "CPZSprite::LoadWH: Wrong countX or countY in loading texture DATA\\GFX\\x.bmp."},
        {"countY negative", "y.bmp", 2, -1,
         "CPZSprite::LoadWH: Wrong countX or countY in loading texture y.bmp."},
    };
    for (const Case& c : cases) {
        CPZSprite s;
        EXPECT_EQ(s.LoadWH(c.path, c.countX, c.countY), PZ_FAIL) << c.name;
        EXPECT_STREQ(g_LastError, c.message) << c.name;
        EXPECT_EQ(s.texture, nullptr) << c.name;
    }
    CPZSprite s;
    EXPECT_EQ(s.Load(nullptr, 1, -1, -1), PZ_FAIL);
    EXPECT_EQ(s.Load("no/such/sheet.bmp", 1, -1, -1), PZ_FAIL);
    EXPECT_EQ(s.texture, nullptr);
}

TEST(SpriteLoad, DefaultsOfANewSheet) {
    CPZSprite s;
    EXPECT_FLOAT_EQ(s.frameTimeMin, 0.1f);
    EXPECT_FLOAT_EQ(s.frameTimeMax, 0.1f);
    // The whole-frame rectangle comes only with a layout, so a new sheet has nothing to collide
    // with.
    EXPECT_EQ(s.collCount, 0);
    EXPECT_EQ(s.frameCount, 0);
    EXPECT_EQ(s.name[0], '\0');
}

} // namespace
