/*
 * Swaps recorders into the HUD hook table and puts the saved table back when the scope ends. The
 * lambdas capture nothing, so they reach their record through EnemyServices(), whose one static
 * outlives the scope and is not cleared by it.
 */
#include "tests/support/enemy_service_doubles.h"

#include "game/actors/actor_hooks.h"

namespace vtxtest {

EnemyServiceRecord& EnemyServices() {
    static EnemyServiceRecord record;
    return record;
}

RecordHudMarkers::RecordHudMarkers() : saved_(g_HudHooks) {
    g_HudHooks.exists = [] { return true; };
    g_HudHooks.drawPercentBar = [](CEnemyPart* part) {
        EnemyServices().hud.push_back({EnemyServiceRecord::PERCENT_BAR, part});
    };
    g_HudHooks.drawRemconTarget = [](CEnemy* enemy) {
        EnemyServices().hud.push_back({EnemyServiceRecord::REMCON_TARGET, enemy});
    };
    g_HudHooks.drawPirateMarker = [](CEnemy* enemy) {
        EnemyServices().hud.push_back({EnemyServiceRecord::PIRATE_MARKER, enemy});
    };
}

RecordHudMarkers::~RecordHudMarkers() {
    g_HudHooks = saved_;
}

} // namespace vtxtest
