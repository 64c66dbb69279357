// The level start on the sample mission loaded from the packed archive: a
// fresh and a checkpoint record, the forced ship model saved and given back
// across levels, weapons armed, the hull rules, the title level's bars and
// the two failures with their messages.
#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/tile_type.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/emitter.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/weapon.h"
#include "game/level/game_defs.h"
#include "game/level/level_hooks.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/level_run.h"
#include "game/level/level_settings.h"
#include "game/level/profile_save.h"
#include "game/level/starters.h"
#include "game/level/statistics.h"
#include "game/state/checkpoint.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "game/state/scroll.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "platform/tfp_gl.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/level_setup.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kSample = "DATA\\LEVEL\\SAMPLE\\lvl.txt";
constexpr int kFail = static_cast<int>(0x80004005u);

void FakeTextureNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

struct MenuCalls {
    int resets = 0, shipPictures = 0, openCountResets = 0;
};
MenuCalls s_menu;

class LevelStart : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(pkio_open_archive(VTX_SOURCE_DIR "/data/vtx.dat", -1), PKIO_OK);
    }
    static void TearDownTestSuite() { pkio_close_all(); }

    void SetUp() override {
        ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
        glGenTextures = FakeTextureNames;
        g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Screen->frameTime = 0.02f;
        ASSERT_NO_FATAL_FAILURE(vtxtest::LoadLevelDefinitions());
        savedMenu_ = g_LevelMenuHooks;
        s_menu = MenuCalls();
        g_LevelMenuHooks.resetForLevel = [] { ++s_menu.resets; };
        g_LevelMenuHooks.loadHeroShipBitmaps = [] {
            ++s_menu.shipPictures;
            return 0;
        };
        g_LevelMenuHooks.resetOpenCount = [] { ++s_menu.openCountResets; };
        g_CheckPoint = &record_;
        g_DebugFlags.immortal = 0;
        g_Heroes[0] = new CHero();
        ASSERT_EQ(g_Heroes[0]->Init(), 0) << log_.Text();
        ASSERT_EQ(LoadLevel(kSample), 0) << log_.Text();
        ASSERT_NO_FATAL_FAILURE(Rearm(g_Heroes[0]));
        record_.Reset();
    }
    void TearDown() override {
        FreeLevel();
        for (CHero*& hero : g_Heroes) {
            delete hero;
            hero = nullptr;
        }
        if (g_LevelTexts) {
            g_LevelTexts->Clear(true);
            delete g_LevelTexts;
            g_LevelTexts = nullptr;
        }
        g_CheckPoint = nullptr;
        g_LevelMenuHooks = savedMenu_;
        vtxtest::FreeLevelDefinitions();
        delete g_Screen;
        g_Screen = nullptr;
        glGenTextures = nullptr;
    }

    void AddHero(int slot) {
        CHero* hero = new CHero();
        g_Heroes[slot] = hero;
        ASSERT_EQ(hero->Init(), 0) << log_.Text();
        Rearm(hero);
    }
    // The hero's gear and effects after a load, as the game gives them.
    void Rearm(CHero* hero) {
        hero->NewGame(true);
        ASSERT_EQ(hero->LoadDefs("DATA\\DEFS\\Hero.txt"), 0) << log_.Text();
    }
    // Weapons mounted from the level's weapon definitions, as after a load.
    static void Arm(CHero* hero) {
        hero->SelectWeaponSet(0, true, false, false);
        ASSERT_NE(hero->weapons, nullptr);
        ASSERT_GT(hero->weapons->count, 0);
    }
    static void Rename(char (&name)[48], const char* from) {
        ASSERT_STREQ(name, from);
        name[0] = 'X';
    }

    CCheckPoint record_;
    LevelMenuHooks savedMenu_;
    deftest::GameLog log_;
};

