// Tile behaviour on small maps built in memory: hits, destruction chains
// with their delays, generations, total_up, silence off screen, effects of a
// destroyed tile, animation and frame sources, point tests.
#include "engine/tile_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/ini_file.h"
#include "engine/level_factors.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/tile_map.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/particle.h"
#include "game/actors/score_number.h"
#include "game/level/statistics.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"
#include "tests/support/tile_service_doubles.h"
#include "tools/level_editor.h"

using vtxtest::TileServices;

namespace {

constexpr int kTile = 40;

// A map whose sheet has 40 x 40 frames and no picture, filled from rows of
// type ids ('.' empty), with a screen of 800 x 600 and a fixed frame time.
class TileWorld {
public:
    TileWorld() {
        if (!g_Screen)
            g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Screen->frameTime = 0.1f;
        map.reset(new CPZTileMap());
        map->sheet = new CPZSprite();
        map->sheet->frameW = kTile;
        map->sheet->frameH = kTile;
        map->sheet->frameCount = 8;
        map->types = new CPZArray<CPZTileType>();
        vtxtest::RecordTriggerRuns();
        g_Quake = 0.0f;
    }

    CPZTileType* Type(int id) {
        CPZTileType* t = map->types->GetAt(id);
        if (!t) {
            t = new CPZTileType();
            t->id = id;
            t->solid = 0;
            map->types->SetAt(id, t);
        }
        return t;
    }

    // Rows top to bottom; each character a type id 0-9 or '.'.
    void Fill(const std::vector<std::string>& rows) {
        map->height = static_cast<int>(rows.size());
        map->width = static_cast<int>(rows[0].size());
        for (int r = 0; r < map->height; ++r)
            for (int c = 0; c < map->width; ++c)
                if (rows[r][c] != '.')
                    Place(rows[r][c] - '0', c, r);
        map->UpdateVisibleRange();
        map->Update();
    }

    CPZTile* Place(int id, int c, int r) {
        Type(id);
        CPZTile* t = new CPZTile(id, map->sheet, map.get());
        t->column = c;
        t->row = r;
        t->pixelX = c * kTile;
        t->pixelY = r * kTile;
        t->x = static_cast<float>(t->pixelX);
        t->y = static_cast<float>(t->pixelY);
        map->grid[c * kMapMaxHeight + r] = t;
        return t;
    }

    CPZTile* At(int c, int r) { return map->grid[c * kMapMaxHeight + r]; }

    // What each cell is now: '.' empty or gone, 's' scheduled, 'o' intact.
    std::string Row(int r) {
        std::string s;
        for (int c = 0; c < map->width; ++c) {
            CPZTile* t = At(c, r);
            s += (!t || t->state == 0) ? '.' : (t->destroyTimer < kTileNotScheduled ? 's' : 'o');
        }
        return s;
    }

    // Runs the scheduled destructions: frames of 0.1 s until nothing is pending.
    void RunOut() {
        for (int frame = 0; frame < 100; ++frame) {
            bool pending = false;
            for (int c = 0; c < map->width; ++c)
                for (int r = 0; r < map->height; ++r) {
                    CPZTile* t = At(c, r);
                    if (t && t->state != 0 && t->destroyTimer < kTileNotScheduled) {
                        pending = true;
                        t->Update();
                    }
                }
            if (!pending)
                return;
        }
    }

