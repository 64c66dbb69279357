#include "tests/support/enemy_service_doubles.h"

#include "game/actors/game_fonts.h"
#include "game/actors/hero.h"
#include "game/level/hud.h"

namespace vtxtest {

EnemyServiceRecord& EnemyServices() {
    static EnemyServiceRecord record;
    return record;
}

} // namespace vtxtest

using vtxtest::EnemyServiceRecord;
using vtxtest::EnemyServices;

__attribute__((weak)) void CHud::DrawPercentBar(CEnemyPart* part) {
    EnemyServices().hud.push_back({EnemyServiceRecord::PERCENT_BAR, part});
}

__attribute__((weak)) void CHud::DrawRemconTarget(CEnemy* enemy) {
    EnemyServices().hud.push_back({EnemyServiceRecord::REMCON_TARGET, enemy});
}

__attribute__((weak)) void CHud::DrawPirateMarker(CEnemy* enemy) {
    EnemyServices().hud.push_back({EnemyServiceRecord::PIRATE_MARKER, enemy});
}

__attribute__((weak)) int CHero::SaveProfile(int slot, const char* saveName, int x, int y) {
    EnemyServices().saves.push_back({this, slot, saveName ? saveName : "", x, y});
    return 0;
}
