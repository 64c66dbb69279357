// Recording doubles of the level and actor services that tiles and tile maps
// call (trigger runs and look-ups, explosions, score, emitters, starters)
// while their own modules are not built. Tests read and reset the record.
#pragma once

#include <string>
#include <vector>

class CPZSpriteObject;

namespace vtxtest {

struct TileServiceRecord {
    struct Trigger { int index, x, y, hitPower; };
    struct Explosion { const CPZSpriteObject* owner; int index, layer; };
    struct Score { const void* hero; int points, x, y; };

    std::vector<Trigger> triggers;
    std::vector<Explosion> explosions;
    std::vector<Score> scores;
    int emitorInits = 0;
    int emitorUpdates = 0;

    // Names the look-ups know; a name's index is its position.
    std::vector<std::string> triggerNames;
    std::vector<std::string> explosionNames;
    std::vector<std::string> emitorNames;

    void Reset() { *this = TileServiceRecord(); }
};

TileServiceRecord& TileServices();

} // namespace vtxtest
