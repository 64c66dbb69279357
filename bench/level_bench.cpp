// Loading and freeing the largest sample level, the sample mission, from the
// packed archive without GL (texture names are handed out, nothing is
// uploaded) and with sound off: the time of one LoadLevel plus FreeLevel.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "bench/bench_main.h"
#include "engine/external_text.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/tile_map.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/state/map_layers.h"
#include "platform/pkio.h"
#include "platform/tfp_gl.h"

namespace {

constexpr const char* kLevel = "DATA\\LEVEL\\SAMPLE\\lvl.txt";

void TextureNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

bool Prepare() {
    // Only the archive: an empty working directory keeps loose files out.
    if (chdir("/") != 0)
        return false;
    const std::string archive = std::string(VTX_SOURCE_DIR) + "/data/vtx.dat";
    if (pkio_open_archive(archive.c_str(), -1) != PKIO_OK)
        return false;
    glGenTextures = TextureNames;
    return LoadExternalStrings("data\\defs\\text_en.txt") == 0 &&
           LoadHeroModels("DATA\\DEFS\\hero_model.txt") == 0 &&
           LoadShopItemTypes(SHOP_ITEM_FILE) == 0;
}

void BM_LoadAndFreeSampleLevel(benchmark::State& state) {
    static const bool ready = Prepare();
    if (!ready) {
        state.SkipWithError("sample data or archive missing");
        return;
    }
    double layers = 0, tiles = 0;
    for (auto _ : state) {
        if (LoadLevel(kLevel) != 0) {
            state.SkipWithError(g_LastError);
            break;
        }
        for (int i = 0; g_Layers && i < g_Layers->count; ++i) {
            const CPZTileMap* layer = g_Layers->items[i];
            if (!layer)
                continue;
            ++layers;
            for (int c = 0; c < layer->width; ++c)
                for (int r = 0; r < layer->height; ++r)
                    tiles += layer->GetTile(c, r) ? 1 : 0;
        }
        FreeLevel();
    }
    state.counters["layers"] = benchmark::Counter(layers, benchmark::Counter::kAvgIterations);
    state.counters["tiles"] = benchmark::Counter(tiles, benchmark::Counter::kAvgIterations);
    if (tiles == 0)
        state.SkipWithError("the level loaded no tile");
}
BENCHMARK(BM_LoadAndFreeSampleLevel)->Unit(benchmark::kMillisecond);

} // namespace

VTX_BENCHMARK_MAIN()
