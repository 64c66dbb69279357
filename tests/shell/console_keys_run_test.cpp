// The open console keeps its keys, on the real vortaxe: over the failed
// screen of a mission lost at once, a command typed with a blank runs (the
// hero's cash it set is in the autosave F10 writes) and the screen takes
// neither the blank (its restart) nor the Escape that closes the console
// (its abort). The mission's files lie in the user directory, where they
// shadow the packed data's.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_run.h"

#ifndef VORTAXE_BINARY
#error "VORTAXE_BINARY names the game program"
#endif

namespace {

// A mission of the title's scenery lost two seconds after it starts, second
// in a game list of its own after the title.
void PutLostMission(const vtxtest::GameRun& game) {
    const std::string user = game.User();
    game.PutFile(user, "data/defs/game/game_list_full.txt",
                 "game_def = DATA\\DEFS\\GAME\\keys.txt\n");
    game.PutFile(user, "data/defs/game/keys.txt",
                 "level = DATA\\LEVEL\\TITLE\\lvl.txt\n"
                 "screen = DATA\\MENU\\SCREEN\\loading1.jpg\n"
                 "level = DATA\\LEVEL\\LOST\\lvl.txt\n"
                 "screen = DATA\\MENU\\SCREEN\\loading2.jpg\n");
    std::string level = vtxtest::ReadFile(vtxtest::SourceDir() + "/data/level/title/lvl.txt");
    const auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = level.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        level.replace(at, from.size(), to);
    };
    ASSERT_NO_FATAL_FAILURE(replace("id = TITLE", "id = KEYSLOST"));
    ASSERT_NO_FATAL_FAILURE(replace("level_type = 2", "level_type = 0\nbriefing_key = 0"));
    ASSERT_NO_FATAL_FAILURE(replace("trigger_file = DATA\\LEVEL\\TITLE\\title_t.txt",
                                    "trigger_file = DATA\\LEVEL\\LOST\\lost_t.txt"));
    ASSERT_NO_FATAL_FAILURE(replace("starter_file = DATA\\LEVEL\\TITLE\\title_st.txt",
                                    "starter_file = DATA\\LEVEL\\LOST\\lost_st.txt"));
    game.PutFile(user, "data/level/lost/lvl.txt", level);
    game.PutFile(user, "data/level/lost/lost_t.txt",
                 "[trigger = GO]\n<scroll_speed = 300>\nspeed = 1000\n"
                 "[trigger = LOSE]\n<end_level = 0>\ntimer = 1000\n");
    game.PutFile(user, "data/level/lost/lost_st.txt", "t.GO = 0, 0\nt.LOSE = 1400, 0\n");
}

TEST(ConsoleKeysRun, OverTheFailedScreenTheTypedCommandRunsAndTheScreenTakesNoKey) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.runSeconds = 240;
    vtxtest::GameRun game("console_keys_run_test", options);
    ASSERT_TRUE(game.Ready());
    ASSERT_NO_FATAL_FAILURE(PutLostMission(game));
    ASSERT_TRUE(game.Config("[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\nGrab_Input 0\n"
                            "[DEBUG]\nstart_level DATA\\LEVEL\\LOST\\lvl.txt\n"));
    const auto logged = [&](const std::string& text, size_t from) {
        return [&game, text, from]() { return game.Logged(text, from); };
    };

    ASSERT_TRUE(game.Start()) << game.Log();
    const size_t failed = game.WaitLog("- Failed screen shown.", 0, 120);
    ASSERT_NE(failed, std::string::npos) << game.Log();
    ASSERT_TRUE(game.Press("grave", logged("Console opened", failed))) << game.Log();
    game.Type("richman 99000");
    ASSERT_TRUE(game.Press("Return", logged("Console command: richman 99000", failed)))
        << game.Log();
    EXPECT_FALSE(game.Logged("Failed screen left", failed))
        << "the failed screen took a key typed into the console:\n"
        << game.Log().substr(failed);
    ASSERT_TRUE(game.Press("Escape", logged("Console closed", failed))) << game.Log();
    game.Keep("console_closed");
    EXPECT_FALSE(game.Logged("Failed screen left", failed))
        << "the failed screen took the Escape that closed the console:\n"
        << game.Log().substr(failed);

    // The hero's cash as the command set it, in the autosave F10 writes from
    // the failed screen.
    ASSERT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
    EXPECT_EQ(vtxtest::SaveValue(vtxtest::SaveLines(game.SavePath(0)), "cash"), "99000");
}

} // namespace
