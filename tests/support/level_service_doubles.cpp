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
