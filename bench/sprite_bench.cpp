// Drawing 5,000 animated sprite objects a frame on Mesa's software GL: the
// CPU time of one frame (update, draw, finish and flip), in a private Xvfb.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <memory>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_window.h"
#include "engine/game_config.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/text_utils.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "tools/level_editor.h"

namespace {

constexpr int kObjects = 5000;

struct Scene {
    bool ok = false;
    std::unique_ptr<CPZSprite> sheet;
    std::vector<std::unique_ptr<CPZSpriteObject>> objects;

    // Stops at the first failure and leaves ok false, which RunFrames checks before it draws
    // anything. A half-built scene can still be destroyed, since an empty objects list and a null
    // sheet need no release.
    Scene() {
        if (!vtxbench::OpenBenchWindow("sprite bench",
                                       "Grab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n")) {
            fprintf(stderr, "sprite_bench: the screen did not open\n");
            return;
        }

        // A 32 x 32 sheet of four 16 x 16 frames, made in memory.
        sheet.reset(new CPZSprite());
        sheet->texture = new CPZTexture();
        if (sheet->texture->Create(32, 32) != 0) {
            fprintf(stderr, "sprite_bench: no texture\n");
            return;
        }
        // The alpha argument is 0 on every seventh diagonal and 255 elsewhere, so each frame mixes
        // opaque and transparent pixels. The colour ramps peak at 31 * 8 = 248 and so fit a byte.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                sheet->texture->PutPixel(x, y, x * 8, y * 8, 128, (x + y) % 7 ? 255 : 0, true);
        if (sheet->LayoutFrames("bench", 4, 16, 16) != 0) {
            fprintf(stderr, "sprite_bench: no sprite sheet\n");
            return;
        }
        sheet->frameTimeMin = 0.03f;
        sheet->frameTimeMax = 0.08f;
        for (int i = 0; i < kObjects; ++i) {
            objects.emplace_back(new CPZSpriteObject(sheet.get()));
            CPZSpriteObject* o = objects.back().get();
            // 784 is 800 - 16 and 584 is 600 - 16, so a 16-pixel sprite starts wholly inside an
            // 800 x 600 area.
            o->x = RandFloat(0, 784);
            o->y = RandFloat(0, 584);
            o->vx = RandFloat(-50, 50);
            o->gravity = 0;
            o->angle = RandFloat(0, 6.28f);
        }
        ok = true;
    }

    ~Scene() {
        // The objects were built on a raw pointer to the sheet, so they go first.
        objects.clear();
        sheet.reset();
    }

    // The objects as one list, batched as the game's lists are.
    void Frame(bool rotated) {
        g_Screen->BeginFrame();
        const CPZQuadBatchScope batch;
        for (auto& o : objects) {
            o->Update();
            // The limits lie one sprite width left of 0 and at 800, so a sprite has left the area
            // before its velocity turns.
            if (o->x < -16 || o->x > 800)
                o->vx = -o->vx;
            if (rotated)
                o->DrawRotated(1.0f, 1.0f, -1);
            else
                o->Draw(-1);
        }
        g_Screen->Flip();
    }
};

Scene* g_scene = nullptr;

void RunFrames(benchmark::State& state, bool rotated) {
    if (!g_scene || !g_scene->ok) {
        state.SkipWithError("no GL screen");
        return;
    }
    // The batch counters are running totals shared by both benchmarks, so each run takes the
    // difference from its start. For example, 500,000 more quads over 100 frames report as 5,000
    // per frame.
    const uint64_t quads = CPZQuadBatch::QuadCount(), calls = CPZQuadBatch::DrawCallCount();
    for (auto _ : state)
        g_scene->Frame(rotated);
    const double frames = static_cast<double>(state.iterations());
    state.counters["objects"] = kObjects;
    state.counters["quads"] = static_cast<double>(CPZQuadBatch::QuadCount() - quads) / frames;
    state.counters["draw_calls"] =
        static_cast<double>(CPZQuadBatch::DrawCallCount() - calls) / frames;
    // An unchanged total means the loop timed frames without a sprite, so the run is reported as
    // an error and not as a fast result.
    if (CPZQuadBatch::QuadCount() == quads)
        state.SkipWithError("no sprite was drawn");
}

void BM_Draw5000Sprites(benchmark::State& state) {
    RunFrames(state, false);
}
void BM_Draw5000RotatedSprites(benchmark::State& state) {
    RunFrames(state, true);
}

BENCHMARK(BM_Draw5000Sprites)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Draw5000RotatedSprites)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Built after Initialize has taken its own arguments and before the benchmarks run. It is
    // deleted before CloseBenchWindow, so the sheet's texture is released while the window is
    // still open.
    g_scene = new Scene();
    const int status = vtxbench::RunBenchmarks();
    delete g_scene;
    benchmark::Shutdown();
    vtxbench::CloseBenchWindow();
    return status;
}
