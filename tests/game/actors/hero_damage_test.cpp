// Hero damage, heat and firing as tables: hits through the shield at each
// level, sparks, tile rams with their spark points, bonuses, nano repair,
// the overheat hysteresis with the slot-kind rules, heat of a firing weapon
// with its shells, trial weapons expiring and remote-control shots.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_list.h"
#include "frontend/menu.h"
#include "game/actors/particle.h"
#include "game/actors/shot.h"
#include "game/actors/weapon.h"
#include "game/level/statistics.h"
#include "game/state/frontend_state.h"
#include "game/state/game_settings.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "tests/game/actors/hero_rig.h"
#include "tests/support/hero_service_doubles.h"
#include "tests/support/test_env.h"
#include "tests/support/tile_service_doubles.h"

using herotest::HeroRig;
using herotest::TileLayer;
using vtxtest::HeroServices;

namespace {

// Particle layers and shot lists of a linked level, with sheet-less types so
// that a particle or shot stands exactly at the point it was given.
class LiveLists {
public:
    // The globals are overwritten without freeing what they held, so at most one of these objects
    // may be alive at a time. A second one would leak the first one's lists, and the later
    // destructor would then run on null pointers.
    LiveLists() {
        for (auto& l : g_ParticleLayers)
            l = new CPZList<CParticle>();
        for (auto& l : g_ShotLists)
            l = new CPZList<CShot>();
        g_ParticleLayerCap = 1000;
        g_ParticleTypes = new CPZArray<CParticleType>();
        // Two particle types are needed because the spark test puts index 1 in the hero's hit
        // list, while the ram and shell tests use index 0.
        for (int i = 0; i < 2; ++i)
            g_ParticleTypes->Add(new CParticleType());
        g_ShotTypes = new CPZArray<CShotType>();
        g_ShotTypes->Add(new CShotType());
    }
    // The lists are emptied before the types are deleted, because a live particle still points at
    // its type. Each global goes back to null so that a later test cannot reach freed memory
    // through it.
    ~LiveLists() {
        for (auto& l : g_ParticleLayers) {
            l->Clear(true);
            delete l;
            l = nullptr;
        }
        for (auto& l : g_ShotLists) {
            l->Clear(true);
            delete l;
            l = nullptr;
        }
        g_ParticleTypes->DeleteAll();
        delete g_ParticleTypes;
        g_ParticleTypes = nullptr;
        g_ShotTypes->DeleteAll();
        delete g_ShotTypes;
        g_ShotTypes = nullptr;
    }
    // A copy would delete the same global lists a second time in its destructor.
    LiveLists(const LiveLists&) = delete;
    LiveLists& operator=(const LiveLists&) = delete;
};

TEST(HeroDamage, HitTable) {
    struct Case {
        const char* name;
        int shield; // D5 level, -1 not held
        int listed; // the model's entry for D5
        int damage;
        float coolTime, invulnerable, eject, bars;
        float heat0;
        int levelType, immortal;
        float hull, heat, flash;
    };
    // The shield takes 15, 35 and 50 points of a 100 point hit at levels 0, 2 and 4, and each
    // point taken adds 10 heat. At level 2 the hull goes from 2000 to 1935 and the heat from 0 to
    // 350. A running cool time keeps the protection but drops the heat. The flash tells a hit that
    // was processed from one that was ignored: it is 1 even for zero damage and for the refilling
    // cases, and 0 while invulnerable, ejecting or behind movie bars.
    const Case cases[] = {
        {"shield level 2 of 5", 2, 5, 100, 0, 0, 0, 0, 0, 0, 0, 1935, 350, 1},
        {"shield while cooling", 2, 5, 100, 5, 0, 0, 0, 0, 0, 0, 1935, 0, 1},
        {"shield level 0", 0, 5, 100, 0, 0, 0, 0, 0, 0, 0, 1915, 150, 1},
        {"shield last level", 4, 5, 100, 0, 0, 0, 0, 0, 0, 0, 1950, 500, 1},
        {"shield heat capped", 4, 5, 100, 0, 0, 0, 0, 900, 0, 0, 1950, 1000, 1},
        {"no shield", -1, 5, 100, 0, 0, 0, 0, 0, 0, 0, 1900, 0, 1},
        {"model without shield", 2, 0, 100, 0, 0, 0, 0, 0, 0, 0, 1900, 0, 1},
        {"zero damage", 2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 2000, 0, 1},
        {"invulnerable", -1, 5, 100, 0, 3, 0, 0, 0, 0, 0, 2000, 0, 0},
        {"ejecting", -1, 5, 100, 0, 0, 1, 0, 0, 0, 0, 2000, 0, 0},
        {"movie bars", -1, 5, 100, 0, 0, 0, 10, 0, 0, 0, 2000, 0, 0},
        {"hangar refills", -1, 5, 100, 0, 0, 0, 0, 0, 1, 0, 2000, 0, 1},
        {"immortal refills", -1, 5, 100, 0, 0, 0, 0, 0, 0, 1, 2000, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeroRig rig;
        if (c.shield >= 0)
            rig.Hold(DEV_SHIELD, c.shield);
        // The shield needs both the held device and a nonzero entry in the model. The entry is
        // written after Hold so that the table's value is the one in force during the hit.
        rig.model.device_state->data[DEV_SHIELD] = c.listed;
        rig.hero->cool_time = c.coolTime;
        rig.hero->invulnerable_time = c.invulnerable;
        rig.hero->eject_time = c.eject;
        g_MovieBarHeight = c.bars;
        rig.hero->heat = c.heat0;
        g_LevelType = c.levelType;
        g_DebugFlags.immortal = c.immortal;
        rig.hero->Hit(c.damage, 0, 0, 0);
        EXPECT_FLOAT_EQ(rig.hero->hull, c.hull);
        EXPECT_FLOAT_EQ(rig.hero->heat, c.heat);
        EXPECT_FLOAT_EQ(rig.hero->hit_flash, c.flash);
        // These three are globals and outlive the rig, so they are cleared here, or a case that
        // blocks or refills would change the result of the next one.
        g_MovieBarHeight = 0;
        g_LevelType = 0;
        g_DebugFlags.immortal = 0;
    }
}

TEST(HeroDamage, LethalHitStartsTheDeathOnce) {
    HeroRig rig;
    rig.hero->hull = 50.0f;
    rig.hero->Hit(80, 0, 0, 0);
    // A hit of 80 on a hull of 50 would leave -30, so this also checks that the hull stops at 0.
    EXPECT_FLOAT_EQ(rig.hero->hull, 0.0f);
    EXPECT_EQ(rig.hero->state, 3);
    EXPECT_EQ(rig.hero->totals[2], 1);
    // The step is moved on by hand so that a restarted death sequence would show. The second hit
    // must leave both the step and the death total as they are.
    rig.hero->death_step = 2;
    rig.hero->Hit(80, 0, 0, 0);
    EXPECT_EQ(rig.hero->death_step, 2);
    EXPECT_EQ(rig.hero->totals[2], 1);
}

TEST(HeroDamage, SparksAtTheHitPoint) {
    struct Case {
        int damage;
        uint8_t sparks;
        bool list;
        int count;
    };
    // A spark needs all three conditions at once: damage above zero, the spark flag and a hit
    // particle list. The last three rows each take one of them away, and the row without a list
    // also shows that a null list is tolerated.
    const Case cases[] = {{50, 1, true, 1}, {50, 0, true, 0}, {0, 1, true, 0}, {50, 1, false, 0}};
    for (const Case& c : cases) {
        LiveLists lists;
        HeroRig rig;
        if (c.list) {
            rig.hero->particle_hit = new CPZIList();
            rig.hero->particle_hit->Add(1);
        }
        rig.hero->Hit(c.damage, 123.0f, 45.0f, c.sparks);
        // This has to be an assertion that ends the test, because the code below dereferences the
        // head of the layer.
        ASSERT_EQ(g_ParticleLayers[1]->count, c.count) << c.damage << " " << int(c.sparks);
        if (!c.count)
            continue;
        const CParticle* p = g_ParticleLayers[1]->head;
        EXPECT_EQ(p->type, g_ParticleTypes->items[1]);
        EXPECT_FLOAT_EQ(p->x, 123.0f);
        EXPECT_FLOAT_EQ(p->y, 45.0f);
        EXPECT_FLOAT_EQ(p->vx, -80.0f);
        EXPECT_FLOAT_EQ(p->vy, -20.0f);
        // The rotation speed is compared with a range from -3 up to but not including 3, while the
        // other values are fixed.
        EXPECT_GE(p->rotationSpeed, -3.0f);
        EXPECT_LT(p->rotationSpeed, 3.0f);
        EXPECT_FLOAT_EQ(p->scaleChangeX, 1.2f);
        EXPECT_FLOAT_EQ(p->frameTime, 0.025f);
    }
}

TEST(HeroDamage, ShieldEffectRestartsOnlyWhenHidden) {
    HeroRig rig;
    rig.Hold(DEV_SHIELD, 1);
    rig.hero->shield_fx = new CPZSpriteObject();
    // State 0 is the hidden effect. Frame 3 is a leftover position, so that the reset to frame 0
    // by the first hit can be seen.
    rig.hero->shield_fx->state = 0;
    rig.hero->shield_fx->frame = 3;
    rig.hero->Hit(10, 0, 0, 0);
    EXPECT_EQ(rig.hero->shield_fx->state, 1);
    EXPECT_EQ(rig.hero->shield_fx->frame, 0);
    EXPECT_EQ(rig.hero->shield_fx->loops, 1);
    // Frame 2 stands for an animation in progress. Repeated hits must let it run on, otherwise
    // steady fire would hold the effect at its first frame.
    rig.hero->shield_fx->frame = 2;
    rig.hero->Hit(10, 0, 0, 0);
    EXPECT_EQ(rig.hero->shield_fx->frame, 2); // shown: not restarted
}

TEST(HeroDamage, RamSparkPointsAndMagneto) {
    struct Case {
        const char* name;
        int col, row; // the tile's cell (40 px)
        bool magneto;
        float sparkX, sparkY; // relative to the ship at (200, 200), 80 x 40
        float hull;
    };
    // Tile hit power 300; ship box right 279, bottom 239.
    const Case cases[] = {
        {"ahead and below", 7, 6, false, 10, 40, 1700},
        {"ahead and level", 7, 4, false, 60, 20, 1700},
        {"behind, ship low", 5, 4, false, 15, 10, 1700},
        {"behind, ship high", 5, 6, false, 20, 40, 1700},
        {"magneto", 7, 6, true, 10, 40, 1970},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveLists lists;
        HeroRig rig;
        herotest::ActorTables tables({"EXPL_MAGNETO"}, {}, {});
        vtxtest::RecordTriggerRuns();
        if (c.magneto)
            rig.Hold(DEV_MAGNETO, 0);
        // Index 0 is the single explosion name given to the tables above. The trigger count below
        // then shows that the explosion is set off by the ram with the device and not by a plain
        // ram.
        rig.hero->magneto_explosion = 0;
        rig.hero->particle_hit = new CPZIList();
        rig.hero->particle_hit->Add(0);
        TileLayer layer;
        CPZTile* tile = layer.Place(2, c.col, c.row);
        layer.Frame();
        // The tile's strength is read before the ram because the expected loss is relative: 250
        // points, the same with and without the magneto.
        const int hp = tile->hp;
        rig.hero->RamTile(tile);
        EXPECT_EQ(tile->hp, hp - 250);
        EXPECT_FLOAT_EQ(rig.hero->hull, c.hull);
        EXPECT_FLOAT_EQ(rig.hero->ram_cooldown, 1.0f);
        EXPECT_EQ(vtxtest::TileServices().triggers.size(), c.magneto ? 1u : 0u);
        ASSERT_EQ(g_ParticleLayers[1]->count, 1);
        EXPECT_FLOAT_EQ(g_ParticleLayers[1]->head->x, 200.0f + c.sparkX);
        EXPECT_FLOAT_EQ(g_ParticleLayers[1]->head->y, 200.0f + c.sparkY);

        rig.hero->RamTile(tile); // within the cool-down
        EXPECT_EQ(tile->hp, hp - 250);
        EXPECT_FLOAT_EQ(rig.hero->hull, c.hull);
    }

    HeroRig rig;
    TileLayer layer;
    CPZTile* tile = layer.Place(2, 7, 6);
    layer.Frame();
    // With ground collision off in the model, the ram must cost no hull and must not start the
    // cool-down either.
    rig.model.ground_collision = 0;
    rig.hero->RamTile(tile);
    EXPECT_FLOAT_EQ(rig.hero->hull, 2000.0f);
    EXPECT_FLOAT_EQ(rig.hero->ram_cooldown, 0.0f);
}

TEST(HeroDamage, BonusTable) {
    struct Case {
        int kind;
        float hull0, heat0;
        float hull, heat;
        int score;
        float cool, invulnerable, quad;
        int overheated;
    };
    // Kinds 1 and 2 add 500 and 1000 hull up to the maximum of 2000, so 1800 ends at 2000 and not
    // at 2300, and kind 3 fills it. Kinds 4 to 6 only score. Kind 7 limits the heat to 750, so 900
    // drops to 750 but 500 stays, and it also lifts the overheat lock. Kinds 8 and 10 set timers,
    // and 0, 9 and 11 change nothing.
    const Case cases[] = {
        {1, 1000, 0, 1500, 0, 0, 0, 0, 0, 1},      {1, 1800, 0, 2000, 0, 0, 0, 0, 0, 1},
        {2, 500, 0, 1500, 0, 0, 0, 0, 0, 1},       {3, 1, 0, 2000, 0, 0, 0, 0, 0, 1},
        {4, 2000, 0, 2000, 0, 2500, 0, 0, 0, 1},   {5, 2000, 0, 2000, 0, 5000, 0, 0, 0, 1},
        {6, 2000, 0, 2000, 0, 10000, 0, 0, 0, 1},  {7, 2000, 900, 2000, 750, 0, 20, 0, 0, 0},
        {7, 2000, 500, 2000, 500, 0, 20, 0, 0, 0}, {8, 2000, 0, 2000, 0, 0, 0, 10, 0, 1},
        {10, 2000, 0, 2000, 0, 0, 0, 0, 20, 1},    {0, 2000, 0, 2000, 0, 0, 0, 0, 0, 1},
        {9, 2000, 0, 2000, 0, 0, 0, 0, 0, 1},      {11, 2000, 0, 2000, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        HeroRig rig;
        // The score is also added to this global statistic, which outlives the rig, so it must
        // start each case at zero to match the hero's own score.
        g_LevelStats[0] = 0;
        rig.hero->hull = c.hull0;
        rig.hero->heat = c.heat0;
        // The lock is set in each case so that its release by kind 7 is visible and an accidental
        // release by another kind would fail.
        rig.hero->overheated = 1;
        rig.hero->ApplyBonus(c.kind);
        EXPECT_FLOAT_EQ(rig.hero->hull, c.hull) << c.kind;
        EXPECT_FLOAT_EQ(rig.hero->heat, c.heat) << c.kind;
        EXPECT_EQ(rig.hero->score, c.score) << c.kind;
        EXPECT_EQ(g_LevelStats[0], c.score) << c.kind;
        EXPECT_FLOAT_EQ(rig.hero->cool_time, c.cool) << c.kind;
        EXPECT_FLOAT_EQ(rig.hero->invulnerable_time, c.invulnerable) << c.kind;
        EXPECT_FLOAT_EQ(rig.hero->quad_damage_time, c.quad) << c.kind;
        EXPECT_EQ(rig.hero->overheated, c.overheated) << c.kind;
    }
    g_LevelStats[0] = 0;
}

TEST(HeroDamage, NanoRepairUpToItsLimitAndOnlyCold) {
    struct Case {
        float hull0, heat;
        float hull;
    };
    // rate 25 x 3 = 75 per second, limit 0.3 + 0.35 x 2 = 1.0 of 1000.
    const Case cases[] = {{500, 0, 507.5f}, {995, 0, 1000}, {500, 10, 500}, {1000, 0, 1000}};
    for (const Case& c : cases) {
        HeroRig rig(0.1f);
        rig.hero->max_hull = 1000;
        rig.Hold(DEV_NANO, 2);
        rig.hero->nano_rate = 75;
        rig.hero->nano_limit = 1.0f;
        rig.hero->nano_fx = new CPZSpriteObject();
        rig.hero->nano_fx->state = 1;
        rig.hero->hull = c.hull0;
        rig.hero->heat = c.heat;
        rig.hero->UpdateEffects();
        EXPECT_FLOAT_EQ(rig.hero->hull, c.hull) << c.hull0 << " heat " << c.heat;
    }
}

// A weapon with no definition: it starts and stops, and its update reports
// that it has no streams.
CWeapon* BareWeapon(CHero* hero, int kind) {
    // The pointer is also kept in the hero's weapon list, in the order of the calls, and the
    // expiry test relies on that order.
    CWeapon* w = new CWeapon();
    w->slot_kind = kind;
    hero->weapons->Add(w);
    return w;
}

TEST(HeroWeapons, OverheatHysteresis) {
    struct Case {
        float heat;
        int before, after;
        float heatAfter;
    };
    // Cooling 20 per second, 0.1 s frames: 2 per frame.
    const Case cases[] = {
        {1000, 0, 1, 998}, {900, 0, 0, 898}, {900, 1, 1, 898},
        {850, 1, 1, 848},  {800, 1, 0, 798}, {-5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        HeroRig rig(0.1f);
        rig.hero->heat = c.heat;
        rig.hero->overheated = static_cast<uint8_t>(c.before);
        rig.hero->UpdateWeapons();
        EXPECT_EQ(rig.hero->overheated, c.after) << c.heat << " " << c.before;
        EXPECT_FLOAT_EQ(rig.hero->heat, c.heatAfter) << c.heat << " " << c.before;
    }
}

TEST(HeroWeapons, SlotKindsFireAndCool) {
    struct Case {
        const char* name;
        int kind;
        int fire, bombKey, overheated, control;
        int state; // the weapon's state after the update: 0 never started, 1 firing, 2 stopped
        bool cools;
    };
    // Kinds 0 and 3 obey the overheat lock and stop the cooling while they fire. Kinds 4 and 5
    // ignore the lock and let the hero cool, and kind 5 listens to its own key and not to the fire
    // key.
    const Case cases[] = {
        {"front fires", 0, 1, 0, 0, 1, 1, false},
        {"rear fires", 3, 1, 0, 0, 1, 1, false},
        {"front locked by overheat", 0, 1, 0, 1, 1, 0, true},
        {"missiles fire while locked", 4, 1, 0, 1, 1, 1, true},
        {"bomb key fires the bomb", 5, 0, 1, 1, 1, 1, true},
        {"fire key does not drop bombs", 5, 1, 0, 0, 1, 0, true},
        {"no control", 0, 1, 0, 0, 0, 0, true},
        {"released", 0, 0, 0, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeroRig rig(0.1f);
        CWeapon* w = BareWeapon(rig.hero, c.kind);
        rig.hero->fire = c.fire;
        if (c.bombKey)
            HeroRig::Press(18);
        rig.hero->overheated = static_cast<uint8_t>(c.overheated);
        // At 850 a lock that is already set stays set, so the locked cases remain locked
        // throughout the update. One frame of cooling shows as 848.
        rig.hero->heat = 850.0f;
        g_HeroControl = c.control;
        rig.hero->UpdateWeapons();
        EXPECT_EQ(w->state, c.state);
        EXPECT_FLOAT_EQ(rig.hero->heat, c.cools ? 848.0f : 850.0f);
        // Only a weapon that has started can be stopped. Both keys are released because the cases
        // differ in which of them started it.
        if (c.state == 1) {
            rig.hero->fire = 0;
            HeroRig::Press(18, false);
            rig.hero->UpdateWeapons();
            EXPECT_EQ(w->state, 2);
        }
    }
}

// One stream that fires every frame and adds heat + 1 to the weapon's result.
struct FiringDef {
    explicit FiringDef(int heat, int shell) {
        def.shell_type = shell;
        def.streams = new CPZArray<CFireDef>();
        CFireDef* f = new CFireDef();
        // Each level gets the same values, so the result does not depend on the weapon's level.
        // The delay is far shorter than a 0.1 s frame, which makes the stream fire in each one.
        for (int l = 0; l < kWeaponLevels; ++l) {
            f->state[l] = 1;
            // The hero receives the stream's heat less one, so the extra one makes the net change
            // equal to the argument: 50 is stored as 51 and heats by 50, and -30 is stored as -29
            // and cools by 30.
            f->heat[l] = heat + 1;
            f->shot[l] = -1;
            f->shot_delay[l] = 0.0001f;
            f->start_delay[l] = 0.0f;
        }
        def.streams->Add(f);
        def.CompleteLevels();
    }
    CWeaponDef def;
};

TEST(HeroWeapons, FiringHeatsAndEjectsShells) {
    struct Case {
        int heat;
        float coolTime;
        float heat0;
        float after;
        int shells;
    };
    const Case cases[] = {
        {50, 0, 100, 150, 1},  // no cooling while firing
        {50, 5, 100, 100, 1},  // the cooling bonus absorbs the heat
        {50, 0, 990, 1000, 1}, // capped at max heat
        {-30, 0, 100, 70, 1},  // a cooling weapon
        {-30, 0, 10, 0, 1},
    };
    for (const Case& c : cases) {
        LiveLists lists;
        HeroRig rig(0.1f);
        FiringDef firing(c.heat, 1);
        CWeapon* w = BareWeapon(rig.hero, 0);
        ASSERT_EQ(w->Init(rig.hero, &firing.def, nullptr), 0);
        rig.hero->fire = 1;
        rig.hero->shell_particle = 0;
        rig.model.shell_pos[0] = 30;
        rig.model.shell_pos[1] = 5;
        // Arm: the first update only counts the start delay down.
        rig.hero->heat = c.heat0;
        // The loop ends at the first shell, which marks the update that fired. Heat and cool time
        // are restored before each pass, so changes made while the weapon was still arming do not
        // reach the expected value. The limit of three passes keeps a weapon that never fires from
        // hanging the test.
        for (int i = 0; i < 3 && g_ParticleLayers[1]->count == 0; ++i) {
            rig.hero->heat = c.heat0;
            rig.hero->cool_time = c.coolTime;
            rig.hero->UpdateWeapons();
        }
        EXPECT_FLOAT_EQ(rig.hero->heat, c.after) << c.heat << " from " << c.heat0;
        ASSERT_EQ(g_ParticleLayers[1]->count, c.shells);
        const CParticle* shell = g_ParticleLayers[1]->head;
        // The shell appears at the ship's position of 200, 200 plus the model's shell point of 30,
        // 5.
        EXPECT_FLOAT_EQ(shell->x, 230.0f);
        EXPECT_FLOAT_EQ(shell->y, 205.0f);
        EXPECT_FLOAT_EQ(shell->vx, -20.0f);
        EXPECT_GE(shell->vy, -100.0f);
        EXPECT_LT(shell->vy, -75.0f);
        EXPECT_FLOAT_EQ(shell->alphaHold, 1.0f);
        EXPECT_EQ(shell->loops, 16);
        EXPECT_FLOAT_EQ(shell->scrollFactorX, 0.0f);
        w->def = nullptr; // the definition goes before the hero
    }
}

// A stream whose heat the weapon file gives as negative cools the gun by it
// (and the volley's one) each time it fires, down to 0.
TEST(HeroWeapons, AWeaponFileWithNegativeHeatCoolsTheGun) {
    const std::string dir = vtxtest::MakeTempDir("cooler");
    const std::string path = dir + "/weapon.txt";
    vtxtest::WriteFile(path, "[Weapon = COOLER]\n<stream = 0>\nshot_delay = 100\nheat = -30\n");
    ASSERT_EQ(LoadWeapons(path.c_str()), 0);
    CWeaponDef* def = g_WeaponDefs->items[FindWeaponDef("COOLER")];
    def->CompleteLevels();
    {
        LiveLists lists;
        HeroRig rig(0.1f);
        CWeapon* w = BareWeapon(rig.hero, 0);
        ASSERT_EQ(w->Init(rig.hero, def, nullptr), 0);
        // Arming here lets the very first update fire. Without it the first step from 200 to 169
        // would not be certain.
        w->ArmForLevelStart();
        rig.hero->fire = 1;
        const float heats[] = {200.0f, 169.0f, 138.0f};
        rig.hero->heat = heats[0];
        // Each value is checked before the update that leads to the next one. A step takes 31, the
        // file's 30 and one for the volley, so 200 becomes 169 and then 138.
        for (float expected : heats) {
            EXPECT_FLOAT_EQ(rig.hero->heat, expected);
            rig.hero->UpdateWeapons();
        }
        // Taking 31 from 20 would give -11, so this checks the lower limit.
        rig.hero->heat = 20.0f;
        rig.hero->UpdateWeapons();
        EXPECT_FLOAT_EQ(rig.hero->heat, 0.0f);
        w->def = nullptr; // the definition goes before the hero
    }
    FreeAllWeaponDefs();
    vtxtest::RemoveTree(dir);
}

TEST(HeroWeapons, NoShellWithoutTheShellParticle) {
    LiveLists lists;
    HeroRig rig(0.1f);
    FiringDef firing(10, 1);
    CWeapon* w = BareWeapon(rig.hero, 0);
    ASSERT_EQ(w->Init(rig.hero, &firing.def, nullptr), 0);
    rig.hero->fire = 1;
    // The definition still asks for a shell, but the hero has no particle type for it. The weapon
    // must fire as usual, drop the shell and log no error.
    rig.hero->shell_particle = -1;
    const int errors = GetLogErrorCount();
    for (int i = 0; i < 5; ++i)
        rig.hero->UpdateWeapons();
    EXPECT_GT(rig.hero->heat, 0.0f); // it fired
    EXPECT_EQ(g_ParticleLayers[1]->count, 0);
    EXPECT_EQ(GetLogErrorCount(), errors);
    w->def = nullptr;
}

TEST(HeroWeapons, ExpiredTrialWeaponGoesBackToTheCargoBay) {
    struct Case {
        const char* bundle;
        std::string text;
    };
    // Without a bundle the message is just the item's name in capitals. The last row shows that
    // the text is not used as a format string: only the first %s is replaced, and the other
    // specifiers stay as plain characters.
    const Case cases[] = {
        {nullptr, "LASER GUN"},
        {"%s HAS EXPIRED", "LASER GUN HAS EXPIRED"},
        {"%d%n trial of %s over %s", "%d%n trial of LASER GUN over %s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string dir;
        if (c.bundle) {
            dir = vtxtest::MakeTempDir("herotext");
            const std::string path = dir + "/text.txt";
            // The project's bundle with another expiry text.
            std::ifstream in(std::string(VTX_SOURCE_DIR) + "/data/defs/text_en.txt");
            std::ofstream out(path);
            // Only the line that begins with the expiry key is replaced, and the rest of the
            // bundle is copied unchanged.
            for (std::string line; std::getline(in, line);)
                out << (line.rfind("t.MSG_WEAPON_EXPIRED", 0) == 0
                            ? std::string("t.MSG_WEAPON_EXPIRED = ") + c.bundle
                            : line)
                    << "\n";
            // The stream is still in scope when the file is loaded, so it is closed here to get
            // buffered text onto the disk first.
            out.close();
            ASSERT_EQ(LoadExternalStrings(path.c_str()), 0);
            ASSERT_EQ(BindFixedTexts(), 0);
        }
        HeroRig rig(0.1f);
        CShopItemType type;
        type.name = new CPZString("Laser gun");
        CShopItem* item = new CShopItem();
        item->type = &type;
        // The negative trial value marks the item as expired, which is what makes the update
        // remove the weapon bound to it.
        item->trial = -1;
        item->state = ITEM_STATE_MOUNTED;
        rig.hero->items->Add(item);
        CWeaponSet* set = new CWeaponSet();
        set->slots.Add(item);
        set->Count();
        rig.hero->weapon_sets[0] = set;
        // The expiring weapon sits between two others without an item, so the test sees that the
        // gap is closed, that the order is kept and that the weapon after the removed one is not
        // lost.
        CWeapon* keep = BareWeapon(rig.hero, 0);
        CWeapon* bomb = BareWeapon(rig.hero, 5);
        bomb->item = item;
        CWeapon* after = BareWeapon(rig.hero, 3);
        // The hero keeps a second pointer to the bomb. It must be cleared along with the list
        // entry, or it would dangle.
        rig.hero->bomb_weapon = bomb;
        CPZList<CLevelText> texts;
        // An older text is already in the list. The count of 1 after the update shows that the new
        // message replaces it and does not join it.
        texts.Add(new CLevelText(nullptr));
        g_LevelTexts = &texts;
        HeroServices().Reset();

        rig.hero->UpdateWeapons();
        ASSERT_EQ(rig.hero->weapons->count, 2);
        EXPECT_EQ(rig.hero->weapons->items[0], keep);
        EXPECT_EQ(rig.hero->weapons->items[1], after);
        EXPECT_EQ(rig.hero->bomb_weapon, nullptr);
        EXPECT_EQ(item->state, ITEM_STATE_CARGO);
        // The slot is emptied in place and the set's count drops to 0.
        EXPECT_EQ(set->slots.items[0], nullptr);
        EXPECT_EQ(set->count, 0);
        ASSERT_EQ(texts.count, 1);
        const CLevelText* t = texts.head;
        ASSERT_TRUE(t->text);
        EXPECT_EQ(std::string(t->text->text), c.text);
        EXPECT_EQ(t->red, 255);
        EXPECT_EQ(t->green, 200);
        EXPECT_EQ(t->blue, 150);
        EXPECT_FLOAT_EQ(t->y, 220.0f);
        EXPECT_FLOAT_EQ(t->timer, 3.0f);
        EXPECT_EQ(t->fadeSpeed, 2000);
        EXPECT_NE(t->mode, 0);
        texts.Clear(true);
        // The list is a local variable, so the global must let go of it before it leaves scope.
        g_LevelTexts = nullptr;
        if (c.bundle) {
            FreeExternalStrings();
            vtxtest::RemoveTree(dir);
        }
    }
}

TEST(HeroRemcon, ShotsAtTheIntervalWithTheirParameters) {
    struct Case {
        int level;
        float dt;
        int frames;
        int shots;
    };
    // At level 2 the interval is 0.2 - 0.07 = 0.13 s. One second holds 7.69 of these, and 8 shots
    // are the least expected.
    const Case cases[] = {
        {0, 0.05f, 20, 5}, // every 0.2 s over 1 s
        {2, 0.05f, 20, 8}, // every 0.13 s
        {0, 0.05f, 0, 0},
    };
    for (const Case& c : cases) {
        LiveLists lists;
        HeroRig rig(c.dt);
        rig.Hold(DEV_REMCON, c.level);
        rig.hero->remcon_interval = 0.2f - 0.035f * c.level;
        rig.hero->remcon_shot = 0;
        rig.hero->vx = 100.0f;
        HeroRig::Press(24);
        for (int i = 0; i < c.frames; ++i)
            rig.hero->UpdateRemcon();
        // The timer runs in steps of the frame time: one shot more at most.
        EXPECT_GE(g_ShotLists[1]->count, c.shots) << "level " << c.level;
        EXPECT_LE(g_ShotLists[1]->count, c.shots + (c.shots ? 1 : 0)) << "level " << c.level;
        if (!c.shots)
            continue;
        const CShot* s = g_ShotLists[1]->head;
        EXPECT_FLOAT_EQ(s->x, 260.0f); // the model's remote-control point 60, 30
        EXPECT_FLOAT_EQ(s->y, 230.0f);
        EXPECT_FLOAT_EQ(s->vx, 425.0f);
        EXPECT_FLOAT_EQ(s->vy, 280.0f);
        EXPECT_FLOAT_EQ(s->scaleX, 0.5f);
        EXPECT_EQ(s->hits_enemies, 1);
        EXPECT_EQ(s->power, 0);
        EXPECT_EQ(s->collision_mode, 1);
        EXPECT_FLOAT_EQ(s->scale_target_x, 2.0f);
        EXPECT_FLOAT_EQ(s->scale_rate_y, 1.5f);
        // The angle is pi less the direction of the velocity, about 3.142 - 0.583 = 2.559. It is
        // compared with a tolerance because it passes through trigonometric functions.
        EXPECT_NEAR(s->angle, 3.14159265f - std::atan2(280.0f, 425.0f), 1e-5);
    }

    struct Block {
        const char* name;
        int jetpack;
        bool menuShown;
        int held;
    };
    // Each row gives one reason to hold fire and leaves the other two conditions favourable, so a
    // failure names the check that broke.
    const Block blocks[] = {
        {"jet pack", 1, false, 1},
        {"menu shown", 0, true, 1},
        {"device not held", 0, false, 0},
    };
    for (const Block& b : blocks) {
        LiveLists lists;
        HeroRig rig(0.05f);
        if (b.held)
            rig.Hold(DEV_REMCON, 0);
        rig.hero->jetpack_mode = b.jetpack;
        g_FrontEnd.keyCatchers = b.menuShown ? kCatchMenu : 0;
        HeroRig::Press(22);
        // Ten frames make 0.5 s, longer than the 0.2 s that level 0 has in the table above.
        for (int i = 0; i < 10; ++i)
            rig.hero->UpdateRemcon();
        EXPECT_EQ(g_ShotLists[1]->count, 0) << b.name;
        // The flag is global, so the menu case must clear it, or the next case would be blocked by
        // the menu and not by its own reason.
        g_FrontEnd.keyCatchers = 0;
    }
}

} // namespace
