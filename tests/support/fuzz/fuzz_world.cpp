/*
 * Fills the global tables that parsed definitions look names up in, using the sample data. Control
 * runs from the bare engine to tile hooks, sounds and sprite sheets, then to effect types and last
 * to enemy types and paths, with the two flags deciding where it stops. Sample files that do not
 * load abort the process, so a broken set-up cannot pass for a finding about the fuzz input.
 */
#include "tests/support/fuzz/fuzz_world.h"

#include <stdio.h>
#include <stdlib.h>

#include "engine/engine_hooks.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "game/actors/actor_services.h"
#include "game/actors/emitter.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/particle.h"
#include "game/actors/path.h"
#include "game/actors/shot.h"
#include "game/actors/sprite_types.h"

namespace vtxfuzz {

namespace {

void AddSheet(const char* name, const char* file, int frames) {
    // The sprite is handed to g_SpriteTypes and not deleted here; the table has to outlive the
    // inputs that refer to it.
    CPZSprite* sprite = new CPZSprite();
    if (sprite->Load(file, frames, -1, -1) != 0)
        abort();
    snprintf(sprite->name, sizeof sprite->name, "%s", name);
    sprite->frameTimeMin = sprite->frameTimeMax = 0.1f;
    g_SpriteTypes->Add(sprite);
}

void MustLoad(int (*load)(const char*), const char* path) {
    if (load(path) != 0) {
        fprintf(stderr, "fuzz set-up: %s does not load\n", path);
        abort();
    }
}

// Shot types under the names the weapon file uses, all drawn with DEMO_SHOT, which is why that
// sheet is added before this text is loaded.
const char kWeaponShots[] =
    "[Shot = SHOT_BULLET]\nsprite = DEMO_SHOT\n[Shot = SHOT_LASER]\nsprite = DEMO_SHOT\n"
    "[Shot = SHOT_BOMB]\nsprite = DEMO_SHOT\n[Shot = SHOT_MISSILE]\nsprite = DEMO_SHOT\n";

} // namespace

void LoadWorld(bool effects, bool enemies) {
    static bool loaded = false;
    if (loaded)
        return;
    // Set before any loading and whatever the flags are: after LoadWorld(false, false), a call of
    // LoadWorld(true, true) returns at once and adds no effects. A target must ask for all it
    // needs in its first call.
    loaded = true;
    InitEngine();
    // The actors' services for tiles, as the shell wires them.
    g_TileHooks.findExplosionType = FindExplosionType;
    g_TileHooks.findEmitorType = FindEmitorType;
    g_TileHooks.createEmitter = CreateTileEmitter;
    g_TileHooks.updateEmitter = UpdateTileEmitter;
    g_TileHooks.deleteEmitter = DeleteTileEmitter;
    g_TileHooks.explode = ExplodeTile;
    g_TileHooks.addScore = ScoreForTile;
    if (!g_Sounds)
        g_Sounds = new CPZArray<CSample>();
    for (const char* name : {"SHOT", "EXPLO", "PICKUP", "MENU"}) {
        CSample* sample = new CSample();
        snprintf(sample->name, sizeof sample->name, "%s", name);
        g_Sounds->Add(sample);
    }
    // Taken after the loop so that the count covers the names just added.
    g_GlobalSoundCount = g_Sounds->count;

    struct Sheet {
        const char* name;
        const char* file;
        int frames;
    };
    // One picture may stand under several names: scene_drone.bmp is loaded three times, as the
    // scene's drone, DRONE_SHEET and TANK_SHEET, each a sprite of its own.
    const Sheet sheets[] = {
        {"SCENE_DRONE_SHEET", "data/level/scene/scene_drone.bmp", 2},
        {"SCENE_GUN_SHEET", "data/level/scene/scene_gun.bmp", 1},
        {"SCENE_BULLET_SHEET", "data/level/scene/scene_bullet.bmp", 1},
        {"SCENE_BOLT_SHEET", "data/level/scene/scene_bolt.bmp", 1},
        {"SCENE_SPARK_SHEET", "data/level/scene/scene_spark.bmp", 4},
        {"DEMO_SPARK", "data/effects_demo/spark.bmp", 4},
        {"DEMO_SMOKE", "data/effects_demo/smoke.bmp", 2},
        {"DEMO_SHOT", "data/effects_demo/shot.bmp", 1},
        {"DRONE_SHEET", "data/level/scene/scene_drone.bmp", 2},
        {"TANK_SHEET", "data/level/scene/scene_drone.bmp", 2},
        {"TURRET_SHEET", "data/level/scene/scene_gun.bmp", 1},
        {"MUZZLE_FLASH", "data/level/scene/scene_spark.bmp", 4},
    };
    if (!g_SpriteTypes)
        g_SpriteTypes = new CPZArray<CPZSprite>();
    for (const Sheet& s : sheets)
        AddSheet(s.name, s.file, s.frames);
    // Enemies come only on top of effects: with effects false this returns before enemies is
    // looked at.
    if (!effects)
        return;
    MustLoad(LoadParticleTypes, "data/effects_demo/particles.txt");
    MustLoad(LoadParticleTypes, "data/level/scene/scene_pt.txt");
    MustLoad(LoadEmitorTypes, "data/effects_demo/emitors.txt");
    MustLoad(LoadExplosions, "data/effects_demo/explosions.txt");
    MustLoad(LoadExplosions, "data/level/scene/scene_x.txt");
    MustLoad(LoadShotTypes, "data/effects_demo/shots.txt");
    MustLoad(LoadShotTypes, "data/level/scene/scene_s.txt");
    // The text goes through a real file because the loader takes a path; the temporary string
    // lives until the call is over.
    MustLoad(LoadShotTypes, WriteInput("weapon_shots.txt", kWeaponShots).c_str());
    if (!enemies)
        return;
    MustLoad(LoadEnemyTypes, "data/level/scene/scene_e.txt");
    MustLoad(LoadPaths, "data/level/scene/scene_p.txt");
    MustLoad(LoadPaths, "data/level/sample/sample_p.txt");
}

} // namespace vtxfuzz
