// Recording doubles of the level-flow and menu services that the hero's
// flight and weapons call while their own modules are not built: the level
// end, the statistics tally, the menu's opening and item picture, the
// floating level texts and the shut-down. They are weak
// definitions: a real one that links in takes their place. Tests read and
// reset the record.
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

struct HeroServiceRecord {
    std::vector<float> levelEnds; // BeginLevelEnd delays
    std::vector<float> tallies;   // TallyLevelStatistics delays
    int menuOpens = 0;
    int itemPictureLoads = 0;
    std::vector<std::string> levelTexts; // texts given to CLevelText::SetText
    int levelTextsAlive = 0;

    void Reset() { *this = HeroServiceRecord(); }
};

HeroServiceRecord& HeroServices();

} // namespace vtxtest
