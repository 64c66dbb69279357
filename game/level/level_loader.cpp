/*
 * Reads a level file line by line and fills the level's globals from it. LoadLevel frees the old
 * level once the new file is open, then hands each line to the keys of the current section, which
 * starts as the level's own and changes at a layer or field record. The level's own keys are rows
 * of a table that pairs each with a reader and a range, and many of them load a further definition
 * file. FinishLevel runs after the last line, because its checks and the link need the complete
 * tables. A failure ends the load at once and keeps what was read so far.
 */
#include "game/level/level_loader.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "engine/external_text.h"
#include "engine/given_names.h"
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
#include "game/state/scroll.h"
#include "platform/bass.h"

namespace {

// The difference between the counts before and after is what this file added: if the triggers grow
// from 12 to 30, the file is recorded with 18. Kinds that LevelDefinitionRecords does not count
// are recorded with 0. A file whose loader fails is not recorded.
int LoadRecorded(int (*loader)(const char*), const char* file, LevelFileKind kind) {
    const int before = LevelDefinitionRecords(kind);
    if (loader(file) < 0)
        return PZ_FAIL;
    RecordLevelFile(kind, file, LevelDefinitionRecords(kind) - before);
    return 0;
}

// A file key: the file loaded by L and recorded as a file of kind K.
template <int (*L)(const char*), LevelFileKind K>
int ReadFileKey(CPZIniFile& ini, LevelSections&, int, int) {
    // Loader and kind are template arguments, so every instance has the one function type that a
    // row of the key table can hold.
    return LoadRecorded(L, ini.value, K);
}

// An integer key stored in the global G as it stands, within its range.
template <int* G> int StoreGlobal(CPZIniFile& ini, LevelSections&, int lo, int hi) {
    *G = ini.LimitedValue(lo, hi);
    return 0;
}

// Percent range of the hp_factor and hit_factor values: none to a hundred times the base.
constexpr int kFactorPercentMax = 10000;
// Level types: 0 mission, 1 hangar, 2 title, 3 without HUD.

// A bundle text for key.N, or null after the line error.
CExternalText* BundleTextFor(CPZIniFile& ini, const char* key) {
    CExternalText* text = GetBundleText(ini.value);
    if (!text)
        ini.Error("Undefined bundle string '%s' for key %s.%i", ini.value, key, ini.keyIndex);
    return text;
}

int ReadId(CPZIniFile& ini, LevelSections&, int, int) {
    // A repeated id replaces the earlier name; deleting null is harmless for the first.
    delete g_LevelName;
    g_LevelName = new CPZString(ini.value);
    return 0;
}

int ReadShopFace(CPZIniFile& ini, LevelSections&, int, int) {
    CPZSpriteObject* face = new CPZSpriteObject();
    // A face joins the array only after its sprite was created, so a failed line leaves no entry
    // behind. The array itself is made with the first face.
    if (face->CreateSprite(ini.value, 1, -1, -1) < 0) {
        delete face;
        return PZ_FAIL;
    }
    if (!g_LevelMenuData.shopFaces)
        g_LevelMenuData.shopFaces = new CPZArray<CPZSpriteObject>();
    g_LevelMenuData.shopFaces->Add(face);
    return 0;
}

int ReadShopText(CPZIniFile& ini, LevelSections&, int, int) {
    // The index is the number after the dot: shop_text.3 fills slot 3. A repeated number
    // overwrites the earlier text, where location_text refuses it.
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

int ReadLocationText(CPZIniFile& ini, LevelSections&, int, int) {
    const int n = ini.keyIndex;
    if (n < 0 || n >= kLocationTextCount) {
        ini.Error("location_text.%i out of range [0 - %i]", n, kLocationTextCount - 1);
        return PZ_FAIL;
    }
    // Since a filled slot is an error, the slots must be null again before another level's texts
    // are read.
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

int ReadHeroModel(CPZIniFile& ini, LevelSections&, int, int) {
    g_LevelHeroModel = FindHeroModel(ini.value);
    if (g_LevelHeroModel < 0) {
        ini.Error("Unable to set hero_model = %s", ini.value);
        return PZ_FAIL;
    }
    return 0;
}

int ReadLocalSound(CPZIniFile& ini, LevelSections&, int, int) {
    // The part of the key after the dot is passed along with the value: local_sound.door = x.wav
    // calls AddSound with "x.wav" and "door".
    if (AddSound(ini.value, ini.keySuffix) < 0) {
        ini.Error("Unable to load local sound.%s", ini.keySuffix);
        return PZ_FAIL;
    }
    return 0;
}

int ReadAmbientSound(CPZIniFile& ini, LevelSections&, int, int) {
    const int n = ini.keyIndex;
    if (n < 0 || n >= kAmbientSoundCount) {
        ini.Error("ambient_sound.%i number out of range [0 - %i]", n, kAmbientSoundCount - 1);
        return PZ_FAIL;
    }
    // With sound off a wrong number is still an error, but the name is not looked up, since a
    // sound that cannot be found would fail the level.
    if (!g_SoundOn)
        return 0;
    // Looked up at once, so the sound must be known by the time this line is read.
    g_AmbientSounds[n] = FindSound(ini.value);
    if (g_AmbientSounds[n] < 0) {
        ini.Error("Unable to set ambient_sound.%i = %s", n, ini.value);
        return PZ_FAIL;
    }
    return 0;
}

int ReadEnemySet(CPZIniFile& ini, LevelSections&, int, int) {
    // The value is the start of four file names.
    if (!KeyNameAllowed(ini))
        return PZ_FAIL;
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
    // For enemy_set = boss this loads boss_s.txt, boss_e.txt, boss_t.txt and boss_b.txt, in that
    // order. The first failure fails the key and skips the rest, but what the earlier files added
    // stays.
    for (const auto& part : parts) {
        char file[1024];
        snprintf(file, sizeof file, part.pattern, ini.value);
        if (LoadRecorded(part.loader, file, part.kind) < 0)
            return PZ_FAIL;
    }
    return 0;
}

int ReadStarterFile(CPZIniFile& ini, LevelSections&, int, int) {
    // Calls the loader directly, without LoadRecorded, so no record count is taken for a starter
    // file here.
    return LoadStarter(ini.value) < 0 ? PZ_FAIL : 0;
}

// A line trigger_key.NAME = k, a, b puts the index of trigger NAME into slot k, with a and b
// beside it. The trigger is searched for at once, so the file that defines it has to be named
// further up in the level file.
int ReadTriggerKey(CPZIniFile& ini, LevelSections&, int lo, int hi) {
    CPZIList list;
    if (ini.GetIntList("trigger_key", &list, 3) < 0)
        return PZ_FAIL;
    const int k = list.data[0];
    // The slot number is tested as written, before LimitList applies the row's range to the list.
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
    ini.LimitList(&list, lo, hi);
    g_TriggerKeys[k] = {trigger, list.data[1], list.data[2]};
    return 0;
}

int ReadScrollSpeed(CPZIniFile& ini, LevelSections&, int lo, int hi) {
    int v = 0;
    v = ini.LimitedValue(lo, hi);
    SetScrollSpeed(static_cast<float>(v));
    return 0;
}

int ReadLevelType(CPZIniFile& ini, LevelSections&, int lo, int hi) {
    g_LevelType = ini.LimitedValue(lo, hi);
    // These level types switch the briefing key off whatever was read before; a briefing_key line
    // further down sets it again.
    if (g_LevelType == kLevelHangar || g_LevelType == kLevelTitle)
        g_BriefingKey = 0;
    return 0;
}

int ReadHeroY(CPZIniFile& ini, LevelSections&, int lo, int hi) {
    int v = 0;
    v = ini.LimitedValue(lo, hi);
    g_HeroStartY = static_cast<float>(v);
    return 0;
}

// hp_factor / hit_factor: two percentages of the base, enemies then tiles.
int ReadFactors(CPZIniFile& ini, int lo, int hi, float base, float* enemy, float* tile) {
    CPZIList list;
    // Neither factor is written unless the list was read, so a bad line leaves both as they were.
    // With a base of 1.5, the values 120 and 80 give 1.8 for enemies and 1.2 for tiles.
    if (ini.LimitedList(&list, 2, lo, hi) < 0)
        return PZ_FAIL;
    *enemy = list.data[0] / 100.0f * base;
    *tile = list.data[1] / 100.0f * base;
    return 0;
}

int ReadHpFactor(CPZIniFile& ini, LevelSections&, int lo, int hi) {
    // The base is multiplied in when the line is read, so a later change of the base does not
    // reach the factor.
    return ReadFactors(ini, lo, hi, LevelHpBase(), &g_EnemyHpFactor, &g_TileHpFactor);
}

int ReadHitFactor(CPZIniFile& ini, LevelSections&, int lo, int hi) {
    return ReadFactors(ini, lo, hi, LevelHitBase(), &g_EnemyHitFactor, &g_TileHitFactor);
}

int ReadMusic(CPZIniFile& ini, LevelSections&, int, int) {
    // Without sound or music the key is accepted and ignored, even when it appears twice.
    if (!g_SoundOn || g_NoMusic != 0)
        return 0;
    if (g_MusicStream) {
        ini.Error("Music key already defined");
        return PZ_FAIL;
    }
    // The result is not tested here, so a music file that gives no stream does not fail the level.
    g_MusicStream = SoundStreamLoad(ini.value);
    return 0;
}

// Keys of the level file's own section.
constexpr int kSpan = kIniSpanLimit;
// The two numbers are the lowest and highest value, handed to the reader, which applies them
// itself; readers of names and files ignore theirs, hence 0, 0. The order of the rows does not set
// the order of loading: files are loaded as their lines appear in the level file.
const KeyRow<LevelSections> kLevelKeys[] = {
    {"path_file", nullptr, 0, 0, ReadFileKey<LoadPaths, kLevelFilePath>},
    {"sprite_file", nullptr, 0, 0, ReadFileKey<LoadSpriteTypes, kLevelFileSprite>},
    {"enemy_file", nullptr, 0, 0, ReadFileKey<LoadEnemyTypes, kLevelFileEnemy>},
    {"trigger_file", nullptr, 0, 0, ReadFileKey<LoadTriggers, kLevelFileTrigger>},
    {"behavior_file", nullptr, 0, 0, ReadFileKey<LoadBehavior, kLevelFileBehavior>},
    {"emitor_file", nullptr, 0, 0, ReadFileKey<LoadEmitorTypes, kLevelFileEmitor>},
    {"shot_file", nullptr, 0, 0, ReadFileKey<LoadShotTypes, kLevelFileShot>},
    {"explosion_file", nullptr, 0, 0, ReadFileKey<LoadExplosions, kLevelFileExplosion>},
    {"particle_file", nullptr, 0, 0, ReadFileKey<LoadParticleTypes, kLevelFileParticle>},
    {"secret_count", nullptr, 0, kSpan, StoreGlobal<&g_SecretCount>},
    {"briefing_key", nullptr, 0, 1, StoreGlobal<&g_BriefingKey>},
    {"shop_type", nullptr, 0, kSpan, StoreGlobal<&g_ShopType>},
    {"gravity", nullptr, -kSpan, kSpan, StoreGlobal<&g_DefaultGravity>},
    {"mission_length", nullptr, 0, kSpan, StoreGlobal<&g_MissionLength>},
    {"id", nullptr, 0, 0, ReadId},
    {"shop_face", nullptr, 0, 0, ReadShopFace},
    {"shop_text", nullptr, 0, 0, ReadShopText},
    {"location_text", nullptr, 0, 0, ReadLocationText},
    {"hero_model", nullptr, 0, 0, ReadHeroModel},
    {"local_sound", nullptr, 0, 0, ReadLocalSound},
    {"ambient_sound", nullptr, 0, 0, ReadAmbientSound},
    {"enemy_set", nullptr, 0, 0, ReadEnemySet},
    {"starter_file", nullptr, 0, 0, ReadStarterFile},
    {"trigger_key", nullptr, -kSpan, kSpan, ReadTriggerKey},
    {"scroll_speed", nullptr, -kSpan, kSpan, ReadScrollSpeed},
    {"level_type", nullptr, kLevelMission, kLevelSkippable, ReadLevelType},
    // Below 0: no jet pack.
    {"jetpack", nullptr, -kSpan, kJetpackLevelMax, StoreGlobal<&g_JetpackLevel>},
    {"hp_factor", nullptr, 0, kFactorPercentMax, ReadHpFactor},
    {"hit_factor", nullptr, 0, kFactorPercentMax, ReadHitFactor},
    {"music", nullptr, 0, 0, ReadMusic},
    {"hero_y", nullptr, -kSpan, kSpan, ReadHeroY},
};

template <class T> int CountOf(const CPZArray<T>* table) {
    return table ? table->count : 0;
}

// Steps after the last line: weapons, shop models, the required tables, the
// link, collision layers, tile sets and field positions.
int FinishLevel(CPZIniFile& ini) {
    // Weapons come from one fixed file instead of a level key. They have to be in before the link,
    // which completes their levels.
    if (LoadWeapons(WEAPON_FILE) < 0)
        return PZ_FAIL;
    if (ResolveShopItemModels() < 0)
        return PZ_FAIL;
    // The pointers are null after FreeLevel, so one that is set was supplied by this level file. A
    // table that exists passes even if it is empty, and only the first missing part is reported.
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
    // Comes after the check above because the link may work out the mission length from the main
    // layer.
    if (LinkLevelDefinitions(&ini) < 0)
        return PZ_FAIL;
    for (int i = 0; i < CountOf(g_Layers); ++i) {
        CPZTileMap* layer = g_Layers->items[i];
        // The collision array holds the same layer objects as g_Layers, so they must not be
        // deleted through both. It stays null when no layer has collision.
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
        // A field without layers never got its position key. This can be told only now, as the key
        // may stand on any line of the field's section.
        if (field && !field->layers) {
            ini.FileError("Not defined key 'position' in [FILED = %i]", i);
            return PZ_FAIL;
        }
    }
    return 0;
}

enum class Section { Level, Layer, Field };

} // namespace

namespace {
// Assigned only at the end of a successful load, so after a failed one it still names the level
// loaded before, even if that level has been freed. It is empty until the first success.
std::string s_loadedLevelPath;
} // namespace

const char* LoadedLevelPath() {
    // The pointer holds until the next successful LoadLevel, which assigns the string anew.
    return s_loadedLevelPath.c_str();
}

int LoadLevel(const char* path) {
    // The steps from here to the opening of the file are not undone when the file cannot be
    // opened.
    ResetLevelSettings(kLevelSettingsBeforeOpen);
    // The slots only refer to texts that GetBundleText found, so they are cleared without a
    // delete.
    for (CExternalText*& text : g_LevelMenuData.shopTexts)
        text = nullptr;
    BASS_Stop();
    DrawLoadingPicture();

    CPZIniFile ini;
    if (ini.Open(path, kLevelLoaderName) < 0)
        return PZ_FAIL;
    // Placed after Open so that a path that cannot be opened leaves the old level's tables in
    // place.
    FreeLevel();
    for (CPZList<CPZString>*& list : g_LevelFileLists)
        list = new CPZList<CPZString>();
    ClearShopFaces();
    ResetLevelSettings(kLevelSettingsAfterFree);
    // A hero that has a model keeps it; the others get the first known model, or null when there
    // is none.
    for (CHero* hero : g_Heroes)
        if (hero && !hero->model)
            hero->model =
                g_HeroModels && g_HeroModels->count > 0 ? g_HeroModels->items[0] : nullptr;

    LevelSections sections;
    Section section = Section::Level;
    // A layer or field record opens a new section, and the lines after it belong to that section
    // until the next such record. Nothing leads back to Section::Level, so the level's own keys
    // must stand above the first record: a music line below a layer goes to ApplyLayerKey instead
    // of kLevelKeys.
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
        return section == Section::Level   ? ini.ApplyKeyRows(kLevelKeys, sections)
               : section == Section::Layer ? ApplyLayerKey(ini, sections)
                                           : ApplyFieldKey(ini, sections);
    });
    // A partly loaded level is not freed here; the FreeLevel of the next load takes care of it.
    if (read < 0 || FinishLevel(ini) < 0)
        return PZ_FAIL;

