#include "game/level/triggers.h"

CPZArray<CTrigger>* g_Triggers = nullptr;

#include "engine/pz_array.h"
#include "game/actors/behavior.h"

int FindBehaviorByName(const char* name)
{
    return FindByName(g_Behaviors, name, [](const CBehavior& b) { return b.name; });
}
