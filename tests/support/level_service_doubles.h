// Recording double of the service the level loader calls while its own
// module is not built: the loading picture. It is a weak definition: a real
// one that links in takes its place. Tests read and reset the record.
#pragma once

namespace vtxtest {

struct LevelServiceRecord {
    int loadingPictures = 0; // DrawLoadingPicture calls

    void Reset() { *this = LevelServiceRecord(); }
};

LevelServiceRecord& LevelServices();

} // namespace vtxtest
