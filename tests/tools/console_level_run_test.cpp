// The console's commands that move the campaign, on the real vortaxe. The
// level command for a level outside the game list: the load frees the weapon
// definitions the title's hero was armed with, and the hero flies the level
// with his guns firing on the new ones; F10 ends the game cleanly, without a
// sanitizer report, and leaves slot 0 unwritten (a level outside the list has
// no place a save could name). finish_count beyond its range: the difficulty
// a save keeps is the range's end, and the new game's hero that ending the
// campaign makes starts without a sanitizer report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/game_run.h"

#ifndef VORTAXE_BINARY
#error "VORTAXE_BINARY names the game program"
#endif

namespace {

constexpr int kFireSeconds = 3;

TEST(ConsoleLevelRun, ALevelOutsideTheListIsFlownFiringAndF10EndsCleanly) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.runSeconds = 240;
    vtxtest::GameRun game("console_level_run_test", options);
    ASSERT_TRUE(game.Ready());
    ASSERT_TRUE(game.Config("[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\nGrab_Input 0\n"
                            "[DEBUG]\nimmortal 1\n"));
    const auto logged = [&](const std::string& text, size_t from) {
        return [&game, text, from]() { return game.Logged(text, from); };
    };

    ASSERT_TRUE(game.Start()) << game.Log();
    size_t mark = game.WaitLog("- Level started.", 0, 120);
    ASSERT_NE(mark, std::string::npos) << game.Log();
    ASSERT_TRUE(game.Press("grave", logged("Console opened", mark))) << game.Log();
    mark = game.LogMark();
    game.Type("level sample");
    ASSERT_TRUE(game.Press("Return", logged("- Level started.", mark), 120))
        << game.Log() << game.Result().err;
    ASSERT_TRUE(game.Logged("- Level file 'DATA\\LEVEL\\sample\\lvl.txt' loaded.", mark))
        << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("grave", logged("Console closed", mark))) << game.Log();

    game.KeyDown("Control_L");
    game.WaitFor([] { return false; }, kFireSeconds);
    game.KeyUp("Control_L");
    ASSERT_TRUE(game.Running()) << game.Result().err;
    game.Keep("fired");

    ASSERT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
    EXPECT_TRUE(game.Logged("- Exit code: 0.")) << game.Log();
    EXPECT_NE(access(game.SavePath(0).c_str(), F_OK), 0) << "slot 0 was written";
}

TEST(ConsoleLevelRun, AFinishCountPastItsRangeIsHeldThereAndTheCampaignEnds) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.runSeconds = 240;
    vtxtest::GameRun game("console_level_run_test", options);
    ASSERT_TRUE(game.Ready());
    ASSERT_TRUE(game.Config("[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\nGrab_Input 0\n"
                            "[DEBUG]\nstart_level DATA\\LEVEL\\HANGAR\\lvl.txt\n"));
    const auto logged = [&](const std::string& text, size_t from) {
        return [&game, text, from]() { return game.Logged(text, from); };
    };

    ASSERT_TRUE(game.Start()) << game.Log();
    size_t mark = game.WaitLog("- Menu page 'hangar'.", 0, 120);
    ASSERT_NE(mark, std::string::npos) << game.Log();
    ASSERT_TRUE(game.Press("grave", logged("Console opened", mark))) << game.Log();
    game.Type("finish");
    game.Tap("minus");
    game.Type("count 200000");
    ASSERT_TRUE(game.Press("Return", logged("Console command: finish_count 200000", mark)))
        << game.Log();
    ASSERT_TRUE(game.Press("grave", logged("Console closed", mark))) << game.Log();

    // The hangar's Save game keeps the difficulty in slot 2.
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("s", logged("- Menu page 'save slots'.", mark))) << game.Log();
    ASSERT_TRUE(game.Press("2", logged("- Menu page 'save'.", mark))) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", [&] { return vtxtest::FileExists(game.SavePath(2)); }))
        << "slot 2 not saved\n"
        << game.Log();
    const auto saved = vtxtest::SaveLines(game.SavePath(2));
    EXPECT_EQ(vtxtest::SaveValue(saved, "difficulty"), "1000");
    EXPECT_EQ(vtxtest::SaveValue(saved, "game_loop"), "1000");

    // End campaign: back to the title with a new game's hero, the game going on.
    ASSERT_NE(game.WaitLog("- Menu page 'hangar'.", mark, 30), std::string::npos) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("e", logged("- Menu page 'confirm'.", mark))) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("y", logged("- Menu closed.", mark))) << game.Log();
    ASSERT_NE(game.WaitLog("- Level file 'DATA\\LEVEL\\TITLE\\lvl.txt' loaded.", mark, 120),
              std::string::npos)
        << game.Log() << game.Result().err;
    ASSERT_NE(game.WaitLog("- Level started.", mark, 120), std::string::npos)
        << game.Log() << game.Result().err;
    ASSERT_TRUE(game.Running()) << game.Result().err;

    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Escape", logged("- Menu open.", mark))) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("q", logged("- Menu page 'confirm'.", mark))) << game.Log();
    ASSERT_TRUE(game.Press(
        "y", [&] { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
    EXPECT_TRUE(game.Logged("- Exit code: 0.")) << game.Log();
}

} // namespace
