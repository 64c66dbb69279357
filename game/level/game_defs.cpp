#include "game/level/game_defs.h"

#include "engine/ini_file.h"
#include "engine/log.h" // PZ_FAIL
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"

CPZArray<CPZString>* g_GameDefPaths = nullptr;
CPZList<CPZString>* g_LevelList = nullptr;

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
    while (ini.ReadKey() > 0) {
        if (ini.GetString("level"))
            ++levels;
        else if (ini.GetString("bonus_level"))
            ++bonusLevels;
    }
    if (levelCount)
        *levelCount = levels;
    if (bonusLevelCount)
        *bonusLevelCount = bonusLevels;
    return 0;
}
