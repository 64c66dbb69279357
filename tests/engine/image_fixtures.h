// Small picture files made in memory for the texture, sprite and screen
// tests: 24-bit BMP and 32-bit TGA bytes written field by field, so that the
// decoders see files made independently of the engine's own TGA writer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vtxtest {

// Colours are 0xRRGGBB (BMP) and 0xAARRGGBB (TGA) of the pixel at x, y (y down).
using PixelFn = std::function<uint32_t(int x, int y)>;

inline void Put16(std::string& s, unsigned v) {
    s += char(v & 0xff);
    s += char((v >> 8) & 0xff);
}

inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

inline std::string MakeBmp(int w, int h, const PixelFn& rgb) {
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    std::string s = "BM";
    Put32(s, 54 + rowBytes * h);
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, w);
    Put32(s, h);
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, rowBytes * h);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    for (int y = h - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y);
            row += char(c & 0xff);
            row += char((c >> 8) & 0xff);
            row += char((c >> 16) & 0xff);
        }
        row.resize(rowBytes, '\0');
        s += row;
    }
    return s;
}

inline std::string MakeTga32(int w, int h, const PixelFn& argb) {
    std::string s;
    s += char(0);
    s += char(0);
    s += char(2);
    Put16(s, 0);
    Put16(s, 0);
    s += char(0);
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, w);
    Put16(s, h);
    s += char(32);
    s += char(8); // eight alpha bits, bottom row first
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            Put32(s, argb(x, y));
    return s;
}

} // namespace vtxtest
