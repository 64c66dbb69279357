// Fuzzes picture loading through the texture loader (TGA, BMP, JPEG and
// whatever else the picture library recognises).

#include <stdint.h>

#include "engine/texture.h"
#include "tests/support/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    CPZTexture texture;
    if (texture.Load(vtxfuzz::WriteInput("picture", data, size).c_str(), 0xff00ff) == 0)
        texture.GetPixel(texture.imageW - 1, texture.imageH - 1, true);
    return 0;
}
