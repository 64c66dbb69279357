/*
 * Checks how picture bytes become a texture surface and how a texture becomes the four corners of
 * a screen quad. Fixture functions turn a per-pixel function into BMP or TGA bytes, LoadPixels
 * decodes them, and GetPixel reads back single words, so the load tests cover the path from file
 * bytes to padded surface. Failures show in the return value and in the global g_LastError, which
 * keeps only text to compare, so it has to be read right after the failing call. The quad tests
 * need no picture, since they fill in the size fields by hand.
 */
#include "engine/texture.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/log.h"
#include "tests/engine/image_fixtures.h"

namespace {

using vtxtest::MakeBmp;
using vtxtest::MakeTga32;

// GetPixel words are 0xAABBGGRR.
uint32_t Rgba(uint32_t rgb, uint32_t alpha = 255) {
    // Swaps red and blue and puts alpha on top: 0x123456 with the default alpha gives 0xff563412.
    return alpha << 24 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff);
}

TEST(TextureSizes, PowersOfTwo) {
    struct Case {
        int n, nearest, roundUp;
    };
    // Ties go to the smaller power: 3 lies midway between 2 and 4 and gives 2, 96 gives 64, while
    // 97 and 1537 are just past the middle and go up. Rounding up leaves exact powers alone, and 0
    // gives 1 both ways, so no side ends up empty.
    const Case cases[] = {{0, 1, 1},      {1, 1, 1},       {2, 2, 2},          {3, 2, 4},
                          {30, 32, 32},   {64, 64, 64},    {65, 64, 128},      {96, 64, 128},
                          {97, 128, 128}, {100, 128, 128}, {1000, 1024, 1024}, {1537, 2048, 2048}};
    for (const Case& c : cases) {
        EXPECT_EQ(CPZTexture::NearestPowerOfTwo(c.n), c.nearest) << c.n;
        int w = c.n, h = c.n;
        CPZTexture::RoundUpPowerOfTwo(w, h);
        EXPECT_EQ(w, c.roundUp) << c.n;
        EXPECT_EQ(h, c.roundUp) << c.n;
    }
}

TEST(TextureSizes, UploadSizeClampsToTheMaximum) {
    struct Case {
        int w, h, max, tw, th;
    };
    // Each side is treated by itself: 2048 is cut to 1024 while 512 stays, so the proportions may
    // change. Sides are also brought to the nearest power of two, which is why 5 becomes 4 and not
    // 8.
    const Case cases[] = {
        {2048, 512, 1024, 1024, 512}, // too wide for the card
        {256, 128, 4096, 256, 128},   // fits as it is
        {128, 128, 0, 64, 64},        // an unknown maximum counts as 64
        {0, 5, 1024, 1, 4},           // a side below one counts as one
    };
    for (const Case& c : cases) {
        int tw = 0, th = 0;
        CPZTexture::UploadSize(c.w, c.h, c.max, tw, th);
        EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
    }
}

// 100 x 30 without alpha: distinct last column and row, a magenta pixel in
// the last column and one inside.
uint32_t Picture100x30(int x, int y) {
    // The order of these tests matters, because pixel (99, 29) lies in both the last column and
    // the last row, and (99, 10) must be magenta rather than a column value. Moving the general
    // rules up would hide both special pixels.
    if ((x == 99 && y == 10) || (x == 5 && y == 5))
        return 0xff00ff;
    if (x == 99 && y == 29)
        return 0x123456;
    // The value changes with the row, so a border copied from the wrong row shows: row 3 gives
    // 0x000013 and row 28 gives 0x00002c.
    if (x == 99)
        return 0x000010 + y;
    // The column goes into the green byte: column 40 is 0x28, giving 0x202800.
    if (y == 29)
        return 0x200000 + (x << 8);
    return 0x808080;
}

