// A campaign on the real vortaxe, as a player meets it. Across passes: the
// fortress, the last level of the first pass, from a game the player saved
// there in slot 1 (so that Continue Last offers it); the fortress won, the
// hangar of the campaign's end, then the next pass begins at the ridge at difficulty 2, and F10
// there keeps that pass; the next run's Continue Last goes on with the game F10 kept. Off the list:
// a level the console loads from outside the game list, lost, and tried again: the same level flies
// again, and slot 0 keeps the game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/level/level_progression.h"
#include "game/level/profile_save.h"
#include "game/state/game_state.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "tests/support/game_run.h"
#include "tests/support/level_setup.h"

#ifndef VORTAXE_BINARY
#error "VORTAXE_BINARY names the game program"
#endif

namespace {

constexpr int kFortress = 6; // the first pass's last level
constexpr const char* kRidgeLoaded = "- Level file 'DATA\\LEVEL\\RIDGE\\lvl.txt' loaded.\n";
constexpr const char* kFortressLoaded = "- Level file 'DATA\\LEVEL\\FORTRESS\\lvl.txt' loaded.\n";
constexpr const char* kEndHangarLoaded =
    "- Level file 'DATA\\LEVEL\\HANGAR\\end_lvl.txt' loaded.\n";
constexpr const char* kSecondPass = "- Diff: 2, HP factors: 175%";

// A game saved by the game's own writer from the packed data: a new game's
// hero at the fortress of the first pass at difficulty 1, in slot 0 and in
// slot 1 (the player's own save, which Continue Last loads).
void WriteGameAtTheFortress(const vtxtest::GameRun& game) {
    char cwd[1024];
    ASSERT_EQ(getcwd(cwd, sizeof cwd), cwd);
    ASSERT_EQ(chdir(VTX_SOURCE_DIR), 0);
    ASSERT_EQ(pkio_open_archive(VTX_SOURCE_DIR "/data/vtx.dat", -1), PKIO_OK);
    ASSERT_NO_FATAL_FAILURE(vtxtest::LoadLevelDefinitions());
    CHero* hero = new CHero();
    for (int d = 0; d < kHeroDevices; ++d) {
        hero->devices[d] = CreateShopItemByName(("D" + std::to_string(d)).c_str());
        ASSERT_NE(hero->devices[d], nullptr) << d;
        hero->devices[d]->state = ITEM_STATE_DEVICE;
    }
    g_Difficulty = 1;
    hero->NewGame(false);
    hero->score = 5150;
    g_LevelIndex = kFortress;
    g_GameLoop = 0;
    const std::string saves = game.User() + "/saves";
    mkdir(saves.c_str(), 0700);
    snprintf(g_SavesDir, sizeof g_SavesDir, "%s", saves.c_str());
    EXPECT_EQ(SaveHeroProfile(hero, 0, "AUTOSAVE", -1, -1), 0);
    EXPECT_EQ(SaveHeroProfile(hero, 1, "FORTRESS", -1, -1), 0);
    EXPECT_EQ(SaveHeroProfile(hero, kCheckPointSaveSlot, "CANCELED CHECKPOINT", -1, -1), 0);
    // The autosave of that game is the older of the two, as the player's
    // save after it leaves it.
    struct stat saved;
    ASSERT_EQ(stat(game.SavePath(1).c_str(), &saved), 0);
    const struct timespec before[2] = {{saved.st_mtim.tv_sec - 3600, 0},
                                       {saved.st_mtim.tv_sec - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, game.SavePath(0).c_str(), before, 0), 0);
    delete hero;
    g_Difficulty = 0;
    g_LevelIndex = 0;
    g_SavesDir[0] = '\0';
    vtxtest::FreeLevelDefinitions();
    pkio_close_all();
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(vtxtest::SaveValue(vtxtest::SaveLines(game.SavePath(1)), "level"), "6");
}

TEST(CampaignRun, F10InTheNextPassKeepsThePassAndContinueLastGoesOnWithIt) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.runSeconds = 280;
    vtxtest::GameRun game("campaign_run_test/next_pass", options);
    ASSERT_TRUE(game.Ready());
    const std::string config = "[MISC]\nstartup_wait 0\nlast_save 1\n[VIDEO]\nwindowed 1\n"
                               "Grab_Input 0\n[DEBUG]\nimmortal 1\n";
    ASSERT_TRUE(game.Config(config));
    ASSERT_NO_FATAL_FAILURE(WriteGameAtTheFortress(game));
    const auto logged = [&](const std::string& text, size_t from) {
        return [&game, text, from]() { return game.Logged(text, from); };
    };
    // The title's menu and Continue Last; the level it loads, from the log.
    const auto continueLast = [&](const std::string& level) {
        size_t mark = game.WaitLog("- Level started.", 0, 120);
        ASSERT_NE(mark, std::string::npos) << game.Log();
        ASSERT_TRUE(game.Press("Escape", logged("- Menu open.", mark))) << game.Log();
        mark = game.LogMark();
        ASSERT_TRUE(game.Press("c", logged("- Level file '", mark), 120)) << game.Log();
        ASSERT_NE(game.WaitLog("- Briefing shown.", mark, 120), std::string::npos) << game.Log();
        EXPECT_TRUE(game.Logged(level, mark)) << level << "\n" << game.Log().substr(mark);
    };

