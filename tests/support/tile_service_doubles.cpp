/*
 * Once installed, both trigger hooks append their arguments to one shared record and run nothing.
 */
#include "tests/support/tile_service_doubles.h"

#include "engine/engine_hooks.h"

namespace vtxtest {

namespace {

// The enemy is left out of the record, and the caller gets no trigger.
CTrigger* RecordRun(int index, int x, int y, int hitPower, CEnemy*) {
    TileServices().triggers.push_back({index, x, y, hitPower});
    return nullptr;
}

int RecordDirectRun(int index, int x, int y, int hitPower) {
    TileServices().triggers.push_back({index, x, y, hitPower});
    return 0;
}

} // namespace

TileServiceRecord& TileServices() {
    // Made on first use, so static constructors may call this.
    static TileServiceRecord record;
    return record;
}

void RecordTriggerRuns() {
    TileServices().Reset();
    g_TriggerHooks.execute = RecordRun;
    g_TriggerHooks.executeDirect = RecordDirectRun;
}

} // namespace vtxtest