TEST(TextureLoad, PadsByRepeatingEdgesAndKeysMagenta) {
    const std::string bmp = MakeBmp(100, 30, Picture100x30);
    CPZTexture t;
    ASSERT_EQ(t.LoadPixels(bmp.data(), bmp.size(), "pad.bmp", PZ_COLOUR_KEY), 0);
    // The image size stays that of the picture, while the padded size is rounded up to powers of
    // two: 100 to 128 and 30 to 32. Code that draws needs both to leave the border out.
    EXPECT_EQ(t.imageW, 100);
    EXPECT_EQ(t.imageH, 30);
    EXPECT_EQ(t.paddedW, 128);
    EXPECT_EQ(t.paddedH, 32);
    // Loading only fills the surface: there is no GL name yet, and dirty marks the pixels as
    // changed.
    EXPECT_EQ(t.glName, 0u);
    EXPECT_TRUE(t.dirty);

    struct Case {
        int x, y;
        uint32_t want;
    };
    const Case cases[] = {
        {0, 0, Rgba(0x808080)},
        {99, 3, Rgba(0x000013)},
        {100, 3, Rgba(0x000013)}, // columns right of the picture repeat column 99
        {127, 28, Rgba(0x00002c)},
        {40, 29, Rgba(0x202800)},
        {40, 30, Rgba(0x202800)}, // rows below repeat row 29
        {40, 31, Rgba(0x202800)},
        {100, 30, Rgba(0x123456)}, // the corner block takes pixel (99, 29)
        {127, 31, Rgba(0x123456)},
        {5, 5, 0}, // magenta becomes transparent black
        {99, 10, 0},
        {120, 10, 0}, // also where the border repeats it
        {99, 9, Rgba(0x000019)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.GetPixel(c.x, c.y, true), c.want) << c.x << "," << c.y;
    // Thirteen reads have gone through GetPixel by now, so a lock left behind by one of them would
    // show here.
    EXPECT_EQ(t.lockCount, 0);
}

TEST(TextureLoad, PictureWithAlphaKeepsItsMagenta) {
    // Three areas with different alpha: an opaque magenta block, a translucent lower half, and an
    // opaque rest whose blue byte is the column, so that column 10 reads 0x00ff0a.
    const std::string tga = MakeTga32(64, 64, [](int x, int y) -> uint32_t {
        if (x < 8 && y < 8)
            return 0xffff00ff; // opaque magenta
        if (y >= 32)
            return 0x40102030;
        return 0xff00ff00u + x;
    });
    CPZTexture t;
    ASSERT_EQ(t.LoadPixels(tga.data(), tga.size(), "alpha.tga", PZ_COLOUR_KEY), 0);
    EXPECT_EQ(t.paddedW, 64);
    EXPECT_EQ(t.paddedH, 64);
    // The same key removes magenta from the BMP above, which has no alpha. Here the picture brings
    // its own alpha, so the key is not applied and the pixel stays opaque.
    EXPECT_EQ(t.GetPixel(3, 3, true), Rgba(0xff00ff));
    EXPECT_EQ(t.GetPixel(10, 0, true), Rgba(0x00ff0a)); // top row first in memory
    EXPECT_EQ(t.GetPixel(10, 40, true), Rgba(0x102030, 0x40));
}

TEST(TextureLoad, OtherColourKeys) {
    const std::string bmp =
        MakeBmp(4, 4, [](int x, int) -> uint32_t { return x < 2 ? 0x00ff00 : 0xff00ff; });
    struct Case {
        uint32_t key;
        bool greenKept, magentaKept;
    };
    // Columns 0 and 1 are green, 2 and 3 magenta, so one pixel from each half tells which colour
    // was keyed. Black as key matches neither and both stay.
    const Case cases[] = {{0xff00ff, true, false},
                          {0x00ff00, false, true},
                          {0x000000, true, true},
                          {0xffff00ff, true, false}}; // only the low three bytes count
    for (const Case& c : cases) {
        CPZTexture t;
        ASSERT_EQ(t.LoadPixels(bmp.data(), bmp.size(), "key.bmp", c.key), 0);
        // A keyed pixel is the word 0, whereas a kept one has alpha 255 and so cannot be 0.
        // Comparing with 0 is therefore enough.
        EXPECT_EQ(t.GetPixel(0, 0, true) != 0, c.greenKept) << std::hex << c.key;
        EXPECT_EQ(t.GetPixel(3, 0, true) != 0, c.magentaKept) << std::hex << c.key;
    }
}

TEST(TextureLoad, UndecodableDataFailsAndHoldsNoPicture) {
    const std::string junk = "this is no picture at all, not even a TGA";
    CPZTexture t;
    // The log's error count is global and may already be above zero from earlier tests, so only
    // the difference is checked: one failed load logs exactly one error.
    const int errors = GetLogErrorCount();
    EXPECT_EQ(t.LoadPixels(junk.data(), junk.size(), "junk.bin", PZ_COLOUR_KEY), PZ_FAIL);
    EXPECT_EQ(GetLogErrorCount(), errors + 1);
    EXPECT_STREQ(g_LastError, "CPZTexture::Load: Unable to load texture from file junk.bin");
    EXPECT_EQ(t.surface, nullptr);
    EXPECT_EQ(t.GetPixel(0, 0, true), 0u);
}

// Headers that claim more than their data holds, or sides past 8192, are
// refused before a decoder allocates for them or invents pixels.
TEST(TextureLoad, TruncatedAndOversizedPicturesAreRefused) {
    auto grey = [](int, int) -> uint32_t { return 0xff808080u; };
    const std::string tga = MakeTga32(4, 4, grey);
    std::string huge = tga.substr(0, 18);
    // Bytes 12 to 15 of a TGA header hold width and height, low byte first; 8000 is 0x1f40. Both
    // sides are below the limit of 8192, so this header has to be refused for its missing data: it
    // promises 64 million pixels and only 6 bytes follow.
    huge[12] = char(8000 & 0xff), huge[13] = char(8000 >> 8);
    huge[14] = huge[12], huge[15] = huge[13];
    huge.resize(24, '\0');
    std::string rle = tga.substr(0, 18);
    rle[2] = 10;
    // A packet byte with its top bit set is a run, its length the low seven bits plus one: 0x83
    // repeats the pixel 4 times. The 0x8b below adds 12 more, which completes the 16 pixels.
    rle += '\x83' + std::string("\x80\x80\x80\xff", 4); // 4 of 16 pixels
    std::string rleWhole = rle + '\x8b' + std::string("\x80\x80\x80\xff", 4);
    const std::string bmp = MakeBmp(4, 4, [](int, int) -> uint32_t { return 0x808080; });
    std::string wideBmp = bmp;
    // The BMP width starts at byte 18, low byte first: 0x2328 is 9000, past the limit of 8192.
    wideBmp[18] = char(0x28), wideBmp[19] = char(0x23); // 9000 columns
    std::string oddDepthBmp = bmp;
    oddDepthBmp[28] = char(0x01), oddDepthBmp[29] = char(0x18); // 6145 bits a pixel
    oddDepthBmp[30] = char(0x40);                               // an unknown compression
    std::string jpeg = "\xff\xd8\xff\xc0";
    // JPEG and PNG store sizes high byte first, and a JPEG frame gives the height (16) before the
    // width (9000). The explicit lengths are needed because the literals contain zero bytes, at
    // which a plain string constructor would stop.
    jpeg += std::string("\x00\x11\x08\x00\x10\x23\x28\x03", 8) + std::string(12, '\0');
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\x00\x00\x00\x0dIHDR\x00\x00\x23\x28\x00\x00\x00\x10", 16);
    struct Case {
        const char* name;
        std::string data;
        bool loads;
    } cases[] = {
        {"whole tga", tga, true},
        {"whole rle tga", rleWhole, true},
        {"8000 x 8000 tga header", huge, false},
        {"tga cut by one byte", tga.substr(0, tga.size() - 1), false},
        {"tga header only", tga.substr(0, 18), false},
        {"rle tga cut after 4 pixels", rle, false},
        {"whole bmp", bmp, true},
        {"bmp cut by one row", bmp.substr(0, bmp.size() - 16), false},
        {"bmp 9000 wide", wideBmp, false},
        {"bmp header cut", bmp.substr(0, 20), false},
        {"bmp of 6145 bits a pixel", oddDepthBmp, false},
        {"jpeg frame 9000 wide", jpeg, false},
        {"png 9000 wide", png, false},
    };
    for (const Case& c : cases) {
        CPZTexture t;
        // The two whole files and the whole BMP act as a control: without them, a loader that
        // refused everything would pass.
        EXPECT_EQ(t.LoadPixels(c.data.data(), c.data.size(), c.name, PZ_COLOUR_KEY) == 0, c.loads)
            << c.name;
        if (c.loads) {
            EXPECT_EQ(t.imageW, 4) << c.name;
            // The mask drops alpha, so that only the colour is compared for the different formats.
            EXPECT_EQ(t.GetPixel(3, 3, true) & 0xffffff, 0x808080u) << c.name;
        } else {
            EXPECT_STREQ(
                g_LastError,
                (std::string("CPZTexture::Load: Unable to load texture from file ") + c.name)
                    .c_str());
            EXPECT_EQ(t.surface, nullptr) << c.name;
        }
    }
}

TEST(TextureLoad, MissingFileIsReported) {
    CPZTexture t;
    EXPECT_EQ(t.Load("no/such/picture.bmp", PZ_COLOUR_KEY), PZ_FAIL);
    // The wording differs from the message for undecodable data, spaces included, so the text
    // tells whether opening or decoding failed.
    EXPECT_STREQ(g_LastError, "CPZTexture :: Load: Unable to open file \"no/such/picture.bmp\"");
}

TEST(TexturePixels, CopySkipsTransparentPixelsAndClipsAtTheTarget) {
    // The colour depends on the position, so a shifted copy shows: source pixel (1, 1) is 0x0101ff
    // and (2, 0) would be 0x0200ff.
    const std::string src = MakeBmp(3, 2, [](int x, int y) -> uint32_t {
        return x == 1 && y == 0 ? 0xff00ff : 0x0000ff + (x << 16) + (y << 8);
    });
    const std::string dst = MakeBmp(4, 4, [](int, int) -> uint32_t { return 0x777777; });
    CPZTexture s, t;
    ASSERT_EQ(s.LoadPixels(src.data(), src.size(), "s", PZ_COLOUR_KEY), 0);
    ASSERT_EQ(t.LoadPixels(dst.data(), dst.size(), "t", PZ_COLOUR_KEY), 0);
    // Loading has already set dirty, so it must be reset here for the later check to prove that
    // CopyPixels sets it.
    t.dirty = false;
    // With the source placed at (2, 1), its column 2 would land on target column 4, which does not
    // exist. Source (1, 0) is keyed and leaves target (3, 1) as it was.
    ASSERT_EQ(CPZTexture::CopyPixels(&s, &t, 2, 1), 0);
    EXPECT_TRUE(t.dirty);
    EXPECT_EQ(t.GetPixel(2, 1, true), Rgba(0x0000ff));
    EXPECT_EQ(t.GetPixel(3, 1, true), Rgba(0x777777)); // transparent source pixel
    EXPECT_EQ(t.GetPixel(3, 2, true), Rgba(0x0101ff));
    EXPECT_EQ(t.GetPixel(1, 1, true), Rgba(0x777777));
    EXPECT_EQ(s.lockCount, 0);
    EXPECT_EQ(t.lockCount, 0);
}

TEST(TexturePixels, PutAndGetStayInsideTheSurface) {
    const std::string bmp = MakeBmp(2, 2, [](int, int) -> uint32_t { return 0; });
    CPZTexture t;
    ASSERT_EQ(t.LoadPixels(bmp.data(), bmp.size(), "p", PZ_COLOUR_KEY), 0);
    EXPECT_EQ(t.PutPixel(1, 0, 10, 20, 30, 40, true), 0);
    // Red goes into the lowest byte: 10, 20, 30, 40 are 0x0a, 0x14, 0x1e, 0x28, read from the low
    // end.
    EXPECT_EQ(t.GetPixel(1, 0, true), 0x281e140au);
    EXPECT_EQ(t.PutPixel(2, 0, 1, 2, 3, 4, true), PZ_FAIL);
    EXPECT_EQ(t.PutPixel(-1, 0, 1, 2, 3, 4, true), PZ_FAIL);
    // Outside the surface a read gives 0, the same word as a transparent pixel, so callers can't
    // tell the two apart by the value.
    EXPECT_EQ(t.GetPixel(0, 5, true), 0u);
}

TEST(TextureList, EveryTextureIsListedUntilDeleted) {
    CPZTexture* a = new CPZTexture();
    CPZTexture* b = new CPZTexture();
    CPZTexture* c = new CPZTexture();
    // New textures go in at the head, so the list runs from newest to oldest. Deleting the middle
    // one has to join both neighbours, and deleting the first has to move the global head.
    EXPECT_EQ(g_TextureList, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->next, a);
    delete b;
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);
    delete c;
    EXPECT_EQ(g_TextureList, a);
    EXPECT_EQ(a->prev, nullptr);
    delete a;
    for (CPZTexture* t = g_TextureList; t; t = t->next)
        EXPECT_NE(t, a);
}

