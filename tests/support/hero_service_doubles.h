// Recording doubles of the level-flow and menu services that the hero's
// flight and weapons and the level script call while their own modules are
// not built: the level end, the statistics tally, the game-flow commands,
// the menu's opening and item picture and the shut-down. They are weak
// definitions: a real one that links in takes their place. Tests read and
// reset the record.
#pragma once

#include <utility>
#include <vector>

namespace vtxtest {

struct HeroServiceRecord {
    std::vector<float> levelEnds;              // BeginLevelEnd delays
    std::vector<float> tallies;                // TallyLevelStatistics delays
    std::vector<std::pair<int, int>> gameFlow; // RunGameFlowCommand command, slot
    int menuOpens = 0;

    void Reset() { *this = HeroServiceRecord(); }
};

HeroServiceRecord& HeroServices();

} // namespace vtxtest
