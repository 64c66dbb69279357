/*
 * Checks reading and writing of TGA pictures through CTgaHeader and ReadTgaPixels, using temporary
 * streams filled with hand-built bytes. Reading goes in steps on one stream: Read takes the 18
 * header bytes, CanRead judges whether the format is supported, and ReadTgaPixels goes on from
 * there into a buffer that the caller has sized as width times height. Pixel words here are
 * 0xAARRGGBB with the bottom row first.
 */
#include "engine/tga.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A temporary stream holding bytes, rewound for reading.
FILE* StreamOf(const std::string& bytes) {
    // The stream belongs to the caller, and closing it also removes the temporary file.
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}

std::string Header(uint8_t idLength, uint8_t mapType, uint8_t type, uint16_t mapLength,
                   uint8_t entryBits, uint16_t w, uint16_t h, uint8_t depth, uint8_t descriptor) {
    // Builds the 18 bytes in file order, with 16-bit values low byte first. The fields written as
    // zeros are the first map index and the image origin.
    std::string s;
    s += char(idLength);
    s += char(mapType);
    s += char(type);
    s += '\0';
    s += '\0';
    s += char(mapLength & 0xff);
    s += char(mapLength >> 8);
    s += char(entryBits);
    s += std::string(4, '\0');
    s += char(w & 0xff);
    s += char(w >> 8);
    s += char(h & 0xff);
    s += char(h >> 8);
    s += char(depth);
    s += char(descriptor);
    return s;
}

std::string Bgr(uint8_t b, uint8_t g, uint8_t r) {
    // The casts are needed because a braced list refuses the narrowing from uint8_t to char.
    return std::string{char(b), char(g), char(r)};
}

