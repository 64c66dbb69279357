// Tile map costs per frame: a full screen of collision queries against a
// filled main layer, and one frame's update and draw of four layers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "engine/tile_map.h"
#include "game/level/settings.h"
#include "game/level/startup.h"

namespace {

constexpr int kTile = 40;

// A 200 x 15 layer of 40-pixel tiles (no picture): every cell filled, with
// the collision classes mixed so that the mode filter works.
std::unique_ptr<CPZTileMap> MakeLayer(int detail)
{
    if (!g_Screen)
        g_Screen = new CPZScreen();
    g_Screen->width = 800;
    g_Screen->height = 600;
    g_Screen->frameTime = 0.016f;
    std::unique_ptr<CPZTileMap> map(new CPZTileMap());
    map->sheet = new CPZSprite();
    map->sheet->frameW = kTile;
    map->sheet->frameH = kTile;
    map->sheet->frameCount = 8;
    map->types = new CPZArray<CPZTileType>();
    for (int id = 0; id < 4; ++id) {
        CPZTileType* t = new CPZTileType();
        t->id = id;
        t->solid = id;
        t->hp = 1 << 30;
        t->crects[0] = {0, 0, kTile - 1, kTile - 1};
        t->crectCount = 1;
        map->types->SetAt(id, t);
    }
    map->width = 200;
    map->height = 15;
    map->detailLevel = detail;
    for (int c = 0; c < map->width; ++c)
        for (int r = 0; r < map->height; ++r) {
            CPZTile* t = new CPZTile((c + r) % 4, map->sheet, map.get());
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

// 20 x 15 objects of 30 x 30 pixels, one per screen tile, each asking a
// first-only mode-1 query and a hit-counting mode-2 query.
void BM_FullScreenCollisionQueries(benchmark::State& state)
{
    std::unique_ptr<CPZTileMap> map = MakeLayer(0);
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
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()) * 2);
}
BENCHMARK(BM_FullScreenCollisionQueries);

// Visible range, update and draw of four layers with parallax, all drawn.
void BM_FourLayerFrame(benchmark::State& state)
{
    g_DrawTiles = 1;
    g_DetailLevel = 4;
    std::vector<std::unique_ptr<CPZTileMap>> layers;
    for (int i = 0; i < 4; ++i)
        layers.push_back(MakeLayer(i));
    float levelX = 0.0f;
    for (auto _ : state) {
        levelX += 2.0f;
        if (levelX > 4000.0f)
            levelX = 0.0f;
        for (int i = 3; i >= 0; --i) {
            CPZTileMap* layer = layers[i].get();
            layer->scrollX = levelX * (0.25f * (i + 1));
            layer->UpdateVisibleRange();
            layer->Update();
        }
        for (int i = 3; i >= 0; --i)
            layers[i]->Draw();
    }
}
BENCHMARK(BM_FourLayerFrame);

} // namespace

BENCHMARK_MAIN();
