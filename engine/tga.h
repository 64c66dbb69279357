// TGA files: the 18-byte header, the uncompressed 32-bit writer the
// screenshots use, and a reader of uncompressed and run-length-encoded
// true-colour pictures.
#pragma once

#include <cstdint>
#include <cstdio>

class CTgaHeader {
public:
    // true when all 18 bytes were read (through the packed-file layer).
    bool Read(FILE* stream);
    // True colour (2 or 10), colour map 0 or 1, sides not 0, depth 24 or 32,
    // no interleaving.
    bool CanRead() const;
    // Uncompressed 32-bit true colour of w x h, bottom row first.
    void SetTrueColor(int w, int h);
    // The header and width x height pixel words (0xAARRGGBB, written blue
    // first); false when any byte cannot be written.
    bool Write(FILE* stream, const uint32_t* pixels) const;

    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapFirst = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntrySize = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 0;
    uint8_t descriptor = 0;
};

// Reads the pixels that follow a header into width x height words
// alpha << 24 | red << 16 | green << 8 | blue, bottom row first.
bool ReadTgaPixels(const CTgaHeader& header, uint32_t* pixels, FILE* stream);