TEST_F(LevelStart, FreshRecordStartsAtTheBeginningAtTheLevelsHeight) {
    CHero* hero = g_Heroes[0];
    g_LevelX = 777.0f;
    g_LevelY = 50.0f;
    g_Quake = 3.0f;
    g_LoopCount = 2;
    for (int& s : g_LevelStats)
        s = 9;
    g_TimeScale = 0.25f;
    g_SlowTimeState = 2;
    g_SlowTimeMs = 400;
    g_SlowTimeTimer = 0.3f;
    g_HeroControl = g_HeroVisibility = 0;
    g_LastHeroFire = 1;
    g_MedalRevealCount = 4;
    g_MedalRevealTimer = 0.05f;
    g_MovieBarState = 2;
    g_MovieBarHeight = 64.0f;
    g_StarterCursor = 3;
    for (int& c : g_WeaponBlockerCounts)
        c = 5;
    g_ScriptGlobals[2] = 8;
    g_ScriptGlobalChanged[2] = 1;
    hero->combo = 7;
    hero->combo_time = 1.5f;
    hero->stuck_frames = 4;
    hero->level_medals[3] = 2;
    g_Input->latches[32] = 1;

    ASSERT_EQ(StartLevel(), 0) << log_.Text();
    EXPECT_FLOAT_EQ(g_LevelX, 0.0f);
    EXPECT_FLOAT_EQ(g_LevelY, 0.0f);
    EXPECT_FLOAT_EQ(g_Quake, 0.0f);
    EXPECT_EQ(g_LoopCount, 0);
    for (int s : g_LevelStats)
        EXPECT_EQ(s, 0);
    EXPECT_EQ(g_StarterCursor, 3);     // at 0 the cursor is the level free step's
    EXPECT_EQ(record_.checkY[0], 200); // the level's hero_y
    EXPECT_EQ(record_.checkY[1], -1);  // no hero in slot 1
    EXPECT_FLOAT_EQ(hero->y, 200.0f);
    EXPECT_FLOAT_EQ(hero->x, -130.0f);
    EXPECT_EQ(hero->state, 1); // flying in
    EXPECT_FLOAT_EQ(hero->hull, static_cast<float>(hero->max_hull));
    EXPECT_EQ(hero->combo, 0);
    EXPECT_FLOAT_EQ(hero->combo_time, 0.0f);
    EXPECT_EQ(hero->stuck_frames, 0);
    EXPECT_EQ(hero->level_medals[3], 0);
    EXPECT_EQ(hero->remcon_shot, FindShotType("SHOT_REMCON"));
    EXPECT_EQ(hero->shell_particle, FindParticleType("HERO_SHELL"));
    EXPECT_FLOAT_EQ(g_TimeScale, 1.0f);
    EXPECT_EQ(g_SlowTimeState, 0);
    EXPECT_EQ(g_SlowTimeMs, 0);
    EXPECT_FLOAT_EQ(g_SlowTimeTimer, 0.0f);
    EXPECT_EQ(g_HeroControl, 1);
    EXPECT_EQ(g_HeroVisibility, 1);
    EXPECT_EQ(g_LastHeroFire, 0);
    EXPECT_EQ(g_MedalRevealCount, 0);
    EXPECT_FLOAT_EQ(g_MedalRevealTimer, 0.0f);
    EXPECT_EQ(g_MovieBarState, 0); // a mission has no bars
    EXPECT_FLOAT_EQ(g_MovieBarHeight, 0.0f);
    for (int c : g_WeaponBlockerCounts)
        EXPECT_EQ(c, 0);
    EXPECT_EQ(g_ScriptGlobals[2], 0);
    EXPECT_EQ(g_ScriptGlobalChanged[2], 0);
    ASSERT_NE(g_LevelTexts, nullptr);
    EXPECT_EQ(g_LevelTexts->count, 0);
    EXPECT_EQ(g_Input->latches[32], 0); // held keys do not count as hits
    EXPECT_EQ(s_menu.resets, 1);
    EXPECT_EQ(s_menu.shipPictures, 1);
    EXPECT_EQ(s_menu.openCountResets, 1);
}

