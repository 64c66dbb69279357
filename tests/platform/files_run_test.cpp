// How the real vortaxe meets damaged and unusual files at start-up: a packed
// archive with a flipped bit, settings and saves that are not regular files,
// and signals while the fatal-error box waits.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_run.h"

namespace {

vtxtest::GameRunOptions Options() {
    vtxtest::GameRunOptions o;
    o.program = VORTAXE_BINARY;
    o.env = {"LP_NUM_THREADS=1"};
    o.runSeconds = 120;
    return o;
}

const char kConfig[] = "[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\nGrab_Input 0\n";

// One flipped bit in the middle of the archive's blocks: the archive is
// refused by name with the reason, and start-up ends on the first file that
// the loose files do not hold.
TEST(ArchiveRun, AFlippedBitRefusesTheArchiveByName) {
    vtxtest::GameRun run("files_run_test", Options());
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Config(kConfig));
    const std::string archive = run.Data() + "/data/vtx.dat";
    std::string bytes = vtxtest::ReadFile(archive);
    ASSERT_GT(bytes.size(), 100000u);
    bytes[bytes.size() / 2] ^= 0x10;
    ASSERT_TRUE(vtxtest::WriteFile(archive, bytes));
    run.Start({"-s"}, 0);
    const std::string refused = "Data file '" + archive + "' refused: block ";
    EXPECT_NE(run.WaitLog(refused), std::string::npos) << run.Log();
    EXPECT_NE(run.WaitLog("does not match its check value"), std::string::npos) << run.Log();
    run.CloseErrorBox(30);
    EXPECT_GT(run.WaitExit(), 0);
    const std::string log = run.Log();
    EXPECT_EQ(log.find(refused), log.rfind(refused)) << "logged once: " << log;
}

} // namespace
