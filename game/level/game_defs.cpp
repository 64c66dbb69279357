/*
 * Reads game definition files and keeps their contents in global lists. LoadGameDefList fills
 * g_GameDefPaths, SelectGameDef picks one of its names and LoadGameDef reads that file into the
 * lists, so the paths must be loaded before an index means anything. A null global stands for no
 * entries throughout. CountGameDefLevels reads a file for its counts alone.
 */
#include "game/level/game_defs.h"

#include "engine/given_names.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "game/state/game_state.h"

CPZArray<CPZString>* g_GameDefPaths = nullptr;
CPZList<CPZString>* g_LevelList = nullptr;
CPZList<CPZString>* g_ScreenList = nullptr;
CPZList<CPZString>* g_BonusScreenList = nullptr;

namespace {

constexpr const char* kCaller = "LoadGameDef";

// The keys of a definition file in the order they are tested.
struct ListKey {
    const char* key;
    CPZList<CPZString>** list;
};
// Each row holds the address of the global pointer, because the list behind it is created at its
// first entry and set to null when freed. Loading and freeing both walk this table.
const ListKey kListKeys[] = {
    {"screen", &g_ScreenList},
    {"bonus_screen", &g_BonusScreenList},
    {"level", &g_LevelList},
    {"bonus_level", &g_BonusLevelList},
};

void FreeList(CPZList<CPZString>*& list) {
    if (!list)
        return;
    list->Clear(true);
    delete list;
    list = nullptr;
}

int CountOf(const CPZList<CPZString>* list) {
    return list ? list->count : 0;
}

} // namespace

void FreeGameDefLists() {
    for (const ListKey& k : kListKeys)
        FreeList(*k.list);
}

void FreeGameDefPaths() {
    if (!g_GameDefPaths)
        return;
    g_GameDefPaths->DeleteAll();
    delete g_GameDefPaths;
    g_GameDefPaths = nullptr;
}

int LoadGameDefList(const char* path) {
    CPZIniFile ini;
    // Opened before the old paths go, so a file that cannot be opened leaves them usable.
    if (ini.Open(path, kCaller) != 0)
        return PZ_FAIL;
    FreeGameDefPaths();
    const int read = ini.ReadKeys([&] {
        if (const char* name = ini.GetString("game_def")) {
            // The name is opened after its line has passed: it is checked here.
            if (!GivenNameAllowed(name))
                return PZ_FAIL;
            if (!g_GameDefPaths)
                g_GameDefPaths = new CPZArray<CPZString>();
            g_GameDefPaths->Add(new CPZString(name));
        }
        return 0;
    });
    if (read < 0)
        return PZ_FAIL;
    // The array is created at the first name, so null here means that no game_def line was read.
    if (!g_GameDefPaths) {
        ini.FileError("No 'game_def' specified in file '%s'", path);
        return PZ_FAIL;
    }
    Log("Loaded %i game def paths from file '%s'", g_GameDefPaths->count, path);
    return 0;
}

int LoadGameDef(const char* path) {
    // Unlike the paths, these lists go before the file is opened, so a failed open leaves nothing
    // of the earlier definition.
    FreeGameDefLists();
    CPZIniFile ini;
    if (ini.Open(path, kCaller) != 0)
        return PZ_FAIL;
    const int read = ini.ReadKeys([&] {
        for (const ListKey& k : kListKeys) {
            const char* value = ini.GetString(k.key);
            if (!value)
                continue;
            // Levels and pictures are opened later, when no line names them.
            if (!GivenNameAllowed(value))
                return PZ_FAIL;
            if (!*k.list)
                *k.list = new CPZList<CPZString>();
            (*k.list)->Add(new CPZString(value), true);
            break;
        }
        return 0;
    });

    // Failures after the open share one exit, which drops partly filled lists.
    bool failed = true;
    if (read < 0) {
        // the reader has named the file and line
    } else if (!g_LevelList) {
        ini.Error("No 'level_list' defined");
    } else if (!g_ScreenList) {
        ini.FileError("No 'screen_list' defined");
    } else if (g_ScreenList->count != g_LevelList->count) {
        ini.FileError("screen count (%i) <> level count (%i)", g_ScreenList->count,
                      g_LevelList->count);
    } else if (g_BonusScreenList && g_BonusScreenList->count != CountOf(g_BonusLevelList)) {
        // Bonus pictures without bonus levels count as a mismatch against 0.
        ini.FileError("bonus screen count (%i) <> bonus level count (%i)", g_BonusScreenList->count,
                      CountOf(g_BonusLevelList));
    } else {
        // Bonus levels without any bonus screen also get here, since the last test needs a bonus
        // screen list.
        failed = false;
    }
    if (failed) {
        FreeGameDefLists();
        return PZ_FAIL;
    }
    Log("Global game defs loaded (lc: %i, blc: %i)", g_LevelList->count, CountOf(g_BonusLevelList));
    return 0;
}

int SelectGameDef(int n) {
    if (!g_GameDefPaths || g_GameDefPaths->count == 0) {
        FreeGameDefLists();
        return PZ_FAIL;
    }
    // With 3 definitions, n = 1 stays 1, while 3 or -1 becomes 2. GameDefIndexForLoop repeats this
    // rule; the two must agree, or the counts would describe another file than the one loaded.
    if (n < 0 || n >= g_GameDefPaths->count)
        n = g_GameDefPaths->count - 1;
    CPZString* name = g_GameDefPaths->items[n];
    return LoadGameDef(name ? name->text : nullptr);
}

int GameDefIndexForLoop(int n) {
    if (!g_GameDefPaths || g_GameDefPaths->count <= 0)
        return -1;
    return n >= 0 && n < g_GameDefPaths->count ? n : g_GameDefPaths->count - 1;
}

int CountGameDefLevels(int n, int* levelCount, int* bonusLevelCount) {
    const int index = GameDefIndexForLoop(n);
    const CPZString* path = index >= 0 ? g_GameDefPaths->items[index] : nullptr;
    if (!path || !path->text)
        return PZ_FAIL;
    CPZIniFile ini;
    if (ini.Open(path->text, "LoadGameDef") != 0)
        return PZ_FAIL;
    int levels = 0, bonusLevels = 0;
    // The names are only counted and not opened, so they do not pass GivenNameAllowed.
    const int read = ini.ReadKeys([&] {
        if (ini.GetString("level"))
            ++levels;
        else if (ini.GetString("bonus_level"))
            ++bonusLevels;
        return 0;
    });
    if (read < 0)
        return PZ_FAIL;
    // Written only after the whole file was read: a failure leaves the caller's values alone.
    // Either pointer may be null.
    if (levelCount)
        *levelCount = levels;
    if (bonusLevelCount)
        *bonusLevelCount = bonusLevels;
    return 0;
}
