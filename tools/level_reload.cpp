#include "tools/level_reload.h"

#include <string.h>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/sound.h"
#include "engine/tile_map.h"
#include "game/actors/behavior.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/path.h"
#include "game/actors/shot.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_settings.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/game_state.h"
#include "game/state/map_layers.h"
#include "tools/level_editor.h"

namespace {

void EmptyEnemyLists() {
    for (CPZList<CEnemy>* list : g_EnemyLists)
        if (list)
            list->Clear(true);
}

void EmptyShotLists() {
    for (CPZList<CShot>* list : g_ShotLists)
        if (list)
            list->Clear(true);
}

// The editor's preview enemy and starter drag point into the tables and the
// starters that a definition reload replaces.
void DropEditorDefinitionRefs() {
    if (g_LevelEditor)
        g_LevelEditor->DropDefinitionRefs();
}

// What a file of the kind that held records at the level's load and holds
// none now is called in its line: the loader's name and the record's.
const struct {
    LevelFileKind kind;
    const char* loader;
    const char* record;
} kRecordNames[] = {
    {kLevelFilePath, "LoadPaths", "Path"},
    {kLevelFileTrigger, "LoadTriggers", "Trigger"},
    {kLevelFileBehavior, "LoadBehavior", "Behavior"},
};

// False, after its error line, for a file the level took records from at
// its load that gave none now (emptied): the level needs what it held.
bool GaveRecords(LevelFileKind kind, int index, const char* file, int before) {
    if (RecordedLevelFileRecords(kind, index) <= 0 || LevelDefinitionRecords(kind) > before)
        return true;
    for (const auto& names : kRecordNames)
        if (names.kind == kind)
            LogError("%s: No [%s = NAME] record in file '%s'", names.loader, names.record, file);
    return false;
}

// Loads each file of the kind in reading order. A file that fails, or that
// gave the level records and gives none now, prints the message (when there
// is one) and either ends the walk or, with keepGoing, lets the next file
// load. 0 when every file loaded.
int LoadRecorded(LevelFileKind kind, int (*load)(const char*), const char* message,
                 bool keepGoing) {
    int result = 0;
    const CPZList<CPZString>* files = g_LevelFileLists[kind];
    int index = 0;
    for (const CPZString* f = files ? files->head : nullptr; f; f = f->next, ++index) {
        const int before = LevelDefinitionRecords(kind);
        if (load(f->text) == 0 && GaveRecords(kind, index, f->text, before))
            continue;
        if (message)
            ConsolePrint(message, f->text);
        result = PZ_FAIL;
        if (!keepGoing)
            break;
    }
    return result;
}

} // namespace

int ReloadTileSet(int, CPZTileMap* layer) {
    if (!layer)
        return PZ_FAIL;
    if (g_LevelEditor)
        g_LevelEditor->DropLayerTiles(layer);
    if (layer->Load(nullptr) != 0)
        return PZ_FAIL;
    if (g_LevelEditor) {
        g_LevelEditor->BuildPalette(0);
        ConsolePrint("~Tile set \"%s\" reloaded.", layer->tileSetFile);
    }
    return 0;
}

int ReloadMapLayer(CPZTileMap* layer) {
    if (!layer || layer->ReLoadMap(nullptr) != 0)
        return PZ_FAIL;
    if (g_LevelEditor) {
        delete g_LevelEditor->selectedTile;
        g_LevelEditor->selectedTile = nullptr;
        g_LevelEditor->BuildPalette(0);
    }
    return 0;
}

int SaveLevelData() {
    int saved = 0;
    for (int i = 0; g_Layers && i < g_Layers->count; ++i) {
        CPZTileMap* layer = g_Layers->items[i];
        if (!layer)
            continue;
        if (layer->SaveMap(nullptr) != 0)
            return PZ_FAIL;
        ++saved;
    }
    ConsolePrint("~Saved %i map layers.", saved);
    if (SaveTriggerPositions(g_StarterFilePath) != 0)
        return PZ_FAIL;
    if (g_LevelEditor)
        g_LevelEditor->SetStatus("Data saved.");
    return 0;
}

int ReloadAllLevelData() {
    int reloaded = 0;
    for (int i = 0; g_Layers && i < g_Layers->count; ++i) {
        CPZTileMap* layer = g_Layers->items[i];
        if (!layer)
            continue;
        if (layer->ReLoadMap(nullptr) != 0)
            return PZ_FAIL;
        ++reloaded;
    }
    ConsolePrint("~Reloaded %i map layers.", reloaded);
    SoundFreeLevelSounds();
    int (*const reloads[])() = {ReloadShotTypes, ReloadExplosions, ReloadEnemyTypes,
                                ReloadBehaviors, ReloadTriggers,   ReloadPaths};
    for (int (*reload)() : reloads)
        if (reload() != 0)
            return PZ_FAIL;
    if (g_LevelEditor) {
        g_LevelEditor->AttachLevel();
        g_LevelEditor->SetStatus("All Level data reloaded.");
    }
    return 0;
}

int ReloadTriggers() {
    DropEditorDefinitionRefs();
    // The starters are read again below; until then, and for good when that
    // fails before it replaces them, none may point at a deleted trigger.
    for (int i = 0; g_Starters && i < g_Starters->count; ++i)
        if (CStarter* s = g_Starters->items[i]) {
            s->trigger = nullptr;
            s->triggerIndex = -1;
        }
    FreeTriggers();
    const int result = LoadRecorded(kLevelFileTrigger, LoadTriggers,
                                    "! Unable to reload triggers from file '%s'", false);
    if (g_StarterFilePath[0]) {
        char path[kStarterPathSize];
        memcpy(path, g_StarterFilePath, sizeof path);
        LoadStarter(path);
    }
    return result;
}

int ReloadEnemyTypes() {
    DropEditorDefinitionRefs();
    EmptyEnemyLists(); // live enemies point at their types
    DeleteTable(g_EnemyTypes);
    LoadRecorded(kLevelFileEnemy, LoadEnemyTypes, "! Unable to reload enemy types from file '%s'",
                 true);
    return 0;
}

int ReloadExplosions() {
    DropEditorDefinitionRefs();
    DeleteTable(g_ExplosionTypes);
    return LoadRecorded(kLevelFileExplosion, LoadExplosions,
                        "! Unable to reload explosions from file '%s'", false);
}

int ReloadShotTypes() {
    DropEditorDefinitionRefs();
    EmptyShotLists(); // live shots point at their types
    DeleteTable(g_ShotTypes);
    return LoadRecorded(kLevelFileShot, LoadShotTypes, nullptr, false);
}

int ReloadPaths() {
    DropEditorDefinitionRefs();
    EmptyEnemyLists();
    for (CHero* hero : g_Heroes)
        if (hero) { // an autopilot flight points into its path
            hero->autopilot_path = nullptr;
            hero->autopilot_node = nullptr;
        }
    DeleteTable(g_Paths);
    return LoadRecorded(kLevelFilePath, LoadPaths, "! Unable to reload paths from file '%s'", true);
}

int ReloadBehaviors() {
    DropEditorDefinitionRefs();
    EmptyEnemyLists();
    DeleteTable(g_Behaviors);
    return LoadRecorded(kLevelFileBehavior, LoadBehavior, nullptr, false);
}

int ReloadLevelData() {
    ClearObjectLists(); // live objects point into the tables the reload replaces
    const int result = ReloadAllLevelData();
    if (result == 0) {
        CPZIniFile reader;
        if (LinkLevelNames(&reader) != 0)
            LogError("Unable to after reload initialize");
        Log("Level data reloaded");
    }
    ResetStarterCursor();
    return result;
}
