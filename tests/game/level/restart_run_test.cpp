// A new game's first mission restarted three times while its guns fire, on
// the real vortaxe as a new user plays it: from a fresh home, and from a home
// whose slot 0 and checkpoint save hold an earlier campaign (the Falcon,
// 4040 points). Each restart loads the level anew, which frees the weapon
// definitions the hero fired with; the game plays on without a sanitizer
// report, and the hero after the last restart is the one this campaign
// began with: no points and the first ship, as the autosave F10 writes
// then shows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ini_file.h"
#include "engine/pz_array.h"
#include "engine/pz_string.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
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

constexpr int kRestarts = 3;
constexpr int kFireSeconds = 3;

std::string Loaded(const std::string& level) {
    return "- Level file 'DATA\\LEVEL\\" + level + "\\lvl.txt' loaded.\n";
}

int ModelIndex(const char* name) {
    for (int i = 0; g_HeroModels && i < g_HeroModels->count; ++i)
        if (g_HeroModels->items[i]->name && strcmp(g_HeroModels->items[i]->name->text, name) == 0)
            return i;
    return -1;
}

// An earlier campaign in the user's saves, written by the game's own writer
// from the packed data's ship models and items: a new game's hero moved to
// the Falcon with 4040 points on the first mission, in slot 0 and as the
// checkpoint save.
void WriteEarlierCampaign(const vtxtest::GameRun& game) {
    char cwd[1024];
    ASSERT_EQ(getcwd(cwd, sizeof cwd), cwd);
    ASSERT_EQ(chdir(VTX_SOURCE_DIR), 0);
    ASSERT_EQ(pkio_open_archive(VTX_SOURCE_DIR "/data/vtx.dat", -1), PKIO_OK);
    ASSERT_NO_FATAL_FAILURE(vtxtest::LoadLevelDefinitions());
    const int falcon = ModelIndex("Falcon");
    ASSERT_GT(falcon, 0);
    CHero* hero = new CHero();
    // The device items CHero::Init makes (without its pictures).
    for (int d = 0; d < kHeroDevices; ++d) {
        hero->devices[d] = CreateShopItemByName(("D" + std::to_string(d)).c_str());
        ASSERT_NE(hero->devices[d], nullptr) << d;
        hero->devices[d]->state = ITEM_STATE_DEVICE;
    }
    g_Difficulty = 1;
    hero->NewGame(false);
    hero->model = g_HeroModels->items[falcon];
    hero->score = 4040;
    g_LevelIndex = 1;
    g_GameLoop = 0;
    const std::string saves = game.User() + "/saves";
    mkdir(saves.c_str(), 0700);
    snprintf(g_SavesDir, sizeof g_SavesDir, "%s", saves.c_str());
    EXPECT_EQ(SaveHeroProfile(hero, 0, "EARLIER", -1, -1), 0);
    EXPECT_EQ(SaveHeroProfile(hero, kCheckPointSaveSlot, "CANCELED CHECKPOINT", -1, -1), 0);
    delete hero;
    vtxtest::FreeLevelDefinitions();
    pkio_close_all();
    ASSERT_EQ(chdir(cwd), 0);
    const auto earlier = vtxtest::SaveLines(game.SavePath(0));
    ASSERT_EQ(vtxtest::SaveValue(earlier, "score"), "4040");
    ASSERT_EQ(vtxtest::SaveValue(earlier, "ship_model"), std::to_string(falcon));
}

class RestartRun : public ::testing::TestWithParam<bool> {};

TEST_P(RestartRun, ANewGameRestartedWhileFiringStartsAsTheCampaignBegan) {
    const bool earlier = GetParam();
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.runSeconds = 280;
    vtxtest::GameRun game(std::string("restart_run_test/") + (earlier ? "earlier" : "fresh"),
                          options);
    ASSERT_TRUE(game.Ready());
    // Immortal, so that no hit ends a mission before its restart.
    ASSERT_TRUE(game.Config("[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\nGrab_Input 0\n"
                            "[DEBUG]\nimmortal 1\n"));
    if (earlier) {
        ASSERT_NO_FATAL_FAILURE(WriteEarlierCampaign(game));
    }
    const auto logged = [&](const std::string& text, size_t from) {
        return [&game, text, from]() { return game.Logged(text, from); };
    };
    // The mission's briefing, then its start with Return.
    const auto begin = [&](size_t from) {
        ASSERT_NE(game.WaitLog("- Briefing shown.", from, 120), std::string::npos) << game.Log();
        const size_t mark = game.LogMark();
        ASSERT_TRUE(game.Press("Return", logged("- Level started.", mark))) << game.Log();
    };

    // The title's menu, its new-game page and Go.
    ASSERT_TRUE(game.Start()) << game.Log();
    size_t mark = game.WaitLog("- Level started.", 0, 120);
    ASSERT_NE(mark, std::string::npos) << game.Log();
    ASSERT_TRUE(game.Press("p", logged("- Menu open.", mark))) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("n", logged("- Menu page 'new game'.", mark))) << game.Log();
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged(Loaded("RIDGE"), mark), 120)) << game.Log();
    ASSERT_NO_FATAL_FAILURE(begin(mark));

    // Fire held, then Esc's menu and its restart.
    for (int r = 0; r < kRestarts; ++r) {
        SCOPED_TRACE(r);
        game.KeyDown("Control_L");
        game.WaitFor([] { return false; }, kFireSeconds);
        game.KeyUp("Control_L");
        ASSERT_TRUE(game.Running()) << game.Result().err;
        mark = game.LogMark();
        ASSERT_TRUE(game.Press("Escape", logged("- Menu open.", mark))) << game.Log();
        mark = game.LogMark();
        ASSERT_TRUE(game.Press("r", logged(Loaded("RIDGE"), mark), 120)) << game.Log();
        ASSERT_NO_FATAL_FAILURE(begin(mark));
    }
    game.Keep("restarted");

    // F10 at once: the autosave holds the hero the last restart gave.
    ASSERT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
    EXPECT_FALSE(game.Logged("Unable to load hero")) << game.Log();
    const auto autosave = vtxtest::SaveLines(game.SavePath(0));
    ASSERT_FALSE(autosave.empty());
    EXPECT_EQ(vtxtest::SaveValue(autosave, "score"), "0");
    EXPECT_EQ(vtxtest::SaveValue(autosave, "ship_model"), "0");
    EXPECT_EQ(vtxtest::SaveValue(autosave, "level"), "1");
}

INSTANTIATE_TEST_SUITE_P(Homes, RestartRun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "EarlierCampaignInSlot0" : "FreshUser");
                         });

} // namespace