TEST_F(LevelStart, CheckpointRecordGivesPositionCountersHeightsAndGlobals) {
    AddHero(1);
    const int values[kCheckPointLevelValues] = {1000, 11, 12, 13, 14, 15, 16, 17, 18};
    memcpy(record_.levelValues[0], values, sizeof values);
    record_.levelValues[1][0] = 99999; // slot 1's values are never read
    record_.checkX[0] = 700;
    record_.checkY[0] = 333;
    record_.checkY[1] = -1;
    record_.startHull[0] = 90.0f;
    record_.startHeat[0] = 40.0f;
    for (int g = 0; g < kCheckPointScriptGlobals; ++g) {
        record_.scriptGlobals[0][g] = 10 + g;
        record_.changedFlags[0][g] = g % 2;
    }
    // A level started from the checkpoint skips the starters left of 700 + 800.
    g_StarterCursor = 0;
    ASSERT_EQ(StartLevel(), 0) << log_.Text();
    EXPECT_FLOAT_EQ(g_LevelX, 700.0f);
    // Money, body count, air kills, ground kills, air enemies, ground enemies,
    // bodies, shots, secrets.
    EXPECT_EQ(g_LevelStats[0], 1000);
    EXPECT_EQ(g_LevelStats[8], 11);
    EXPECT_EQ(g_LevelStats[7], 12);
    EXPECT_EQ(g_LevelStats[6], 13);
    EXPECT_EQ(g_LevelStats[3], 14);
    EXPECT_EQ(g_LevelStats[2], 15);
    EXPECT_EQ(g_LevelStats[1], 16);
    EXPECT_EQ(g_LevelStats[5], 17);
    EXPECT_EQ(g_LevelStats[4], 18);
    ASSERT_NE(g_Starters, nullptr);
    ASSERT_LT(g_StarterCursor, g_Starters->count);
    EXPECT_GE(g_Starters->items[g_StarterCursor]->x, 1500);
    EXPECT_LT(g_Starters->items[g_StarterCursor - 1]->x, 1500);
    EXPECT_FLOAT_EQ(g_Heroes[0]->y, 333.0f);
    EXPECT_EQ(record_.checkY[1], 200);
    EXPECT_FLOAT_EQ(g_Heroes[1]->y, 200.0f);
    for (CHero* hero : g_Heroes) {
        // Both take slot 0's heat; the hull is raised to 30 % of the maximum.
        EXPECT_FLOAT_EQ(hero->heat, 40.0f);
        EXPECT_FLOAT_EQ(hero->hull, std::max(90.0f, 0.3f * hero->max_hull));
    }
    for (int g = 0; g < kCheckPointScriptGlobals; ++g) {
        EXPECT_EQ(g_ScriptGlobals[g], 10 + g);
        EXPECT_EQ(g_ScriptGlobalChanged[g], g % 2);
    }
    EXPECT_EQ(s_menu.shipPictures, 2);
}

TEST_F(LevelStart, HullRules) {
    CHero* hero = g_Heroes[0];
    ASSERT_GT(hero->max_hull, 0);
    const float max = static_cast<float>(hero->max_hull);
    struct Case {
        const char* what;
        float startHull;
        int levelType, immortal;
        float hull;
    } cases[] = {
        {"low hull raised to 30 %", 1.0f, 0, 0, 0.3f * max},
        {"hull above 30 % kept", 0.8f * max, 0, 0, 0.8f * max},
        {"above the maximum kept in a mission", 3.0f * max, 0, 0, 3.0f * max},
        {"full in the hangar", 1.0f, 1, 0, max},
        {"full in a title level", 1.0f, 2, 0, max},
        {"full when immortal", 1.0f, 0, 1, max},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record_.startHull[0] = c.startHull;
        g_LevelType = c.levelType;
        g_DebugFlags.immortal = c.immortal;
        ASSERT_EQ(StartLevel(), 0) << log_.Text();
        EXPECT_FLOAT_EQ(hero->hull, c.hull);
    }
    g_DebugFlags.immortal = 0;
}

