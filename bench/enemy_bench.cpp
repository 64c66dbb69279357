// One frame's update of 200 live enemies with four parts each, running a
// behaviour with timer, cycle, node and global commands, on a looping path
// (no window: drawing goes nowhere).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_main.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "game/actors/behavior.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/path.h"

namespace {

constexpr int kEnemies = 200;
constexpr int kParts = 4;

CPZSprite* Sheet() {
    CPZSprite* s = new CPZSprite();
    s->frameW = s->frameH = 32;
    s->frameCount = s->columns = 4;
    s->rows = 1;
    s->frameTimeMin = s->frameTimeMax = 0.05f;
    s->BuildFrames();
    return s;
}

// Adds one command to an event's list, which is made on first use, so several commands can share
// an event, as the two for BEH_EV_ON_CYCLE do. The record holds the command code first, then its
// operands: {BEH_CMD_SPEED, 150, 50} gives the code BEH_CMD_SPEED and the operands 150 and 50.
void Command(CBehavior* b, int event, int param, std::initializer_list<int> record) {
    if (!b->events[event])
        b->events[event] = new CPZArray<CPZIList>();
    CPZIList ops;
    auto it = record.begin();
    // Read without a check, so a record needs at least its code.
    const int code = *it++;
    for (; it != record.end(); ++it)
        ops.Add(*it);
    b->AddCommand(event, code, param, &ops);
}

struct Scene {
    Scene() {
        g_Screen = new CPZScreen();
        g_Screen->frameTime = 0.016f;
        for (auto*& list : g_EnemyLists)
            list = new CPZList<CEnemy>();
        sheet = Sheet();
        g_EnemyTypes = new CPZArray<CEnemyType>();
        CEnemyType* t = new CEnemyType();
        snprintf(t->name, sizeof t->name, "BENCH");
        t->parts = new CPZArray<CEnemyPartType>();
        // Part 0 is the main and fatal one. The others sit 10, 20 and 30 to its side; parts 1 and
        // 3 share rotation, and part 3 also has a rotation speed of its own.
        for (int n = 0; n < kParts; ++n) {
            CEnemyPartType* p = new CEnemyPartType();
            p->number = n;
            p->sprite = sheet;
            p->animTo = 3;
            p->main = p->fatal = n == 0;
            p->hitPart = n == 0 ? kEnemyHitPartMain : 0;
            p->offsetX = 10 * n;
            p->shareRotation = n % 2;
            p->rotationSpeed = n == 3 ? 0.5f : 0.0f;
            p->rotationMode = n == 3 ? 1 : 0;
            t->parts->SetAt(n, p);
        }
        t->validated = true;
        g_EnemyTypes->Add(t);

        g_Paths = new CPZArray<CPath>();
        CPath* path = new CPath();
        path->nodes = new CPZList<CNode>();
        // The four offsets add up to (0, 0): taken as steps they trace a 200 x 100 rectangle back
        // to its start, where the loop node begins the round again.
        for (auto xy : {std::pair<int, int>{200, 0}, {0, 100}, {-200, 0}, {0, -100}})
            path->nodes->Add(new CNode(xy.first, xy.second), true);
        CNode* loop = new CNode(0, 0);
        loop->kind = NODE_LOOP;
        path->nodes->Add(loop, true);
        g_Paths->Add(path);

        g_Behaviors = new CPZArray<CBehavior>();
        CBehavior* b = new CBehavior();
        b->defined = 1;
        // The events feed each other: init starts the cycle timer, each cycle adds 1 to global 1,
        // and the handler for global 1 at 5 sets it back to 0, so the commands keep running
        // however long the benchmark lasts.
        Command(b, BEH_EV_ON_INIT, -1, {BEH_CMD_CYCLE_TIMER, 0, 200, 400});
        Command(b, BEH_EV_ON_CYCLE, -1, {BEH_CMD_PLUS_GLOBAL, 1, 1});
        Command(b, BEH_EV_ON_CYCLE, -1, {BEH_CMD_PERMANENT_ROTATION, 1, 10, 50});
        Command(b, BEH_EV_ON_NODE, 1, {BEH_CMD_SPEED, 150, 50});
        Command(b, BEH_EV_ON_NODE, 2, {BEH_CMD_SPEED, 80, 50});
        Command(b, BEH_EV_ON_TIMER, 100, {BEH_CMD_ANIM_DELAY, 0, 40, 60});
        Command(b, BEH_EV_ON_TIMER, 500, {BEH_CMD_TIMER_STATE, 1});
        Command(b, BEH_EV_ON_GLOBAL + 1, 5, {BEH_CMD_GLOBAL, 1, 0});
        g_Behaviors->Add(b);

        for (int i = 0; i < kEnemies; ++i) {
            // i % 3 spreads the enemies over the three lists, 67, 67 and 66 of them. They start in
            // 20 columns and 10 rows, from (50, 40) to (715, 490), all on the same path and
            // behaviour.
            CEnemy* e = SpawnEnemy(0, true, i % 3);
            e->SetPosition(50.0f + (i % 20) * 35.0f, 40.0f + (i / 20) * 50.0f);
            e->SetPath(path);
            e->SetBehavior(b);
            e->turnRate = 3.0f;
        }
    }
    // The enemies go first, while the path and the sheet they were given still exist.
    ~Scene() {
        FreeEnemyData();
        g_Paths->DeleteAll();
        delete g_Paths;
        g_Paths = nullptr;
        delete sheet;
        delete g_Screen;
        g_Screen = nullptr;
    }
    CPZSprite* sheet;
};

void BM_EnemyFrame(benchmark::State& state) {
    Scene scene;
    double updates = 0;
    for (auto _ : state) {
        for (int l = 2; l >= 0; --l) {
            // Taken before the update, so enemies removed during it are still counted as updated.
            updates += g_EnemyLists[l]->count;
            UpdateEnemyList(g_EnemyLists[l]);
        }
    }
    const int alive = g_EnemyLists[0]->count + g_EnemyLists[1]->count + g_EnemyLists[2]->count;
    state.counters["enemies"] = alive;
    // kIsRate divides the total by the run's time: 1,000 frames of 200 enemies in half a second
    // show as 400,000 a second.
    state.counters["enemy_updates_per_s"] =
        benchmark::Counter(updates, benchmark::Counter::kIsRate);
    if (updates == 0)
        state.SkipWithError("no enemy was updated");
}

BENCHMARK(BM_EnemyFrame)->Unit(benchmark::kMicrosecond);

} // namespace

VTX_BENCHMARK_MAIN()