    RefreshSaveSlots();
    // Called only for a level that is read and linked, so the editor is never handed a half
    // finished one.
    g_LevelEditorHooks.attachLevel();

    // Assigned this late, path may be the pointer from LoadedLevelPath itself, as when the same
    // level is loaded again.
    s_loadedLevelPath = path;
    Log("Level file '%s' loaded", path);
    Log("Lvl stats 1: Lay:%i, Fld:%i, Spr:%i, Par:%i, Emi: %i, Exp: %i", sections.layerCount,
        sections.fieldCount, CountOf(g_SpriteTypes), CountOf(g_ParticleTypes),
        CountOf(g_EmitorTypes), CountOf(g_ExplosionTypes));
    Log("Lvl stats 2: Sht: %i, Enm:%i, Beh:%i, Tri:%i, Sta: %i, Pth:%i", CountOf(g_ShotTypes),
        CountOf(g_EnemyTypes), CountOf(g_Behaviors), CountOf(g_Triggers), CountOf(g_Starters),
        CountOf(g_Paths));
    // The factors are multiples of 1, so 1.5 is logged as 150%; the cast drops any fraction of a
    // percent.
    Log("Diff: %i, HP factors: %i%%, %i%%, Hit factors: %i%%, %i%%", g_Difficulty,
        static_cast<int>(g_EnemyHpFactor * 100), static_cast<int>(g_TileHpFactor * 100),
        static_cast<int>(g_EnemyHitFactor * 100), static_cast<int>(g_TileHitFactor * 100));
    return 0;
}

int LevelDefinitionRecords(LevelFileKind kind) {
    switch (kind) {
    case kLevelFilePath:
        return g_Paths ? g_Paths->count : 0;
    case kLevelFileTrigger:
        return g_Triggers ? g_Triggers->count : 0;
    case kLevelFileBehavior: {
        int defined = 0;
        // Only defined behaviours count, since an entry may exist by name alone: 10 entries with 7
        // defined give 7. A file that defines a behaviour named earlier therefore counts as adding
        // one, although the table does not grow.
        for (int i = 0; g_Behaviors && i < g_Behaviors->count; ++i)
            defined += g_Behaviors->items[i] && g_Behaviors->items[i]->defined ? 1 : 0;
        return defined;
    }
    default:
        return 0;
    }
}