TEST_F(LevelStart, WeaponsAreArmed) {
    CHero* hero = g_Heroes[0];
    Arm(hero);
    for (int i = 0; i < hero->weapons->count; ++i) {
        CWeapon* w = hero->weapons->items[i];
        w->rounds = 3;
        w->reload_timer = -1.0f;
        w->started = 0;
        for (int s = 0; w->streams && s < w->streams->count; ++s)
            w->streams->items[s]->timer = -5.0f;
    }
    ASSERT_EQ(StartLevel(), 0) << log_.Text();
    for (int i = 0; i < hero->weapons->count; ++i) {
        SCOPED_TRACE(i);
        CWeapon* w = hero->weapons->items[i];
        EXPECT_EQ(w->rounds, 0);
        EXPECT_FLOAT_EQ(w->reload_timer, w->def->reload_time[w->level]);
        EXPECT_EQ(w->started, 1);
        for (int s = 0; w->streams && s < w->streams->count; ++s) {
            CWeaponStream* stream = w->streams->items[s];
            EXPECT_FLOAT_EQ(stream->timer, stream->def->start_delay[stream->level]);
        }
    }
}

// Whether the weapon and everything it was built on belong to the
// definitions loaded now.
bool OnLoadedDefinitions(const CWeapon* w) {
    bool def = false;
    for (int i = 0; g_WeaponDefs && i < g_WeaponDefs->count; ++i)
        def = def || g_WeaponDefs->items[i] == w->def;
    if (!def || (w->fire_sprite && w->fire_sprite->sheet != w->def->fire_sprite))
        return false;
    for (int s = 0; w->streams && s < w->streams->count; ++s) {
        const CWeaponStream* stream = w->streams->items[s];
        if (!w->def->streams || stream->def != w->def->streams->items[s])
            return false;
    }
    return true;
}

// A level load frees the definitions the hero's weapons were built on; the
// level start builds them on the new ones, whatever else happened between
// (no hero re-read at all, as for a console level outside the game list),
// and also when the hero cannot be equipped whole.
TEST_F(LevelStart, WeaponsAreBuiltAnewOnTheDefinitionsOfTheLevelJustLoaded) {
    CHero* hero = g_Heroes[0];
    Arm(hero);
    const int mounted = hero->weapons->count;
    ASSERT_EQ(LoadLevel(kSample), 0) << log_.Text();
    ASSERT_EQ(StartLevel(), 0) << log_.Text();
    ASSERT_EQ(hero->weapons->count, mounted);
    for (int i = 0; i < hero->weapons->count; ++i) {
        SCOPED_TRACE(i);
        const CWeapon* w = hero->weapons->items[i];
        EXPECT_TRUE(OnLoadedDefinitions(w));
        EXPECT_EQ(w->started, 1);
    }
    ASSERT_NE(hero->jetpack_emitor, nullptr);
    EXPECT_EQ(hero->jetpack_emitor->type, g_EmitorTypes->items[FindEmitorType("HERO_JET_PACK")]);

    // A level without the jet pack's gun starts (below), and leaves no
    // weapon on the freed definitions.
    ASSERT_EQ(LoadLevel(kSample), 0) << log_.Text();
    Rename(g_WeaponDefs->items[FindWeaponDef("JET_PACK_GUN")]->name, "JET_PACK_GUN");
    EXPECT_EQ(StartLevel(), 0) << log_.Text();
    EXPECT_TRUE(log_.Has("Unable to init jet pack weapon for hero")) << log_.Text();
    EXPECT_TRUE(log_.Has("StartLevel: unable to equip hero 0 for the level")) << log_.Text();
    ASSERT_EQ(hero->weapons->count, mounted);
    for (int i = 0; i < hero->weapons->count; ++i)
        EXPECT_TRUE(OnLoadedDefinitions(hero->weapons->items[i])) << i;
}

