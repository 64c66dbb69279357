// Fuzzes the text bundle loader.

#include <stdint.h>

#include "engine/external_text.h"
#include "tests/support/fuzz/fuzz_engine.h"

// Loads each input as a bundle file, then frees the list so that no texts carry over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    LoadExternalStrings(vtxfuzz::WriteInput("texts.txt", data, size).c_str());
    FreeExternalStrings();
    return 0;
}