TEST(Tga, WriteThenReadGivesTheSamePixels) {
    // Alpha differs from pixel to pixel and is 0 in one, so a reader or writer that forces it to
    // 255 fails.
    const std::vector<uint32_t> pixels = {0x80112233u, 0xff445566u, 0x00778899u,
                                          0x01aabbccu, 0xfeddeeffu, 0x7f010203u};
    CTgaHeader out;
    out.SetTrueColor(3, 2);
    FILE* f = tmpfile();
    ASSERT_TRUE(out.Write(f, pixels.data()));
    fflush(f);
    EXPECT_EQ(ftell(f), 18 + 6 * 4);

    // Besides going back to the start, this is required by C between writing and reading on the
    // same stream.
    rewind(f);
    unsigned char raw[22];
    ASSERT_EQ(fread(raw, 1, sizeof raw, f), sizeof raw);
    const unsigned char wantHeader[18] = {0, 0, 2, 0, 0, 0, 0, 32, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(raw[i], wantHeader[i]) << "header byte " << i;
    EXPECT_EQ(raw[18], 0x33); // blue, green, red, alpha of the first word
    EXPECT_EQ(raw[19], 0x22);
    EXPECT_EQ(raw[20], 0x11);
    EXPECT_EQ(raw[21], 0x80);

    rewind(f);
    CTgaHeader in;
    ASSERT_TRUE(in.Read(f));
    EXPECT_TRUE(in.CanRead());
    EXPECT_EQ(in.width, 3);
    EXPECT_EQ(in.height, 2);
    std::vector<uint32_t> back(6);
    ASSERT_TRUE(ReadTgaPixels(in, back.data(), f));
    EXPECT_EQ(back, pixels);
    fclose(f);
}

TEST(Tga, RunLengthPacketsAndCutRuns) {
    // 3 x 2 at depth 24: a run of two, two literals, then a run of six that
    // only has two pixels left to fill.
    std::string file = Header(0, 0, 10, 0, 0, 3, 2, 24, 0);
    // 0x81 is a run of 2 and 0x01 announces 2 literal pixels. These four cross the end of the
    // first row of three, so packets must not be tied to rows.
    file += char(0x81) + Bgr(1, 2, 3);
    file += char(0x01) + Bgr(4, 5, 6) + Bgr(7, 8, 9);
    // 0x85 asks for 6 pixels, but only 6 - 4 = 2 are left. The run has to stop there, or it would
    // write past the buffer.
    file += char(0x85) + Bgr(10, 11, 12);
    FILE* f = StreamOf(file);
    CTgaHeader h;
    ASSERT_TRUE(h.Read(f));
    std::vector<uint32_t> px(6);
    ASSERT_TRUE(ReadTgaPixels(h, px.data(), f));
    // A file without alpha gets 0xff in the top byte.
    const std::vector<uint32_t> want = {0xff030201u, 0xff030201u, 0xff060504u,
                                        0xff090807u, 0xff0c0b0au, 0xff0c0b0au};
    EXPECT_EQ(px, want);
    fclose(f);
}

TEST(Tga, TopFirstRowsAreTurnedAndPrefixFieldsSkipped) {
    // An ID field of 3 bytes and a colour map of two 24-bit entries precede
    // the pixels; descriptor bit 5 says the top row comes first.
    std::string file = Header(3, 1, 2, 2, 24, 2, 3, 32, 0x28);
    file += "abc";
    file += std::string(6, '\x55');
    // Each pixel carries its own row and column, giving the word 0xff000000 + column * 256 + row,
    // so both a wrong row order and a wrong skip of the 3 + 6 leading bytes show.
    for (uint8_t row = 0; row < 3; ++row)
        for (uint8_t x = 0; x < 2; ++x)
            file += std::string{char(row), char(x), char(0), char(0xff)};
    FILE* f = StreamOf(file);
    CTgaHeader h;
    ASSERT_TRUE(h.Read(f));
    EXPECT_TRUE(h.CanRead());
    std::vector<uint32_t> px(6);
    ASSERT_TRUE(ReadTgaPixels(h, px.data(), f));
    // The file's top row (row 0) ends last in memory.
    const std::vector<uint32_t> want = {0xff000002u, 0xff000102u, 0xff000001u,
                                        0xff000101u, 0xff000000u, 0xff000100u};
    EXPECT_EQ(px, want);
    fclose(f);
}

TEST(Tga, WhichHeadersCanBeRead) {
    struct Case {
        const char* name;
        uint8_t mapType, type;
        uint16_t w, h;
        uint8_t depth, descriptor;
        bool ok;
    };
    // A colour map is accepted as long as the pixels don't use it: type 2 with a map can be read,
    // type 1 cannot.
    const Case cases[] = {
        {"true colour", 0, 2, 4, 4, 32, 0, true},
        {"run-length", 0, 10, 4, 4, 24, 0x20, true},
        {"with a colour map", 1, 2, 4, 4, 24, 0, true},
        {"colour-mapped image", 1, 1, 4, 4, 8, 0, false},
        {"grey", 0, 3, 4, 4, 32, 0, false},
        {"unknown map type", 2, 2, 4, 4, 32, 0, false},
        {"zero width", 0, 2, 0, 4, 32, 0, false},
        {"zero height", 0, 2, 4, 0, 32, 0, false},
        {"16 bits", 0, 2, 4, 4, 16, 0, false},
        {"interleaved", 0, 2, 4, 4, 32, 0x40, false},
    };
    for (const Case& c : cases) {
        FILE* f = StreamOf(Header(0, c.mapType, c.type, 0, 0, c.w, c.h, c.depth, c.descriptor));
        CTgaHeader h;
        // Read succeeds for the refused formats too, since it only needs a complete header.
        // Callers must therefore ask CanRead before they go on to the pixels.
        ASSERT_TRUE(h.Read(f)) << c.name;
        EXPECT_EQ(h.CanRead(), c.ok) << c.name;
        fclose(f);
    }
}

TEST(Tga, ShortFilesFail) {
    const std::string full = Header(0, 0, 2, 0, 0, 2, 1, 24, 0) + Bgr(1, 2, 3) + Bgr(4, 5, 6);
    const std::string rle = Header(0, 0, 10, 0, 0, 4, 1, 24, 0) + char(0x83);
    struct Case {
        const char* name;
        std::string bytes;
        bool headerOk;
    };
    // Each file ends at a different stage: 17 of 18 header bytes, 5 of 6 pixel bytes, a run of 4
    // with no pixel after it, and an ID field of 9 bytes that isn't there.
    const Case cases[] = {
        {"header cut", full.substr(0, 17), false},
        {"pixels cut", full.substr(0, full.size() - 1), true},
        {"run without its pixel", rle, true},
        {"id field missing", Header(9, 0, 2, 0, 0, 1, 1, 24, 0), true},
    };
    for (const Case& c : cases) {
        FILE* f = StreamOf(c.bytes);
        CTgaHeader h;
        EXPECT_EQ(h.Read(f), c.headerOk) << c.name;
        if (c.headerOk) {
            // The header is only used for the size after it was read in full. The cast makes the
            // product size_t, as two 16-bit sides can overflow an int.
            std::vector<uint32_t> px(size_t(h.width) * h.height);
            EXPECT_FALSE(ReadTgaPixels(h, px.data(), f)) << c.name;
        }
        fclose(f);
    }
}

TEST(Tga, WriteFailsWhenThePixelBlockIsLost) {
    // The header fits the stream's buffer; the block does not, and the
    // device refuses every byte.
    FILE* f = fopen("/dev/full", "wb");
    ASSERT_NE(f, nullptr);
    // Static, because the stream goes on using this buffer until fclose. The 18 header bytes fit
    // into its 64, the 400 bytes of pixels do not.
    static char buffer[64];
    setvbuf(f, buffer, _IOFBF, sizeof buffer);
    std::vector<uint32_t> pixels(100, 0xffffffffu);
    CTgaHeader h;
    h.SetTrueColor(10, 10);
    EXPECT_FALSE(h.Write(f, pixels.data()));
    fclose(f);

    FILE* unbuffered = fopen("/dev/full", "wb");
    ASSERT_NE(unbuffered, nullptr);
    // Without a buffer the header itself already meets the failing device, so this covers the
    // earlier of the two writes.
    setvbuf(unbuffered, nullptr, _IONBF, 0);
    EXPECT_FALSE(h.Write(unbuffered, pixels.data()));
    fclose(unbuffered);
}

} // namespace
