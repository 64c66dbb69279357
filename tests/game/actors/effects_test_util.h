// Helpers of the effect tests: a fixed frame time on a headless screen, the
// five particle layers and two shot lists, named picture-less sprite sheets
// in the level's sprite table, and a sound table on OpenAL Soft's null
// backend for the loaders' sound-on cases.
#pragma once

#include <unistd.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/text_utils.h"
#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/particle.h"
#include "game/actors/score_number.h"
#include "game/actors/shot.h"
#include "game/actors/sprite_types.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "platform/bass.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "tests/game/actors/definition_log.h"
#include "tests/platform/bass_test_util.h"
#include "tests/support/test_env.h"
#include "tests/support/tile_fixtures.h"
#include "tools/level_editor.h"

namespace fxtest {

inline std::string Fixture(const std::string& name) {
    return deftest::Fixture("effects/" + name);
}

// Owns every global the effect modules read and restores them afterwards.
class EffectWorld {
public:
    explicit EffectWorld(float frameTime = 0.02f) {
        g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Screen->frameTime = frameTime;
        for (auto& layer : g_ParticleLayers)
            layer = new CPZList<CParticle>();
        for (auto& list : g_ShotLists)
            list = new CPZList<CShot>();
        g_ScoreNumbers = new CPZList<CScoreNumber>();
        g_SpriteTypes = new CPZArray<CPZSprite>();
        g_ScrollDeltaX = g_ScrollDeltaY = 0.0f;
        g_DefaultGravity = 200;
        g_ParticleLayerCap = 900;
        g_BloodDisabled = 0;
        g_ShowRects = 0;
        srand(1234);
    }
    ~EffectWorld() {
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
        g_ScoreNumbers->Clear(true);
        delete g_ScoreNumbers;
        g_ScoreNumbers = nullptr;
        FreeTable(g_ShotTypes);
        FreeTable(g_ExplosionTypes);
        FreeTable(g_EmitorTypes);
        FreeTable(g_ParticleTypes);
        FreeTable(g_SpriteTypes);
        delete g_Screen;
        g_Screen = nullptr;
        g_ScrollDeltaX = g_ScrollDeltaY = 0.0f;
    }
    EffectWorld(const EffectWorld&) = delete;
    EffectWorld& operator=(const EffectWorld&) = delete;

    template <class T> static void FreeTable(CPZArray<T>*& table) {
        if (table) {
            table->DeleteAll();
            delete table;
            table = nullptr;
        }
    }

    // A named sheet of frames w x h in one row, no picture.
    static CPZSprite* AddSheet(const char* name, int w, int h, int frames = 1,
                               float frameTime = 0.1f) {
        CPZSprite* s = new CPZSprite();
        lstrcpyn(s->name, name, sizeof s->name);
        s->frameW = w;
        s->frameH = h;
        s->frameCount = frames;
        s->columns = frames;
        s->rows = 1;
        s->frameTimeMin = s->frameTimeMax = frameTime;
        s->BuildFrames();
        g_SpriteTypes->Add(s);
        return s;
    }

    // A particle type on a sheet, added straight to the table; its index.
    static int AddParticleType(const char* name, CPZSprite* sheet, int impactMode = 0) {
        if (!g_ParticleTypes)
            g_ParticleTypes = new CPZArray<CParticleType>();
        CParticleType* t = new CParticleType();
        lstrcpyn(t->name, name, sizeof t->name);
        t->sprite = sheet;
        t->impactMode = impactMode;
        g_ParticleTypes->Add(t);
        return g_ParticleTypes->count - 1;
    }

    static void SetFrameTime(float t) { g_Screen->frameTime = t; }

    deftest::GameLog log;
};

// Sound on over the null backend with the named sounds loaded as globals.
class NullSound {
public:
    explicit NullSound(const std::vector<std::string>& names)
        : dir_(vtxtest::MakeTempDir("fxsound")) {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ALSOFT_CONF", "/dev/null", 1);
        bass_enum_devices();
        const std::string cfg = dir_ + "/game.cfg";
        vtxtest::WriteFile(cfg, "sound 1\nVolume 60, 70\n");
        ProfileCacheFree();
        lstrcpyn(g_IniPath, cfg.c_str(), sizeof g_IniPath);
        g_OptNoSound = 0;
        g_OptSound = 0;
        ok_ = InitSound() == 0;
        std::string list;
        wav_ = dir_ + "/tone.wav";
        vtxtest::WriteFile(wav_, bass_test::MakeWav(22050, 1, 0.05, 440, 0.5));
        // The list names the sample relative to the working directory.
        for (const std::string& n : names)
            list += "sound." + n + " = tone.wav\n";
        vtxtest::WriteFile(dir_ + "/sounds.txt", list);
        char cwd[4096];
        if (ok_ && getcwd(cwd, sizeof cwd) && chdir(dir_.c_str()) == 0) {
            ok_ = LoadSounds((dir_ + "/sounds.txt").c_str()) == 0;
            ok_ = chdir(cwd) == 0 && ok_;
        } else {
            ok_ = false;
        }
    }
    ~NullSound() {
        SoundShutdown();
        BASS_Free();
        g_SoundOn = false;
        ProfileCacheFree();
        vtxtest::RemoveTree(dir_);
    }
    NullSound(const NullSound&) = delete;
    NullSound& operator=(const NullSound&) = delete;

    bool ok() const { return ok_; }
    const std::string& wav() const { return wav_; }

private:
    std::string dir_;
    std::string wav_;
    bool ok_ = false;
};

// One collision layer of 32-pixel tiles built in memory: type 1 is solid
// ground, type 2 a destructible crate of 10 hit points, type 0 passable.
class TileLayer {
public:
    static constexpr int kTile = 32;
    TileLayer() {
        map = new CPZTileMap();
        map->sheet = new CPZSprite();
        map->sheet->frameW = kTile;
        map->sheet->frameH = kTile;
        map->sheet->frameCount = 1;
        map->types = new CPZArray<CPZTileType>();
        for (int id = 0; id < 3; ++id) {
            CPZTileType* t = new CPZTileType();
            t->id = id;
            t->solid = id;
            t->changeTo = -1;
            t->hp = id == 2 ? 10 : 100;
            t->crects[0] = {0, 4, kTile - 1, kTile - 1};
            t->crectCount = 1;
            map->types->SetAt(id, t);
        }
        map->width = 40;
        map->height = 20;
        map->collision = 1;
        g_CollisionLayers = new CPZArray<CPZTileMap>();
        g_CollisionLayers->Add(map);
        g_MainLayer = map;
        g_CollisionQuery = new CPZTileCollision();
    }
    ~TileLayer() {
        delete g_CollisionQuery;
        g_CollisionQuery = nullptr;
        delete g_CollisionLayers;
        g_CollisionLayers = nullptr;
        g_MainLayer = nullptr;
        delete map;
    }
    TileLayer(const TileLayer&) = delete;
    TileLayer& operator=(const TileLayer&) = delete;

    CPZTile* Place(int id, int c, int r) { return vtxtest::PlaceTile(*map, id, c, r, kTile); }
    // Screen positions of the tiles, as the level frame sets them.
    void Frame() {
        map->UpdateVisibleRange();
        map->Update();
    }

    CPZTileMap* map;
};

} // namespace fxtest
