// The game keys end to end, on the real vortaxe. On the new-game page the
// name field takes the letters and digits typed, while the debug reload
// (F9) and the screenshot key (F11) act there as on any page, and the new
// game then starts under the name typed. Over the failed screen of a mission
// lost at once the open console keeps its keys: a command typed with a
// blank runs (the hero's cash it set is in the autosave F10 writes) and the
// screen takes neither the blank (its restart) nor the Escape that closes
// the console (its abort); that mission's files lie in the user directory,
// where they shadow the packed data's. Under the open console in a still
// mission of the same scenery the ship, below the console's panel, is
// steered by "a" (control 4, down) and by "l" (control 10, right) and not by
// the Down arrow (control 3), as the window's pictures show. In the same
// mission with mouse_sensitivity 0 in game.cfg the mouse's steering still
// returns to 0 after a move.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/support/game_run.h"

#ifndef VORTAXE_BINARY
#error "VORTAXE_BINARY names the game program"
#endif

namespace {

vtxtest::GameRunOptions Options() {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.runSeconds = 240;
    return options;
}

std::function<bool()> Logged(const vtxtest::GameRun& game, const std::string& text, size_t from) {
    return [&game, text, from]() { return game.Logged(text, from); };
}

TEST(GameKeysRun, OnTheNewGamePageTheNameTakesLettersAndDigitsAndF9AndF11Act) {
    vtxtest::GameRun game("game_keys_run_test", Options());
    ASSERT_TRUE(game.Ready());
    ASSERT_TRUE(game.Config("[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\nGrab_Input 0\n"));
    ASSERT_TRUE(game.Start()) << game.Log();
    size_t mark = game.WaitLog("- Level started.", 0, 120);
    ASSERT_NE(mark, std::string::npos) << game.Log();
    // The developer keys, switched on for this run from the console.
    ASSERT_TRUE(game.Press("grave", Logged(game, "Console opened", mark))) << game.Log();
    game.Type("master");
    game.Tap("minus");
    game.Type("of");
    game.Tap("minus");
    game.Type("universe 1");
    ASSERT_TRUE(game.Press("Return", Logged(game, "Console command: master_of_universe 1", mark)))
        << game.Log();
    ASSERT_TRUE(game.Press("grave", Logged(game, "Console closed", mark))) << game.Log();

    mark = game.LogMark();
    ASSERT_TRUE(game.Press("p", Logged(game, "- Menu open.", mark))) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("n", Logged(game, "- Menu page 'new game'.", mark))) << game.Log();
    for (int i = 0; i < 16; ++i)
        game.Tap("BackSpace");
    // q is the quake key and y the level's end with the menu hidden, 3 a
    // weapon set: here they are the name's.
    game.Type("Qy3");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("F9", Logged(game, "- Level data reloaded.", mark))) << game.Log();
    const std::string shot = game.UserFile("screenshots/sshot_0000.tga");
    ASSERT_TRUE(game.Press("F11", [&] { return vtxtest::FileExists(shot); })) << game.Log();
    EXPECT_FALSE(game.Logged("- Menu closed.", mark)) << game.Log();

    // The new game under the name typed, its first mission flown.
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", Logged(game, "- Briefing shown.", mark), 120)) << game.Log();
    ASSERT_TRUE(game.Logged("- Level file 'DATA\\LEVEL\\RIDGE\\lvl.txt' loaded.", mark))
        << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", Logged(game, "- Level started.", mark))) << game.Log();
    ASSERT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
    EXPECT_EQ(vtxtest::SaveValue(vtxtest::SaveLines(game.SavePath(0)), "hero_name"), "Qy3");
}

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

