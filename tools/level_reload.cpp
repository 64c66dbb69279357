#include "tools/level_reload.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <vector>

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

// What ReloadAllLevelData replaces, set aside until the whole reload has
// succeeded: a reload that fails puts it all back, so that the level plays,
// and reloads once its file is mended, as before.
template <class T> struct Kept {
    bool taken = false;
    CPZArray<T>* table = nullptr;
};

struct KeptLayer {
    CPZTileMap* layer;
    std::vector<CPZTile*> grid;
    int width, height, offsetX, offsetY, base, maxScrollY;
};

struct KeptAutopilot {
    CHero* hero;
    CPath* path;
    CNode* node;
};

struct ReloadBackup {
    std::vector<KeptLayer> layers;
    std::vector<CSample*> sounds; // the level sounds, in table order
    bool soundsTaken = false;
    Kept<CShotType> shots;
    Kept<CExplosionType> explosions;
    Kept<CEnemyType> enemies;
    Kept<CBehavior> behaviors;
    Kept<CTrigger> triggers;
    Kept<CPath> paths;
    Kept<CStarter> starters;
    Kept<CRegionLabel> labels;
    std::vector<KeptAutopilot> autopilots;
};

ReloadBackup* s_backup = nullptr; // while ReloadAllLevelData runs
// The error line of the first file that failed to read, even where its step
// went on (an enemy file): what fails after it may only follow from it.
char s_failure[256] = "";

// Keeps the last error line as the cause of the reload's failure, unless a
// cause is kept already.
void NoteFailure() {
    if (!s_failure[0])
        snprintf(s_failure, sizeof s_failure, "%s", g_LastError);
}

// Empties a table for its reload: into the backup while one is kept, else
// deleted.
template <class T> void Retire(CPZArray<T>*& table, Kept<T> ReloadBackup::*slot) {
    if (s_backup && !(s_backup->*slot).taken) {
        Kept<T>& kept = s_backup->*slot;
        kept.taken = true;
        kept.table = table;
        table = nullptr;
        return;
    }
    DeleteTable(table);
}

// The table read now goes, the kept one comes back.
template <class T> void PutBack(CPZArray<T>*& table, Kept<T>& kept) {
    if (!kept.taken)
        return;
    DeleteTable(table);
    table = kept.table;
    kept = Kept<T>();
}

void DeleteCells(CPZTile** cells, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        delete cells[i];
        cells[i] = nullptr;
    }
}

// The layer's cells and map keys go into the backup; the grid is left empty
// for the map to be read into.
void KeepLayer(CPZTileMap* layer) {
    s_backup->layers.push_back(
        {layer, std::vector<CPZTile*>(std::begin(layer->grid), std::end(layer->grid)), layer->width,
         layer->height, layer->offsetX, layer->offsetY, layer->base, layer->maxScrollY});
    std::fill(std::begin(layer->grid), std::end(layer->grid), nullptr);
}

// The level sounds leave the table without being freed.
void KeepLevelSounds() {
    s_backup->soundsTaken = true;
    if (!g_Sounds)
        return;
    for (int i = g_GlobalSoundCount; i < g_Sounds->count; ++i) {
        s_backup->sounds.push_back(g_Sounds->items[i]);
        g_Sounds->items[i] = nullptr;
    }
    g_Sounds->count = std::min(g_Sounds->count, g_GlobalSoundCount);
}

// After a failed reload: what was read is deleted and the kept level data
// is put back in its place.
void PutBackLevelData(ReloadBackup& b) {
    PutBack(g_Starters, b.starters);
    PutBack(g_RegionLabels, b.labels);
    PutBack(g_Triggers, b.triggers);
    PutBack(g_Paths, b.paths);
    PutBack(g_Behaviors, b.behaviors);
    PutBack(g_EnemyTypes, b.enemies);
    PutBack(g_ExplosionTypes, b.explosions);
    PutBack(g_ShotTypes, b.shots);
    for (const KeptAutopilot& a : b.autopilots) {
        a.hero->autopilot_path = a.path;
        a.hero->autopilot_node = a.node;
    }
    if (b.soundsTaken) {
        SoundFreeLevelSounds();
        for (CSample* sound : b.sounds)
            g_Sounds->Add(sound);
        b.sounds.clear();
    }
    for (KeptLayer& k : b.layers) {
        CPZTileMap* layer = k.layer;
        DeleteCells(layer->grid, std::size(layer->grid));
        std::copy(k.grid.begin(), k.grid.end(), std::begin(layer->grid));
        layer->width = k.width;
        layer->height = k.height;
        layer->offsetX = k.offsetX;
        layer->offsetY = k.offsetY;
        layer->base = k.base;
        layer->maxScrollY = k.maxScrollY;
    }
    b.layers.clear();
}

// After a reload that succeeded: the kept level data is deleted.
void DropLevelData(ReloadBackup& b) {
    DeleteTable(b.starters.table);
    DeleteTable(b.labels.table);
    DeleteTable(b.triggers.table);
    DeleteTable(b.paths.table);
    DeleteTable(b.behaviors.table);
    DeleteTable(b.enemies.table);
    DeleteTable(b.explosions.table);
    DeleteTable(b.shots.table);
    for (CSample* sound : b.sounds)
        delete sound;
    b.sounds.clear();
    for (KeptLayer& k : b.layers)
        DeleteCells(k.grid.data(), k.grid.size());
    b.layers.clear();
}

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
        NoteFailure();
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

