#include "tests/support/tile_service_doubles.h"

#include <strings.h>

#include "engine/trigger_hooks.h"
#include "game/level/starters.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"

namespace vtxtest {

TileServiceRecord& TileServices() {
    static TileServiceRecord record;
    return record;
}

} // namespace vtxtest

using vtxtest::TileServices;

static int IndexOf(const std::vector<std::string>& names, const char* name) {
    for (size_t i = 0; name && i < names.size(); ++i)
        if (strcasecmp(names[i].c_str(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

CTrigger* ExecuteTriggerByIndex(int index, int x, int y, int hitPower, CEnemy*) {
    TileServices().triggers.push_back({index, x, y, hitPower});
    return nullptr;
}

int FindTriggerByName(const char* name) {
    return IndexOf(TileServices().triggerNames, name);
}

CStarter::CStarter(int index, int sx, int sy)
    : triggerIndex(index), trigger(nullptr), x(sx), y(sy), minDifficulty(0) {
    name[0] = '\0';
}