    std::unique_ptr<CPZTileMap> map;
};

TEST(TileType, DefaultsFollowTheLevelFactors) {
    g_TileHpFactor = 1.5f;
    g_TileHitFactor = 0.5f;
    CPZTileType t;
    g_TileHpFactor = g_TileHitFactor = 1.0f;
    EXPECT_EQ(t.hp, 1500);
    EXPECT_EQ(t.hitPower, 100);
    EXPECT_EQ(t.changeTo, -2);
    EXPECT_EQ(t.solid, 1);
    EXPECT_EQ(t.layer, 1);
    EXPECT_EQ(t.emitorType, -1);
    EXPECT_EQ(t.w, 1);
    EXPECT_EQ(t.h, 1);
    for (double d : t.sideDelay) {
        EXPECT_LT(d, 0.0);
    }
    EXPECT_EQ(t.colour, 0xFFFFFFFFu);

    CPZTileCollision q;
    q.hitTile = reinterpret_cast<CPZTile*>(&q);
    q.mode = 3;
    q.firstOnly = 0;
    q.maxHp = 7;
    q.Reset();
    EXPECT_EQ(q.hitTile, nullptr);
    EXPECT_EQ(q.mode, 1);
    EXPECT_EQ(q.firstOnly, 1);
    EXPECT_EQ(q.maxHp, 0);
    EXPECT_EQ(q.allDestroyed, 0);
}

TEST(TileType, TakeHitBySolidClassAndChangeTo) {
    struct Case {
        int solid, changeTo, hp, power;
        int result, hpAfter;
        bool gone;     // state 0 afterwards
        int typeAfter; // id of the type afterwards (when not gone)
    };
    const Case cases[] = {
        {1, -1, 100, 500, -1, 100, false, 1}, // cannot be damaged
        {3, -1, 100, 500, -1, 100, false, 1},
        {0, -1, 100, 40, 0, 60, false, 1}, // survives
        {2, -1, 100, 100, 1, 0, true, 0},  // exactly used up: destroyed
        {4, -2, 100, 150, 1, 0, true, 0},
        {0, 5, 100, 150, 1, 777, false, 5},  // comes back as type 5 with its hit points
        {0, 9, 100, 150, 1, 0, true, 0},     // change_to naming no type disables the tile
        {0, -1, 100, -50, 0, 150, false, 1}, // a negative power heals
    };
    for (const Case& c : cases) {
        TileWorld w;
        CPZTileType* t = w.Type(1);
        t->solid = c.solid;
        t->changeTo = c.changeTo;
        t->hp = c.hp;
        w.Type(5)->hp = 777;
        w.Fill({"1"});
        CPZTile* tile = w.At(0, 0);
        SCOPED_TRACE("solid " + std::to_string(c.solid) + " change_to " +
                     std::to_string(c.changeTo));
        EXPECT_EQ(tile->TakeHit(c.power), c.result);
        EXPECT_EQ(tile->state == 0, c.gone);
        if (!c.gone) {
            EXPECT_EQ(tile->type->id, c.typeAfter);
            EXPECT_EQ(tile->hp, c.hpAfter);
            EXPECT_EQ(tile->column, 0);
            EXPECT_EQ(tile->destroyTimer, kTileNotScheduled);
        }
        if (c.result == 1 && !c.gone) {
            EXPECT_EQ(tile->generation, 0);
        }
    }
}

// Hits that heal again and again hold the hit points at the amount limit
// instead of running them past the int's range; the largest hit then breaks it.
TEST(TileType, HealingHitsStayWithinTheAmountLimit) {
    TileWorld w;
    w.Type(1)->hp = kIniAmountLimit;
    w.Fill({"1"});
    CPZTile* tile = w.At(0, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tile->TakeHit(-kIniAmountLimit), 0);
        EXPECT_EQ(tile->hp, kIniAmountLimit);
    }
    EXPECT_EQ(tile->TakeHit(kIniAmountLimit), 1);
}

