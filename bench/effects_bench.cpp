// One game frame of effects: the five particle layers filled to their caps
// at detail level 3 and 500 shots over a collision layer, updated and drawn.
// Without a GL renderer the draw calls stop before the quad is sent, so the
// figure is the CPU part of the frame (the actors' own work).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <memory>

#include "bench/bench_main.h"
#include "engine/game_config.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/text_utils.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "game/actors/particle.h"
#include "game/actors/shot.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "tools/level_editor.h"

namespace {

constexpr int kDetailLevel = 3;
constexpr int kShots = 500;

CPZSprite* MakeSheet(int w, int h, int frames) {
    // A picture object without pixels: the blits run up to the renderer.
    CPZSprite* s = new CPZSprite();
    s->texture = new CPZTexture();
    s->frameW = w;
    s->frameH = h;
    s->frameCount = frames;
    s->columns = frames;
    s->rows = 1;
    // Cell size and counts are set before the frames are built from them: MakeSheet(8, 8, 4)
    // describes four 8 x 8 cells side by side in one row.
    s->BuildFrames();
    s->frameTimeMin = s->frameTimeMax = 1000.0f;
    return s;
}

// Builds the world in the globals the actors read. The sheets and the map are members, so they are
// destroyed only after the destructor's body has cleared the particles and shots that draw with
// them.
struct Scene {
    std::unique_ptr<CPZSprite> particleSheet{MakeSheet(8, 8, 4)};
    std::unique_ptr<CPZSprite> shotSheet{MakeSheet(16, 6, 2)};
    std::unique_ptr<CPZTileMap> map{new CPZTileMap()};

    Scene() {
        g_Screen = new CPZScreen();
        g_Screen->frameTime = 0.016f;
        // 200 * 3 + 100 = 700 particles a layer. The loop below fills up to this same value, so it
        // has to be set first.
        g_ParticleLayerCap = 200 * kDetailLevel + 100;
        g_ParticleTypes = new CPZArray<CParticleType>();
        CParticleType* pt = new CParticleType();
        pt->sprite = particleSheet.get();
        pt->rotateMin = -1.0f;
        pt->rotateMax = 1.0f;
        g_ParticleTypes->Add(pt);
        for (auto& layer : g_ParticleLayers)
            layer = new CPZList<CParticle>();
        for (int layer = 0; layer < kParticleLayerCount; ++layer)
            for (int i = 0; i < g_ParticleLayerCap; ++i) {
                // Type 0 is the one added above; it and the layer lists must exist before the
                // first particle is made. No speed and no gravity keep the particles about where
                // they start.
                CParticle* p = AddParticle(layer, 0, RandFloat(20, 780), RandFloat(20, 560), 0, 0,
                                           RandFloat(0.5f, 1.5f), -1, true);
                p->gravity = 0;
                p->alphaHold = 1e9f;
                p->SetScaleChange(1e-6f, -666.0f);
            }

        map->sheet = new CPZSprite();
        map->sheet->frameW = map->sheet->frameH = 32;
        map->sheet->frameCount = 1;
        map->types = new CPZArray<CPZTileType>();
        CPZTileType* ground = new CPZTileType();
        ground->id = 0;
        ground->crects[0] = {0, 0, 31, 31};
        ground->crectCount = 1;
        map->types->SetAt(0, ground);
        map->width = 30;
        map->height = 20;
        map->collision = 1;
        // A floor of 30 tiles along row 19, the last of the 20 rows. Its top is at 19 * 32 = 608,
        // below the shots, which start no lower than 540.
        for (int c = 0; c < 30; ++c) {
            CPZTile* t = new CPZTile(0, map->sheet, map.get());
            t->column = c;
            t->row = 19;
            t->pixelX = c * 32;
            t->pixelY = 19 * 32;
            // The grid is stored column by column with a stride of kMapMaxHeight, not of the map's
            // own height: column 2 lands at 2 * kMapMaxHeight + 19.
            map->grid[c * kMapMaxHeight + 19] = t;
        }
        map->UpdateVisibleRange();
        map->Update();
        g_CollisionLayers = new CPZArray<CPZTileMap>();
        // Only lent to the array: the unique_ptr owns the map, which is why the destructor calls
        // no DeleteAll on this array as it does on the type arrays.
        g_CollisionLayers->Add(map.get());
        g_CollisionQuery = new CPZTileCollision();

        g_ShotTypes = new CPZArray<CShotType>();
        CShotType* st = new CShotType();
        st->sprite = shotSheet.get();
        st->colli_type = 2;
        g_ShotTypes->Add(st);
        for (auto& list : g_ShotLists)
            list = new CPZList<CShot>();
        for (int i = 0; i < kShots; ++i) {
            // i & 1 alternates between the two shot lists, 250 shots each. They get no speed, so
            // the work stays alike from frame to frame.
            CShot* s = FireShot(i & 1, 0, RandFloat(40, 760), RandFloat(40, 540), 0, 0, 1, 1);
            s->gravity = 0;
            s->hits_enemies = 1;
            s->alpha_delay = 1e9f;
        }
    }
    // Actors go first, then the types they were made from, and the sheets last, as members.
    ~Scene() {
        for (auto& layer : g_ParticleLayers) {
            layer->Clear(true);
            delete layer;
            layer = nullptr;
        }
        for (auto& list : g_ShotLists) {
            list->Clear(true);
            delete list;
            list = nullptr;
        }
        g_ShotTypes->DeleteAll();
        delete g_ShotTypes;
        g_ParticleTypes->DeleteAll();
        delete g_ParticleTypes;
        delete g_CollisionLayers;
        delete g_CollisionQuery;
        delete g_Screen;
    }

    void Frame() {
        for (auto* layer : g_ParticleLayers)
            UpdateParticleLayer(layer);
        for (auto* list : g_ShotLists)
            UpdateShots(list);
    }
};

// The library may call this several times while it looks for an iteration count, so each call
// builds its own Scene and starts again with full layers.
void BM_EffectsFrame(benchmark::State& state) {
    Scene scene;
    int particles = 0;
    for (auto* layer : g_ParticleLayers)
        particles += layer->count;
    double updated = 0, shots = 0;
    for (auto _ : state) {
        // Counted before the update, so an object that dies during a frame still counts as work of
        // that frame.
        for (auto* layer : g_ParticleLayers)
            updated += layer->count;
        shots += g_ShotLists[0]->count + g_ShotLists[1]->count;
        scene.Frame();
    }
    // Counted once more after the last frame: the gap between alive_after and particles is how
    // many were lost over the run.
    int alive = 0;
    for (auto* layer : g_ParticleLayers)
        alive += layer->count;
    state.counters["particles"] = particles;
    state.counters["alive_after"] = alive;
    state.counters["particles_updated"] =
        benchmark::Counter(updated, benchmark::Counter::kAvgIterations);
    state.counters["shots"] = benchmark::Counter(shots, benchmark::Counter::kAvgIterations);
    if (updated == 0 || shots == 0)
        state.SkipWithError("no particle or shot was updated");
}

BENCHMARK(BM_EffectsFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

VTX_BENCHMARK_MAIN()