namespace {

// The steps of ReloadAllLevelData; the first one that fails ends them.
int ReadLevelDataAgain() {
    int reloaded = 0;
    for (int i = 0; g_Layers && i < g_Layers->count; ++i) {
        CPZTileMap* layer = g_Layers->items[i];
        if (!layer)
            continue;
        KeepLayer(layer);
        if (layer->ReLoadMap(nullptr) != 0) {
            NoteFailure();
            return PZ_FAIL;
        }
        ++reloaded;
    }
    ConsolePrint("~Reloaded %i map layers.", reloaded);
    KeepLevelSounds();
    // The paths before the behaviours and triggers: both turn path names into
    // indexes as they are read, which must be those of the paths read now.
    int (*const reloads[])() = {ReloadShotTypes, ReloadExplosions, ReloadEnemyTypes,
                                ReloadPaths,     ReloadBehaviors,  ReloadTriggers};
    for (int (*reload)() : reloads)
        if (reload() != 0)
            return PZ_FAIL;
    return 0;
}

// ReloadAllLevelData; with link, the names between the definitions are then
// resolved again before the kept data goes, and a failure of that puts it
// back as a failed read does.
int ReloadLevelTables(bool link) {
    ReloadBackup backup;
    s_backup = &backup;
    s_failure[0] = '\0';
    int result = ReadLevelDataAgain();
    s_backup = nullptr;
    if (result == 0 && link) {
        // Named as the level's load names it, so that its lines name the file.
        CPZIniFile reader;
        snprintf(reader.callerName, sizeof reader.callerName, "%s", kLevelLoaderName);
        snprintf(reader.path, sizeof reader.path, "%s", LoadedLevelPath());
        if (LinkLevelNames(&reader) != 0) {
            NoteFailure();
            LogError("Unable to after reload initialize");
            result = PZ_FAIL;
        }
    }
    if (result != 0) {
        PutBackLevelData(backup);
        return PZ_FAIL;
    }
    DropLevelData(backup);
    if (g_LevelEditor) {
        g_LevelEditor->AttachLevel();
        g_LevelEditor->SetStatus("All Level data reloaded.");
    }
    return 0;
}

} // namespace

int ReloadAllLevelData() {
    return ReloadLevelTables(false);
}

int ReloadTriggers() {
    DropEditorDefinitionRefs();
    if (s_backup && g_StarterFilePath[0]) { // read again below; they point at the kept triggers
        Retire(g_Starters, &ReloadBackup::starters);
        Retire(g_RegionLabels, &ReloadBackup::labels);
    }
    // The starters are read again below; until then, and for good when that
    // fails before it replaces them, none may point at a deleted trigger.
    for (int i = 0; g_Starters && i < g_Starters->count; ++i)
        if (CStarter* s = g_Starters->items[i]) {
            s->trigger = nullptr;
            s->triggerIndex = -1;
        }
    Retire(g_Triggers, &ReloadBackup::triggers);
    const int result = LoadRecorded(kLevelFileTrigger, LoadTriggers,
                                    "! Unable to reload triggers from file '%s'", false);
    if (g_StarterFilePath[0]) {
        char path[kStarterPathSize];
        memcpy(path, g_StarterFilePath, sizeof path);
        if (LoadStarter(path) != 0) { // the starters the level would run without
            NoteFailure();
            ConsolePrint("! Unable to reload triggers from file '%s'", path);
            return PZ_FAIL;
        }
    }
    return result;
}

int ReloadEnemyTypes() {
    DropEditorDefinitionRefs();
    EmptyEnemyLists(); // live enemies point at their types
    Retire(g_EnemyTypes, &ReloadBackup::enemies);
    LoadRecorded(kLevelFileEnemy, LoadEnemyTypes, "! Unable to reload enemy types from file '%s'",
                 true);
    return 0;
}

int ReloadExplosions() {
    DropEditorDefinitionRefs();
    Retire(g_ExplosionTypes, &ReloadBackup::explosions);
    return LoadRecorded(kLevelFileExplosion, LoadExplosions,
                        "! Unable to reload explosions from file '%s'", false);
}

int ReloadShotTypes() {
    DropEditorDefinitionRefs();
    EmptyShotLists(); // live shots point at their types
    Retire(g_ShotTypes, &ReloadBackup::shots);
    return LoadRecorded(kLevelFileShot, LoadShotTypes, nullptr, false);
}

int ReloadPaths() {
    DropEditorDefinitionRefs();
    EmptyEnemyLists();
    for (CHero* hero : g_Heroes)
        if (hero) { // an autopilot flight points into its path
            if (s_backup)
                s_backup->autopilots.push_back({hero, hero->autopilot_path, hero->autopilot_node});
            hero->autopilot_path = nullptr;
            hero->autopilot_node = nullptr;
        }
    Retire(g_Paths, &ReloadBackup::paths);
    return LoadRecorded(kLevelFilePath, LoadPaths, "! Unable to reload paths from file '%s'", true);
}

int ReloadBehaviors() {
    DropEditorDefinitionRefs();
    EmptyEnemyLists();
    Retire(g_Behaviors, &ReloadBackup::behaviors);
    return LoadRecorded(kLevelFileBehavior, LoadBehavior, nullptr, false);
}

int ReloadLevelData() {
    ClearObjectLists(); // live objects point into the tables the reload replaces
    const int result = ReloadLevelTables(true);
    if (result == 0)
        Log("Level data reloaded");
    else
        ConsolePrint("! Level data reload failed: %s", s_failure);
    ResetStarterCursor();
    return result;
}