// One hit on the tile marked by the case; the rows show the map after all
// scheduled destructions have run ('.' gone, 'o' left).
TEST(TileType, DestructionSpreadsBySideDelays) {
    struct Case {
        const char* name;
        std::vector<std::string> map;
        int hitC, hitR;
        double up, right, down, left; // delays of type 1 in seconds, negative none
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"no delays: only the tile itself", {"111", "111"}, 1, 1, -1, -1, -1, -1, {"111", "1.1"}},
        {"right only", {"1111"}, 1, 0, -1, 0.1, -1, -1, {"1..."}},
        {"left only", {"1111"}, 2, 0, -1, -1, -1, 0.1, {"...1"}},
        {"up and down", {"1", "1", "1", "1"}, 0, 2, 0.0, -1, 0.1, -1, {".", ".", ".", "."}},
        {"all sides flood the block",
         {"111", "111", "111"},
         1,
         1,
         0.1,
         0.1,
         0.1,
         0.1,
         {"...", "...", "..."}},
        {"solid 1 stops it", {"1121"}, 0, 0, -1, 0.1, -1, -1, {"..21"}},
        {"change_to -2 stops it", {"1131"}, 0, 0, -1, 0.1, -1, -1, {"..31"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileWorld w;
        CPZTileType* t = w.Type(1);
        t->changeTo = -1;
        t->hp = 10;
        t->sideDelay[kTileUp] = c.up;
        t->sideDelay[kTileRight] = c.right;
        t->sideDelay[kTileDown] = c.down;
        t->sideDelay[kTileLeft] = c.left;
        w.Type(2)->solid = 1;
        w.Type(3)->changeTo = -2;
        w.Type(3)->solid = 0;
        w.Fill(c.map);
        EXPECT_EQ(w.At(c.hitC, c.hitR)->TakeHit(100), 1);
        w.RunOut();
        for (size_t r = 0; r < c.after.size(); ++r) {
            std::string expect = c.after[r];
            std::string got;
            for (size_t col = 0; col < expect.size(); ++col) {
                CPZTile* tile = w.At(static_cast<int>(col), static_cast<int>(r));
                got += (!tile || tile->state == 0) ? '.' : static_cast<char>('0' + tile->type->id);
            }
            EXPECT_EQ(got, expect) << "row " << r;
        }
    }
}

TEST(TileType, ScheduleDestroyRules) {
    TileWorld w;
    CPZTileType* t = w.Type(1);
    t->changeTo = -1;
    t->sideDelay[kTileRight] = 0.25;
    w.Fill({"11111"});
    CPZTile* src = w.At(0, 0);

    // A delay lands as given; a second schedule does not move it.
    w.At(1, 0)->ScheduleDestroy(0.25f, src, false);
    EXPECT_FLOAT_EQ(w.At(1, 0)->destroyTimer, 0.25f);
    w.At(1, 0)->ScheduleDestroy(0.9f, src, false);
    EXPECT_FLOAT_EQ(w.At(1, 0)->destroyTimer, 0.25f);

    // Generations: a lower one is reached from a hit, not from a timer.
    w.At(2, 0)->generation = 0;
    w.At(2, 0)->ScheduleDestroy(0.5f, src, false);
    EXPECT_EQ(w.At(2, 0)->destroyTimer, kTileNotScheduled);
    w.At(2, 0)->ScheduleDestroy(0.5f, src, true);
    EXPECT_FLOAT_EQ(w.At(2, 0)->destroyTimer, 0.5f);

    // Right of the screen: at once and silent; silence spreads rightwards only.
    w.map->scrollX = 0.0f;
    CPZTile* far = w.Place(1, 25, 0); // pixel x 1000 > 800
    w.map->width = 30;
    far->ScheduleDestroy(0.3f, src, true);
    EXPECT_EQ(far->silent, 1);
    EXPECT_EQ(far->destroyTimer, 0.0f);
    CPZTile* right = w.Place(1, 26, 0);
    right->pixelX = 1040;
    CPZTile* left = w.At(4, 0);
    w.map->scrollX = 400.0f; // the far tile is now on screen, its neighbours too
    right->ScheduleDestroy(0.3f, far, true);
    EXPECT_EQ(right->silent, 1);
    left->ScheduleDestroy(0.3f, far, true);
    EXPECT_EQ(left->silent, 0);
    EXPECT_FLOAT_EQ(left->destroyTimer, 0.3f);
}

TEST(TileType, TimerChainsStopAtOlderGenerations) {
    TileWorld w;
    CPZTileType* t = w.Type(1);
    t->changeTo = 2; // destroyed tiles become type 2, which spreads too
    t->sideDelay[kTileRight] = 0.1;
    CPZTileType* t2 = w.Type(2);
    t2->changeTo = -1;
    t2->sideDelay[kTileRight] = 0.1;
    w.Fill({"1111"});
    w.At(1, 0)->generation = 0; // destroyed once before
    w.At(0, 0)->Destroy(false); // a timer-started chain
    w.RunOut();
    EXPECT_EQ(w.At(0, 0)->type->id, 2);
    EXPECT_EQ(w.At(1, 0)->type->id, 1); // older generation: not reached
    EXPECT_EQ(w.At(2, 0)->type->id, 1);
    EXPECT_EQ(w.At(1, 0)->destroyTimer, kTileNotScheduled);

    TileWorld h;
    CPZTileType* ht = h.Type(1);
    ht->changeTo = -1;
    ht->sideDelay[kTileRight] = 0.1;
    h.Fill({"1111"});
    h.At(1, 0)->generation = 0;
    h.At(0, 0)->Destroy(true); // a hit-started chain reaches it, and goes on from there
    h.RunOut();
    EXPECT_EQ(h.Row(0), "....");
}

TEST(TileType, TotalUpTakesTheColumnUpToIgnoreUp) {
    // Column 0 from the top: 1 plain, 4 ignore_up, 2 solid 1, 3 change_to -2,
    // 1 plain, 5 total_up at the bottom. Up delays of 2 and 3 are negative.
    TileWorld w;
    w.Type(1)->changeTo = -1;
    w.Type(4)->ignoreUp = 1;
    w.Type(4)->changeTo = -1;
    w.Type(2)->solid = 1;
    w.Type(3)->changeTo = -2;
    CPZTileType* base = w.Type(5);
    base->totalUp = 1;
    base->changeTo = -1;
    base->sideDelay[kTileUp] = 0.1;
    w.Fill({"1", "4", "2", "3", "1", "5"});
    EXPECT_EQ(w.At(0, 5)->TakeHit(5000), 1);
    w.RunOut();
    std::string column;
    for (int r = 0; r < 6; ++r)
        column += (!w.At(0, r) || w.At(0, r)->state == 0)
                      ? '.'
                      : static_cast<char>('0' + w.At(0, r)->type->id);
    EXPECT_EQ(column, "14....");
}

// The effect modules behind a destroyed tile, with tables of their own:
// explosion types 0..7, each running trigger 100 + its index and spawning one
// particle on the layer it is given; emitter types FIRE and SMOKE, SMOKE
// giving a particle every 0.05 s; the particle layers and the score popups.
class EffectTables {
public:
    EffectTables() {
        for (auto& layer : g_ParticleLayers)
            layer = new CPZList<CParticle>();
        g_ScoreNumbers = new CPZList<CScoreNumber>();
        particleSheet.frameW = particleSheet.frameH = 4;
        particleSheet.frameCount = particleSheet.columns = particleSheet.rows = 1;
        particleSheet.BuildFrames();
        g_ParticleTypes = new CPZArray<CParticleType>();
        CParticleType* particle = new CParticleType();
        particle->sprite = &particleSheet;
        g_ParticleTypes->Add(particle);
        g_ExplosionTypes = new CPZArray<CExplosionType>();
        for (int i = 0; i < 8; ++i) {
            CExplosionType* t = new CExplosionType();
            t->trigger = 100 + i;
            CExplosionGroup* g = t->AddGroup();
            g->particles = new CPZIList();
            g->particles->Add(0);
            g->density = -1;
            g_ExplosionTypes->Add(t);
        }
        g_EmitorTypes = new CPZArray<CEmitorType>();
        for (const char* name : {"FIRE", "SMOKE"}) {
            CEmitorType* t = new CEmitorType();
            snprintf(t->name, sizeof t->name, "%s", name);
            g_EmitorTypes->Add(t);
        }
        CEmitorType* smoke = g_EmitorTypes->GetAt(1);
        smoke->particles = new CPZIList();
        smoke->particles->Add(0);
        smoke->delayMin = smoke->delayMax = 0.05f;
        vtxtest::RecordTriggerRuns();
    }
    ~EffectTables() {
        for (auto& layer : g_ParticleLayers) {
            layer->Clear(true);
            delete layer;
            layer = nullptr;
        }
        g_ScoreNumbers->Clear(true);
        delete g_ScoreNumbers;
        g_ScoreNumbers = nullptr;
        Free(g_ExplosionTypes);
        Free(g_EmitorTypes);
        Free(g_ParticleTypes);
    }
    EffectTables(const EffectTables&) = delete;
    EffectTables& operator=(const EffectTables&) = delete;

    static int Particles(int layer) { return g_ParticleLayers[layer]->count; }

private:
    template <class T> static void Free(CPZArray<T>*& table) {
        table->DeleteAll();
        delete table;
        table = nullptr;
    }

    CPZSprite particleSheet;
};

TEST(TileType, DestroyedTileEffects) {
    struct Case {
        bool silent, front;
        std::vector<int> triggers; // explosions (100 + type) first, then the tile's own
        int layer;                 // where the explosion particles go
        float quake;
    };
    const Case cases[] = {
        {false, false, {104, 107, 3}, 0, 6.0f},
        {false, true, {104, 107, 3}, 1, 6.0f},
        {true, false, {3}, -1, 1.0f}, // out of sight: no explosions, no quake, score still given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.silent ? "silent" : "in sight") +
                     (c.front ? ", front layer" : ""));
        TileWorld w;
        EffectTables fx;
        CHero hero;
        g_Heroes[0] = &hero;
        const int moneyBefore = g_LevelStats[0];
        CPZTileType* t = w.Type(1);
        t->changeTo = -1;
        t->explosions[0] = 4;
        t->explosions[2] = 7;
        t->quake = 6;
        t->score = 250;
        t->trigger = 3;
        t->triggerX = 5;
        t->triggerY = -7;
        w.map->front = c.front;
        w.Fill({"..", ".1"});
        g_Quake = 1.0f;
        CPZTile* tile = w.At(1, 1);
        tile->silent = c.silent;
        tile->Destroy(true);
        g_Heroes[0] = nullptr;

        const auto& rec = TileServices().triggers;
        std::vector<int> ran;
        for (const auto& r : rec)
            ran.push_back(r.index);
        EXPECT_EQ(ran, c.triggers);
        for (const auto& r : rec)
            if (r.index >= 100) {
                EXPECT_EQ(r.x, 40); // the explosions spawn at the tile
                EXPECT_EQ(r.y, 40);
            }
        for (int layer = 0; layer < kParticleLayerCount; ++layer)
            EXPECT_EQ(EffectTables::Particles(layer), layer == c.layer ? 2 : 0)
                << "layer " << layer;
        EXPECT_FLOAT_EQ(g_Quake, c.quake);

        EXPECT_EQ(hero.score, 250);
        EXPECT_EQ(g_LevelStats[0] - moneyBefore, 250);
        ASSERT_EQ(g_ScoreNumbers->count, 1);
        EXPECT_STREQ(g_ScoreNumbers->head->text, "250");
        EXPECT_FLOAT_EQ(g_ScoreNumbers->head->x, 40 + 20);
        EXPECT_FLOAT_EQ(g_ScoreNumbers->head->y, 40 + 10);

        ASSERT_FALSE(rec.empty());
        EXPECT_EQ(rec.back().x, 45);
        EXPECT_EQ(rec.back().y, 33);
        EXPECT_EQ(rec.back().hitPower, -1);
        EXPECT_EQ(tile->state, 0);
    }
}

