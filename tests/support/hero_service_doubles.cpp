#include "tests/support/hero_service_doubles.h"

#include <stdlib.h>

#include "engine/game_config.h"
#include "frontend/menu.h"
#include "game/state/game_state.h"
#include "game/actors/hero.h"
#include "game/state/level_state.h"
#include "shell/shutdown.h"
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

// The menu's opening, counted in place of the real one in the programs that
// link with --wrap for it.
extern "C" void __wrap__ZN5CMenu4OpenEv(CMenu* menu) {
    ++menu->openCount;
    ++HeroServices().menuOpens;
}

// The hero's equipment needs the shut-down of the game flow as well.
__attribute__((weak)) void ShutDown(int code) {
    exit(code);
}
