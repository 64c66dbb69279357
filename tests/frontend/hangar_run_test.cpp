// End-to-end runs of the real vortaxe binary in the campaign's first hangar
// under a private Xvfb, driven by xdotool: the shop (buy, upgrade, downgrade,
// sell), the hangar panels (cargo bay, weapon slots, weapon sets, devices,
// ship change) and the ATARIX terminal (cracks and Tetrix). Each run starts
// from a save that this process writes with the game's own writer
// (SaveHeroProfile) and that the title menu's Continue loads ("last_save"
// in the settings); F10 in the hangar writes slot 0, which this process reads
// back with the game's reader (LoadHeroProfile). The window's pictures are
// kept under test-artifacts/hangar_run_test/<test>/.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/external_text.h"
#include "engine/pz_list.h"
#include "engine/text_utils.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/level_progression.h"
#include "game/level/profile_save.h"
#include "game/state/game_state.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "tests/support/game_run.h"

namespace {

using Clock = std::chrono::steady_clock;
using vtxtest::WindowPicture;

constexpr int kSlot = 3;        // the save slot each run starts from
constexpr int kHangarLevel = 2; // the campaign's first hangar
constexpr const char* kHangarFile = "DATA\\LEVEL\\HANGAR\\lvl.txt";
constexpr int kWindowW = 800, kWindowH = 600;
constexpr int kS = 550; // the menu panel's left edge when open

using vtxtest::Rgb;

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

class HangarRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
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
    }

    void SetUp() override {
        vtxtest::GameRunOptions o;
        o.program = VORTAXE_BINARY;
        o.args = {"-w", "-s"};
        o.data = vtxtest::GameData::kSourceTree;
        game_.reset(new vtxtest::GameRun("hangar_run_test", o));
        ASSERT_TRUE(game_->Ready());
        const std::string saves = game_->User() + "/saves";
        ASSERT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", "-m", "0700", saves}).status, 0);
        snprintf(g_SavesDir, sizeof g_SavesDir, "%s", saves.c_str());
    }
    void TearDown() override {
        game_.reset();
        g_SavesDir[0] = '\0';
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
    // Writes the hero into the start slot with the game's writer, at the
    // level of that place in the campaign's list.
    void WriteSave(CHero* h, int level = kHangarLevel) {
        g_GameLoop = 0;
        g_Difficulty = 1;
        g_LevelIndex = level;
        ASSERT_EQ(SaveHeroProfile(h, kSlot, "Hangar run", -1, -1), 0);
        SaveFileSummary summary;
        ASSERT_EQ(CheckSaveFile(SaveSlotPath(kSlot).c_str(), "HangarRun", &summary), 0);
        ASSERT_EQ(summary.level, level);
    }
    // Slot 0 as the game's reader takes it into a fresh hero.
    std::unique_ptr<CHero> ReadAutosave() {
        std::unique_ptr<CHero> h = NewHero();
        if (LoadHeroProfile(h.get(), SaveSlotPath(0).c_str(), false) != 0)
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

    std::string Log() const { return game_->Log(); }
    std::function<bool()> Logged(const std::string& text) {
        const size_t from = game_->LogMark();
        return [this, text, from]() { return game_->Logged(text, from); };
    }
    // The menu's page switches.
    std::function<bool()> ItemPage() { return Logged("- Menu page 'item'."); }
    std::function<bool()> ShopPage() { return Logged("- Menu page 'shop'"); }

    // Starts the game, continues the start slot from the title menu and
    // waits for the menu of the hangar level the save is at.
    void StartInHangar(const std::string& file = kHangarFile) {
        game_->Config("startup_wait 0\nwindowed 1\nGrab_Input 0\nlast_save " +
                      std::to_string(kSlot) + "\n");
        ASSERT_TRUE(game_->Start()) << Log();
        ASSERT_NE(game_->WaitLog("- Level started.", 0, 120), std::string::npos) << Log();
        // Escape opens the title menu; its Continue ("c") loads the last save.
        ASSERT_TRUE(game_->Press("Escape", Logged("- Menu open."))) << Log();
        const size_t mark = game_->LogMark();
        ASSERT_TRUE(game_->Press("c", Logged("Level file '" + file + "' loaded."), 120)) << Log();
        MouseTo(400, 300);
        // The hangar's menu opens once the ship has flown in, and is open once its panel rests.
        ASSERT_NE(game_->WaitLog("- Menu open.", mark, 90), std::string::npos) << "no hangar menu";
    }
    // F10: the main loop saves slot 0 and the game ends.
    void QuitWithF10() {
        ASSERT_TRUE(game_->Press(
            "F10", [this]() { return !game_->Running(); }, 90))
            << Log();
        EXPECT_EQ(game_->WaitExit(), 0) << game_->Result().err;
        EXPECT_TRUE(game_->SanitizerClean()) << game_->Result().err;
        EXPECT_NE(Log().find("- Exit code: 0.\n"), std::string::npos) << Log();
    }

    void MouseTo(int x, int y) { game_->MoveTo(x, y); }
    // One press of the key (modifiers held around it) until its effect shows.
    bool Key(const std::string& key, const std::function<bool()>& effect,
             const std::vector<std::string>& mods = {}) {
        std::string chord;
        for (const std::string& m : mods)
            chord += m + "+";
        return game_->Press(chord + key, effect, 30);
    }
    // One press of a terminal key, shorter than its repeat (a held key
    // repeats every quarter second), and its effect waited for.
    bool TerminalKey(const std::string& key, const std::function<bool()>& effect) {
        game_->Tap(key, 0.12);
        return game_->WaitFor(effect, 30);
    }
    // One click at the window position (button 1 left, 3 right) until its effect shows.
    bool Click(int x, int y, const std::function<bool()>& effect, int button = 1,
               const std::vector<std::string>& mods = {}) {
        for (const std::string& m : mods)
            game_->KeyDown(m);
        const bool shown = game_->Click(x, y, effect, button, 30);
        for (auto m = mods.rbegin(); m != mods.rend(); ++m)
            game_->KeyUp(*m);
        return shown;
    }
    std::function<bool()> Shows(const std::function<bool(const WindowPicture&)>& holds) {
        return [this, holds]() {
            WindowPicture p;
            return game_->Grab(p) && holds(p);
        };
    }

    WindowPicture Picture() const {
        WindowPicture p;
        game_->WaitFor([&]() { return game_->Grab(p); }, 10);
        return p;
    }
    // Polls the window until the test holds.
    bool WaitFor(const std::function<bool(const WindowPicture&)>& holds, int seconds = 10) {
        WindowPicture p;
        return game_->WaitPicture(p, holds, seconds);
    }
    // Polls the window until the test holds; that picture, kept as a shot.
    bool WaitForShot(const std::string& name,
                     const std::function<bool(const WindowPicture&)>& holds, WindowPicture& out,
                     int seconds = 10) {
        const bool held = game_->WaitPicture(out, holds, seconds);
        Keep(name, out);
        return held;
    }
    WindowPicture Shot(const std::string& name) { return game_->Keep(name); }
    void Keep(const std::string& name, const WindowPicture& p) const {
        vtxtest::WritePpm(game_->Artifacts() + "/" + name + ".ppm", p);
    }

    std::unique_ptr<vtxtest::GameRun> game_;
};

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
    ASSERT_TRUE(Key("F2", ShopPage()));
    {
        // Once the keeper has come into the TV.
        WindowPicture p;
        WaitForShot(
            "shop",
            [](const WindowPicture& q) {
                return q.Count(572, 52, 634, 132, Skin) > 150 &&
                       q.Count(600, 160, 780, 310, Yellowish) > 150;
            },
            p);
        // The keeper's face fills its TV and stays in it; the prices are
        // all affordable, so none is red.
        EXPECT_GT(p.Count(572, 52, 634, 132, Skin), 150);
        EXPECT_LT(p.Count(640, 150, 760, 250, Skin), 400);
        EXPECT_GT(p.Count(600, 160, 780, 310, Yellowish), 150);
        EXPECT_EQ(p.Count(600, 160, 780, 310, Reddish), 0);
    }
    // The laser's stock page, bought with its Buy by mouse.
    ASSERT_TRUE(Click(660, ShopRowY(1), ItemPage()));
    Shot("laser_stock");
    ASSERT_TRUE(Click(kActionRightX, kActionY, Logged("- Shop: LASER bought for 1500.")));
    Shot("bought");
    // From the cargo bay: its item page.
    ASSERT_TRUE(Click(CargoX(0), kCargoY, ItemPage()));
    {
        // The laser's own page: its statistics and a Sell label.
        WindowPicture p;
        WaitForShot(
            "laser_page",
            [](const WindowPicture& q) {
                return q.Count(630, 195, 720, 215,
                               [](const Rgb& c) { return c.r > 200 && c.g > 120; }) > 10 &&
                       q.Count(700, 560, 790, 585, [](const Rgb& c) { return c.r > 100; }) > 100;
            },
            p);
        EXPECT_GT(p.Count(630, 195, 720, 215, [](const Rgb& c) { return c.r > 200 && c.g > 120; }),
                  10);
        EXPECT_GT(p.Count(700, 560, 790, 585, [](const Rgb& c) { return c.r > 100; }), 100);
    }
    // Up with the level button, up with "+", down with "-".
    ASSERT_TRUE(Click(kUpgradeX, kUpgradeY, Logged("- Shop: LASER at level 2.")));
    MouseTo(400, 450);
    ASSERT_TRUE(Key("KP_Add", Logged("- Shop: LASER at level 3.")));
    ASSERT_TRUE(Key("minus", Logged("- Shop: LASER at level 2.")));
    Shot("laser_level_1");
    // Sold: Right to Sell, Left to Back, Right again, Enter. The focus
    // says nothing; the sale shows that it ended on Sell.
    for (const char* key : {"Right", "Left", "Right"})
        game_->Tap(key);
    ASSERT_TRUE(Key("Return", Logged("- Shop: LASER sold for 2500.")));
    Shot("sold");
    // Another, the tail gun, with Space on its Buy.
    ASSERT_TRUE(Key("F2", ShopPage()));
    ASSERT_TRUE(Click(660, ShopRowY(2), ItemPage()));
    MouseTo(400, 450);
    game_->Tap("Right");
    ASSERT_TRUE(Key("space", Logged("- Shop: TAIL_GUN bought for 800.")));
    Shot("tail_bought");
    // The profile on the base device's page; the dearest device's page.
    ASSERT_TRUE(Click(85, 329, ItemPage()));
    {
        // The career table under the face, with nothing drawn over it; the
        // base device is not for sale: its Sell is red, as a blocked action.
        WindowPicture p;
        WaitForShot(
            "profile",
            [&](const WindowPicture& q) {
                return q.Count(560, 228, 660, 330, Bright) > 300 &&
                       q.Count(700, 560, 790, 585, Reddish) > 40;
            },
            p);
        EXPECT_GT(p.Count(560, 228, 660, 330, Bright), 300);
        EXPECT_GT(p.Count(700, 560, 790, 585, Reddish), 40);
    }
    // Device 15 costs 4800 of the 4200 left: its Buy is red.
    ASSERT_TRUE(Click(278, 372, ItemPage()));
    MouseTo(400, 450);
    {
        WindowPicture p;
        WaitForShot(
            "too_poor",
            [](const WindowPicture& q) {
                return q.Count(700, 560, 790, 585, Reddish) > 100 &&
                       q.Count(570, 512, 780, 530, Reddish) > 50;
            },
            p);
        EXPECT_GT(p.Count(700, 560, 790, 585, Reddish), 100);
        EXPECT_GT(p.Count(570, 512, 780, 530, Reddish), 50); // its price line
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
constexpr int kFalconFront2X = 276, kFalconFront2Y = 182;
constexpr int kFalconFront0X = 276, kFalconFront0Y = 130;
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
                return q.Count(60, 80, 300, 200, RedHull) > 1000 &&
                       q.Count(60, 80, 300, 200, GreyHull) < 600;
            },
            p, 20));
    }

    // Ctrl+click sells the scrap, the third cargo item.
    ASSERT_TRUE(
        Click(CargoX(2), kCargoY, Logged("- Shop: BOUNTY_SCRAP sold for 150."), 1, {"Control_L"}));
    // The first laser picked from the cargo bay and dropped on the free front 0 slot.
    ASSERT_TRUE(Click(CargoX(0), kCargoY, ItemPage()));
    ASSERT_TRUE(Click(kFalconFront0X, kFalconFront0Y, Logged("- Hangar: LASER into slot ")));
    // The daisy cutter picked in its slot; a right click on the other laser swaps them.
    ASSERT_TRUE(Click(kFalconFront2X, kFalconFront2Y, ItemPage()));
    ASSERT_TRUE(Click(CargoX(0), kCargoY, Logged("- Hangar: LASER swapped with DAISYCUTTER."), 3));
    Shot("swapped");
    // Ctrl+click on set 2 copies set 1 into it and makes it current; a
    // click on set 1 and one on set 2 switch; Ctrl+R sends set 2's weapons
    // to the cargo bay.
    ASSERT_TRUE(Click(WeaponSetX(1), kWeaponSetY, Logged("- Hangar: weapon set 1 copied to 2."), 1,
                      {"Control_L"}));
    MouseTo(400, 450);
    Shot("copied");
    for (int set : {0, 1}) {
        ASSERT_TRUE(Click(WeaponSetX(set), kWeaponSetY,
                          Logged("- Hangar: weapon set " + std::to_string(set + 1) + ".")))
            << set;
        MouseTo(400, 450);
    }
    ASSERT_TRUE(Key("r", Logged("- Hangar: 2 items to the cargo bay."), {"Control_L"}));
    Shot("set_2_emptied");
    // Device 9, bought with Ctrl+click (the Falcon's seventh device cell): its page opens.
    ASSERT_TRUE(Click(344, 329, ItemPage(), 1, {"Control_L"}));
    // The Hawk from the ships' tab.
    ASSERT_TRUE(Key("F4", ShopPage()));
    ASSERT_TRUE(Click(660, ShopRowY(0), ItemPage()));
    Shot("hawk_offer");
    ASSERT_TRUE(Click(kActionRightX, kActionY, Logged("- Hangar: ship Hawk.")));
    ASSERT_TRUE(Key("F1", Logged("- Menu page 'hangar'.")));
    MouseTo(400, 450);
    {
        // The grey Hawk in its place, once it has faded in.
        WindowPicture p;
        EXPECT_TRUE(WaitForShot(
            "hawk",
            [](const WindowPicture& q) {
                return q.Count(60, 80, 300, 200, RedHull) < 200 &&
                       q.Count(60, 80, 300, 200, GreyHull) > 1200;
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

// The terminal out with its keypad and menu, no result on its screen.
bool TerminalMenu(const WindowPicture& p) {
    return p.Count(kTermX0 + 7, kTermY0 + 79, kTermX0 + 60, kTermY0 + 150, Bright) > 150 &&
           p.Count(kTermX0 + 76, kTermY0 + 26, kTermX1 - 10, kTermY0 + 70, Dark) > 100 &&
           p.Count(kTermX0 + 90, kTermY0 + 69, kTermX0 + 170, kTermY0 + 94, Dark) < 10 &&
           p.Count(kTermX0 + 76, kTermY0 + 144, kTermX1 - 10, kTermY0 + 154, Dark) > 40;
}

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
    ASSERT_TRUE(Click(CargoX(0), kCargoY, ItemPage()));
    MouseTo(400, 250);
    {
        // Its keypad, and the menu's lines on the screen, none where a result goes.
        WindowPicture p;
        WaitForShot("terminal_menu", TerminalMenu, p);
        EXPECT_GT(p.Count(kTermX0 + 7, kTermY0 + 79, kTermX0 + 60, kTermY0 + 150, Bright), 150);
        EXPECT_GT(p.Count(kTermX0 + 76, kTermY0 + 26, kTermX1 - 10, kTermY0 + 70, Dark), 100);
        EXPECT_LT(p.Count(kTermX0 + 90, kTermY0 + 69, kTermX0 + 170, kTermY0 + 94, Dark), 10);
        EXPECT_GT(p.Count(kTermX0 + 76, kTermY0 + 144, kTermX1 - 10, kTermY0 + 154, Dark), 40);
    }
    // "0": the automatic crack, and its result.
    ASSERT_TRUE(TerminalKey("0", Logged("- ATARIX: crack succeeded.")));
    // The result's text pulses: its picture is taken while it is dark.
    const auto resultShown = [](const WindowPicture& p) {
        return p.Count(kTermX0 + 90, kTermY0 + 69, kTermX0 + 170, kTermY0 + 94, Dark) > 30;
    };
    Patch cracked;
    {
        WindowPicture p;
        EXPECT_TRUE(WaitForShot("cracked", resultShown, p, 2));
        cracked = Patch::Of(p, kTermX0 + 90, kTermY0 + 69, kTermX0 + 170, kTermY0 + 78);
    }
    const size_t crackedAt = game_->WaitLog("- ATARIX: crack succeeded.", 0, 30);
    ASSERT_NE(crackedAt, std::string::npos) << Log();
    // The result shows for a while, then the terminal slides in.
    ASSERT_NE(game_->WaitLog("- ATARIX closed.", crackedAt, 30), std::string::npos) << Log();
    // The gold's page, "1" and seven rows of "1111".
    // (The scrap may have become gold too: the selection frame shows the click.)
    ASSERT_TRUE(Click(CargoX(1), kCargoY, ItemPage()));
    MouseTo(400, 250);
    ASSERT_TRUE(WaitFor(TerminalMenu, 20)) << "no terminal for the gold";
    ASSERT_TRUE(TerminalKey("1", Logged("- ATARIX: manual crack started.")));
    // Each digit shows in its cell of the row, each row's marks after its
    // Enter; the seventh Enter clears the board for the failure's text.
    const auto digitShown = [](int row, int column) {
        return [row, column](const WindowPicture& p) {
            const int x = kTermX0 + 80 + 9 * column, y = kTermY0 + 50 + 10 * row;
            return p.Count(x, y, x + 8, y + 7, Dark) >= 6;
        };
    };
    const auto marksShown = [](int row) {
        return [row](const WindowPicture& p) {
            const int y = kTermY0 + 50 + 10 * row;
            return p.Count(kTermX0 + 130, y, kTermX0 + 166, y + 7, Mark) > 5;
        };
    };
    WindowPicture failed;
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 4; ++column)
            ASSERT_TRUE(TerminalKey("1", Shows(digitShown(row, column)))) << row << " " << column;
        if (row < 6) {
            ASSERT_TRUE(TerminalKey("Return", Shows(marksShown(row)))) << row;
        } else {
            ASSERT_TRUE(TerminalKey("Return", Shows([&](const WindowPicture& p) {
                                        if (p.Count(kTermX0 + 80, kTermY0 + 50, kTermX0 + 100,
                                                    kTermY0 + 118, Dark) > 4 ||
                                            !resultShown(p))
                                            return false;
                                        failed = p;
                                        return true;
                                    })));
        }
        if (row == 5) {
            // Six rows of marks: "1" is in no code of four different digits
            // more than once, so no row is all green.
            const WindowPicture p = Shot("six_rows");
            EXPECT_GT(p.Count(kTermX0 + 128, kTermY0 + 46, kTermX0 + 168, kTermY0 + 108, Mark), 60);
        }
    }
    // The failure's text is another than the success's.
    Keep("failed", failed);
    EXPECT_TRUE(cracked.DiffersIn(failed));
    const size_t failedAt = game_->WaitLog("- ATARIX: crack failed.", 0, 30);
    ASSERT_NE(failedAt, std::string::npos) << Log();
    ASSERT_NE(game_->WaitLog("- ATARIX closed.", failedAt, 30), std::string::npos) << Log();
    // Device 19's own page: "2" starts Tetrix.
    ASSERT_TRUE(Click(450, 372, ItemPage()));
    MouseTo(400, 250);
    ASSERT_TRUE(WaitFor(TerminalMenu, 20)) << "no terminal on its own page";
    ASSERT_TRUE(TerminalKey("2", Logged("- ATARIX: Tetrix started.")));
    {
        // The well with a falling piece: it moves; the menu's lines are gone.
        const WindowPicture p = Shot("tetrix");
        const Patch well = Patch::Of(p, kTermX0 + 70, kTermY0 + 10, kTermX0 + 140, kTermY0 + 160);
        EXPECT_TRUE(WaitFor([&](const WindowPicture& q) { return well.DiffersIn(q); }, 10));
        EXPECT_LT(p.Count(kTermX0 + 76, kTermY0 + 144, kTermX1 - 10, kTermY0 + 154, Dark), 10);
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

// The weapon test button at the cargo bay's left end, above it (the bay at rest).
constexpr int kTestButtonX = 13 + 16, kTestButtonY = kWindowH - 170 + 16;
// The box the Hawk stands in after flying in, and its shots: yellow dashes
// over the hangar's wall on its row, ahead of the ship and its engine's flame.
constexpr int kStandX0 = 40, kStandY0 = 150, kStandX1 = 150, kStandY1 = 205;
int Shots(const WindowPicture& p) {
    return p.Count(260, 100, kWindowW, 300,
                   [](const Rgb& c) { return c.r > 180 && c.g > 140 && c.b < 90; });
}
// Pixels of the box that differ between two pictures.
int Changed(const WindowPicture& a, const WindowPicture& b) {
    int n = 0;
    for (int y = kStandY0; y < kStandY1; ++y)
        for (int x = kStandX0; x < kStandX1; ++x)
            n += a.At(x, y) != b.At(x, y);
    return n;
}

// The strip of the wall the girder gallery's open top rows leave, y 160 to
// 165, shows the plates behind it as the wall's first rows below the
// gallery show them (y 200 to 205, under the same shade); right of the
// ship's slots nothing else is drawn there, up to x1 (the menu panel's edge
// while it is open). What another frame drew there (a page's pictures, the
// terminal, the panel) must not stay.
bool StripUpTo(const WindowPicture& p, int x1) {
    for (int k = 0; k < 6; ++k)
        for (int x = 340; x < x1; ++x)
            if (p.At(x, 160 + k) != p.At(x, 200 + k))
                return false;
    return true;
}
bool StripShowsTheWall(const WindowPicture& p) {
    return StripUpTo(p, kS - 2);
}
// The same with the menu closed: the whole width, once the shots that the
// click fired (the left button is a fire key) have flown off.
bool WholeStripShowsTheWall(const WindowPicture& p) {
    return Shots(p) < 4 && StripUpTo(p, kWindowW);
}

// The hangar levels of the campaign's list (level type 1), each file once,
// with the first place it has in the list.
struct HangarLevel {
    int index;
    std::string file;
};
std::vector<HangarLevel> CampaignHangars() {
    std::vector<HangarLevel> out;
    int index = 0;
    for (const CPZString* s = g_LevelList ? g_LevelList->head : nullptr; s; s = s->next, ++index) {
        std::string source = s->text;
        for (char& c : source)
            c = c == '\\' ? '/' : static_cast<char>(tolower(static_cast<unsigned char>(c)));
        const std::string text = vtxtest::ReadFile(vtxtest::SourceDir() + "/" + source);
        bool known = false;
        for (const HangarLevel& h : out)
            known = known || h.file == s->text;
        if (!known && text.find("\nlevel_type = 1\n") != std::string::npos)
            out.push_back({index, s->text});
    }
    return out;
}

// The campaign's hangar levels, one a test: 0 the first hangar (twice in
// the list, one file), 1 the hangar of the campaign's end.
class HangarWall : public HangarRun, public ::testing::WithParamInterface<int> {};

// In each hangar level of the campaign, two runs from the start slot: the
// shop's pages before the hangar page, then the weapon test twice with the
// menu between them, in the first; the terminal in the second.
TEST_P(HangarWall, EveryFrameDrawsTheWallAboveTheGalleryInEveryFlight) {
    ASSERT_EQ(SelectGameDef(0), 0);
    const std::vector<HangarLevel> hangars = CampaignHangars();
    ASSERT_EQ(hangars.size(), 2u) << "a hangar level this test does not fly";
    const HangarLevel& hangar = hangars[GetParam()];
    SCOPED_TRACE(hangar.file);
    const std::string name = GetParam() == 0 ? "first" : "end";
    std::unique_ptr<CHero> hero = NewHero();
    hero->SetDevice(DEV_ATARIX, 0, 1);
    Own(hero.get(), "BOUNTY_SCRAP");
    ASSERT_NO_FATAL_FAILURE(WriteSave(hero.get(), hangar.index));

    ASSERT_NO_FATAL_FAILURE(StartInHangar(hangar.file));
    WindowPicture p;
    EXPECT_TRUE(WaitForShot(name + "_1_hangar", StripShowsTheWall, p, 20));
    ASSERT_TRUE(Key("F2", ShopPage()));
    ASSERT_TRUE(Key("F4", ShopPage()));
    ASSERT_TRUE(Key("F1", Logged("- Menu page 'hangar'.")));
    EXPECT_TRUE(WaitForShot(name + "_1_after_shop", StripShowsTheWall, p, 20));
    for (int test = 1; test <= 2; ++test) {
        if (test == 2) {
            ASSERT_TRUE(Key("Escape", Logged("- Menu open."))) << Log();
        }
        MouseTo(kTestButtonX, kTestButtonY);
        ASSERT_TRUE(Click(kTestButtonX, kTestButtonY, Logged("- Menu closed.")));
        MouseTo(kTestButtonX, kTestButtonY); // the pointer rests: no mouse steering
        EXPECT_TRUE(WaitForShot(name + "_1_weapon_test_" + std::to_string(test),
                                WholeStripShowsTheWall, p, 20));
    }
    ASSERT_TRUE(Key("Escape", Logged("- Menu open."))) << Log();
    ASSERT_NO_FATAL_FAILURE(QuitWithF10());

    ASSERT_NO_FATAL_FAILURE(StartInHangar(hangar.file));
    ASSERT_TRUE(Click(CargoX(0), kCargoY, ItemPage()));
    MouseTo(400, 250);
    ASSERT_TRUE(WaitFor(TerminalMenu, 20)) << "no terminal for the scrap";
    ASSERT_TRUE(Key("F1", Logged("- Menu page 'hangar'.")));
    EXPECT_TRUE(WaitForShot(name + "_2_after_terminal", StripShowsTheWall, p, 20));
    ASSERT_NO_FATAL_FAILURE(QuitWithF10());
}

INSTANTIATE_TEST_SUITE_P(Campaign, HangarWall, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("FirstHangar")
                                                    : std::string("EndHangar");
                         });

TEST_F(HangarRun, WeaponTestClosesTheMenuAndTheShipFliesAndFires) {
    std::unique_ptr<CHero> hero = NewHero();
    ASSERT_NO_FATAL_FAILURE(WriteSave(hero.get()));
    ASSERT_NO_FATAL_FAILURE(StartInHangar());
    // The button under the pointer shows its help line; a click closes the menu.
    MouseTo(kTestButtonX, kTestButtonY);
    Shot("test_button");
    ASSERT_TRUE(Click(kTestButtonX, kTestButtonY, Logged("- Menu closed.")))
        << "the weapon test did not close the menu";
    MouseTo(kTestButtonX, kTestButtonY); // the pointer rests: no mouse steering
    // The ship at its stand, its engine's flame flickering, once what the
    // click fired (the left button is a fire key) has flown off.
    EXPECT_TRUE(WaitFor([](const WindowPicture& q) { return Shots(q) < 4; }, 20));
    const WindowPicture parked = Shot("closed");
    const int still = Shots(parked);
    // Right flies it off its stand, to the right: most of the box changes.
    ASSERT_TRUE(game_->Press(
        "Right", Shows([&](const WindowPicture& q) { return Changed(parked, q) > 1200; }), 20))
        << "the ship stays parked";
    Shot("flown");
    // The fire key (left Ctrl) held: the daisy cutter's shots.
    game_->KeyDown("Control_L");
    WindowPicture firing;
    const bool fired = WaitForShot(
        "firing", [&](const WindowPicture& q) { return Shots(q) > still + 40; }, firing, 20);
    game_->KeyUp("Control_L");
    EXPECT_TRUE(fired) << "the ship does not fire: " << Shots(firing) << " shot pixels";
    // Escape brings the hangar's menu back.
    ASSERT_TRUE(Key("Escape", Logged("- Menu open."))) << Log();
    ASSERT_NO_FATAL_FAILURE(QuitWithF10());
}

// The Hawk's front 0 slot on the hangar screen (its big picture's place plus
// the slot's, the middle of its 40-pixel cell).
constexpr int kHawkFront0X = 40 + 250 + 20, kHawkFront0Y = 60 + 80 + 20;
// The laser's bolts ahead of the parked ship: pixels of the band the shots
// fly through that are lit blue-white (the additive bolt over the wall or the
// red rail) and were not in the parked picture. The daisy cutter's bullets
// are yellow.
int LaserBolts(const WindowPicture& parked, const WindowPicture& p) {
    int n = 0;
    for (int y = 100; y < 300; ++y)
        for (int x = 320; x < kWindowW; ++x) {
            const Rgb c = vtxtest::RgbOf(p.At(x, y));
            n += p.At(x, y) != parked.At(x, y) && c.b > 200 && c.g > 180;
        }
    return n;
}

TEST_F(HangarRun, ABoughtLaserFiresAtEachLevelInTheWeaponTest) {
    // A new game's Hawk (the daisy cutter on its front 2 slot) and the laser's price.
    std::unique_ptr<CHero> hero = NewHero();
    hero->cash = 5000;
    ASSERT_NO_FATAL_FAILURE(WriteSave(hero.get()));
    ASSERT_NO_FATAL_FAILURE(StartInHangar());
    // F2, the laser, Buy; its page from the cargo bay; onto the free front 0 slot.
    ASSERT_TRUE(Key("F2", ShopPage()));
    ASSERT_TRUE(Click(660, ShopRowY(1), ItemPage()));
    ASSERT_TRUE(Click(kActionRightX, kActionY, Logged("- Shop: LASER bought for 1500.")));
    ASSERT_TRUE(Click(CargoX(0), kCargoY, ItemPage()));
    ASSERT_TRUE(Click(kHawkFront0X, kHawkFront0Y, Logged("- Hangar: LASER into slot 1.")));
    // The weapon test at each of its first two levels: the menu closed, the
    // ship parked once what the click fired has gone, then the fire key
    // (left Ctrl) held until the laser's bolts fly ahead of it.
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE("laser level " + std::to_string(level));
        if (level == 2) {
            // Escape brings the menu back; the mounted laser's page and its level button.
            ASSERT_TRUE(Key("Escape", Logged("- Menu open."))) << Log();
            ASSERT_TRUE(Click(kHawkFront0X, kHawkFront0Y, ItemPage()));
            ASSERT_TRUE(Click(kUpgradeX, kUpgradeY, Logged("- Shop: LASER at level 2.")));
        }
        MouseTo(kTestButtonX, kTestButtonY);
        ASSERT_TRUE(Click(kTestButtonX, kTestButtonY, Logged("- Menu closed.")));
        MouseTo(kTestButtonX, kTestButtonY); // the pointer rests: no mouse steering
        WindowPicture parked, previous;
        // Parked: two pictures in a row alike ahead of the ship.
        EXPECT_TRUE(WaitFor(
            [&](const WindowPicture& q) {
                const bool still = previous.w > 0 && Shots(q) < 4 && LaserBolts(previous, q) == 0;
                previous = q;
                return still;
            },
            20));
        parked = previous;
        Keep("parked_" + std::to_string(level), parked);
        game_->KeyDown("Control_L");
        WindowPicture firing;
        const bool fired = WaitForShot(
            "firing_" + std::to_string(level),
            [&](const WindowPicture& q) { return LaserBolts(parked, q) > 40; }, firing, 20);
        game_->KeyUp("Control_L");
        EXPECT_TRUE(fired) << "no laser bolt leaves the ship: " << LaserBolts(parked, firing)
                           << " bolt pixels, " << Shots(firing) << " daisy cutter pixels";
    }
    ASSERT_TRUE(Key("Escape", Logged("- Menu open."))) << Log();
    ASSERT_NO_FATAL_FAILURE(QuitWithF10());
    std::unique_ptr<CHero> saved = ReadAutosave();
    ASSERT_NE(saved, nullptr) << AutosaveText();
    // The laser at its second level on front 0, the daisy cutter on front 2.
    EXPECT_EQ(Inventory(*saved), (std::vector<std::string>{"DAISYCUTTER:0", "LASER:1"}))
        << AutosaveText();
    EXPECT_EQ(Mounted(*saved, 0), (std::vector<int>{1, -1, 0})) << AutosaveText();
}

} // namespace
