// The collision step of a frame at N shots and N enemies: the grid made
// anew as each frame starts, one pass of the shot list (each shot against the
// enemies) and the hit tests of the missiles, a tenth of the enemies, against
// the others (the parts' contact step, without the rest of their update). The play field
// grows with N so that each object meets as many others at every size (a
// hundred enemies to a 800 x 600 screen); shots stand still and the enemies
// stay put, so each frame does the same work. Second argument: 1 the grid,
// 0 the walk over every enemy (the pairwise loop, up to 1,000).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_main.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_index.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/path.h"
#include "game/actors/shot.h"

namespace {

CPZSprite* Sheet(int w, int h) {
    CPZSprite* s = new CPZSprite();
    s->frameW = w;
    s->frameH = h;
    s->frameCount = s->columns = 1;
    s->rows = 1;
    s->frameTimeMin = s->frameTimeMax = 0.1f;
    s->BuildFrames();
    return s;
}

struct Scene {
    explicit Scene(int n) : count(n) {
        const float side = std::sqrt(n / 100.0f);
        g_Screen = new CPZScreen();
        g_Screen->frameTime = 0.016f;
        g_Screen->width = std::max(800, static_cast<int>(800 * side));
        g_Screen->height = std::max(600, static_cast<int>(600 * side));
        for (auto*& list : g_EnemyLists)
            list = new CPZList<CEnemy>();
        for (auto*& list : g_ShotLists)
            list = new CPZList<CShot>();
        enemySheet = Sheet(32, 32);
        shotSheet = Sheet(8, 8);
        g_EnemyTypes = new CPZArray<CEnemyType>();
        CEnemyType* t = new CEnemyType();
        snprintf(t->name, sizeof t->name, "TARGET");
        t->parts = new CPZArray<CEnemyPartType>();
        CEnemyPartType* p = new CEnemyPartType();
        p->sprite = enemySheet;
        p->hp = 1000000000; // never dies, so every frame is alike
        p->main = p->fatal = 1;
        t->parts->SetAt(0, p);
        t->validated = true;
        g_EnemyTypes->Add(t);
        g_ShotTypes = new CPZArray<CShotType>();
        CShotType* st = new CShotType();
        st->sprite = shotSheet;
        st->colli_type = 3;
        g_ShotTypes->Add(st);
        // A far node at speed 0: the enemies stay where they are.
        path.nodes = new CPZList<CNode>();
        CNode* far = new CNode(10000, 0);
        far->kind = NODE_RELATIVE;
        far->time = kNodeDefaultTime;
        path.nodes->Add(far, true);

        srand(7);
        for (int i = 0; i < n; ++i) {
            CEnemy* e = SpawnEnemy(0, true, 0);
            e->SetPosition(static_cast<float>(rand() % g_Screen->width),
                           static_cast<float>(rand() % g_Screen->height));
            e->SetPath(&path);
            e->SetSpeed(0.0f, -1.0f);
            e->flags = ENEMY_PLAYER_SHOTS | ENEMY_HERO_CONTACT;
            if (i % 10 == 0) {
                e->flags |= ENEMY_MISSILE;
                e->mainPart->hitPower = 1;
                missiles.push_back(e->mainPart);
            }
        }
        for (int i = 0; i < n; ++i) {
            shotX.push_back(static_cast<float>(rand() % g_Screen->width));
            shotY.push_back(static_cast<float>(rand() % g_Screen->height));
        }
    }
    ~Scene() {
        for (auto*& list : g_ShotLists) {
            list->Clear(true);
            delete list;
            list = nullptr;
        }
        g_ShotTypes->DeleteAll();
        delete g_ShotTypes;
        g_ShotTypes = nullptr;
        FreeEnemyData();
        delete enemySheet;
        delete shotSheet;
        delete g_Screen;
        g_Screen = nullptr;
    }
    void Reload() {
        g_ShotLists[1]->Clear(true);
        for (int i = 0; i < count; ++i) {
            CShot* s = FireShot(1, 0, shotX[i], shotY[i], 0.0f, 0.0f, 1.0f, 1.0f);
            s->hits_enemies = 1;
            s->collision_mode = 0;
            s->gravity = 0;
        }
    }

    int count;
    CPZSprite* enemySheet;
    CPZSprite* shotSheet;
    CPath path;
    std::vector<float> shotX, shotY;
    std::vector<CEnemyPart*> missiles;
};

void BM_CollisionStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    g_EnemyIndex.enabled = state.range(1) != 0;
    g_EnemyIndex.stats = EnemyHitStats();
    for (auto _ : state) {
        state.PauseTiming();
        scene.Reload();
        state.ResumeTiming();
        g_EnemyIndex.Invalidate(); // as each game frame starts
        UpdateShots(g_ShotLists[1]);
        for (CEnemyPart* missile : scene.missiles) {
            missile->contactTimer = 0.0f; // ready to hit again
            missile->CheckCollisions();
        }
    }
    const EnemyHitStats stats = g_EnemyIndex.stats;
    g_EnemyIndex.enabled = true;
    if (stats.pairsTested == 0 || stats.hits == 0 || g_EnemyLists[0]->count != n) {
        char why[128];
        snprintf(why, sizeof why, "pairs tested %llu, hits %llu, enemies left %d of %d",
                 static_cast<unsigned long long>(stats.pairsTested),
                 static_cast<unsigned long long>(stats.hits), g_EnemyLists[0]->count, n);
        state.SkipWithError(why);
        return;
    }
    const auto perFrame = benchmark::Counter::kAvgIterations;
    state.counters["shots"] = n;
    state.counters["enemies"] = g_EnemyLists[0]->count;
    state.counters["pairs_tested"] = benchmark::Counter(stats.pairsTested, perFrame);
    state.counters["visits"] = benchmark::Counter(stats.visits, perFrame);
    state.counters["visits"] = benchmark::Counter(stats.visits, perFrame);
    state.counters["hits"] = benchmark::Counter(stats.hits, perFrame);
}

BENCHMARK(BM_CollisionStep)
    ->ArgNames({"n", "grid"})
    ->Args({10, 1})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace

VTX_BENCHMARK_MAIN()