int s_levelEnds = 0;

// A level that lacks what the hero is equipped with (the jet pack's gun or
// emitter, the maul or magneto explosion, a type its Hero.txt names) is
// reported and starts, and its hero flies it: through the jet pack, firing,
// taking hits, to a death that ends the level. A hero left without any
// explosion for its death (a Hero.txt that fails before its first one)
// could never end the level by dying: that start fails.
TEST_F(LevelStart, AHeroThatCannotBeEquippedWholeIsReportedAndFliesTheLevel) {
    struct Lacking {
        const char* name;
        char* (*find)(const char* name);
        const char* said;
        bool starts;
    };
    const Lacking cases[] = {
        {"JET_PACK_GUN", [](const char* n) { return g_WeaponDefs->items[FindWeaponDef(n)]->name; },
         "Unable to init jet pack weapon for hero", true},
        {"HERO_JET_PACK",
         [](const char* n) { return g_EmitorTypes->items[FindEmitorType(n)]->name; },
         "Unable to set hero jet pack emitor", true},
        {"EXPL_MAUL",
         [](const char* n) { return g_ExplosionTypes->items[FindExplosionType(n)]->name; },
         "Maul explosion not defined", true},
        {"EXPL_MAGNETO",
         [](const char* n) { return g_ExplosionTypes->items[FindExplosionType(n)]->name; },
         "Magneto explosion not defined", true},
        // Hero.txt's last explosion: the five before it are read.
        {"HERO_DEATH_BIG",
         [](const char* n) { return g_ExplosionTypes->items[FindExplosionType(n)]->name; },
         "Unable to set explosion = HERO_DEATH_BIG.", true},
        // Hero.txt's emitter before any explosion.
        {"HERO_DAMAGE_SMOKE",
         [](const char* n) { return g_EmitorTypes->items[FindEmitorType(n)]->name; },
         "StartLevel: hero 0 has no explosion for its death, which could never end the level",
         false},
    };
    const LevelFlowHooks saved = g_LevelFlowHooks;
    g_LevelFlowHooks.beginLevelEnd = [](float) { ++s_levelEnds; };
    for (const Lacking& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadLevel(kSample), 0) << log_.Text();
        g_JetpackLevel = 0; // a jet-pack level
        CHero* hero = g_Heroes[0];
        char* name = c.find(c.name);
        ASSERT_STREQ(name, c.name);
        name[0] = 'X';
        const size_t mark = log_.Text().size();
        const int started = StartLevel();
        const std::string said = log_.Text().substr(mark);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("StartLevel: unable to equip hero 0 for the level"), std::string::npos)
            << said;
        if (!c.starts) {
            EXPECT_EQ(started, kFail);
            continue;
        }
        ASSERT_EQ(started, 0) << log_.Text();
        EXPECT_EQ(s_menu.resets, 1) << "the start did not run to its end";
        s_menu.resets = 0;
        EXPECT_EQ(hero->jetpack_mode, 1);
        // Flown with fire held and the jet pack's thrust, hit now and then,
        // until its hull is gone and its death has run.
        s_levelEnds = 0;
        g_Input = new CPZInput();
        hero->state = 0;
        hero->hull = static_cast<float>(hero->max_hull);
        for (int frame = 0; frame < 3000 && s_levelEnds == 0; ++frame) {
            hero->fire = 1;
            hero->vy = frame % 40 < 20 ? -200.0f : 200.0f;
            if (frame % 50 == 49 && hero->state == 0)
                hero->Hit(hero->max_hull / 4, hero->x, hero->y, 1);
            if (frame == 600 && hero->state == 0)
                hero->Die();
            hero->Update();
            hero->UpdateWeapons();
        }
        delete g_Input;
        g_Input = nullptr;
        EXPECT_EQ(s_levelEnds, 1) << "the hero's death did not end the level";
        hero->state = 0;
    }
    g_LevelFlowHooks = saved;
    g_JetpackLevel = -1;
}

