#include "game/level/level_loader.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/sound.h"
#include "engine/sprite_object.h"
#include "engine/tile_map.h"
#include "game/actors/behavior.h"
#include "game/actors/emitter.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle.h"
#include "game/actors/particle_field.h"
#include "game/actors/path.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/sprite_types.h"
#include "game/actors/weapon.h"
#include "game/level/level_hooks.h"
#include "game/level/level_link.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/game_state.h"
#include "game/state/map_layers.h"
#include "platform/bass.h"

namespace {

using LevelKeyRead = int (*)(CPZIniFile& ini);

int LoadRecorded(int (*loader)(const char*), const char* file, LevelFileKind kind) {
    if (loader(file) < 0)
        return PZ_FAIL;
    RecordLevelFile(kind, file);
    return 0;
}

// The loader and record kind of each file key.
const struct {
    const char* key;
    int (*loader)(const char*);
    LevelFileKind kind;
} kFileKeys[] = {
    {"path_file", LoadPaths, kLevelFilePath},
    {"sprite_file", LoadSpriteTypes, kLevelFileSprite},
    {"enemy_file", LoadEnemyTypes, kLevelFileEnemy},
    {"trigger_file", LoadTriggers, kLevelFileTrigger},
    {"behavior_file", LoadBehavior, kLevelFileBehavior},
    {"emitor_file", LoadEmitorTypes, kLevelFileEmitor},
    {"shot_file", LoadShotTypes, kLevelFileShot},
    {"explosion_file", LoadExplosions, kLevelFileExplosion},
    {"particle_file", LoadParticleTypes, kLevelFileParticle},
};

// Percent range of the hp_factor and hit_factor values: none to a hundred times the base.
constexpr int kFactorPercentMax = 10000;
// Level types: 0 mission, 1 hangar, 2 title, 3 without HUD.

// Integer keys stored as they stand, within their ranges.
const struct {
    const char* key;
    int* global;
    int lo, hi;
} kPlainIntKeys[] = {
    {"secret_count", &g_SecretCount, 0, kIniSpanLimit},
    {"briefing_key", &g_BriefingKey, 0, 1},
    {"shop_type", &g_ShopType, 0, kIniSpanLimit},
    {"gravity", &g_DefaultGravity, -kIniSpanLimit, kIniSpanLimit},
    {"mission_length", &g_MissionLength, 0, kIniSpanLimit},
};

// A bundle text for key.N, or null after the line error.
CExternalText* BundleTextFor(CPZIniFile& ini, const char* key) {
    CExternalText* text = GetBundleText(ini.value);
    if (!text)
        ini.Error("Undefined bundle string '%s' for key %s.%i", ini.value, key, ini.keyIndex);
    return text;
}

int ReadId(CPZIniFile& ini) {
    delete g_LevelName;
    g_LevelName = new CPZString(ini.value);
    return 0;
}

int ReadShopFace(CPZIniFile& ini) {
    CPZSpriteObject* face = new CPZSpriteObject();
    if (face->CreateSprite(ini.value, 1, -1, -1) < 0) {
        delete face;
        return PZ_FAIL;
    }
    if (!g_LevelMenuData.shopFaces)
        g_LevelMenuData.shopFaces = new CPZArray<CPZSpriteObject>();
    g_LevelMenuData.shopFaces->Add(face);
    return 0;
}

int ReadShopText(CPZIniFile& ini) {
    const int n = ini.keyIndex;
    if (n < 0 || n >= kShopTextCount) {
        ini.Error("shop_text.%i out of range [0 - %i]", n, kShopTextCount - 1);
        return PZ_FAIL;
    }
    CExternalText* text = BundleTextFor(ini, "shop_text");
    if (!text)
        return PZ_FAIL;
    g_LevelMenuData.shopTexts[n] = text;
    return 0;
}

int ReadLocationText(CPZIniFile& ini) {
    const int n = ini.keyIndex;
    if (n < 0 || n >= kLocationTextCount) {
        ini.Error("location_text.%i out of range [0 - %i]", n, kLocationTextCount - 1);
        return PZ_FAIL;
    }
    if (g_LocationTexts[n]) {
        ini.Error("location_text.%i already defined", n);
        return PZ_FAIL;
    }
    CExternalText* text = BundleTextFor(ini, "location_text");
    if (!text)
        return PZ_FAIL;
    g_LocationTexts[n] = text;
    return 0;
}

int ReadHeroModel(CPZIniFile& ini) {
    g_LevelHeroModel = FindHeroModel(ini.value);
    if (g_LevelHeroModel < 0) {
        ini.Error("Unable to set hero_model = %s", ini.value);
        return PZ_FAIL;
    }
    return 0;
}

int ReadLocalSound(CPZIniFile& ini) {
    if (AddSound(ini.value, ini.keySuffix) < 0) {
        ini.Error("Unable to load local sound.%s", ini.keySuffix);
        return PZ_FAIL;
    }
    return 0;
}

int ReadAmbientSound(CPZIniFile& ini) {
    const int n = ini.keyIndex;
    if (n < 0 || n >= kAmbientSoundCount) {
        ini.Error("ambient_sound.%i number out of range [0 - %i]", n, kAmbientSoundCount - 1);
        return PZ_FAIL;
    }
    if (!g_SoundOn)
        return 0;
    g_AmbientSounds[n] = FindSound(ini.value);
    if (g_AmbientSounds[n] < 0) {
        ini.Error("Unable to set ambient_sound.%i = %s", n, ini.value);
        return PZ_FAIL;
    }
    return 0;
}

int ReadEnemySet(CPZIniFile& ini) {
    const struct {
        const char* pattern;
        int (*loader)(const char*);
        LevelFileKind kind;
    } parts[] = {
        {"%s_s.txt", LoadSpriteTypes, kLevelFileSprite},
        {"%s_e.txt", LoadEnemyTypes, kLevelFileEnemy},
        {"%s_t.txt", LoadTriggers, kLevelFileTrigger},
        {"%s_b.txt", LoadBehavior, kLevelFileBehavior},
    };
    for (const auto& part : parts) {
        char file[1024];
        snprintf(file, sizeof file, part.pattern, ini.value);
        if (LoadRecorded(part.loader, file, part.kind) < 0)
            return PZ_FAIL;
    }
    return 0;
}

int ReadStarterFile(CPZIniFile& ini) {
    return LoadStarter(ini.value) < 0 ? PZ_FAIL : 0;
}

int ReadTriggerKey(CPZIniFile& ini) {
    CPZIList list;
    if (ini.GetIntList("trigger_key", &list, 3) < 0)
        return PZ_FAIL;
    const int k = list.data[0];
    if (k < 0 || k >= kTriggerKeyCount) {
        ini.Error("Wrong trigger_key number.");
        return PZ_FAIL;
    }
    const int trigger = FindTriggerByName(ini.keySuffix);
    if (trigger < 0) {
        ini.Error("Unable to find trigger %s for trigger_key = %i. Trigger not defined?",
                  ini.keySuffix, k);
        return PZ_FAIL;
    }
    ini.LimitList(&list, -kIniSpanLimit, kIniSpanLimit);
    g_TriggerKeys[k] = {trigger, list.data[1], list.data[2]};
    return 0;
}

int ReadScrollSpeed(CPZIniFile& ini) {
    int v = 0;
    ini.GetIntInRange("scroll_speed", &v, -kIniSpanLimit, kIniSpanLimit);
    g_ScrollSpeed = g_ScrollSpeedTarget = static_cast<float>(v);
    return 0;
}

int ReadLevelType(CPZIniFile& ini) {
    ini.GetIntInRange("level_type", &g_LevelType, kLevelMission, kLevelSkippable);
    if (g_LevelType == kLevelHangar || g_LevelType == kLevelTitle)
        g_BriefingKey = 0;
    return 0;
}

int ReadJetpack(CPZIniFile& ini) {
    // Below 0: no jet pack.
    ini.GetIntInRange("jetpack", &g_JetpackLevel, -kIniSpanLimit, kJetpackLevelMax);
    return 0;
}

int ReadHeroY(CPZIniFile& ini) {
    int v = 0;
    ini.GetIntInRange("hero_y", &v, -kIniSpanLimit, kIniSpanLimit);
    g_HeroStartY = static_cast<float>(v);
    return 0;
}

// hp_factor / hit_factor: two percentages of the base, enemies then tiles.
int ReadFactors(CPZIniFile& ini, const char* key, float base, float* enemy, float* tile) {
    CPZIList list;
    if (ini.GetIntList(key, &list, 2) < 0)
        return PZ_FAIL;
    ini.LimitList(&list, 0, kFactorPercentMax);
    *enemy = list.data[0] / 100.0f * base;
    *tile = list.data[1] / 100.0f * base;
    return 0;
}

int ReadHpFactor(CPZIniFile& ini) {
    return ReadFactors(ini, "hp_factor", LevelHpBase(), &g_EnemyHpFactor, &g_TileHpFactor);
}

int ReadHitFactor(CPZIniFile& ini) {
    return ReadFactors(ini, "hit_factor", LevelHitBase(), &g_EnemyHitFactor, &g_TileHitFactor);
}

int ReadMusic(CPZIniFile& ini) {
    if (!g_SoundOn || g_NoMusic != 0)
        return 0;
    if (g_MusicStream) {
        ini.Error("Music key already defined");
        return PZ_FAIL;
    }
    g_MusicStream = SoundStreamLoad(ini.value);
    return 0;
}

// Level keys that need more than a store or a file load.
const struct {
    const char* key;
    LevelKeyRead read;
} kLevelKeys[] = {
    {"id", ReadId},
    {"shop_face", ReadShopFace},
    {"shop_text", ReadShopText},
    {"location_text", ReadLocationText},
    {"hero_model", ReadHeroModel},
    {"local_sound", ReadLocalSound},
    {"ambient_sound", ReadAmbientSound},
    {"enemy_set", ReadEnemySet},
    {"starter_file", ReadStarterFile},
    {"trigger_key", ReadTriggerKey},
    {"scroll_speed", ReadScrollSpeed},
    {"level_type", ReadLevelType},
    {"jetpack", ReadJetpack},
    {"hp_factor", ReadHpFactor},
    {"hit_factor", ReadHitFactor},
    {"music", ReadMusic},
    {"hero_y", ReadHeroY},
};

int ApplyLevelKey(CPZIniFile& ini) {
    for (const auto& k : kFileKeys)
        if (strcasecmp(ini.key, k.key) == 0)
            return LoadRecorded(k.loader, ini.value, k.kind);
    for (const auto& k : kPlainIntKeys)
        if (ini.GetIntInRange(k.key, k.global, k.lo, k.hi) == 1)
            return 0;
    for (const auto& k : kLevelKeys)
        if (strcasecmp(ini.key, k.key) == 0)
            return k.read(ini);
    return 0;
}

template <class T> int CountOf(const CPZArray<T>* table) {
    return table ? table->count : 0;
}

// Steps after the last line: weapons, shop models, the required tables, the
// link, collision layers, tile sets and field positions.
int FinishLevel(CPZIniFile& ini) {
    if (LoadWeapons(WEAPON_FILE) < 0)
        return PZ_FAIL;
    if (ResolveShopItemModels() < 0)
        return PZ_FAIL;
    const struct {
        bool present;
        const char* message;
    } required[] = {
        {g_MainLayer != nullptr, "No main layer defined - you must define one main layer"},
        {g_Starters != nullptr, "No starter_file key defined"},
        {g_Triggers != nullptr, "No trigger_def key defined"},
        {g_Paths != nullptr, "No paths loaded"},
    };
    for (const auto& r : required) {
        if (!r.present) {
            ini.FileError("%s", r.message);
            return PZ_FAIL;
        }
    }
    if (LinkLevelDefinitions(&ini) < 0)
        return PZ_FAIL;
    for (int i = 0; i < CountOf(g_Layers); ++i) {
        CPZTileMap* layer = g_Layers->items[i];
        if (layer->collision) {
            if (!g_CollisionLayers)
                g_CollisionLayers = new CPZArray<CPZTileMap>();
            g_CollisionLayers->Add(layer);
        }
        if (!layer->sheet) {
            ini.FileError(
                "No tile set defined for [layer #%i] - you must define tile_set for each layer.",
                i);
            return PZ_FAIL;
        }
    }
    for (int i = 0; i < CountOf(g_ParticleFields); ++i) {
        CParticleField* field = g_ParticleFields->items[i];
        if (field && !field->layers) {
            ini.FileError("Not defined key 'position' in [FILED = %i]", i);
            return PZ_FAIL;
        }
    }
    return 0;
}

enum class Section { Level, Layer, Field };

} // namespace

