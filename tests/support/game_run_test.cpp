// The end-to-end driver on the game program: a start in a throw-away home,
// one press and its effect in the log, the exit code, the kept picture; and
// a run without a window.
#include "tests/support/game_run.h"

#include <gtest/gtest.h>

namespace {

vtxtest::GameRunOptions Options() {
    vtxtest::GameRunOptions o;
    o.program = VORTAXE_BINARY;
    return o;
}

TEST(GameRun, StartsPressesOnceAndReadsWhatTheGameWrote) {
    vtxtest::GameRun game("game_run_test", Options());
    ASSERT_TRUE(game.Ready());
    EXPECT_NE(game.Home().find("/home"), std::string::npos);
    ASSERT_TRUE(game.Config("startup_wait 0\nstart_level DATA\\LEVEL\\HANGAR\\lvl.txt\n"));
    ASSERT_TRUE(game.Start()) << game.Log();
    EXPECT_EQ(game.Title().rfind("Vortaxe", 0), 0u) << game.Title();
    const size_t loop = game.WaitLog("[Main loop]");
    ASSERT_NE(loop, std::string::npos) << game.Log();
    // A later wait from past the line does not find it again.
    EXPECT_EQ(game.WaitLog("[Main loop]", loop, 1), std::string::npos);
    const vtxtest::WindowPicture pic = game.Keep("hangar");
    EXPECT_GE(pic.w, 800);
    EXPECT_TRUE(vtxtest::FileExists(game.Artifacts() + "/hangar.ppm"));

    // F10 in the hangar writes the autosave and ends the game.
    ASSERT_TRUE(game.Press(
        "F10", [&]() { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
    EXPECT_TRUE(vtxtest::FileExists(game.SavePath(0)));
    EXPECT_NE(game.WaitLog("- Exit code: 0.\n", loop, 5), std::string::npos) << game.Log();
    // The user's files stay in the home until the run is gone.
    EXPECT_TRUE(vtxtest::FileExists(game.UserFile("game.cfg")));
}

TEST(GameRun, ARunWithoutAWindowGivesItsExitCodeAndOutput) {
    vtxtest::GameRunOptions o = Options();
    o.window = false;
    o.data = vtxtest::GameData::kNone;
    o.emptyWorkDir = true;
    vtxtest::GameRun game("game_run_test", o);
    ASSERT_TRUE(game.Ready());
    // No data directory: the start fails before any window.
    ASSERT_TRUE(game.Start({"--version"}));
    EXPECT_EQ(game.WaitExit(), 1);
    EXPECT_NE(game.Result().err.find("data directory"), std::string::npos) << game.Result().err;
    // A wait on a program that has ended returns at once.
    EXPECT_FALSE(game.WaitFile(game.Work() + "/never", 30));
    EXPECT_FALSE(game.Running());
}

} // namespace
