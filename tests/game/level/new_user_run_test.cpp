// The whole game as a new user plays it, on the real vortaxe: a throw-away
// home, an empty working directory, the play command's data and OpenAL Soft's
// null backend, under a private Xvfb driven with xdotool. The intro is
// skipped, a new game started from the title's menu, the first mission flown
// to its end with fire held, the statistics screen left, an item bought in
// the hangar's shop and the game quit with F10. Every step's picture is read
// from the X server and kept under test-artifacts/new_user_run_test/; the
// saves are read back with the game's own reader.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/pz_array.h"
#include "engine/pz_string.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/profile_save.h"
#include "platform/pkio.h"
#include "tests/support/test_env.h"
#include "tests/support/x_window.h"

namespace {

using vtxtest::GrabWindow;
using vtxtest::WindowPicture;
using Clock = std::chrono::steady_clock;

int Red(uint32_t p) {
    return (p >> 16) & 0xff;
}
int Green(uint32_t p) {
    return (p >> 8) & 0xff;
}
int Blue(uint32_t p) {
    return p & 0xff;
}
bool Near(uint32_t p, int r, int g, int b, int tolerance) {
    return abs(Red(p) - r) <= tolerance && abs(Green(p) - g) <= tolerance &&
           abs(Blue(p) - b) <= tolerance;
}
bool White(uint32_t p) {
    return Red(p) > 170 && Green(p) > 170 && Blue(p) > 170;
}
bool PaleYellow(uint32_t p) {
    return Red(p) > 215 && Green(p) > 215 && Blue(p) > 150 && Blue(p) < 235;
}

template <class F> int CountPixels(const WindowPicture& pic, int x0, int y0, int x1, int y1, F f) {
    int n = 0;
    for (int y = y0; y < y1 && y < pic.h; ++y)
        for (int x = x0; x < x1 && x < pic.w; ++x)
            n += f(pic.At(x, y)) ? 1 : 0;
    return n;
}

// The flat marker squares of the screens (scripts/make_screens.py and
// scripts/make_menu_pictures.py list them).
bool TitleMenu(const WindowPicture& p) {
    return Near(p.At(781, 39), 255, 200, 0, 6) && Near(p.At(776, 34), 255, 200, 0, 6);
}
bool HangarMenu(const WindowPicture& p) {
    return Near(p.At(790, 13), 0, 255, 64, 6);
}
bool StatsScreen(const WindowPicture& p) {
    const uint32_t c = p.At(792, 8);
    return Red(c) < 60 && Green(c) > 160 && Blue(c) > 200;
}
bool FailedScreen(const WindowPicture& p) {
    const uint32_t c = p.At(792, 8);
    return Red(c) > 200 && Green(c) < 90 && Blue(c) > 150;
}
// The briefing prompt in white along the loading picture's bottom edge.
bool BriefingPrompt(const WindowPicture& p) {
    return CountPixels(p, 250, 565, 550, 598, White) > 50;
}
// The title's scene between its movie bars, past the loading picture.
bool TitleScene(const WindowPicture& p) {
    return CountPixels(p, 0, 0, 800, 60, [](uint32_t c) { return c != 0; }) == 0 &&
           CountPixels(p, 0, 80, 800, 520, [](uint32_t c) { return c != 0; }) > 100000;
}
// The item page's action row: "Back" in white at its left.
bool ItemPage(const WindowPicture& p) {
    return CountPixels(p, 560, 560, 630, 585, White) > 40;
}
bool AllBlack(const WindowPicture& p) {
    for (uint32_t px : p.px)
        if (px != 0)
            return false;
    return true;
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

class NewUserRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb_ = new vtxtest::XvfbServer();
        xvfbUp_ = xvfb_->Start(1024, 768);
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(xvfbUp_) << "Xvfb did not start";
        base_ = vtxtest::MakeTempDir("new_user");
        ASSERT_FALSE(base_.empty());
        home_ = base_ + "/home";
        work_ = base_ + "/work";
        user_ = home_ + "/.tfp/vort";
        ASSERT_EQ(mkdir(home_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(work_.c_str(), 0755), 0);
        shots_ = vtxtest::BinaryDir() + "/test-artifacts/new_user_run_test";
        ASSERT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", shots_}).status, 0);
    }
    void TearDown() override {
        if (run_.valid()) {
            // A failed step leaves the game running: F10 ends it, the timeout otherwise.
            for (int i = 0; i < 20 && run_.wait_for(std::chrono::milliseconds(500)) ==
                                          std::future_status::timeout;
                 ++i)
                Key("F10");
            run_.get();
        }
        if (HasFailure())
            vtxtest::WriteFile(shots_ + "/game.log", Log());
        vtxtest::RemoveTree(base_);
    }

    // The game as the play command starts it: the bundled data, sound on
    // (OpenAL Soft's null backend), a user of its own.
    void Start() {
        std::vector<std::string> env = xvfb_->Env();
        for (const std::string& e : vtxtest::FakeUserEnv(home_))
            env.push_back(e);
        for (const std::string& e : vtxtest::NullAudioEnv())
            env.push_back(e);
        env.push_back("VORT_DATA=" + vtxtest::SourceDir());
        const std::vector<std::string> argv = {VORTAXE_BINARY};
        run_ = std::async(std::launch::async, [this, argv, env]() {
            return vtxtest::RunProcess(argv, env, work_, kRunSeconds);
        });
    }
    bool Running() {
        return run_.valid() && run_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
    }
    std::string Log() const { return vtxtest::ReadFile(user_ + "/game.log"); }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    static std::string Loaded(const std::string& level) {
        return "- Level file 'DATA\\LEVEL\\" + level + "\\lvl.txt' loaded.\n";
    }

    // Polls until done() holds or the game ends, for up to seconds.
    bool WaitFor(const std::function<bool()>& done, int seconds) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            if (done())
                return true;
            if (!Running())
                return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    bool WaitForWindow() {
        return WaitFor(
            [this]() {
                id_ = vtxtest::XdoTool(xvfb_->Display(),
                                       {"search", "--onlyvisible", "--name", "^Vortaxe"}, 5);
                return !id_.empty();
            },
            120);
    }
    bool Grab(WindowPicture& pic) {
        return !id_.empty() && GrabWindow(xvfb_->Display(), id_, pic) && pic.w >= 800 &&
               pic.h >= 600;
    }
    // Polls the window's picture until holds(picture), for up to seconds.
    bool WaitForPicture(WindowPicture& pic, const std::function<bool(const WindowPicture&)>& holds,
                        int seconds) {
        return WaitFor([&]() { return Grab(pic) && holds(pic); }, seconds);
    }
    // Presses key (held for a few frames) and waits for its effect; the press
    // is repeated only while the effect is absent after a generous wait.
    bool PressUntil(const std::string& key, const std::function<bool()>& effect, int tries = 4,
                    int seconds = 10) {
        for (int i = 0; i < tries; ++i) {
            Key(key);
            if (WaitFor(effect, seconds))
                return true;
        }
        return false;
    }
    void Key(const std::string& key) {
        if (!id_.empty())
            vtxtest::XdoTool(xvfb_->Display(), {"windowfocus", "--sync", id_, "keydown", key,
                                                "sleep", "0.2", "keyup", key});
    }
    void Xdo(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"windowfocus", "--sync", id_};
        all.insert(all.end(), args.begin(), args.end());
        vtxtest::XdoTool(xvfb_->Display(), all);
    }
    // Moves the pointer onto the window's point, then clicks when asked.
    void Pointer(int x, int y, bool click) {
        // Two moves: the menu takes hover from a pointer that moved.
        Xdo({"mousemove", "--window", id_, std::to_string(x + 3), std::to_string(y + 2), "sleep",
             "0.2", "mousemove", "--window", id_, std::to_string(x), std::to_string(y), "sleep",
             "0.3"});
        if (click)
            Xdo({"mousedown", "1", "sleep", "0.15", "mouseup", "1"});
    }
    // Keeps the picture as test-artifacts/new_user_run_test/NAME.ppm.
    void Keep(const WindowPicture& pic, const std::string& name) {
        std::string ppm = "P6\n" + std::to_string(pic.w) + " " + std::to_string(pic.h) + "\n255\n";
        ppm.reserve(ppm.size() + pic.px.size() * 3);
        for (uint32_t p : pic.px) {
            ppm += char(Red(p));
            ppm += char(Green(p));
            ppm += char(Blue(p));
        }
        vtxtest::WriteFile(shots_ + "/" + name + ".ppm", ppm);
    }
    void KeepNow(const std::string& name) {
        WindowPicture pic;
        if (Grab(pic))
            Keep(pic, name);
    }