TEST(GameKeysRun, OverTheFailedScreenTheCommandTypedRunsAndTheScreenTakesNoKey) {
    vtxtest::GameRun game("game_keys_run_test", Options());
    ASSERT_TRUE(game.Ready());
    ASSERT_NO_FATAL_FAILURE(PutLostMission(game));
    ASSERT_TRUE(game.Config("[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\nGrab_Input 0\n"
                            "[DEBUG]\nstart_level DATA\\LEVEL\\LOST\\lvl.txt\n"));
    const auto logged = [&](const std::string& text, size_t from) {
        return Logged(game, text, from);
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

// A mission of the title's scenery that stands still (no scroll, no enemy),
// the ship starting at y 420, below the open console's panel (0 to 360).
void PutStillMission(const vtxtest::GameRun& game) {
    const std::string user = game.User();
    std::string level = vtxtest::ReadFile(vtxtest::SourceDir() + "/data/level/title/lvl.txt");
    const auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = level.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        level.replace(at, from.size(), to);
    };
    ASSERT_NO_FATAL_FAILURE(replace("id = TITLE", "id = KEYSSTILL"));
    ASSERT_NO_FATAL_FAILURE(
        replace("level_type = 2", "level_type = 0\nbriefing_key = 0\nhero_y = 420"));
    ASSERT_NO_FATAL_FAILURE(replace("scroll_speed = 30", "scroll_speed = 0"));
    ASSERT_NO_FATAL_FAILURE(replace("trigger_file = DATA\\LEVEL\\TITLE\\title_t.txt",
                                    "trigger_file = DATA\\LEVEL\\STILL\\still_t.txt"));
    ASSERT_NO_FATAL_FAILURE(replace("starter_file = DATA\\LEVEL\\TITLE\\title_st.txt",
                                    "starter_file = DATA\\LEVEL\\STILL\\still_st.txt"));
    game.PutFile(user, "data/level/still/lvl.txt", level);
    game.PutFile(user, "data/level/still/still_t.txt",
                 "[trigger = STILL]\n<scroll_speed = 0>\nspeed = 1000\n");
    game.PutFile(user, "data/level/still/still_st.txt", "t.STILL = 0, 0\n");
}

// The pixels of the box [x0, x1) x [y0, y1) that differ between two pictures.
int Changed(const vtxtest::WindowPicture& a, const vtxtest::WindowPicture& b, int x0, int y0,
            int x1, int y1) {
    if (a.w != b.w || a.h != b.h)
        return -1;
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(a.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(a.w, x1); ++x) {
            const vtxtest::Rgb p = a.Px(x, y), q = b.Px(x, y);
            n += abs(p.r - q.r) + abs(p.g - q.g) + abs(p.b - q.b) > 60 ? 1 : 0;
        }
    return n;
}

TEST(GameKeysRun, UnderTheOpenConsoleASteersTheShipAndTheDownArrowDoesNot) {
    vtxtest::GameRun game("game_keys_run_test", Options());
    ASSERT_TRUE(game.Ready());
    ASSERT_NO_FATAL_FAILURE(PutStillMission(game));
    ASSERT_TRUE(game.Config("[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\nGrab_Input 0\n"
                            "[DEBUG]\nstart_level DATA\\LEVEL\\STILL\\lvl.txt\n"));
    ASSERT_TRUE(game.Start()) << game.Log();
    const size_t started = game.WaitLog("- Level started.", 0, 120);
    ASSERT_NE(started, std::string::npos) << game.Log();
    ASSERT_TRUE(game.Press("grave", Logged(game, "Console opened", started))) << game.Log();

    // The ship at rest after its fly-in: two pictures a moment apart alike
    // below the panel but for the engine's flicker.
    constexpr int kBelowPanel = 370, kStartRowsEnd = 520;
    vtxtest::WindowPicture rest, later;
    ASSERT_TRUE(game.WaitFor(
        [&] {
            if (!game.Grab(rest))
                return false;
            usleep(300000);
            return game.Grab(later) && Changed(rest, later, 0, kBelowPanel, rest.w, rest.h) < 150;
        },
        60))
        << "the ship found no rest";
    game.Keep("at_rest");

    // Down with right: the frames that take the ship right leave it in its
    // rows.
    game.KeyDown("Down");
    game.KeyDown("l");
    vtxtest::WindowPicture right;
    const bool movedRight = game.WaitPicture(right, [&](const vtxtest::WindowPicture& p) {
        return Changed(rest, p, 450, kBelowPanel, p.w, kStartRowsEnd) > 200;
    });
    game.Keep("down_and_right");
    game.KeyUp("l");
    game.KeyUp("Down");
    ASSERT_TRUE(movedRight) << "l (control 10) did not steer the ship under the console";
    EXPECT_EQ(Changed(rest, right, 0, kStartRowsEnd, right.w, right.h), 0)
        << "the Down arrow (control 3) steered the ship under the console";

    // a: the ship goes down below its rows.
    game.KeyDown("a");
    vtxtest::WindowPicture down;
    const bool movedDown = game.WaitPicture(down, [&](const vtxtest::WindowPicture& p) {
        return Changed(rest, p, 0, kStartRowsEnd, p.w, p.h) > 200;
    });
    game.Keep("a");
    game.KeyUp("a");
    EXPECT_TRUE(movedDown) << "a (control 4) did not steer the ship under the console";

    ASSERT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
}

// Two pictures 300 ms apart alike below the open console's panel but for
// the engine's flicker: the ship at rest. The later of the two.
bool AtRest(vtxtest::GameRun& game, vtxtest::WindowPicture& rest, int seconds) {
    vtxtest::WindowPicture first;
    return game.WaitFor(
        [&] {
            if (!game.Grab(first))
                return false;
            usleep(300000);
            return game.Grab(rest) && Changed(first, rest, 0, 0, rest.w, rest.h) < 150;
        },
        seconds);
}

// mouse_sensitivity 0 in game.cfg is held at 1, its lowest working value, with
// the settings' line: a mouse move of 30 px up steers the ship up, and the
// steering then returns to 0, so that the ship the down key (control 4)
// brings back down stays there. At 0 the steering never returned, and
// pulled the ship back to the top.
TEST(GameKeysRun, AMouseSensitivityOfNoneStillLetsTheSteeringReturn) {
    vtxtest::GameRun game("game_keys_run_test", Options());
    ASSERT_TRUE(game.Ready());
    ASSERT_NO_FATAL_FAILURE(PutStillMission(game));
    ASSERT_TRUE(game.Config("[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\nGrab_Input 0\n"
                            "[OPTIONS]\nmouse_sensitivity 0\n"
                            "[DEBUG]\nstart_level DATA\\LEVEL\\STILL\\lvl.txt\n"));
    game.MoveTo(400, 450);
    ASSERT_TRUE(game.Start()) << game.Log();
    ASSERT_NE(game.WaitLog("- Level started.", 0, 120), std::string::npos) << game.Log();
    EXPECT_TRUE(game.Logged("Setting OPTIONS mouse_sensitivity = 0 is out of range (1 - "))
        << game.Log();
    vtxtest::WindowPicture rest;
    ASSERT_TRUE(AtRest(game, rest, 60)) << "the ship found no rest";
    game.Keep("at_rest");

    // 30 px up: the ship flies up and comes to rest.
    game.MoveTo(400, 420);
    vtxtest::WindowPicture up;
    ASSERT_TRUE(game.WaitPicture(up, [&](const vtxtest::WindowPicture& p) {
        return Changed(rest, p, 0, 0, p.w, p.h) > 400;
    })) << "the mouse did not steer the ship";
    ASSERT_TRUE(AtRest(game, up, 30)) << "the ship found no rest after the mouse";
    game.Keep("after_the_mouse");

    // Down (a) until the ship has left its place, then let go: it stays low.
    game.KeyDown("a");
    vtxtest::WindowPicture down;
    const bool moved = game.WaitPicture(down, [&](const vtxtest::WindowPicture& p) {
        return Changed(up, p, 0, 0, p.w, p.h) > 1500;
    });
    game.KeyUp("a");
    ASSERT_TRUE(moved) << "a (control 4) did not steer the ship";
    vtxtest::WindowPicture after;
    ASSERT_TRUE(AtRest(game, after, 30)) << "the ship found no rest after the key";
    game.Keep("after_the_key");
    EXPECT_GT(Changed(up, after, 0, 0, after.w, after.h), 400)
        << "the mouse's steering pulled the ship back up";

    ASSERT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
}

} // namespace
