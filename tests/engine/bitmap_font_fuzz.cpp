// Fuzzes the bitmap font loader and measures a text with what it loaded.

#include <stdint.h>

#include "engine/bitmap_font.h"
#include "tests/support/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    CPZBitmapFont font;
    if (font.Load(vtxfuzz::WriteInput("font.txt", data, size).c_str()) == 0)
        font.GetTextWidth("Vortaxe 1.222 \xe9\xe8\xff ~");
    return 0;
}
