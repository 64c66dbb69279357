// The record of the trigger runs that tiles, tile maps, explosions, weapons
// and behaviours ask for, for the tests that check which trigger ran where:
// RecordTriggerRuns empties it and points the trigger-run hooks at a recorder
// (the level's real runs are what InstallLayerHooks installs).
#pragma once

#include <vector>

namespace vtxtest {

struct TileServiceRecord {
    struct Trigger {
        int index, x, y, hitPower;
    };

    std::vector<Trigger> triggers;

    void Reset() { *this = TileServiceRecord(); }
};

TileServiceRecord& TileServices();

// Empties the record and installs the recording runs into g_TriggerHooks.
void RecordTriggerRuns();

} // namespace vtxtest
