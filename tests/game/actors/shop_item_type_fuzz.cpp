// Fuzzes the shop item file loader.

#include <stdint.h>

#include "game/actors/shop_item_type.h"
#include "tests/support/fuzz/fuzz_world.h"

// Loads each input as an item file, then frees the table so no types carry over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    LoadShopItemTypes(vtxfuzz::WriteInput("items.txt", data, size).c_str());
    FreeShopItemTypes();
    return 0;
}