    static constexpr int kRunSeconds = 420;
    static vtxtest::XvfbServer* xvfb_;
    static bool xvfbUp_;
    std::string base_, home_, work_, user_, shots_, id_;
    std::future<vtxtest::ProcessResult> run_;
};

vtxtest::XvfbServer* NewUserRun::xvfb_ = nullptr;
bool NewUserRun::xvfbUp_ = false;

TEST_F(NewUserRun, TitleMissionStatisticsHangarShopAndQuit) {
    ASSERT_NO_FATAL_FAILURE(Start());
    WindowPicture pic;

    // 1. The intro movie plays in the new window; Space skips it.
    ASSERT_TRUE(WaitForWindow()) << Log();
    ASSERT_TRUE(WaitFor([&]() { return Logged("[Main loop]") || (Grab(pic) && !AllBlack(pic)); },
                        60))
        << Log();
    if (!Logged("[Main loop]"))
        Keep(pic, "01_intro");
    ASSERT_TRUE(PressUntil("space", [&]() { return Logged("[Main loop]"); }, 4, 15)) << Log();
    ASSERT_TRUE(Logged(Loaded("TITLE"))) << Log();

    // 2. The title; P opens its menu, N goes to the new-game page, Return is its Go.
    ASSERT_TRUE(WaitForPicture(pic, TitleScene, 30)) << "no title scene";
    Keep(pic, "02_title");
    ASSERT_TRUE(PressUntil("p", [&]() { return Grab(pic) && TitleMenu(pic); })) << "no title menu";
    Keep(pic, "03_title_menu");
    ASSERT_TRUE(PressUntil("n", [&]() { return Grab(pic) && !TitleMenu(pic) && ItemPage(pic); }))
        << "no new-game page";
    Keep(pic, "04_new_game");
    // Go closes the menu and loads the mission; Return again would be the briefing's key.
    ASSERT_TRUE(PressUntil("Return", [&]() {
        return Logged(Loaded("RIDGE")) || (Grab(pic) && !ItemPage(pic));
    })) << "the new-game page stayed";
    ASSERT_TRUE(WaitFor([&]() { return Logged(Loaded("RIDGE")); }, 120)) << Log();

    // 3. The mission's briefing picture waits for a key; then it is flown with
    //    the first fire key (left Ctrl) held until the statistics screen.
    ASSERT_TRUE(WaitForPicture(pic, BriefingPrompt, 60)) << "no briefing prompt";
    Keep(pic, "05_briefing");
    ASSERT_TRUE(PressUntil("Return", [&]() { return Grab(pic) && !BriefingPrompt(pic); }))
        << "the briefing did not end";
    Xdo({"keydown", "Control_L"});
    const auto flying = Clock::now();
    bool missionShot = false;
    const bool ended = WaitFor(
        [&]() {
            if (!Grab(pic))
                return false;
            // The README's mission picture: well into the flight, enemies about.
            if (!missionShot && Clock::now() - flying > std::chrono::seconds(27)) {
                Keep(pic, "06_mission");
                missionShot = true;
            }
            return StatsScreen(pic) || FailedScreen(pic);
        },
        240);
    Xdo({"keyup", "Control_L"});
    Keep(pic, "07_mission_end");
    ASSERT_TRUE(ended) << "the mission did not end";
    ASSERT_FALSE(FailedScreen(pic)) << "the mission was lost";

    // 4. The statistics screen, its lines slid in; Space leaves it for the hangar.
    ASSERT_TRUE(WaitForPicture(
        pic,
        [](const WindowPicture& p) {
            return StatsScreen(p) && CountPixels(p, 0, 95, 311, 390, PaleYellow) > 300 &&
                   CountPixels(p, 110, 410, 300, 440, PaleYellow) > 20;
        },
        30))
        << "no statistics lines";
    Keep(pic, "07_statistics");
    // Space again in the hangar would press its menu's first button.
    ASSERT_TRUE(PressUntil("space", [&]() {
        return Logged(Loaded("HANGAR")) || (Grab(pic) && !StatsScreen(pic));
    })) << "the statistics screen stayed";
    ASSERT_TRUE(WaitFor([&]() { return Logged(Loaded("HANGAR")); }, 120)) << Log();

    // 5. The hangar: slot 0 was written on the way; the menu opens itself.
    const std::string save = user_ + "/saves/save_0.sav";
    const std::string before = base_ + "/save_0_hangar.sav";
    ASSERT_TRUE(vtxtest::FileExists(save));
    ASSERT_TRUE(vtxtest::WriteFile(before, vtxtest::ReadFile(save)));
    if (!WaitForPicture(pic, HangarMenu, 30)) {
        ASSERT_TRUE(PressUntil("p", [&]() { return Grab(pic) && HangarMenu(pic); }))
            << "no hangar menu";
    }
    Keep(pic, "08_hangar");

    // The shop: F2 opens its first tab (the logo strip goes), a click on the
    // third row (the tail gun) shows the item, its Buy action buys it and
    // leads back to the list.
    ASSERT_TRUE(PressUntil("F2", [&]() { return Grab(pic) && HangarMenu(pic) && !TitleMenu(pic); }))
        << "no shop page";
    Keep(pic, "09_shop");
    bool shown = false;
    for (int i = 0; i < 4 && !shown; ++i) {
        Pointer(650, 280, true);
        shown = WaitForPicture(pic, ItemPage, 10);
    }
    ASSERT_TRUE(shown) << "no item page";
    Keep(pic, "10_item");
    bool bought = false;
    for (int i = 0; i < 4 && !bought; ++i) {
        Pointer(760, 572, true);
        bought = WaitForPicture(
            pic, [](const WindowPicture& p) { return HangarMenu(p) && !ItemPage(p); }, 10);
    }
    ASSERT_TRUE(bought) << "the Buy action did not lead back to the shop";
    Keep(pic, "11_bought");

    // 6. F10 quits: slot 0 is written again, the game ends well.
    ASSERT_TRUE(PressUntil("F10", [&]() { return !Running(); }, 3, 30)) << Log();
    const vtxtest::ProcessResult r = run_.get();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = Log();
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
