/*
 * Loads a TGA file into a Screenshot through the engine's own header and pixel readers, leaving
 * the picture as it was when the file cannot be opened or its header is refused.
 */
#include "tests/support/screenshot.h"

#include "engine/tga.h"

#include <cstdio>

namespace vtxtest {

bool ReadScreenshot(const std::string& path, Screenshot& shot) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    CTgaHeader h;
    bool ok = h.Read(f) && h.CanRead();
    if (ok) {
        shot.w = h.width;
        shot.h = h.height;
        shot.px.resize(size_t(shot.w) * shot.h);
        ok = ReadTgaPixels(h, shot.px.data(), f);
    }
    fclose(f);
    return ok;
}

} // namespace vtxtest
