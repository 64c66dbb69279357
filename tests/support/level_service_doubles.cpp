#include "tests/support/level_service_doubles.h"

#include "game/level/level_progression.h"
#include "game/level/save_game_info.h"

namespace vtxtest {

LevelServiceRecord& LevelServices() {
    static LevelServiceRecord record;
    return record;
}

} // namespace vtxtest

using vtxtest::LevelServices;

__attribute__((weak)) void DrawLoadingPicture() {
    ++LevelServices().loadingPictures;
}

__attribute__((weak)) CSaveGameInfo::CSaveGameInfo()
    : slot(-1), level(-1), bonusLevel(-1), score(0), cash(0), name{}, valid(0) {}

__attribute__((weak)) int CSaveGameInfo::Load(int n) {
    LevelServices().saveSlotLoads.push_back(n);
    return static_cast<int>(0x80004005u);
}
