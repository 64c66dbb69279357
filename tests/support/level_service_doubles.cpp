#include "tests/support/level_service_doubles.h"

#include "engine/pz_array.h"
#include "game/level/level_progression.h"
#include "game/level/save_game_info.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"

namespace vtxtest {

LevelServiceRecord& LevelServices() {
    static LevelServiceRecord record;
    return record;
}

} // namespace vtxtest

using vtxtest::LevelServices;

// The doubles make the tables empty: they never hold a trigger or starter.
__attribute__((weak)) int LoadTriggers(const char* path) {
    LevelServices().triggerFiles.push_back(path ? path : "");
    if (!g_Triggers)
        g_Triggers = new CPZArray<CTrigger>();
    return LevelServices().triggerResult;
}

__attribute__((weak)) int ResolveTriggerBehaviors() {
    return g_Triggers ? 0 : static_cast<int>(0x80004005u);
}

__attribute__((weak)) void FreeTriggers() {
    delete g_Triggers;
    g_Triggers = nullptr;
}

__attribute__((weak)) int LoadStarter(const char* path) {
    LevelServices().starterFiles.push_back(path ? path : "");
    if (!g_Starters)
        g_Starters = new CPZArray<CStarter>();
    return LevelServices().starterResult;
}

__attribute__((weak)) void FreeStarters() {
    if (!g_Starters)
        return;
    g_Starters->DeleteAll();
    delete g_Starters;
    g_Starters = nullptr;
}

__attribute__((weak)) void DrawLoadingPicture() {
    ++LevelServices().loadingPictures;
}

__attribute__((weak)) CSaveGameInfo::CSaveGameInfo()
    : slot(-1), level(-1), bonusLevel(-1), score(0), cash(0), name{}, valid(0) {}

__attribute__((weak)) int CSaveGameInfo::Load(int n) {
    LevelServices().saveSlotLoads.push_back(n);
    return static_cast<int>(0x80004005u);
}
