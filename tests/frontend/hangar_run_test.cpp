// End-to-end runs of the real vortaxe binary in the campaign's first hangar
// under a private Xvfb, driven by xdotool: the shop (buy, upgrade, downgrade,
// sell), the hangar panels (cargo bay, weapon slots, weapon sets, devices,
// ship change) and the ATARIX terminal (cracks and Tetrix). Each run starts
// from a save that this process writes with the game's own writer
// (CHero::SaveProfile) and that the title menu's Continue loads ("last_save"
// in the settings); F10 in the hangar writes slot 0, which this process reads
// back with the game's reader (CHero::LoadProfile). The window's pictures are
// kept under test-artifacts/hangar_run_test/<test>/.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/external_text.h"
#include "engine/pz_list.h"
#include "engine/text_utils.h"
#include "game/state/game_state.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/level_progression.h"
#include "game/level/profile_save.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "tests/support/test_env.h"
#include "tests/support/x_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using vtxtest::WindowPicture;

constexpr int kSlot = 3;        // the save slot each run starts from
constexpr int kHangarLevel = 2; // the campaign's first hangar
constexpr int kWindowW = 800, kWindowH = 600;
constexpr int kS = 550; // the menu panel's left edge when open

struct Rgb {
    int r, g, b;
};

Rgb ColourAt(const WindowPicture& p, int x, int y) {
    const uint32_t v = p.At(x, y);
    return {int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)};
}

bool Near(const Rgb& c, const Rgb& want, int tolerance) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

// The count of pixels in the box whose colour passes the test.
int CountIn(const WindowPicture& p, int x0, int y0, int x1, int y1,
            const std::function<bool(const Rgb&)>& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(ColourAt(p, x, y)))
                ++n;
    return n;
}

bool Reddish(const Rgb& c) {
    return c.r > 120 && c.g < 60 && c.b < 60;
}
bool Yellowish(const Rgb& c) {
    return c.r > 180 && c.g > 180 && c.b < 170;
}
bool Bright(const Rgb& c) {
    return c.r > 200 && c.g > 200 && c.b > 150;
}
// Text on the terminal's screen, and its coloured marks.
bool Dark(const Rgb& c) {
    return c.r < 90 && c.g < 90 && c.b < 90;
}
bool Mark(const Rgb& c) {
    return (c.r > 200 && c.g < 80) || (c.g > 200 && c.b < 80 && c.r < 120) ||
           (c.r > 200 && c.g > 200 && c.b < 80);
}
// The Falcon's red hull and the Hawk's grey one.
bool RedHull(const Rgb& c) {
    return c.r > 120 && c.g < 90 && c.b < 90;
}
bool GreyHull(const Rgb& c) {
    return std::abs(c.r - c.g) < 15 && std::abs(c.g - c.b) < 20 && c.r > 120;
}
// The keeper's skin and the like.
bool Skin(const Rgb& c) {
    return c.r > 150 && c.g > 90 && c.b < 130 && !(c.r > 180 && c.g > 180);
}

// A box of the window as it was, to see a change in.
struct Patch {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<uint32_t> px;
    static Patch Of(const WindowPicture& p, int x0, int y0, int x1, int y1) {
        Patch out{x0, y0, x1, y1, {}};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                out.px.push_back(p.At(x, y));
        return out;
    }
    bool DiffersIn(const WindowPicture& p) const {
        size_t i = 0;
        int changed = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (p.At(x, y) != px[i++])
                    ++changed;
        return changed > 4;
    }
};

// The hangar's marker square, with the menu open in the hangar.
bool HangarShown(const WindowPicture& p) {
    return Near(ColourAt(p, 790, 13), {0, 255, 64}, 24);
}

// The logo strip's marker square of the title menu's button pages.
bool TitleMenuShown(const WindowPicture& p) {
    return Near(ColourAt(p, 781, 39), {255, 200, 0}, 24);
}

// The item page's action row: a Back label at its left (the hangar page's
// "End campaign" starts further right, the shop page has none).
bool ItemPageShown(const WindowPicture& p) {
    return CountIn(p, 562, 562, 605, 584, Bright) > 40;
}
// The shop list: the keeper in its TV, no action row.
bool ShopShown(const WindowPicture& p) {
    return CountIn(p, 572, 52, 634, 132, Skin) > 150 && !ItemPageShown(p);
}

class HangarRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb_ = new vtxtest::XvfbServer();
        xvfbUp_ = xvfb_->Start(1024, 768);
        // The item types, ship models and game definitions the save writer
        // and reader look names up in, from the packed data.
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
        ASSERT_EQ(pkio_open_archive((vtxtest::SourceDir() + "/data/vtx.dat").c_str(), -1), PKIO_OK);
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
        ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0);
        ASSERT_EQ(LoadGameDefList(kGameDefListFile), 0);
    }
    static void TearDownTestSuite() {
        FreeGameDefLists();
        FreeGameDefPaths();
        FreeHeroModels();
        FreeShopItemTypes();
        FreeExternalStrings();
        pkio_close_all();
        delete xvfb_;
        xvfb_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(xvfbUp_);
        base_ = vtxtest::MakeTempDir("hangar_run");
        home_ = base_ + "/home";
        user_ = home_ + "/.tfp/vort";
        ASSERT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", user_ + "/saves"}).status, 0);
        chmod((home_ + "/.tfp").c_str(), 0700);
        chmod(user_.c_str(), 0700);
        chmod((user_ + "/saves").c_str(), 0700);
        snprintf(g_SavesDir, sizeof g_SavesDir, "%s", (user_ + "/saves").c_str());
        artifacts_ = vtxtest::BinaryDir() + "/test-artifacts/hangar_run_test/" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
        vtxtest::RunProcess({"/bin/rm", "-rf", artifacts_});
        vtxtest::RunProcess({"/bin/mkdir", "-p", artifacts_});
    }
    void TearDown() override {
        if (run_.valid()) {
            // A run that failed half way: end the game.
            for (int i = 0; i < 20 && run_.wait_for(std::chrono::milliseconds(500)) !=
                                          std::future_status::ready;
                 ++i)
                Key("F10");
            run_.wait();
        }
        vtxtest::RunProcess({"/bin/cp", user_ + "/game.log", artifacts_ + "/game.log"});
        g_SavesDir[0] = '\0';
        vtxtest::RemoveTree(base_);
    }

    // --- the save ---

    // A hero as a new game makes it: the Hawk, its base devices, the
    // daisy cutter mounted, in the first hangar.
    static std::unique_ptr<CHero> NewHero() {
        std::unique_ptr<CHero> h(new CHero());
        h->items = new CPZList<CShopItem>();
        for (int d = 0; d < kHeroDevices; ++d) {
            h->devices[d] = CreateShopItemByName(("D" + std::to_string(d)).c_str());
            if (h->devices[d])
                h->devices[d]->state = ITEM_STATE_DEVICE;
        }
        for (CWeaponSet*& set : h->weapon_sets)
            set = new CWeaponSet();
        h->NewGame(false);
        return h;
    }
    static CShopItem* Own(CHero* h, const char* type, int level = 0) {
        CShopItem* item = CreateShopItemByName(type);
        if (!item)
            return nullptr;
        item->level = level;
        item->state = ITEM_STATE_CARGO;
        h->items->Add(item, true);
        return item;
    }
    // Writes the hero into the start slot with the game's writer.
    void WriteSave(CHero* h) {
        g_GameLoop = 0;
        g_Difficulty = 1;
        g_LevelIndex = kHangarLevel;
        ASSERT_EQ(h->SaveProfile(kSlot, "Hangar run", -1, -1), 0);
        SaveFileSummary summary;
        ASSERT_EQ(CheckSaveFile(SaveSlotPath(kSlot).c_str(), "HangarRun", &summary), 0);
        ASSERT_EQ(summary.level, kHangarLevel);
    }
    // Slot 0 as the game's reader takes it into a fresh hero.
    std::unique_ptr<CHero> ReadAutosave() {
        std::unique_ptr<CHero> h = NewHero();
        if (h->LoadProfile(SaveSlotPath(0).c_str(), false) != 0)
            return nullptr;
        return h;
    }
    // Inventory positions of a weapon set's slots, -1 empty, without the
    // empty tail.
    static std::vector<int> Mounted(const CHero& h, int set) {
        std::vector<int> out;
        const CWeaponSet* ws = h.weapon_sets[set];
        for (int j = 0; ws && j < ws->slots.count; ++j) {
            int index = -1, k = 0;
            for (const CShopItem* it = h.items->head; it; it = it->next, ++k)
                if (ws->slots.items[j] && it == ws->slots.items[j])
                    index = k;
            out.push_back(index);
        }
        while (!out.empty() && out.back() == -1)
            out.pop_back();
        return out;
    }
    static std::vector<std::string> Inventory(const CHero& h) {
        std::vector<std::string> out;
        for (const CShopItem* it = h.items->head; it; it = it->next)
            out.push_back(std::string(it->type->name->text) + ":" + std::to_string(it->level));
        return out;
    }
    // The plain lines of slot 0, for messages.
    std::string AutosaveText() const {
        const std::string raw = vtxtest::ReadFile(SaveSlotPath(0));
        std::string out, piece;
        for (char c : raw) {
            if (c == static_cast<char>(SCRAMBLE_MARKER) || c == '\n') {
                std::vector<char> plain(piece.size() + 1);
                ScrambleLine(piece.c_str(), plain.data(), true);
                out += std::string(plain.data()) + "\n";
                piece.clear();
            } else {
                piece += c;
            }
        }
        return out;
    }

    // --- the game ---

    std::vector<std::string> Env() const {
        std::vector<std::string> env = xvfb_->Env();
        for (const std::string& e : vtxtest::FakeUserEnv(home_))
            env.push_back(e);
        for (const std::string& e : vtxtest::NullAudioEnv())
            env.push_back(e);
        env.push_back("VORT_DATA=" + vtxtest::SourceDir());
        return env;
    }
    std::string Log() const { return vtxtest::ReadFile(user_ + "/game.log"); }

    // Starts the game, continues the start slot from the title menu and
    // waits for the hangar's menu.
    void StartInHangar() {
        vtxtest::WriteFile(user_ + "/game.cfg", "startup_wait 0\nwindowed 1\nGrab_Input 0\n"
                                                "last_save " +
                                                    std::to_string(kSlot) + "\n");
        const std::vector<std::string> env = Env();
        run_ = std::async(std::launch::async, [this, env]() {
            return vtxtest::RunProcess({VORTAXE_BINARY, "-w", "-s"}, env, base_, 280);
        });
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (Log().find("[Main loop]") == std::string::npos && Clock::now() < end &&
               run_.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
        }
        ASSERT_NE(Log().find("[Main loop]"), std::string::npos) << Log();
        for (int i = 0; i < 100 && id_.empty(); ++i) {
            id_ = vtxtest::XdoTool(xvfb_->Display(),
                                   {"search", "--onlyvisible", "--name", "^Vortaxe"}, 5);
            if (id_.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(id_.empty()) << Log();
        // Escape opens the title menu; its Continue ("c") loads the last
        // save. Again until the hangar level loads.
        const std::string loaded = "Level file 'DATA\\LEVEL\\HANGAR\\lvl.txt' loaded.";
        const auto loadEnd = Clock::now() + std::chrono::seconds(60);
        while (Log().find(loaded) == std::string::npos && Clock::now() < loadEnd) {
            if (!WaitFor(TitleMenuShown, 1)) {
                Key("Escape");
                continue;
            }
            Key("c");
            for (int i = 0; i < 30 && Log().find(loaded) == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_NE(Log().find(loaded), std::string::npos) << Log();
        MouseTo(400, 300);
        ASSERT_TRUE(WaitFor(HangarShown, 60)) << "no hangar menu";
        // The panel has stopped sliding.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    // F10: the main loop saves slot 0 and the game ends.
    void QuitWithF10() {
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (run_.wait_for(std::chrono::milliseconds(1500)) != std::future_status::ready &&
               Clock::now() < end)
            Key("F10");
        ASSERT_EQ(run_.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        vtxtest::ProcessResult r = run_.get();
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        EXPECT_NE(Log().find("- Exit code: 0.\n"), std::string::npos) << Log();
        id_.clear();
    }

    // xdotool commands on the window, one after another.
    void Do(std::vector<std::string> commands) {
        std::vector<std::string> args = {"windowfocus", "--sync", id_};
        args.insert(args.end(), commands.begin(), commands.end());
        vtxtest::XdoTool(xvfb_->Display(), args, 30);
    }
    void MouseTo(int x, int y) {
        Do({"mousemove", "--window", id_, std::to_string(x), std::to_string(y), "sleep", "0.3"});
    }
    // A key held for a few frames, with modifiers held around it.
    void Key(const std::string& key, const std::vector<std::string>& mods = {}) {
        std::vector<std::string> c;
        for (const std::string& m : mods)
            c.insert(c.end(), {"keydown", m, "sleep", "0.1"});
        c.insert(c.end(), {"keydown", key, "sleep", "0.15", "keyup", key});
        for (auto m = mods.rbegin(); m != mods.rend(); ++m)
            c.insert(c.end(), {"sleep", "0.1", "keyup", *m});
        c.insert(c.end(), {"sleep", "0.15"});
        Do(c);
    }
    // A click at the window position (button 1 left, 3 right).
    void Click(int x, int y, int button = 1, const std::vector<std::string>& mods = {}) {
        const std::string b = std::to_string(button);
        std::vector<std::string> c = {"mousemove",       "--window", id_,  std::to_string(x),
                                      std::to_string(y), "sleep",    "0.3"};
        for (const std::string& m : mods)
            c.insert(c.end(), {"keydown", m, "sleep", "0.1"});
        c.insert(c.end(), {"mousedown", b, "sleep", "0.15", "mouseup", b});
        for (auto m = mods.rbegin(); m != mods.rend(); ++m)
            c.insert(c.end(), {"sleep", "0.1", "keyup", *m});
        c.insert(c.end(), {"sleep", "0.15"});
        Do(c);
    }

    bool Grab(WindowPicture& p) const {
        return vtxtest::GrabWindow(xvfb_->Display(), id_, p) && p.w >= kWindowW && p.h >= kWindowH;
    }
    WindowPicture Picture() const {
        WindowPicture p;
        for (int i = 0; i < 50 && !Grab(p); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return p;
    }
    // Polls the window until the test holds; false after seconds.
    bool WaitFor(const std::function<bool(const WindowPicture&)>& holds, int seconds = 5) const {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        WindowPicture p;
        while (Clock::now() < end) {
            if (Grab(p) && holds(p))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Polls the window until the test holds; that picture, kept as a shot.
    bool WaitForShot(const std::string& name,
                     const std::function<bool(const WindowPicture&)>& holds, WindowPicture& out,
                     int seconds = 5) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            if (Grab(out) && holds(out)) {
                Keep(name, out);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Keep(name, out);
        return false;
    }
    // Does the step, and again while its effect is absent (a missed press).
    bool Step(const std::function<void()>& act,
              const std::function<bool(const WindowPicture&)>& done, int tries = 3) {
        for (int i = 0; i < tries; ++i) {
            act();
            if (WaitFor(done, 5))
                return true;
        }
        return false;
    }
    // Does the step, and again while the box of the window has not changed.
    bool StepChanging(const std::function<void()>& act, int x0, int y0, int x1, int y1) {
        const Patch before = Patch::Of(Picture(), x0, y0, x1, y1);
        return Step(act, [&](const WindowPicture& p) { return before.DiffersIn(p); });
    }
    // Keeps the window's picture as a PPM file under the test's artifacts.
    WindowPicture Shot(const std::string& name) {
        WindowPicture p = Picture();
        Keep(name, p);
        return p;
    }
    void Keep(const std::string& name, const WindowPicture& p) const {
        std::string data = "P6\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n255\n";
        for (uint32_t v : p.px) {
            data += static_cast<char>(v >> 16 & 0xff);
            data += static_cast<char>(v >> 8 & 0xff);
            data += static_cast<char>(v & 0xff);
        }
        vtxtest::WriteFile(artifacts_ + "/" + name + ".ppm", data);
    }

    static vtxtest::XvfbServer* xvfb_;
    static bool xvfbUp_;
    std::string base_, home_, user_, artifacts_, id_;
    std::future<vtxtest::ProcessResult> run_;
};

vtxtest::XvfbServer* HangarRun::xvfb_ = nullptr;
bool HangarRun::xvfbUp_ = false;

// Screen places of the hangar and its pages (800 x 600, panel at 550).
constexpr int kActionY = 572;                  // the action row under the item panel
constexpr int kActionRightX = 768;             // its slot 1 (Buy, Sell, Change)
constexpr int kUpgradeX = 774, kUpgradeY = 78; // the item page's level-up button
int ShopRowY(int row) {
    return 168 + 45 * row + 20;
}
int CargoX(int cell) {
    return 63 + 42 * cell;
}
constexpr int kCargoY = 561;

TEST_F(HangarRun, Shop) {
    std::unique_ptr<CHero> hero = NewHero();
    hero->cash = 5000;
    ASSERT_NO_FATAL_FAILURE(WriteSave(hero.get()));
    ASSERT_NO_FATAL_FAILURE(StartInHangar());
    Shot("hangar");

    // F2: the guns, Daisy cutter, laser and tail gun.
    ASSERT_TRUE(Step([&] { Key("F2"); }, ShopShown));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    {
        const WindowPicture p = Shot("shop");
        // The keeper's face fills its TV and stays in it; the prices are
        // all affordable, so none is red.
        EXPECT_GT(CountIn(p, 572, 52, 634, 132, Skin), 150);
        EXPECT_LT(CountIn(p, 640, 150, 760, 250, Skin), 400);
        EXPECT_GT(CountIn(p, 600, 160, 780, 310, Yellowish), 150);
        EXPECT_EQ(CountIn(p, 600, 160, 780, 310, Reddish), 0);
    }
    // The laser's stock page, bought with its Buy by mouse.
    ASSERT_TRUE(Step([&] { Click(660, ShopRowY(1)); }, ItemPageShown));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shot("laser_stock");
    ASSERT_TRUE(StepChanging([&] { Click(kActionRightX, kActionY); }, 40, 540, 500, 582));
    Shot("bought");
    // From the cargo bay: its item page.
    ASSERT_TRUE(Step([&] { Click(CargoX(0), kCargoY); }, ItemPageShown));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    {
        // The laser's own page: its statistics and a Sell label.
        const WindowPicture p = Shot("laser_page");
        EXPECT_GT(
            CountIn(p, 630, 195, 720, 215, [](const Rgb& c) { return c.r > 200 && c.g > 120; }),
            10);
        EXPECT_GT(CountIn(p, 700, 560, 790, 585, [](const Rgb& c) { return c.r > 100; }), 100);
    }
    // Up with the level button, up with "+", down with "-".
    ASSERT_TRUE(StepChanging([&] { Click(kUpgradeX, kUpgradeY); }, 764, 86, 786, 188));
    MouseTo(400, 450);
    ASSERT_TRUE(StepChanging([&] { Key("KP_Add"); }, 764, 86, 786, 188));
    ASSERT_TRUE(StepChanging([&] { Key("minus"); }, 764, 86, 786, 188));
    Shot("laser_level_1");
    // Sold: Right to Sell, Left to Back, Right again, Enter.
    for (const char* key : {"Right", "Left", "Right"})
        ASSERT_TRUE(StepChanging([&] { Key(key); }, 555, 560, 790, 585)) << key;
    ASSERT_TRUE(StepChanging([&] { Key("Return"); }, 40, 540, 500, 582));
    Shot("sold");
    // Another, the tail gun, with Space on its Buy.
    ASSERT_TRUE(Step([&] { Key("F2"); }, ShopShown));
    ASSERT_TRUE(Step([&] { Click(660, ShopRowY(2)); }, ItemPageShown));
    MouseTo(400, 450);
    ASSERT_TRUE(StepChanging([&] { Key("Right"); }, 555, 560, 790, 585));
    ASSERT_TRUE(StepChanging([&] { Key("space"); }, 40, 540, 500, 582));
    Shot("tail_bought");
    // The profile on the base device's page; the dearest device's page.
    ASSERT_TRUE(StepChanging([&] { Click(85, 329); }, 560, 150, 790, 310));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    {
        // The career table under the face, with nothing drawn over it; the
        // base device is not for sale (a red Sell).
        const WindowPicture p = Shot("profile");
        EXPECT_GT(CountIn(p, 560, 228, 660, 330, Bright), 300);
        EXPECT_GT(CountIn(p, 700, 560, 790, 585, Reddish), 100);
    }
    // Device 15 costs 4800 of the 4200 left: its Buy is red.
    ASSERT_TRUE(StepChanging([&] { Click(278, 372); }, 560, 150, 790, 310));
    MouseTo(400, 450);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    {
        const WindowPicture p = Shot("too_poor");
        EXPECT_GT(CountIn(p, 700, 560, 790, 585, Reddish), 100);
        EXPECT_GT(CountIn(p, 570, 512, 780, 530, Reddish), 50); // its price line
    }

    ASSERT_NO_FATAL_FAILURE(QuitWithF10());
    std::unique_ptr<CHero> saved = ReadAutosave();
    ASSERT_NE(saved, nullptr) << AutosaveText();
    // The laser's 1500, 1000 and 1500 came back as 1500 and 2500; the tail gun cost 800.
    EXPECT_EQ(saved->cash, 4200) << AutosaveText();
    EXPECT_EQ(Inventory(*saved), (std::vector<std::string>{"DAISYCUTTER:0", "TAIL_GUN:0"}))
        << AutosaveText();
}

// The Falcon's slots on the hangar screen: front 2, front 0 (above it) and
// the bomb bay; the weapon-set buttons at device 11 level 0.
constexpr int kFalconFront2X = 295, kFalconFront2Y = 185;
constexpr int kFalconFront0X = 255, kFalconFront0Y = 135;
int WeaponSetX(int set) {
    return 257 + 42 * set;
}
constexpr int kWeaponSetY = 499;

TEST_F(HangarRun, Panels) {
    // The Falcon with the daisy cutter in its front 2 slot, two lasers and
    // scrap in the cargo bay, two weapon sets.
    std::unique_ptr<CHero> hero = NewHero();
    hero->SetShipModel(g_HeroModels->GetAt(FindHeroModel("Falcon")));
    hero->SetDevice(DEV_WEAPON_SETS, 0, 1);
    Own(hero.get(), "LASER");
    Own(hero.get(), "LASER");
    Own(hero.get(), "BOUNTY_SCRAP");
    hero->cash = 100000;
    ASSERT_NO_FATAL_FAILURE(WriteSave(hero.get()));
    ASSERT_NO_FATAL_FAILURE(StartInHangar());
    {
        // The red Falcon in the hangar, once it has faded in.
        WindowPicture p;
        EXPECT_TRUE(WaitForShot(
            "falcon",
            [](const WindowPicture& q) {
                return CountIn(q, 60, 80, 300, 200, RedHull) > 1000 &&
                       CountIn(q, 60, 80, 300, 200, GreyHull) < 600;
            },
            p, 20));
    }

    // Ctrl+click sells the scrap, the third cargo item.
    ASSERT_TRUE(
        StepChanging([&] { Click(CargoX(2), kCargoY, 1, {"Control_L"}); }, 40, 540, 500, 582));
    // The first laser picked from the cargo bay and dropped on the free front 0 slot.
    ASSERT_TRUE(Step([&] { Click(CargoX(0), kCargoY); }, ItemPageShown));
    ASSERT_TRUE(StepChanging([&] { Click(kFalconFront0X, kFalconFront0Y); }, 40, 540, 500, 582));
    // The daisy cutter picked in its slot; a right click on the other laser swaps them.
    ASSERT_TRUE(StepChanging([&] { Click(kFalconFront2X, kFalconFront2Y); }, 560, 150, 790, 310));
    ASSERT_TRUE(StepChanging([&] { Click(CargoX(0), kCargoY, 3); }, 40, 540, 500, 582));
    Shot("swapped");
    // Ctrl+click on set 2 copies set 1 into it and makes it current; a
    // click on set 1 and one on set 2 switch; Ctrl+R sends set 2's weapons
    // to the cargo bay.
    const int setsX0 = WeaponSetX(0) - 17, setsX1 = WeaponSetX(1) + 17;
    ASSERT_TRUE(StepChanging([&] { Click(WeaponSetX(1), kWeaponSetY, 1, {"Control_L"}); }, setsX0,
                             484, setsX1, 514));
    MouseTo(400, 450);
    Shot("copied");
    for (int set : {0, 1}) {
        ASSERT_TRUE(StepChanging(
            [&] {
                Click(WeaponSetX(set), kWeaponSetY);
                MouseTo(400, 450);
            },
            setsX0, 484, setsX1, 514))
            << set;
    }
    ASSERT_TRUE(StepChanging([&] { Key("r", {"Control_L"}); }, 40, 540, 500, 582));
    Shot("set_2_emptied");
    // Device 9, bought with Ctrl+click (the Falcon's sixth device cell): its page opens.
    ASSERT_TRUE(Step([&] { Click(300, 329, 1, {"Control_L"}); }, ItemPageShown));
    // The Hawk from the ships' tab.
    ASSERT_TRUE(Step([&] { Key("F4"); }, ShopShown));
    ASSERT_TRUE(Step([&] { Click(660, ShopRowY(0)); }, ItemPageShown));
    Shot("hawk_offer");
    ASSERT_TRUE(StepChanging([&] { Click(kActionRightX, kActionY); }, 40, 60, 540, 300));
    ASSERT_TRUE(Step([&] { Key("F1"); },
                     [](const WindowPicture& p) { return !ItemPageShown(p) && !ShopShown(p); }));
    MouseTo(400, 450);
    {
        // The grey Hawk in its place, once it has faded in.
        WindowPicture p;
        EXPECT_TRUE(WaitForShot(
            "hawk",
            [](const WindowPicture& q) {
                return CountIn(q, 60, 80, 300, 200, RedHull) < 200 &&
                       CountIn(q, 60, 80, 300, 200, GreyHull) > 1200;
            },
            p, 20));
    }

    ASSERT_NO_FATAL_FAILURE(QuitWithF10());
    std::unique_ptr<CHero> saved = ReadAutosave();
    ASSERT_NE(saved, nullptr) << AutosaveText();
    const std::string text = AutosaveText();
    EXPECT_EQ(saved->model, g_HeroModels->GetAt(FindHeroModel("Hawk"))) << text;
    // The scrap's 150 and device 9's 3000; the Falcon's 45000 back for the Hawk's 20000.
    EXPECT_EQ(saved->cash, 100000 + 150 - 3000 + 45000 - 20000) << text;
    EXPECT_EQ(saved->devices[9]->count, 1) << text;
    EXPECT_EQ(saved->devices[DEV_WEAPON_SETS]->count, 1) << text;
    EXPECT_EQ(Inventory(*saved), (std::vector<std::string>{"DAISYCUTTER:0", "LASER:0", "LASER:0"}))
        << text;
    // Set 1 kept both lasers, moved onto the Hawk's front 0 and front 2
    // slots; set 2, current, was emptied.
    EXPECT_EQ(Mounted(*saved, 0), (std::vector<int>{1, -1, 2})) << text;
    EXPECT_EQ(Mounted(*saved, 1), std::vector<int>{}) << text;
    EXPECT_EQ(saved->curr_ws, 1) << text;
}

// The ATARIX terminal's screen, slid out left of the panel.
constexpr int kTermX0 = 354, kTermY0 = 356, kTermX1 = 558, kTermY1 = 522;

TEST_F(HangarRun, Terminal) {
    // Device 19 owned, 18 manual cracks behind: the automatic crack always
    // succeeds. Scrap and gold, both crackable, in the cargo bay.
    std::unique_ptr<CHero> hero = NewHero();
    hero->SetDevice(DEV_ATARIX, 0, 1);
    hero->atarix = 18;
    Own(hero.get(), "BOUNTY_SCRAP");
    Own(hero.get(), "BOUNTY_GOLD");
    ASSERT_NO_FATAL_FAILURE(WriteSave(hero.get()));
    ASSERT_NO_FATAL_FAILURE(StartInHangar());

    // The scrap's page: the terminal slides out with its menu.
    ASSERT_TRUE(Step([&] { Click(CargoX(0), kCargoY); }, ItemPageShown));
    MouseTo(400, 250);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    {
        // Its keypad, and the menu's lines on the screen, none where a result goes.
        const WindowPicture p = Shot("terminal_menu");
        EXPECT_GT(CountIn(p, kTermX0 + 7, kTermY0 + 79, kTermX0 + 60, kTermY0 + 150, Bright), 150);
        EXPECT_GT(CountIn(p, kTermX0 + 76, kTermY0 + 26, kTermX1 - 10, kTermY0 + 70, Dark), 100);
        EXPECT_LT(CountIn(p, kTermX0 + 90, kTermY0 + 69, kTermX0 + 170, kTermY0 + 94, Dark), 10);
        EXPECT_GT(CountIn(p, kTermX0 + 76, kTermY0 + 144, kTermX1 - 10, kTermY0 + 154, Dark), 40);
    }
    // "0": the automatic crack, and its result.
    ASSERT_TRUE(StepChanging([&] { Key("0"); }, kTermX0, kTermY0, kTermX1, kTermY1));
    // The result's text pulses: its picture is taken while it is dark.
    const auto resultShown = [](const WindowPicture& p) {
        return CountIn(p, kTermX0 + 90, kTermY0 + 69, kTermX0 + 170, kTermY0 + 94, Dark) > 30;
    };
    Patch cracked;
    {
        WindowPicture p;
        EXPECT_TRUE(WaitForShot("cracked", resultShown, p, 2));
        cracked = Patch::Of(p, kTermX0 + 90, kTermY0 + 69, kTermX0 + 170, kTermY0 + 78);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    // The gold's page, "1" and seven rows of "1111".
    // (The scrap may have become gold too: the selection frame shows the click.)
    ASSERT_TRUE(StepChanging([&] { Click(CargoX(1), kCargoY); }, 40, 540, 500, 582));
    MouseTo(400, 250);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(StepChanging([&] { Key("1"); }, kTermX0, kTermY0, kTermX1, kTermY1));
    // Each digit shows in its cell of the row, each row's marks after its
    // Enter; the seventh Enter clears the board for the failure's text.
    const auto digitShown = [](int row, int column) {
        return [row, column](const WindowPicture& p) {
            const int x = kTermX0 + 80 + 9 * column, y = kTermY0 + 50 + 10 * row;
            return CountIn(p, x, y, x + 8, y + 7, Dark) >= 10;
        };
    };
    const auto marksShown = [](int row) {
        return [row](const WindowPicture& p) {
            const int y = kTermY0 + 50 + 10 * row;
            return CountIn(p, kTermX0 + 130, y, kTermX0 + 166, y + 7, Mark) > 5;
        };
    };
    WindowPicture failed;
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 4; ++column)
            ASSERT_TRUE(Step([&] { Key("1"); }, digitShown(row, column))) << row << " " << column;
        if (row < 6) {
            ASSERT_TRUE(Step([&] { Key("Return"); }, marksShown(row))) << row;
        } else {
            ASSERT_TRUE(Step([&] { Key("Return"); },
                             [&](const WindowPicture& p) {
                                 if (CountIn(p, kTermX0 + 80, kTermY0 + 50, kTermX0 + 100,
                                             kTermY0 + 118, Dark) > 4 ||
                                     !resultShown(p))
                                     return false;
                                 failed = p;
                                 return true;
                             }));
        }
        if (row == 5) {
            // Six rows of marks: "1" is in no code of four different digits
            // more than once, so no row is all green.
            const WindowPicture p = Shot("six_rows");
            EXPECT_GT(CountIn(p, kTermX0 + 128, kTermY0 + 46, kTermX0 + 168, kTermY0 + 108, Mark),
                      60);
        }
    }
    // The failure's text is another than the success's.
    Keep("failed", failed);
    EXPECT_TRUE(cracked.DiffersIn(failed));
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    // Device 19's own page: "2" starts Tetrix.
    ASSERT_TRUE(Step([&] { Click(450, 372); }, ItemPageShown));
    MouseTo(400, 250);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(StepChanging([&] { Key("2"); }, kTermX0, kTermY0, kTermX1, kTermY1));
    {
        // The well with a falling piece: it moves; the menu's lines are gone.
        const WindowPicture p = Shot("tetrix");
        const Patch well = Patch::Of(p, kTermX0 + 70, kTermY0 + 10, kTermX0 + 140, kTermY0 + 160);
        EXPECT_TRUE(WaitFor([&](const WindowPicture& q) { return well.DiffersIn(q); }, 10));
        EXPECT_LT(CountIn(p, kTermX0 + 76, kTermY0 + 144, kTermX1 - 10, kTermY0 + 154, Dark), 10);
        Shot("tetrix_later");
    }

    ASSERT_NO_FATAL_FAILURE(QuitWithF10());
    std::unique_ptr<CHero> saved = ReadAutosave();
    ASSERT_NE(saved, nullptr) << AutosaveText();
    const std::string text = AutosaveText();
    // The scrap became a type of its crack list in its place; the gold is
    // gone; neither crack counted.
    const std::vector<std::string> items = Inventory(*saved);
    ASSERT_EQ(items.size(), 2u) << text;
    EXPECT_EQ(items[0], "DAISYCUTTER:0") << text;
    const std::string crackedTo = items[1].substr(0, items[1].find(':'));
    EXPECT_TRUE(crackedTo == "LASER" || crackedTo == "TAIL_GUN" || crackedTo == "BOUNTY_GOLD")
        << text;
    EXPECT_EQ(saved->atarix, 18) << text;
    EXPECT_EQ(saved->devices[DEV_ATARIX]->count, 1) << text;
}

} // namespace
