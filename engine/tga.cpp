/*
 * Converts between TGA files and arrays of 32-bit pixel words. Small helpers read and write
 * little-endian values, and CTgaHeader strings them together in file order. To load, a caller runs
 * Read, asks CanRead, makes room for width x height words and hands the same stream to
 * ReadTgaPixels, which goes on where the header ended. To save, SetTrueColor fills the header
 * before Write sends it out with the pixels. Reading goes through pkio_fread, writing through
 * plain stdio.
 */
#include "engine/tga.h"

#include <cstddef>
#include <vector>

#include "platform/pkio.h"

namespace {

bool ReadBytes(FILE* stream, void* buffer, size_t n) {
    // A request for zero bytes succeeds without touching the stream; a short read counts as
    // failure.
    return n == 0 || pkio_fread(buffer, 1, n, stream) == n;
}

bool Read8(FILE* stream, uint8_t& v) {
    return ReadBytes(stream, &v, 1);
}

bool Read16(FILE* stream, uint16_t& v) {
    uint8_t b[2];
    if (!ReadBytes(stream, b, 2))
        return false;
    // Low byte first: the bytes 0x80 0x02 give 0x0280, which is 640.
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool Write8(FILE* stream, uint8_t v) {
    return fputc(v, stream) != EOF;
}

bool Write16(FILE* stream, uint16_t v) {
    return Write8(stream, v & 0xff) && Write8(stream, v >> 8);
}

// Moves forward by reading and discarding in parts of at most 256 bytes: 600 bytes go as 256, 256
// and 88.
bool Skip(FILE* stream, size_t n) {
    uint8_t scratch[256];
    while (n > 0) {
        size_t part = n < sizeof scratch ? n : sizeof scratch;
        if (!ReadBytes(stream, scratch, part))
            return false;
        n -= part;
    }
    return true;
}

uint32_t PixelWord(const uint8_t* p, int bytes) {
    // Three-byte pixels carry no alpha and become fully opaque: the bytes 0x10 0x20 0x30 give
    // 0xFF302010.
    uint32_t alpha = bytes == 4 ? p[3] : 255u;
    return alpha << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace

bool CTgaHeader::Read(FILE* stream) {
    return Read8(stream, idLength) && Read8(stream, colorMapType) && Read8(stream, imageType) &&
           Read16(stream, colorMapFirst) && Read16(stream, colorMapLength) &&
           Read8(stream, colorMapEntrySize) && Read16(stream, xOrigin) && Read16(stream, yOrigin) &&
           Read16(stream, width) && Read16(stream, height) && Read8(stream, pixelDepth) &&
           Read8(stream, descriptor);
}

bool CTgaHeader::CanRead() const {
    // A descriptor below 64 has its two top bits, the interleaving ones, clear.
    return (imageType == 2 || imageType == 10) && (colorMapType == 0 || colorMapType == 1) &&
           width != 0 && height != 0 && (pixelDepth == 24 || pixelDepth == 32) && descriptor < 64;
}

void CTgaHeader::SetTrueColor(int w, int h) {
    idLength = 0;
    colorMapType = 0;
    imageType = 2;
    colorMapFirst = 0;
    colorMapLength = 0;
    colorMapEntrySize = 32;
    xOrigin = 0;
    yOrigin = 0;
    // The sides are cut to 16 bits, so w and h must lie within 0 to 65535 to survive.
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);
    pixelDepth = 32;
    descriptor = 0;
}

bool CTgaHeader::Write(FILE* stream, const uint32_t* pixels) const {
    if (!(Write8(stream, idLength) && Write8(stream, colorMapType) && Write8(stream, imageType) &&
          Write16(stream, colorMapFirst) && Write16(stream, colorMapLength) &&
          Write8(stream, colorMapEntrySize) && Write16(stream, xOrigin) &&
          Write16(stream, yOrigin) && Write16(stream, width) && Write16(stream, height) &&
          Write8(stream, pixelDepth) && Write8(stream, descriptor)))
        return false;
    const size_t count = size_t(width) * height;
    // Splitting the words by shifts keeps the file the same whatever the byte order of the
    // machine.
    std::vector<uint8_t> block(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        block[i * 4 + 0] = p & 0xff;
        block[i * 4 + 1] = (p >> 8) & 0xff;
        block[i * 4 + 2] = (p >> 16) & 0xff;
        block[i * 4 + 3] = p >> 24;
    }
    return count == 0 || fwrite(block.data(), 1, block.size(), stream) == block.size();
}

bool ReadTgaPixels(const CTgaHeader& header, uint32_t* pixels, FILE* stream) {
    if (header.pixelDepth != 24 && header.pixelDepth != 32)
        return false;
    if (!Skip(stream, header.idLength))
        return false;
    // The colour map is not used, but it lies before the pixels. Entry bits round up to whole
    // bytes: 256 entries of 15 bits take 2 * 256 = 512 bytes.
    if (header.colorMapType == 1 &&
        !Skip(stream, size_t((header.colorMapEntrySize + 7) / 8) * header.colorMapLength))
        return false;
    const int bytes = header.pixelDepth / 8;
    const size_t w = header.width, h = header.height;
    const size_t count = w * h;
    uint8_t p[4];
    if (header.imageType == 2) {
        std::vector<uint8_t> raw(count * bytes);
        if (!ReadBytes(stream, raw.data(), raw.size()))
            return false;
        for (size_t i = 0; i < count; ++i)
            pixels[i] = PixelWord(&raw[i * bytes], bytes);
    } else if (header.imageType == 10) {
        size_t done = 0;
        while (done < count) {
            uint8_t packet;
            if (!Read8(stream, packet))
                return false;
            // The low seven bits hold the run length less one: 0x83 repeats one pixel four times,
            // 0x03 is followed by four separate pixels.
            size_t n = (packet & 0x7f) + 1u;
            // A packet that runs past the picture is cut, so no more than count words are written.
            if (n > count - done)
                n = count - done;
            if (packet & 0x80) {
                if (!ReadBytes(stream, p, bytes))
                    return false;
                const uint32_t word = PixelWord(p, bytes);
                for (size_t i = 0; i < n; ++i)
                    pixels[done++] = word;
            } else {
                for (size_t i = 0; i < n; ++i) {
                    if (!ReadBytes(stream, p, bytes))
                        return false;
                    pixels[done++] = PixelWord(p, bytes);
                }
            }
        }
    } else {
        return false;
    }
    // Bit 0x20 marks a picture stored top row first; swapping rows in pairs gives the bottom-first
    // order callers expect. h is unsigned, so h - 1 needs a height of at least 1, which CanRead
    // demands.
    if (header.descriptor & 0x20) {
        for (size_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
            for (size_t x = 0; x < w; ++x) {
                uint32_t t = pixels[top * w + x];
                pixels[top * w + x] = pixels[bottom * w + x];
                pixels[bottom * w + x] = t;
            }
    }
    return true;
}
