/*
 * Frees the old trigger table before filling a new one in the given order; names too long for a
 * trigger's buffer are cut short.
 */
#include "tests/support/trigger_fixtures.h"

#include <stdio.h>

#include "engine/pz_array.h"
#include "game/level/triggers.h"

namespace vtxtest {

void MakeTriggerTable(std::initializer_list<const char*> names) {
    FreeTriggers();
    g_Triggers = new CPZArray<CTrigger>();
    for (const char* name : names) {
        CTrigger* trigger = new CTrigger();
        snprintf(trigger->name, sizeof trigger->name, "%s", name);
        g_Triggers->Add(trigger);
    }
}

} // namespace vtxtest
