// Tile map costs per frame: a full screen of collision queries against a
// filled main layer, and one frame's update and draw of four layers on a real
// GL window (Mesa's software GL on a private Xvfb),
// with the sample level's tile sheet.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_window.h"
#include "engine/game_config.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "engine/tile_map.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "tools/level_editor.h"

namespace {

constexpr int kTile = 40;

void SetScreenSize() {
    if (!g_Screen)
        g_Screen = new CPZScreen();
    g_Screen->width = 800;
    g_Screen->height = 600;
    g_Screen->frameTime = 0.016f;
}

// A 200 x 15 layer of 40-pixel tiles on sheet (owned by the caller): every
// cell filled, the collision classes mixed so that the mode filter works, and
// each type animating between two frames.
std::unique_ptr<CPZTileMap> MakeLayer(CPZSprite* sheet, int detail) {
    SetScreenSize();
    std::unique_ptr<CPZTileMap> map(new CPZTileMap());
    map->types = new CPZArray<CPZTileType>();
    for (int id = 0; id < 4; ++id) {
        CPZTileType* t = new CPZTileType();
        t->id = id;
        t->solid = id;
        t->hp = 1 << 30;
        t->crects[0] = {0, 0, kTile - 1, kTile - 1};
        t->crectCount = 1;
        t->frames = new CPZIList();
        t->frames->Add(id);
        t->frames->Add(id + 4);
        t->animDelayMin = 100;
        t->animDelayMax = 300;
        map->types->SetAt(id, t);
    }
    // The layer's own sheet pointer is borrowed for filling and given back
    // before the map is deleted, so several layers share one picture.
    map->sheet = sheet;
    map->width = 200;
    map->height = 15;
    map->detailLevel = detail;
    for (int c = 0; c < map->width; ++c)
        for (int r = 0; r < map->height; ++r) {
            CPZTile* t = new CPZTile((c + r) % 4, sheet, map.get());
            t->column = c;
            t->row = r;
            t->pixelX = c * kTile;
            t->pixelY = r * kTile;
            map->grid[c * kMapMaxHeight + r] = t;
        }
    map->scrollX = 123.5f;
    map->UpdateVisibleRange();
    map->Update();
    return map;
}

void ReleaseLayer(std::unique_ptr<CPZTileMap>& map) {
    if (map)
        map->sheet = nullptr;
    map.reset();
}

// A sheet of 8 frames of 40 x 40 without a picture, for the collision run.
std::unique_ptr<CPZSprite> BareSheet() {
    std::unique_ptr<CPZSprite> sheet(new CPZSprite());
    sheet->frameW = kTile;
    sheet->frameH = kTile;
    sheet->frameCount = 8;
    return sheet;
}

// 20 x 15 objects of 30 x 30 pixels, one per screen tile, each asking a
// first-only mode-1 query and a hit-counting mode-2 query.
void BM_FullScreenCollisionQueries(benchmark::State& state) {
    std::unique_ptr<CPZSprite> tiles = BareSheet();
    std::unique_ptr<CPZTileMap> map = MakeLayer(tiles.get(), 0);
    CPZSprite sheet;
    sheet.frameW = sheet.frameH = 30;
    sheet.collRects[0] = {0, 0, 30, 30};
    sheet.collCount = 1;
    std::vector<std::unique_ptr<CPZSpriteObject>> objects;
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 15; ++r) {
            objects.emplace_back(new CPZSpriteObject(&sheet));
            objects.back()->x = c * 40.0f + 5.0f;
            objects.back()->y = r * 40.0f + 5.0f;
        }
    CPZTileCollision query;
    double total = 0;
    for (auto _ : state) {
        int hits = 0;
        for (auto& o : objects) {
            query.Reset();
            hits += map->Collide(o.get(), &query);
            query.Reset();
            query.mode = 2;
            query.firstOnly = 0;
            hits += map->Collide(o.get(), &query);
        }
        benchmark::DoNotOptimize(hits);
        total += hits;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()) * 2);
    state.counters["hits"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    if (total == 0)
        state.SkipWithError("no query hit a tile");
    objects.clear();
    ReleaseLayer(map);
}
BENCHMARK(BM_FullScreenCollisionQueries);

// The window, the sample main layer's tile sheet and four layers on it.
struct Scene {
    bool ok = false;
    std::unique_ptr<CPZSprite> sheet;
    std::vector<std::unique_ptr<CPZTileMap>> layers;

    Scene() {
        if (!vtxbench::OpenBenchWindow("tile map bench",
                                       "Grab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n")) {
            fprintf(stderr, "tile_map_bench: the screen did not open\n");
            return;
        }
        const std::string picture =
            std::string(VTX_SOURCE_DIR) + "/data/level/sample/main_tiles.bmp";
        sheet.reset(new CPZSprite());
        if (sheet->Load(picture.c_str(), 8, kTile, kTile) != 0) {
            fprintf(stderr, "tile_map_bench: cannot load %s\n", picture.c_str());
            return;
        }
        for (int i = 0; i < 4; ++i)
            layers.push_back(MakeLayer(sheet.get(), i));
        ok = true;
    }

    ~Scene() {
        for (auto& layer : layers)
            ReleaseLayer(layer);
        sheet.reset();
    }

    // Visible range, update and draw of the four layers with parallax, back
    // to front, then the GL work finished and the buffers flipped.
    void Frame(float levelX) {
        g_Screen->BeginFrame();
        for (int i = 3; i >= 0; --i) {
            CPZTileMap* layer = layers[i].get();
            layer->scrollX = levelX * (0.25f * (i + 1));
            layer->UpdateVisibleRange();
            layer->Update();
        }
        for (int i = 3; i >= 0; --i)
            layers[i]->Draw();
        g_Screen->Flip();
    }
};

Scene* g_scene = nullptr;

void BM_FourLayerFrame(benchmark::State& state) {
    if (!g_scene || !g_scene->ok) {
        state.SkipWithError("no GL screen");
        return;
    }
    g_DrawTiles = 1;
    g_DetailLevel = 4;
    float levelX = 0.0f;
    double drawn = 0;
    for (auto _ : state) {
        levelX += 2.0f;
        if (levelX > 4000.0f)
            levelX = 0.0f;
        g_scene->Frame(levelX);
        for (auto& layer : g_scene->layers)
            drawn += layer->drawnTiles;
    }
    state.counters["tiles_drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
    if (drawn == 0)
        state.SkipWithError("no tile was drawn");
}
BENCHMARK(BM_FourLayerFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_scene = new Scene();
    const int status = vtxbench::RunBenchmarks();
    delete g_scene;
    benchmark::Shutdown();
    vtxbench::CloseBenchWindow();
    return status;
}