TEST(TileType, SetTypeAttachesTheTypesEmitter) {
    TileWorld w;
    EffectTables fx;
    CPZTileType* smoky = w.Type(1);
    smoky->frames = new CPZIList();
    smoky->frames->Add(0);
    smoky->emitorType = 1;
    smoky->x = 3;
    smoky->y = 4;
    smoky->w = 5;
    smoky->h = 6;
    smoky->layer = 2;
    CPZTileType* plain = w.Type(2);
    plain->frames = new CPZIList();
    plain->frames->Add(0);
    CPZTileType* unknown = w.Type(3);
    unknown->frames = new CPZIList();
    unknown->frames->Add(0);
    unknown->emitorType = 7; // names no emitter type
    w.Fill({"123"});

    CPZTile* tile = w.At(0, 0);
    ASSERT_TRUE(tile->emitter);
    EXPECT_EQ(tile->emitter->type, g_EmitorTypes->GetAt(1));
    EXPECT_EQ(tile->emitter->x, 3);
    EXPECT_EQ(tile->emitter->y, 4);
    EXPECT_EQ(tile->emitter->w, 5);
    EXPECT_EQ(tile->emitter->h, 6);
    EXPECT_EQ(tile->emitter->layer, 2);
    EXPECT_FALSE(w.At(1, 0)->emitter);
    EXPECT_FALSE(w.At(2, 0)->emitter);

    // A frame of 0.1 s runs the emitter past its 0.05 s delay: one particle
    // on the type's layer.
    tile->emitter->timer = 0.05f;
    tile->Update();
    EXPECT_EQ(EffectTables::Particles(2), 1);
    EXPECT_EQ(EffectTables::Particles(1), 0);

    tile->SetType(plain); // the old emitter goes with the old type
    EXPECT_FALSE(tile->emitter);
    tile->SetType(smoky);
    ASSERT_TRUE(tile->emitter);
    EXPECT_EQ(tile->emitter->layer, 2);
}

