// Fuzzes the tile set and map data readers: the input holds a tile set file
// and a map data file, separated by a "%%" line. What loads is then updated,
// animated and collided with for a few frames, so that extreme values read
// from the files meet the arithmetic that uses them.

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "tests/support/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    if (!g_Screen) {
        g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Screen->frameTime = 0.1f;
    }
    std::vector<std::string> parts = vtxfuzz::SplitParts(data, size, 2);
    const std::string tiles = vtxfuzz::WriteInput("tiles.txt", parts[0]);
    const std::string map = vtxfuzz::WriteInput("map.txt", parts[1]);

    std::unique_ptr<CPZTileMap> layer(new CPZTileMap());
    if (layer->Load(tiles.c_str()) != 0)
        return 0;
    if (layer->ReLoadMap(map.c_str()) != 0)
        return 0;
    CPZSpriteObject probe;
    probe.collCount = 1;
    probe.collRects[0] = {0, 0, 79, 79};
    for (int frame = 0; frame < 4; ++frame) {
        layer->scrollX = frame * 37.0f;
        layer->scrollY = frame * 11.0f;
        layer->UpdateVisibleRange();
        layer->Update();
        for (int c = 0; c < layer->width; ++c)
            for (int r = 0; r < layer->height; ++r)
                if (CPZTile* t = layer->GetTile(c, r))
                    t->Animate();
        for (float x = 0; x < 800; x += 160) {
            probe.x = x;
            probe.y = x * 0.5f;
            CPZTileCollision query;
            query.mode = frame;
            query.hitPower = 10;
            layer->Collide(&probe, &query);
        }
    }
    return 0;
}
