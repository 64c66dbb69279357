// Screenshots read back in tests: the TGA files CPZScreen::SaveScreenshot writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pixels.h"

namespace vtxtest {

struct Screenshot : PixelReads<Screenshot> {
    int w = 0, h = 0;
    std::vector<uint32_t> px; // 0xAARRGGBB, bottom row first
    // The pixel at (x, y) counted from the top-left corner.
    uint32_t At(int x, int y) const { return px[size_t(h - 1 - y) * w + x]; }
};

bool ReadScreenshot(const std::string& path, Screenshot& shot);

} // namespace vtxtest