struct Corner {
    float x, y, u, v;
};

// Positions get a wider tolerance than texture coordinates, because a turned corner passes through
// sine and cosine in floating point.
void ExpectQuad(const CPZQuadVertex* got, const Corner (&want)[4], const char* name) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << name << " corner " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << name << " corner " << i;
        EXPECT_NEAR(got[i].u, want[i].u, 1e-6) << name << " corner " << i;
        EXPECT_NEAR(got[i].v, want[i].v, 1e-6) << name << " corner " << i;
    }
}

TEST(RendererQuad, CornersAndTextureCoordinates) {
    CPZTexture t;
    t.imageW = 48;
    t.imageH = 32;
    t.paddedW = 64;
    t.paddedH = 32;
    // The four numbers are edges, not a corner and a size: left 16, top 0, right 32, bottom 16. So
    // u runs from 16/64 = 0.25 to 32/64 = 0.5, and doubling the 16 pixel width puts the right side
    // at 10 + 32 = 42.
    const CPZRect part = {16, 0, 32, 16};
    const float at[2] = {10, 20};
    const float twice[2] = {2, 2};
    const float mirror[2] = {-1, 1};
    const float centre[2] = {24, 16};
    struct Case {
        const char* name;
        const CPZRect* source;
        const float* scale;
        const float* pivot;
        float angle;
        Corner want[4]; // top-right, top-left, bottom-right, bottom-left
    };
    // Texture coordinates divide by the padded size, so the whole image ends at u = 48/64 = 0.75.
    // A negative scale moves the corners but not their coordinates: the right side lands at 10 -
    // 48 = -38. The pivot counts from the quad's position, so the centre is (34, 36) on screen;
    // the top-right corner at (24, -16) from it turns to (-16, -24), which is (18, 12).
    const Case cases[] = {
        {"whole image",
         nullptr,
         nullptr,
         nullptr,
         0,
         {{58, 20, 0.75f, 0}, {10, 20, 0, 0}, {58, 52, 0.75f, 1}, {10, 52, 0, 1}}},
        {"part scaled",
         &part,
         twice,
         nullptr,
         0,
         {{42, 20, 0.5f, 0}, {10, 20, 0.25f, 0}, {42, 52, 0.5f, 0.5f}, {10, 52, 0.25f, 0.5f}}},
        {"negative scale mirrors",
         nullptr,
         mirror,
         nullptr,
         0,
         {{-38, 20, 0.75f, 0}, {10, 20, 0, 0}, {-38, 52, 0.75f, 1}, {10, 52, 0, 1}}},
        {"angle without pivot is ignored",
         nullptr,
         nullptr,
         nullptr,
         1.0f,
         {{58, 20, 0.75f, 0}, {10, 20, 0, 0}, {58, 52, 0.75f, 1}, {10, 52, 0, 1}}},
        // A quarter turn about the centre is counter-clockwise on screen: the
        // top-right corner moves to the top-left.
        {"quarter turn",
         nullptr,
         nullptr,
         centre,
         float(M_PI / 2),
         {{18, 12, 0.75f, 0}, {18, 60, 0, 0}, {50, 12, 0.75f, 1}, {50, 60, 0, 1}}},
    };
    for (const Case& c : cases) {
        CPZQuadVertex v[4];
        CPZRenderer::BuildQuad(&t, c.source, c.scale, c.pivot, c.angle, at, v);
        ExpectQuad(v, c.want, c.name);
    }
}

} // namespace
