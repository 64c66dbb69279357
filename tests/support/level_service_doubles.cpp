#include "tests/support/level_service_doubles.h"

namespace vtxtest {

LevelServiceRecord& LevelServices() {
    static LevelServiceRecord record;
    return record;
}

void RecordLoadingPicture(CPZTexture*, int) {
    ++LevelServices().loadingPictures;
}

} // namespace vtxtest
