// The checkpoint on the real game: a mission flown past its checkpoint beacon
// writes the checkpoint save, F10 quits with the autosave in slot 0, and the
// next run's restart of the mission resumes from the checkpoint the first run
// saved.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ini_file.h"
#include "tests/support/game_run.h"

namespace {

constexpr const char* kMission = "DATA\\LEVEL\\RIDGE\\lvl.txt";

TEST(CheckpointRun, TheCheckpointIsSavedAndTheNextRunResumesFromIt) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.runSeconds = 400;
    vtxtest::GameRun game("checkpoint_run_test", options);
    ASSERT_TRUE(game.Ready());
    const auto logged = [&](const std::string& text, size_t from) {
        return [&game, text, from]() { return game.Logged(text, from); };
    };
    const std::string checkpoint = game.User() + "/saves/save_chp.sav";
    const std::string slot0 = game.User() + "/saves/save_0.sav";

    // 1. The mission, immortal so that nothing ends it early: the hero flies
    // into the beacon, which writes the checkpoint save; F10 quits.
    ASSERT_TRUE(
        game.Config(std::string("startup_wait 0\nimmortal 1\nstart_level ") + kMission + "\n"));
    ASSERT_TRUE(game.Start()) << game.Log();
    ASSERT_NE(game.WaitLog("[Main loop]", 0, 120), std::string::npos) << game.Log();
    ASSERT_TRUE(game.WaitFile(checkpoint, 120)) << "no checkpoint save\n" << game.Log();
    game.Keep("01_checkpoint");
    ASSERT_TRUE(game.Press(
        "F10", [&]() { return !game.Running(); }, 90))
        << game.Log();
    ASSERT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;

    // 2. The record, read back: the beacon's level position, the hero's hull
    // and heat, the level counters and the script globals.
    const auto record = vtxtest::SaveLines(checkpoint);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(vtxtest::SaveValue(record, "name"), "CHECK_POINT");
    const std::string pos = vtxtest::SaveValue(record, "check_pos");
    int x = -1, y = -1;
    ASSERT_EQ(sscanf(pos.c_str(), "%d,%d", &x, &y), 2) << pos;
    EXPECT_GT(x, 1000) << pos; // the beacon comes in at 1900
    EXPECT_LT(x, 3200) << pos;
    EXPECT_GT(y, 0) << pos;
    EXPECT_FALSE(vtxtest::SaveValue(record, "check_hero").empty());
    EXPECT_FALSE(vtxtest::SaveValue(record, "check_values").empty());
    EXPECT_FALSE(vtxtest::SaveValue(record, "check_globals").empty());
    const auto autosave = vtxtest::SaveLines(slot0);
    EXPECT_EQ(vtxtest::SaveValue(autosave, "name"), "AUTOSAVE");
    EXPECT_EQ(vtxtest::SaveValue(autosave, "check_pos"), "")
        << "slot 0 keeps no checkpoint of its own";

    // 3. The next run starts the mission afresh; its restart (the pause menu's
    // "r") reloads hero 0 from slot 0 with the checkpoint flag, which reads the
    // checkpoint save, and the mission starts again at the beacon.
    ASSERT_TRUE(
        game.Config(std::string("startup_wait 0\nimmortal 1\nstart_level ") + kMission + "\n"));
    ASSERT_TRUE(game.Start()) << game.Log();
    size_t mark = game.WaitLog("- Level started.", 0, 120);
    ASSERT_NE(mark, std::string::npos) << game.Log();
    EXPECT_FALSE(game.Logged("Level starts from the checkpoint"))
        << "a fresh start begins at the mission's beginning";
    ASSERT_TRUE(game.Press("p", logged("- Menu open.", mark))) << "no pause menu\n" << game.Log();
    mark = game.LogMark();
    const std::string resumed = "- Level starts from the checkpoint at " +
                                pos.substr(0, pos.find(',')) + ", " +
                                pos.substr(pos.find(',') + 1) + ".";
    ASSERT_TRUE(game.Press("r", logged(resumed, mark), 120)) << resumed << "\n" << game.Log();
    game.Keep("02_resumed");
    ASSERT_TRUE(game.Press(
        "F10", [&]() { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
}

} // namespace
