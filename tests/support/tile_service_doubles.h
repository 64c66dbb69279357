// Recording doubles of the level-flow services that tiles and tile maps call
// while their own modules are not built: trigger runs and look-ups, and the
// starter record. Tests read and reset the record.
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

struct TileServiceRecord {
    struct Trigger {
        int index, x, y, hitPower;
    };

    std::vector<Trigger> triggers;

    // Names the trigger look-up knows; a name's index is its position.
    std::vector<std::string> triggerNames;

    void Reset() { *this = TileServiceRecord(); }
};

TileServiceRecord& TileServices();

} // namespace vtxtest