TEST(TileType, UpdateCountsDownThenDestroys) {
    TileWorld w;
    w.Type(1)->changeTo = -1;
    w.Fill({"1"});
    CPZTile* tile = w.At(0, 0);
    tile->destroyTimer = 0.15f;
    tile->Update(); // 0.05 left
    EXPECT_NE(tile->state, 0);
    EXPECT_NEAR(tile->destroyTimer, 0.05f, 1e-6);
    tile->Update();
    EXPECT_EQ(tile->state, 0);
}

TEST(TileType, AnimationAndFrameSource) {
    TileWorld w;
    CPZTileType* anim = w.Type(1);
    anim->frames = new CPZIList();
    anim->frames->CreateFromString("4, 5, 6");
    anim->animDelayMin = anim->animDelayMax = 150;
    CPZTileType* still = w.Type(2);
    still->frames = new CPZIList();
    still->frames->CreateFromString("3");
    CPZTileType* copier = w.Type(3);
    copier->frames = new CPZIList();
    copier->frames->CreateFromString("7, 1");
    copier->frameSourceX = -1;
    w.Fill({"132"});

    CPZTile* a = w.At(0, 0);
    EXPECT_EQ(a->frame, 4);
    EXPECT_FLOAT_EQ(a->frameTime, 0.15f);
    a->frameTimer = 0.15f;
    // Frame time 0.1 s: 0.05 left, then a step (the timer restarts, no carry).
    EXPECT_EQ(a->Animate(), 0);
    EXPECT_EQ(a->frame, 4);
    EXPECT_EQ(a->Animate(), 0);
    EXPECT_EQ(a->frame, 5);
    EXPECT_FLOAT_EQ(a->frameTimer, 0.15f);
    a->frameTimer = 0.0f;
    EXPECT_EQ(a->Animate(), 0);
    EXPECT_EQ(a->frame, 6);
    a->frameTimer = 0.0f;
    EXPECT_EQ(a->Animate(), 0);
    EXPECT_EQ(a->frame, 4); // back to the first

    EXPECT_EQ(w.At(2, 0)->Animate(), -1);

    CPZTile* c = w.At(1, 0);
    a->framePos = 1;
    a->frameTimer = 0.07f;
    EXPECT_EQ(c->Animate(), 6);
    EXPECT_EQ(c->framePos, 1);
    EXPECT_EQ(c->frame, 1);
    EXPECT_FLOAT_EQ(c->frameTimer, 0.07f);
    a->framePos = 2; // past the copier's own list
    EXPECT_EQ(c->Animate(), 6);
    EXPECT_EQ(c->frame, 0);
    // A source left of the first visible column is not copied.
    w.map->firstColumn = 1;
    EXPECT_EQ(c->Animate(), 0);
}

TEST(TileType, RectAtPointEdgesAndScale) {
    TileWorld w;
    CPZTileType* t = w.Type(1);
    t->crects[0] = {0, 0, 9, 9};
    t->crects[1] = {20, 20, 39, 39};
    t->crectCount = 2;
    w.Fill({"1"});
    CPZTile* tile = w.At(0, 0);
    tile->x = 100.0f;
    tile->y = 50.0f;
    struct Case {
        float px, py, sx, sy;
        int expect;
    };
    const Case cases[] = {
        {100, 50, 1, 1, 0},  {109, 59, 1, 1, 0},       {110, 59, 1, 1, -1}, {115, 65, 1, 1, -1},
        {120, 70, 1, 1, 1},  {139.9f, 89.9f, 1, 1, 1}, {140, 90, 1, 1, -1}, {118, 59, 2, 1, 0},
        {119, 59, 2, 1, -1}, {100, 68, 1, 2, 0},       {100, 69, 1, 2, -1},
    };
    for (const Case& c : cases) {
        tile->scaleX = c.sx;
        tile->scaleY = c.sy;
        EXPECT_EQ(tile->RectAtPoint(c.px, c.py), c.expect)
            << c.px << ", " << c.py << " scale " << c.sx;
    }
}

} // namespace