TEST_F(LevelStart, ForcedShipModelIsSavedOnceAndGivenBackAfterwards) {
    ASSERT_NE(g_HeroModels, nullptr);
    ASSERT_GE(g_HeroModels->count, 2);
    CHero* hero = g_Heroes[0];
    CHeroModel* own = hero->model;
    ASSERT_EQ(own, g_HeroModels->items[0]);
    hero->SetDevice(DEV_ENGINE, 2, 5);
    hero->SetDevice(DEV_SHIELD, -1, 5); // not owned
    const int engineLevel = hero->devices[DEV_ENGINE]->level;
    ASSERT_EQ(hero->old_ship_model, -1);

    // Two levels in a row force model 1: the own model is saved at the first.
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        g_LevelHeroModel = 1;
        ASSERT_EQ(StartLevel(), 0) << log_.Text();
        EXPECT_EQ(hero->model, g_HeroModels->items[1]);
        EXPECT_EQ(hero->old_ship_model, 0);
        EXPECT_EQ(hero->old_devices[DEV_ENGINE], engineLevel);
        EXPECT_EQ(hero->old_devices[DEV_SHIELD], -1);
        hero->devices[DEV_ENGINE]->level = 0; // what the forced model allows
    }
    // A level of its own model gives the model and the device levels back.
    g_LevelHeroModel = -1;
    ASSERT_EQ(StartLevel(), 0) << log_.Text();
    EXPECT_EQ(hero->model, own);
    EXPECT_EQ(hero->old_ship_model, -1);
    EXPECT_EQ(hero->devices[DEV_ENGINE]->level, engineLevel);
    EXPECT_EQ(hero->devices[DEV_ENGINE]->count, 1);
    EXPECT_EQ(hero->devices[DEV_SHIELD]->count, 0);
    // And stays so.
    ASSERT_EQ(StartLevel(), 0) << log_.Text();
    EXPECT_EQ(hero->model, own);
}

TEST_F(LevelStart, TitleLevelShowsTheBarsFromTheStart) {
    g_LevelType = 2;
    ASSERT_EQ(StartLevel(), 0) << log_.Text();
    EXPECT_EQ(g_MovieBarState, 2);
    EXPECT_FLOAT_EQ(g_MovieBarHeight, 64.0f);
}

TEST_F(LevelStart, MissingRemoteControlShotOrShellParticleFails) {
    const int shot = FindShotType("SHOT_REMCON");
    ASSERT_GE(shot, 0);
    Rename(g_ShotTypes->items[shot]->name, "SHOT_REMCON");
    EXPECT_EQ(StartLevel(), kFail);
    EXPECT_TRUE(log_.Has("Undefined [shot = SHOT_REMCON] for hero remcon device")) << log_.Text();
    EXPECT_EQ(s_menu.resets, 0); // stopped at once
    g_ShotTypes->items[shot]->name[0] = 'S';

    const int shell = FindParticleType("HERO_SHELL");
    ASSERT_GE(shell, 0);
    Rename(g_ParticleTypes->items[shell]->name, "HERO_SHELL");
    EXPECT_EQ(StartLevel(), kFail);
    EXPECT_TRUE(log_.Has("CHero::ResetParticleNumbers: Undefined particle HERO_SHELL"))
        << log_.Text();
    EXPECT_EQ(s_menu.resets, 0);
    g_ParticleTypes->items[shell]->name[0] = 'H';
    EXPECT_EQ(StartLevel(), 0);
    EXPECT_EQ(s_menu.resets, 1);
}

TEST_F(LevelStart, WithoutHeroesTheLevelStillStarts) {
    delete g_Heroes[0];
    g_Heroes[0] = nullptr;
    record_.checkX[0] = 100;
    ASSERT_EQ(StartLevel(), 0) << log_.Text();
    EXPECT_FLOAT_EQ(g_LevelX, 100.0f);
    EXPECT_EQ(s_menu.shipPictures, 0);
    EXPECT_EQ(s_menu.resets, 1);
}

