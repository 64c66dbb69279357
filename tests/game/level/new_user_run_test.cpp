// The whole game as a new user plays it, on the real vortaxe: a throw-away
// home, an empty working directory, the play command's data and OpenAL Soft's
// null backend, under a private Xvfb driven with xdotool. The intro is
// skipped, a new game started from the title's menu, the first mission flown
// to its end with fire held, the statistics screen left, an item bought in
// the hangar's shop and the game quit with F10. Each step presses once and
// waits for the game's log line; every step's picture is kept under
// test-artifacts/new_user_run_test/; the saves are read back with the game's
// own reader.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/pz_array.h"
#include "engine/pz_string.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/profile_save.h"
#include "platform/pkio.h"
#include "tests/support/game_run.h"

namespace {

using vtxtest::WindowPicture;
using Clock = std::chrono::steady_clock;

std::string Loaded(const std::string& level) {
    return "- Level file 'DATA\\LEVEL\\" + level + "\\lvl.txt' loaded.\n";
}

// The key lines of a save file through the game's scrambled-line reader.
std::vector<std::pair<std::string, std::string>> SaveLines(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> lines;
    CPZIniFile ini;
    if (ini.Open(path.c_str(), "NewUserRun") != 0)
        return lines;
    while (ini.ReadKey(true) > 0) {
        std::string key = ini.key;
        if (ini.keySuffix[0])
            key += std::string(".") + ini.keySuffix;
        lines.emplace_back(key, ini.value);
    }
    return lines;
}

// "item.NAME" lines of a save, counted by name; each value's level.
std::multimap<std::string, int> Items(const std::string& path) {
    std::multimap<std::string, int> items;
    for (const auto& l : SaveLines(path))
        if (l.first.compare(0, 5, "item.") == 0)
            items.emplace(l.first.substr(5), atoi(l.second.c_str()));
    return items;
}

TEST(NewUserRun, TitleMissionStatisticsHangarShopAndQuit) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.args = {};
    options.data = vtxtest::GameData::kSourceTree;
    options.emptyWorkDir = true;
    options.runSeconds = 480;
    vtxtest::GameRun game("new_user_run_test", options);
    ASSERT_TRUE(game.Ready());
    const auto logged = [&](const std::string& text, size_t from) {
        return [&game, text, from]() { return game.Logged(text, from); };
    };

    // 1. The intro movie plays in the new window; Space skips it.
    ASSERT_TRUE(game.Start()) << game.Log();
    ASSERT_NE(game.WaitLog("Video mode"), std::string::npos) << game.Log();
    game.Keep("01_intro");
    ASSERT_TRUE(game.Press("space", logged("[Main loop]", 0), 120)) << game.Log();
    ASSERT_TRUE(game.Logged(Loaded("TITLE"))) << game.Log();