int LoadLevel(const char* path) {
    ResetLevelSettings(kLevelSettingsBeforeOpen);
    for (CExternalText*& text : g_LevelMenuData.shopTexts)
        text = nullptr;
    BASS_Stop();
    DrawLoadingPicture();

    CPZIniFile ini;
    if (ini.Open(path, "LoadLevel") < 0)
        return PZ_FAIL;
    FreeLevel();
    for (CPZList<CPZString>*& list : g_LevelFileLists)
        list = new CPZList<CPZString>();
    ClearShopFaces();
    ResetLevelSettings(kLevelSettingsAfterFree);
    for (CHero* hero : g_Heroes)
        if (hero && !hero->model)
            hero->model =
                g_HeroModels && g_HeroModels->count > 0 ? g_HeroModels->items[0] : nullptr;

    LevelSections sections;
    Section section = Section::Level;
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD && strcasecmp(ini.key, "layer") == 0) {
            AddMapLayer(sections);
            section = Section::Layer;
            return 0;
        }
        if (ini.lineKind == CPZIniFile::KIND_RECORD && strcasecmp(ini.key, "field") == 0) {
            if (!AddParticleField(ini, sections))
                return PZ_FAIL;
            section = Section::Field;
            return 0;
        }
        return section == Section::Level   ? ApplyLevelKey(ini)
               : section == Section::Layer ? ApplyLayerKey(ini, sections)
                                           : ApplyFieldKey(ini, sections);
    });
    if (read < 0 || FinishLevel(ini) < 0)
        return PZ_FAIL;

    RefreshSaveSlots();
    AttachLevelToEditor();

    Log("Level file '%s' loaded", path);
    Log("Lvl stats 1: Lay:%i, Fld:%i, Spr:%i, Par:%i, Emi: %i, Exp: %i", sections.layerCount,
        sections.fieldCount, CountOf(g_SpriteTypes), CountOf(g_ParticleTypes),
        CountOf(g_EmitorTypes), CountOf(g_ExplosionTypes));
    Log("Lvl stats 2: Sht: %i, Enm:%i, Beh:%i, Tri:%i, Sta: %i, Pth:%i", CountOf(g_ShotTypes),
        CountOf(g_EnemyTypes), CountOf(g_Behaviors), CountOf(g_Triggers), CountOf(g_Starters),
        CountOf(g_Paths));
    Log("Diff: %i, HP factors: %i%%, %i%%, Hit factors: %i%%, %i%%", g_Difficulty,
        static_cast<int>(g_EnemyHpFactor * 100), static_cast<int>(g_TileHpFactor * 100),
        static_cast<int>(g_EnemyHitFactor * 100), static_cast<int>(g_TileHitFactor * 100));
    return 0;
}