// The hero's loadout as a player sets it in the pause menu: the laser into
// set 2, back to set 1, the laser into set 1's front slot beside the Daisy.
// The checkpoint save then holds it, and a retry from the checkpoint (the
// hero re-read from the checkpoint save, the level started anew) gives that
// loadout back: both sets, the current one, each item's place.
TEST_F(LevelStart, ARetryFromTheCheckpointGivesTheLoadoutTheCheckpointSaved) {
    const std::string saves = vtxtest::MakeTempDir("checkpoint_retry");
    snprintf(g_SavesDir, sizeof g_SavesDir, "%s", saves.c_str());
    ASSERT_EQ(LoadGameDefList(kGameDefListFile), 0);
    ASSERT_EQ(SelectGameDef(0), 0);
    g_LevelIndex = 3;
    CHero* hero = g_Heroes[0];
    ASSERT_NO_FATAL_FAILURE(Arm(hero));
    ASSERT_NE(hero->model, nullptr);
    int front = -1, daisySlot = -1;
    for (int j = 0; j < hero->model->slots.count; ++j) {
        const int kind = hero->model->slots.items[j]->kind;
        if (kind == SLOT_FRONT_2 && daisySlot < 0)
            daisySlot = j;
        else if ((kind == SLOT_FRONT_0 || kind == SLOT_FRONT_1) && front < 0)
            front = j;
    }
    ASSERT_GE(front, 0);
    ASSERT_GE(daisySlot, 0);
    hero->AddItem(FindShopItemTypeIndex("LASER"));
    CShopItem* laser = hero->items->tail;
    CShopItem* daisy = hero->items->head;
    ASSERT_NE(laser, daisy);
    ASSERT_EQ(hero->weapon_sets[0]->slots.items[daisySlot], daisy);
    const auto intoSlot = [&](int set, int slot) {
        CWeaponSet* ws = hero->weapon_sets[set];
        laser->state = ITEM_STATE_MOUNTED;
        ws->slots.SetAt(slot, laser);
        ws->Count();
        hero->ReBuildWeaponsByWeaponSet();
    };
    hero->SelectWeaponSet(1, false, false, false);
    intoSlot(1, front);
    hero->SelectWeaponSet(0, false, false, false);
    intoSlot(0, front);
    ASSERT_EQ(SaveCheckpoint(hero, 2000, 150), 0);

    // What the flight after the checkpoint changed: another set current, the
    // laser out of set 1.
    hero->SelectWeaponSet(1, false, false, false);
    hero->RemoveItemFromWeaponSets(laser);
    ASSERT_EQ(LoadLevel(kSample), 0) << log_.Text();
    ASSERT_EQ(LoadHero(hero, 0, true), 0) << log_.Text();
    ASSERT_EQ(StartLevel(), 0) << log_.Text();

    EXPECT_EQ(hero->curr_ws, 0);
    const auto typeIn = [&](int set, int slot) -> std::string {
        const CWeaponSet* ws = hero->weapon_sets[set];
        const CShopItem* it = ws && slot < ws->slots.count ? ws->slots.items[slot] : nullptr;
        return it && it->type && it->type->name ? it->type->name->text : "";
    };
    EXPECT_EQ(typeIn(0, front), "LASER");
    EXPECT_EQ(typeIn(0, daisySlot), "DAISYCUTTER");
    EXPECT_EQ(typeIn(1, front), "LASER");
    for (const CShopItem* it = hero->items->head; it; it = it->next)
        EXPECT_EQ(it->state, ITEM_STATE_MOUNTED) << it->type->name->text;
    ASSERT_NE(hero->weapons, nullptr);
    EXPECT_EQ(hero->weapons->count, 2);
    EXPECT_EQ(g_LevelX, 2000.0f);
    FreeGameDefLists();
    FreeGameDefPaths();
    g_SavesDir[0] = '\0';
    vtxtest::RemoveTree(saves);
}

} // namespace
