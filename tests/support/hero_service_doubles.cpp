/*
 * Keeps one process-wide record that the level-end and tally recorders and the replaced menu hook
 * add to, so counts carry over between tests until Reset is called.
 */
#include "tests/support/hero_service_doubles.h"

#include <stdlib.h>

#include "engine/game_config.h"
#include "frontend/menu.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/hero.h"
#include "game/state/game_state.h"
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

RecordMenuOpens::RecordMenuOpens() : saved_(g_MenuHooks.open) {
    // The lambda captures nothing, so it converts to the plain function pointer the hook holds.
    g_MenuHooks.open = [] {
        if (!g_Menu)
            return;
        ++g_Menu->openCount;
        g_Menu->PublishState();
        ++HeroServices().menuOpens;
    };
}

RecordMenuOpens::~RecordMenuOpens() {
    g_MenuHooks.open = saved_;
}

} // namespace vtxtest
