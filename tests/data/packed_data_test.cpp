// What the build packs into data/vtx.dat: the content the game reads through
// the archive, and not the intro movie, whose player opens the loose
// "data/tfp.mpg" by path (one copy of it ships).
#include "platform/pkio.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Archive entries are served under handles 1 to 32, real files as streams.
bool FromArchive(FILE* f) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(f);
    return value >= 1 && value <= PKIO_MAX_HANDLES;
}

} // namespace

TEST(PackedData, HoldsTheContentButNotTheIntroMovie) {
    ASSERT_EQ(pkio_open_archive(VTX_SOURCE_DIR "/data/vtx.dat", -1), PKIO_OK);
    FILE* id = pkio_fopen("data\\data_id.txt", "rb");
    EXPECT_TRUE(FromArchive(id)) << "the archive does not hold data\\data_id.txt";
    pkio_fclose(id);
    FILE* movie = pkio_fopen("data\\tfp.mpg", "rb");
    EXPECT_FALSE(FromArchive(movie)) << "the intro movie is packed too";
    if (movie)
        pkio_fclose(movie);
    pkio_close_all();
}