    // 2. The title, once its scene has faded in; P opens its menu, N goes to
    //    the new-game page, Return is its Go.
    size_t mark = game.WaitLog("- Level started.", 0, 60);
    ASSERT_NE(mark, std::string::npos) << game.Log();
    game.Keep("02_title");
    ASSERT_TRUE(game.Press("p", logged("- Menu open.", mark))) << "no title menu";
    game.Keep("03_title_menu");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("n", logged("- Menu page 'new game'.", mark))) << "no new-game page";
    game.Keep("04_new_game");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged(Loaded("RIDGE"), mark), 120)) << game.Log();

    // 3. The mission's briefing picture waits for a key; then it is flown with
    //    the first fire key (left Ctrl) held until the mission ends.
    ASSERT_NE(game.WaitLog("- Briefing shown.", mark, 120), std::string::npos) << game.Log();
    game.Keep("05_briefing");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged("- Level started.", mark))) << "the briefing stayed";
    game.KeyDown("Control_L");
    const auto flying = Clock::now();
    bool missionShot = false;
    const bool ended = game.WaitFor(
        [&]() {
            // The README's mission picture: well into the flight, enemies about.
            if (!missionShot && Clock::now() - flying > std::chrono::seconds(27))
                missionShot = game.Keep("06_mission").w > 0;
            return game.Logged("- Level won.", mark) || game.Logged("- Level lost.", mark);
        },
        300);
    game.KeyUp("Control_L");
    ASSERT_TRUE(ended) << "the mission did not end";
    ASSERT_FALSE(game.Logged("- Level lost.", mark)) << "the mission was lost";

    // 4. The statistics screen, its lines slid in; Space leaves it for the hangar.
    ASSERT_NE(game.WaitLog("- Statistics screen shown.", mark, 90), std::string::npos)
        << game.Log();
    game.Keep("07_statistics");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("space", logged("- Statistics screen left.", mark)))
        << "the statistics screen stayed";
    ASSERT_NE(game.WaitLog(Loaded("HANGAR"), mark, 120), std::string::npos) << game.Log();

    // 5. The hangar: slot 0 was written on the way; the menu opens itself.
    const std::string save = game.SavePath(0);
    const std::string before = game.Base() + "/save_0_hangar.sav";
    ASSERT_TRUE(vtxtest::FileExists(save));
    ASSERT_TRUE(vtxtest::WriteFile(before, vtxtest::ReadFile(save)));
    ASSERT_NE(game.WaitLog("- Menu open.", mark, 90), std::string::npos) << game.Log();
    game.Keep("08_hangar");

    // The shop: F2 opens its first tab, a click on the third row (the tail
    // gun) shows the item, its Buy action buys it and leads back to the list.
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("F2", logged("- Menu page 'shop'", mark))) << "no shop page";
    game.Keep("09_shop");
    mark = game.LogMark();
    ASSERT_TRUE(game.Click(650, 280, logged("- Menu page 'item'.", mark))) << "no item page";
    game.Keep("10_item");
    mark = game.LogMark();
    ASSERT_TRUE(game.Click(760, 572, logged("- Menu page 'shop'", mark)))
        << "the Buy action did not lead back to the shop";
    game.Keep("11_bought");

    // 6. F10 quits: slot 0 is written again, the game ends well.
    ASSERT_TRUE(game.Press("F10", [&]() { return !game.Running(); }, 90)) << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
    const std::string log = game.Log();
    EXPECT_NE(log.find("- Exit code: 0.\n"), std::string::npos) << log;
    EXPECT_NE(log.compare(0, 1, "!"), 0) << log;
    EXPECT_EQ(log.find("\n!"), std::string::npos) << log;
    // The saves through the game's reader: the item is in the last one, and
    // its price is gone from the cash of the one written before the hangar.
    ASSERT_EQ(pkio_open_archive((vtxtest::SourceDir() + "/data/vtx.dat").c_str(), -1), PKIO_OK);
    ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0); // the item names
    ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
    ASSERT_EQ(LoadGameDefList(kGameDefListFile), 0);
    SaveFileSummary atHangar, atQuit;
    EXPECT_EQ(CheckSaveFile(before.c_str(), "NewUserRun", &atHangar), 0);
    EXPECT_EQ(CheckSaveFile(save.c_str(), "NewUserRun", &atQuit), 0);
    EXPECT_EQ(atQuit.level, atHangar.level);
    std::multimap<std::string, int> added = Items(save);
    for (const auto& had : Items(before)) {
        auto it = added.find(had.first);
        ASSERT_NE(it, added.end()) << "item " << had.first << " was lost";
        added.erase(it);
    }
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.begin()->first, "TAIL_GUN");
    const int type = FindShopItemTypeIndex(added.begin()->first.c_str());
    ASSERT_GE(type, 0);
    const int price = g_ShopItemTypes->items[type]->price[added.begin()->second];
    EXPECT_GT(price, 0);
    EXPECT_EQ(atHangar.cash - atQuit.cash, price)
        << "cash " << atHangar.cash << " before, " << atQuit.cash << " after";
    FreeGameDefLists();
    FreeGameDefPaths();
    FreeShopItemTypes();
    FreeExternalStrings();
    pkio_close_all();
}

} // namespace