    // 1. The fortress from slot 1, won (the console's win), the statistics
    // screen left: the next pass begins at the ridge at difficulty 2.
    ASSERT_TRUE(game.Start()) << game.Log();
    ASSERT_NO_FATAL_FAILURE(continueLast(kFortressLoaded));
    size_t mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged("- Level started.", mark))) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("grave", logged("Console opened", mark))) << game.Log();
    // The console types its underscore with the minus key.
    for (const char* word : {"veni", "minus", "vidi", "minus", "vici"})
        word[0] == 'm' ? game.Tap(word) : game.Type(word);
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged("- Level won.", mark))) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("grave", logged("Console closed", mark))) << game.Log();
    ASSERT_NE(game.WaitLog("- Statistics screen shown.", mark, 120), std::string::npos)
        << game.Log();
    // The screen takes a key once its lines are in (half a second).
    game.WaitFor([] { return false; }, 2);
    // The hangar of the campaign's end, then the next pass.
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("space", logged(kEndHangarLoaded, mark), 120)) << game.Log();
    ASSERT_NE(game.WaitLog("- Menu open.", mark, 90), std::string::npos) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("n", logged(kRidgeLoaded, mark), 120)) << game.Log();
    EXPECT_TRUE(game.Logged(kSecondPass, mark)) << game.Log().substr(mark);
    ASSERT_NE(game.WaitLog("- Briefing shown.", mark, 120), std::string::npos) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged("- Level started.", mark))) << game.Log();

    // 2. F10: slot 0 holds the next pass at its first mission.
    ASSERT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
    const auto autosave = vtxtest::SaveLines(game.SavePath(0));
    EXPECT_EQ(vtxtest::SaveValue(autosave, "difficulty"), "2");
    EXPECT_EQ(vtxtest::SaveValue(autosave, "game_loop"), "1");
    EXPECT_EQ(vtxtest::SaveValue(autosave, "level"), "1");

    // 3. The next run's Continue Last: the ridge of the next pass, not the
    // fortress of the pass before.
    ASSERT_TRUE(game.Start()) << game.Log();
    ASSERT_NO_FATAL_FAILURE(continueLast(kRidgeLoaded));
    EXPECT_TRUE(game.Logged(kSecondPass)) << game.Log();
    EXPECT_FALSE(game.Logged(kFortressLoaded)) << game.Log();
    ASSERT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
}

TEST(CampaignRun, TryAgainOnALevelOutsideTheListFliesThatLevelAgain) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.runSeconds = 280;
    vtxtest::GameRun game("campaign_run_test/outside_the_list", options);
    ASSERT_TRUE(game.Ready());
    ASSERT_TRUE(game.Config("[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\nGrab_Input 0\n"
                            "[DEBUG]\nimmortal 1\n"));
    const auto logged = [&](const std::string& text, size_t from) {
        return [&game, text, from]() { return game.Logged(text, from); };
    };
    const std::string sampleLoaded = "- Level file 'DATA\\LEVEL\\sample\\lvl.txt' loaded.\n";
    const std::string titleLoaded = "- Level file 'DATA\\LEVEL\\TITLE\\lvl.txt' loaded.\n";

    // A new game: the ridge, whose start the level flow saves to slot 0.
    ASSERT_TRUE(game.Start()) << game.Log();
    size_t mark = game.WaitLog("- Level started.", 0, 120);
    ASSERT_NE(mark, std::string::npos) << game.Log();
    ASSERT_TRUE(game.Press("p", logged("- Menu open.", mark))) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("n", logged("- Menu page 'new game'.", mark))) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged(kRidgeLoaded, mark), 120)) << game.Log();
    ASSERT_NE(game.WaitLog("- Briefing shown.", mark, 120), std::string::npos) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged("- Level started.", mark))) << game.Log();
    ASSERT_TRUE(game.WaitFile(game.SavePath(0))) << game.Log();
    const auto started = vtxtest::SaveLines(game.SavePath(0));
    ASSERT_EQ(vtxtest::SaveValue(started, "level"), "1");

    // The sample level from the console, then its end as lost (its own
    // MISSION_END trigger, run from the console).
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("grave", logged("Console opened", mark))) << game.Log();
    mark = game.LogMark();
    game.Type("level sample");
    ASSERT_TRUE(game.Press("Return", logged("- Level started.", mark), 120)) << game.Log();
    ASSERT_TRUE(game.Logged(sampleLoaded, mark)) << game.Log();
    game.Type("trigger mission");
    game.Tap("minus");
    game.Type("end");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged("- Level lost.", mark))) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("grave", logged("Console closed", mark))) << game.Log();
    ASSERT_NE(game.WaitLog("- Failed screen shown.", mark, 120), std::string::npos) << game.Log();

    // Try again: the sample level loads and starts again, not the title.
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("space", logged("- Failed screen left: restart.", mark))) << game.Log();
    ASSERT_NE(game.WaitLog("- Level file '", mark, 120), std::string::npos) << game.Log();
    EXPECT_TRUE(game.Logged(sampleLoaded, mark)) << game.Log().substr(mark);
    EXPECT_FALSE(game.Logged(titleLoaded, mark)) << game.Log().substr(mark);
    ASSERT_NE(game.WaitLog("- Briefing shown.", mark, 120), std::string::npos) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged("- Level started.", mark))) << game.Log();
    game.Keep("tried_again");

    // F10 there: slot 0 keeps the campaign's game (a level outside the list
    // has no place a save could name).
    ASSERT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
    const auto kept = vtxtest::SaveLines(game.SavePath(0));
    EXPECT_EQ(vtxtest::SaveValue(kept, "level"), "1");
    EXPECT_EQ(vtxtest::SaveValue(kept, "difficulty"), vtxtest::SaveValue(started, "difficulty"));
}

} // namespace
