#include "tests/support/hero_service_doubles.h"

#include <stdlib.h>

#include "engine/game_config.h"
#include "frontend/menu.h"
#include "game/actors/game_state.h"
#include "game/actors/hero.h"
#include "game/actors/level_state.h"
#include "game/level/shutdown.h"
#include "tools/level_editor.h"

namespace vtxtest {

HeroServiceRecord& HeroServices() {
    static HeroServiceRecord record;
    return record;
}

void RecordLevelEnd(float delay) {
    HeroServices().levelEnds.push_back(delay);
}

void RecordTally(float delay) {
    HeroServices().tallies.push_back(delay);
}

} // namespace vtxtest

using vtxtest::HeroServices;

__attribute__((weak)) void CMenu::Open() {
    ++openCount;
    ++HeroServices().menuOpens;
}

// The hero's equipment needs the shut-down of the game flow as well.
__attribute__((weak)) void ShutDown(int code) {
    exit(code);
}
