// Recording doubles of the services the level loader calls while their own
// modules are not built: the loading picture and the save-slot summaries. They are weak
// definitions: a real one that links in takes their place. Tests read, set and reset the record.
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

struct LevelServiceRecord {
    int loadingPictures = 0;        // DrawLoadingPicture calls
    std::vector<int> saveSlotLoads; // CSaveGameInfo::Load slots

    void Reset() { *this = LevelServiceRecord(); }
};

LevelServiceRecord& LevelServices();

} // namespace vtxtest
