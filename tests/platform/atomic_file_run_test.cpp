// The player's own files beside every file the game writes, on the real
// vortaxe: a new user's first mission flown to its end (the hero made
// immortal by the settings' DEBUG switch, fire held), its statistics left,
// then F10 in the hangar. Every writer has written its file by then (each
// target is new or holds new text), and each of the player's files, however its name
// looks, is there as the player left it, also those beside the file a
// game.cfg link names in a folder of its own.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace {

std::string Loaded(const std::string& level) {
    return "- Level file 'DATA\\LEVEL\\" + level + "\\lvl.txt' loaded.\n";
}

TEST(PlayerFilesRun, EveryWritersNeighboursSurviveTheFirstMissionAndF10) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.args = {"-s"};
    options.emptyWorkDir = true;
    options.runSeconds = 600;
    vtxtest::GameRun game("atomic_file_run_test", options);
    ASSERT_TRUE(game.Ready());

    // game.cfg is a link to the player's own settings in a folder of theirs.
    const std::string own = game.Base() + "/own_settings";
    const std::string settings = game.PutFile(
        own, "vortaxe.cfg", "[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\n[DEBUG]\nimmortal 1\n");
    ASSERT_FALSE(settings.empty());
    ASSERT_TRUE(game.Config(""));
    ASSERT_EQ(unlink(game.UserFile("game.cfg").c_str()), 0);
    ASSERT_EQ(symlink(settings.c_str(), game.UserFile("game.cfg").c_str()), 0);
    // The editor's settings in the working directory, written back at the end.
    ASSERT_FALSE(game.PutFile(game.Work(), "Editor.ini", "[Misc]\ntile_pal 1\n").empty());

    // Each target the game writes, and the player's files beside it.
    const std::map<std::string, std::vector<std::string>> beside = {
        {game.UserFile("Data.ini"), {"Data.ini.backup", "Data.ini.old123"}},
        {settings, {"vortaxe.cfg.backup", "vortaxe.cfg.before", "vortaxe.cfg.Ab12Cd"}},
        {game.SavePath(0), {"save_0.sav.backup", "save_0.sav.copy01"}},
        {game.UserFile("saves/save_chp.sav"), {"save_chp.sav.backup", "save_chp.sav.before"}},
        {game.UserFile("saves/best.txt"), {"best.txt.backup", "best.txt.before"}},
        {game.Work() + "/Editor.ini", {"Editor.ini.backup", "Editor.ini.before"}},
    };
    std::map<std::string, std::string> mine;
    for (const auto& target : beside) {
        const std::string dir = target.first.substr(0, target.first.rfind('/'));
        for (const std::string& name : target.second) {
            const std::string path = dir + "/" + name;
            const std::string text = "the player's own " + name + "\n";
            ASSERT_EQ(game.PutFile(dir, name, text), path);
            mine[path] = text;
        }
    }
    // A game.cfg's own neighbours in the user directory too.
    for (const char* name : {"game.cfg.backup", "game.cfg.before"}) {
        const std::string text = std::string("the player's own ") + name + "\n";
        mine[game.PutFile(game.User(), name, text)] = text;
    }
    // Each target is new or changes: what was there before, if anything.
    std::map<std::string, std::string> before;
    for (const auto& target : beside)
        before[target.first] =
            vtxtest::FileExists(target.first) ? vtxtest::ReadFile(target.first) : "(none)";

    const auto logged = [&](const std::string& text, size_t from) {
        return [&game, text, from]() { return game.Logged(text, from); };
    };
    ASSERT_TRUE(game.Start()) << game.Log();
    ASSERT_NE(game.WaitLog("[Main loop]", 0, 180), std::string::npos) << game.Log();
    size_t mark = game.WaitLog("- Level started.", 0, 60);
    ASSERT_NE(mark, std::string::npos) << game.Log();
    ASSERT_TRUE(game.Press("p", logged("- Menu open.", mark))) << "no title menu";
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("n", logged("- Menu page 'new game'.", mark))) << "no new-game page";
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged(Loaded("RIDGE"), mark), 120)) << game.Log();

    // The first mission to its end, fire held.
    ASSERT_NE(game.WaitLog("- Briefing shown.", mark, 120), std::string::npos) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged("- Level started.", mark))) << "the briefing stayed";
    game.KeyDown("Control_L");
    const bool ended = game.WaitFor(
        [&]() { return game.Logged("- Level won.", mark) || game.Logged("- Level lost.", mark); },
        300);
    game.KeyUp("Control_L");
    ASSERT_TRUE(ended) << "the mission did not end";
    ASSERT_FALSE(game.Logged("- Level lost.", mark)) << game.Log();
    ASSERT_NE(game.WaitLog("- Statistics screen shown.", mark, 90), std::string::npos)
        << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("space", logged("- Statistics screen left.", mark)))
        << "the statistics screen stayed";
    ASSERT_NE(game.WaitLog(Loaded("HANGAR"), mark, 120), std::string::npos) << game.Log();
    ASSERT_NE(game.WaitLog("- Menu open.", mark, 90), std::string::npos) << game.Log();

    // F10 saves and quits.
    ASSERT_TRUE(game.Press(
        "F10", [&]() { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;

    for (const auto& target : beside) {
        SCOPED_TRACE(target.first);
        ASSERT_TRUE(vtxtest::FileExists(target.first)) << "not written";
        EXPECT_NE(vtxtest::ReadFile(target.first), before[target.first])
            << "its writer did not write it";
    }
    struct stat link;
    ASSERT_EQ(lstat(game.UserFile("game.cfg").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link itself was replaced";
    for (const auto& file : mine)
        EXPECT_EQ(vtxtest::ReadFile(file.first), file.second) << file.first << " was lost";
}

} // namespace
