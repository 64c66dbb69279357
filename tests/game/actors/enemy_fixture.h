// A small world for the live-enemy tests: a screen object with a settable
// frame time, the three live lists, enemy types with in-memory sheets, paths
// and behaviours built by hand, and a reset of the shared state between tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "game/actors/behavior.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/path.h"
#include "game/actors/score_number.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/weapon.h"
#include "game/level/game_frame.h"
#include "game/level/level_progression.h"
#include "game/level/statistics.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/profile_save.h"
#include "game/state/scroll.h"
#include "tests/support/enemy_service_doubles.h"
#include "tests/support/tile_service_doubles.h"
#include "tools/console.h"
#include "tools/level_editor.h"

namespace enemytest {

// Input for AddType, which turns each entry into a CEnemyPartType. The entry's place in the vector
// becomes the part number, and parent refers to that number.
struct PartSpec {
    int hp = 100;
    bool main = false;
    int parent = -1;
    int offsetX = 0, offsetY = 0;
    int wreckFrom = -1, wreckTo = -1;
    int score = 0;
    std::vector<int> explodeParts;
    // Index into the world's explosion types. Explosions() reports the same number when that
    // explosion starts.
    int explosion = -1;
    // AddType makes a main part fatal even when this is false.
    bool fatal = false;
    int immortal = 0;
    // A placeholder for parts that are not main: AddType replaces it with the number of the main
    // part.
    int hitPart = kEnemyHitPartMain;
    int w = 32, h = 32; // sheet frame size
    int frames = 2;
};

inline PartSpec Part(int hp, bool main = false) {
    PartSpec s;
    s.hp = hp;
    s.main = main;
    return s;
}

// Works on a copy, so the spec passed in can be used again at its old size.
inline PartSpec Sized(PartSpec s, int w, int h) {
    s.w = w;
    s.h = h;
    return s;
}

struct NodeSpec {
    int kind;
    int x, y;
    float time = kNodeDefaultTime;
};

// Sum of the plus_global.0 commands that ran: each command adds its own bit.
inline int Ran() {
    // This is a sum and not a set of flags: a command with bit 1 that runs twice gives 2, the same
    // as one run of bit 2.
    return g_ScriptGlobals[0];
}

// Explosion type i of the world runs trigger kExplosionMark + i, so the
// recorded trigger runs tell which explosions started and where.
constexpr int kExplosionMark = 1000;
constexpr int kExplosionTypes = 16;

struct Blast {
    int index;
    int x, y;
};

inline std::vector<Blast> Explosions() {
    std::vector<Blast> out;
    // Triggers below the mark were not started by the world's explosion types and are left out.
    // Trigger 1003 at (x, y) becomes explosion 3 there.
    for (const auto& t : vtxtest::TileServices().triggers)
        if (t.index >= kExplosionMark)
            out.push_back({t.index - kExplosionMark, t.x, t.y});
    return out;
}

struct Award {
    int points;
    float x, y;
};

// The floating score numbers given so far, oldest first.
inline std::vector<Award> Scores() {
    // The points are read back from the number's text, so a test sees the value as it is
    // displayed.
    std::vector<Award> out;
    if (g_ScoreNumbers)
        for (CScoreNumber* n = g_ScoreNumbers->head; n; n = n->next)
            out.push_back({atoi(n->text), n->x, n->y});
    return out;
}

// Base fixture that owns the global lists and tables a live enemy needs. SetUp builds them, the
// helpers fill them, and TearDown frees them. A derived fixture with objects of its own frees
// those first and then calls World::TearDown.
class World : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the draws from rand() repeat from run to run.
        srand(1);
        g_Screen = new CPZScreen();
        g_Screen->frameTime = 0.01f;
        for (auto*& list : g_EnemyLists)
            list = new CPZList<CEnemy>();
        g_EnemyTypes = new CPZArray<CEnemyType>();
        g_Behaviors = new CPZArray<CBehavior>();
        g_Paths = new CPZArray<CPath>();
        g_Console = new CConsole();
        g_Console->maxLines = 200;
        g_ExplosionTypes = new CPZArray<CExplosionType>();
        for (int i = 0; i < kExplosionTypes; ++i) {
            CExplosionType* t = new CExplosionType();
            t->trigger = kExplosionMark + i;
            g_ExplosionTypes->Add(t);
        }
        g_ScoreNumbers = new CPZList<CScoreNumber>();
        ResetShared();
    }

    void TearDown() override {
        // Enemies go before the paths and sheets below, since their parts' sprites still point to
        // the sheets.
        FreeEnemyData();
        if (g_Paths) {
            g_Paths->DeleteAll();
            delete g_Paths;
            g_Paths = nullptr;
        }
        // Sprite objects only borrow their sheet, and many can share one, so the fixture frees the
        // sheets itself, once, after their users are gone.
        for (CPZSprite* s : sheets)
            delete s;
        sheets.clear();
        for (CHero*& h : g_Heroes) {
            delete h;
            h = nullptr;
        }
        delete g_Console;
        g_Console = nullptr;
        g_ExplosionTypes->DeleteAll();
        delete g_ExplosionTypes;
        g_ExplosionTypes = nullptr;
        g_ScoreNumbers->Clear(true);
        delete g_ScoreNumbers;
        g_ScoreNumbers = nullptr;
        delete g_Screen;
        g_Screen = nullptr;
        // SetUp does not create this table. A test may have done so, and deleting null does
        // nothing.
        delete g_BonusLevels;
        g_BonusLevels = nullptr;
        // Runs again so that the next test finds clean globals. The score list is already null by
        // now, which is why ResetShared checks it.
        ResetShared();
    }

    static void ResetShared() {
        for (int i = 0; i < kScriptGlobalCount; ++i)
            g_ScriptGlobals[i] = g_ScriptGlobalChanged[i] = 0;
        for (int& c : g_WeaponBlockerCounts)
            c = 0;
        for (int& s : g_LevelStats)
            s = 0;
        for (int& o : g_BonusOffers)
            o = 0;
        g_BonusIndex = -1;
        g_LevelX = g_LevelY = 0.0f;
        g_ScrollDeltaX = g_ScrollDeltaY = 0.0f;
        g_Quake = 0.0f;
        g_LevelType = 0;
        g_LastHeroFire = 0;
        g_EventDepth = 0;
        g_DebugFlags = DebugFlags{};
        // Starts the recording that Explosions() reads, so explosions from before a reset do not
        // show up after it.
        vtxtest::RecordTriggerRuns();
        vtxtest::EnemyServices().Reset();
        if (g_ScoreNumbers)
            g_ScoreNumbers->Clear(true);
    }

    // Makes a sheet with its frames side by side in one row. The sizes are set before BuildFrames,
    // which works from them. The sheet lives until TearDown, so callers must not delete it.
    CPZSprite* MakeSheet(int w, int h, int frames) {
        CPZSprite* s = new CPZSprite();
        s->frameW = w;
        s->frameH = h;
        s->frameCount = frames;
        s->columns = frames;
        s->rows = 1;
        s->frameTimeMin = s->frameTimeMax = 0.1f;
        s->BuildFrames();
        sheets.push_back(s);
        return s;
    }

    // A validated type appended to g_EnemyTypes; its index in *index.
    CEnemyType* AddType(const char* name, const std::vector<PartSpec>& specs,
                        int* index = nullptr) {
        CEnemyType* t = new CEnemyType();
        snprintf(t->name, sizeof t->name, "%s", name);
        t->parts = new CPZArray<CEnemyPartType>();
        int mainNumber = -1;
        for (size_t n = 0; n < specs.size(); ++n) {
            const PartSpec& s = specs[n];
            CEnemyPartType* p = new CEnemyPartType();
            p->number = static_cast<int>(n);
            p->sprite = MakeSheet(s.w, s.h, s.frames);
            p->animFrom = 0;
            p->animTo = s.frames - 1;
            p->hp = s.hp;
            p->main = s.main ? 1 : 0;
            // Groups as (main or fatal) ? 1 : 0.
            p->fatal = s.main || s.fatal ? 1 : 0;
            p->parentPart = s.parent;
            p->offsetX = s.offsetX;
            p->offsetY = s.offsetY;
            p->wreckFrom = s.wreckFrom;
            p->wreckTo = s.wreckTo;
            p->score = s.score;
            p->explosions[0] = s.explosion;
            p->immortal = s.immortal;
            p->hitPart = s.hitPart;
            if (!s.explodeParts.empty()) {
                p->explodeParts = new CPZIList();
                for (int e : s.explodeParts)
                    p->explodeParts->Add(e);
            }
            if (s.main)
                mainNumber = static_cast<int>(n);
            t->parts->SetAt(static_cast<int>(n), p);
        }
        // A second pass, because the main part may come after parts that refer to it. In a type
        // whose part 0 is main, the others get hitPart 0. With no main part they get -1.
        for (int n = 0; n < t->parts->count; ++n)
            if (!t->parts->items[n]->main && t->parts->items[n]->hitPart == kEnemyHitPartMain)
                t->parts->items[n]->hitPart = mainNumber;
        // These types never pass through the file loader, so the flag is set by hand.
        t->validated = true;
        if (index)
            *index = g_EnemyTypes->count;
        g_EnemyTypes->Add(t);
        return t;
    }

    CBehavior* AddBehavior(const char* name) {
        CBehavior* b = new CBehavior();
        snprintf(b->name, sizeof b->name, "%s", name);
        b->defined = 1;
        g_Behaviors->Add(b);
        return b;
    }

    // Compares pointers and not names, so behaviours that share a name are told apart.
    static int IndexOf(CBehavior* b) {
        for (int i = 0; i < g_Behaviors->count; ++i)
            if (g_Behaviors->items[i] == b)
                return i;
        return -1;
    }

    // Appends the record code, param, values... to the event's list.
    static CPZIList* Cmd(CBehavior* b, int event, int param, int code,
                         std::initializer_list<int> values) {
        // An event's command list is made with its first command, so events without commands stay
        // null.
        if (!b->events[event])
            b->events[event] = new CPZArray<CPZIList>();
        CPZIList ops;
        for (int v : values)
            ops.Add(v);
        return b->AddCommand(event, code, param, &ops);
    }

    // A plus_global.0 command that adds bit to global 0 when it runs.
    static CPZIList* Mark(CBehavior* b, int event, int param, int bit) {
        return Cmd(b, event, param, BEH_CMD_PLUS_GLOBAL, {0, bit});
    }

    CPath* AddPath(const char* name, const std::vector<NodeSpec>& nodes, int* index = nullptr) {
        CPath* p = new CPath();
        snprintf(p->name, sizeof p->name, "%s", name);
        p->nodes = new CPZList<CNode>();
        for (const NodeSpec& n : nodes) {
            CNode* node = new CNode(n.x, n.y);
            node->kind = n.kind;
            node->time = n.time;
            p->nodes->Add(node, true);
        }
        if (index)
            *index = g_Paths->count;
        g_Paths->Add(p);
        return p;
    }

    // A live enemy of type index in list at screen point (x, y).
    CEnemy* Spawn(int typeIndex, float x, float y, int list = 0) {
        // The true adds the enemy at the end of its list, while false would put it in front. On a
        // null result no position is set, and the caller gets the null.
        CEnemy* e = SpawnEnemy(typeIndex, true, list);
        if (e)
            e->SetPosition(x, y);
        return e;
    }

    // Replaces any hero already in the slot. Speed and gravity are zeroed so that the hero does
    // not drift from the point given.
    CHero* MakeHero(int slot, float x, float y) {
        delete g_Heroes[slot];
        CHero* h = new CHero();
        h->SetSprite(MakeSheet(64, 32, 1), false);
        h->x = x;
        h->y = y;
        h->vx = h->vy = 0.0f;
        h->gravity = 0;
        h->state = 0;
        g_Heroes[slot] = h;
        return h;
    }

    static int ConsoleLinesStartingWith(char c) {
        int n = 0;
        if (g_Console && g_Console->lines)
            for (CPZString* s = g_Console->lines->head; s; s = s->next)
                if (s->text && s->text[0] == c)
                    ++n;
        return n;
    }

    // Sets the length of the coming updates and runs nothing itself. The value stays until the
    // next call.
    static void Frame(float dt) { g_Screen->frameTime = dt; }

    std::vector<CPZSprite*> sheets;
};

} // namespace enemytest
