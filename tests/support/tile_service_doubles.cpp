#include "tests/support/tile_service_doubles.h"

#include <strings.h>

#include "engine/pz_array.h"
#include "engine/sprite_object.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/score_number.h"
#include "game/level/starters.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"

namespace vtxtest {

TileServiceRecord& TileServices()
{
    static TileServiceRecord record;
    return record;
}

} // namespace vtxtest

using vtxtest::TileServices;

static int IndexOf(const std::vector<std::string>& names, const char* name)
{
    for (size_t i = 0; name && i < names.size(); ++i)
        if (strcasecmp(names[i].c_str(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

CTrigger* ExecuteTriggerByIndex(int index, int x, int y, int hitPower, CEnemy*)
{
    TileServices().triggers.push_back({index, x, y, hitPower});
    return nullptr;
}

int FindTriggerByName(const char* name) { return IndexOf(TileServices().triggerNames, name); }

CStarter::CStarter(int index, int sx, int sy)
    : triggerIndex(index), trigger(nullptr), x(sx), y(sy), minDifficulty(0)
{
    name[0] = '\0';
}

// The emitter, explosion and score doubles are weak: a test that links the
// real effect modules gets those, the tile tests keep the recording ones.
__attribute__((weak)) CPZArray<CEmitorType>* g_EmitorTypes = nullptr;

__attribute__((weak)) int FindEmitorType(const char* name) { return IndexOf(TileServices().emitorNames, name); }

__attribute__((weak)) void CEmitor::Init(CEmitorType* emitorType)
{
    type = emitorType;
    x = y = w = h = 0;
    enabled = 1;
    direction = 1;
    ++TileServices().emitorInits;
}

__attribute__((weak)) void CEmitor::Update(CPZSpriteObject*) { ++TileServices().emitorUpdates; }

__attribute__((weak)) CExplosionType* CreateExplosion(CPZSpriteObject* owner, const int*, int index, int layer)
{
    TileServices().explosions.push_back({owner, index, layer});
    return nullptr;
}

__attribute__((weak)) int FindExplosionType(const char* name) { return IndexOf(TileServices().explosionNames, name); }

__attribute__((weak)) int AddScore(CHero* hero, int points, int x, int y)
{
    TileServices().scores.push_back({hero, points, x, y});
    return 0;
}
