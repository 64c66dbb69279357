/*
 * Counts loading pictures and lists loading-screen requests in one shared record that lasts across
 * tests until it is reset.
 */
#include "tests/support/level_service_doubles.h"

#include "game/level/level_progression.h"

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

__attribute__((weak)) int LoadLoadingScreen(int index, bool bonus) {
    LevelServices().loadingScreens.push_back({index, bonus});
    return 0;
}
