// Recording doubles of the services the level loader and the console call
// while their own modules are not built: the loading picture drawn and
// loaded. They are weak definitions: a real one that links in takes their
// place. Tests read and reset the record.
#pragma once

#include <utility>
#include <vector>

namespace vtxtest {

struct LevelServiceRecord {
    int loadingPictures = 0;                          // DrawLoadingPicture calls
    std::vector<std::pair<int, bool>> loadingScreens; // LoadLoadingScreen index, bonus

    void Reset() { *this = LevelServiceRecord(); }
};

LevelServiceRecord& LevelServices();

} // namespace vtxtest
