// What the menu's in-process page and panel tests share: a private X server
// with Mesa's software GL and an 800 x 600 window, the project's fonts and
// item file, a text bundle whose named lines carry test texts, a hero with
// the 21 devices (only the base one owned), five empty weapon sets and an
// empty inventory, a menu object without pictures, input by CPZInputFrame
// and a fixed frame time. A fixture's SetUp calls OpenWorld, MakeHero and
// MakeMenu in that order, then loads its pictures; its TearDown ends with
// CloseWorld.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "frontend/menu.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "tests/support/gl_window.h"
#include "tests/support/menu_call_recorder.h"
#include "tests/support/test_env.h"

namespace menutest {

constexpr float kDt = 0.02f;
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

struct Rgb {
    int r, g, b;
};

class MenuWorld : public testing::Test {
protected:
    static void SetUpTestSuite() { vtxtest::GlWindow::StartServer(1024, 768); }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }

    explicit MenuWorld(const char* windowName) : window_(windowName) {}

    // The window, the working directory at the sources, the bundle with
    // texts in place of the named lines, the fonts and the item types.
    void OpenWorld(const std::map<std::string, std::string>& texts) {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
            "Width 800\nHeight 600\nWindowed 1\nClear_Backbuf 1\nbgr_color 0,0,0\n", true));
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
        WriteBundle(texts);
        ASSERT_EQ(LoadExternalStrings(bundle_.c_str()), 0);
        ASSERT_EQ(BindFixedTexts(), 0);
        ASSERT_EQ(LoadGameFonts(), 0) << g_LastError;
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0) << g_LastError;
    }

    // The test's input and hero 0.
    void MakeHero() {
        savedInput_ = g_Input;
        g_Input = &input_;
        input_.mouse_enabled = 1;
        input_.keyboard_enabled = 1;

        hero_ = new CHero();
        hero_->items = new CPZList<CShopItem>();
        for (int d = 0; d < kHeroDevices; d++) {
            CShopItem* item = new CShopItem();
            item->SetType(Type(("D" + std::to_string(d)).c_str()));
            item->state = ITEM_STATE_DEVICE;
            item->count = d == 0 ? 1 : 0;
            hero_->devices[d] = item;
        }
        for (CWeaponSet*& set : hero_->weapon_sets)
            set = new CWeaponSet();
        hero_->curr_ws = 0;
        hero_->cash = 100000;
        savedHero_ = g_Heroes[0];
        g_Heroes[0] = hero_;
    }

    // The menu object for hero 0, open; no page switch recorded yet.
    void MakeMenu() {
        menu_ = new CMenu();
        g_Menu = menu_;
        menu_->hero = hero_;
        menu_->visibility = kMenuOpen;
        menu_->context = kMenuContextHangar;
        vtxtest::MenuCalls().Reset();
        g_Screen->frameTime = kDt;
    }

    void CloseWorld() {
        g_Menu = nullptr;
        delete menu_;
        menu_ = nullptr;
        g_Heroes[0] = savedHero_;
        delete hero_;
        hero_ = nullptr;
        g_Input = savedInput_;
        FreeShopItemTypes();
        ReleaseGameFonts();
        FreeExternalStrings();
        if (chdir(cwd_) != 0)
            ADD_FAILURE() << "cannot return to " << cwd_;
        window_.End();
    }

    void WriteBundle(const std::map<std::string, std::string>& texts) {
        const std::string dir = vtxtest::MakeTempDir("menutext");
        bundle_ = dir + "/text.txt";
        std::ifstream in("data/defs/text_en.txt");
        std::ofstream out(bundle_);
        for (std::string line; std::getline(in, line);) {
            for (const auto& t : texts)
                if (line.rfind("t." + t.first + " =", 0) == 0)
                    line = "t." + t.first + " = " + t.second;
            out << line << "\n";
        }
    }

    static std::string Menu(const char* file) { return std::string("DATA\\MENU\\") + file; }
    static CShopItemType* Type(const char* name) {
        const int i = FindShopItemTypeIndex(name);
        return i >= 0 ? g_ShopItemTypes->GetAt(i) : nullptr;
    }
    // A new item of a type (level, state), not placed in any list.
    static CShopItem* NewItem(const char* type, int level, int state) {
        CShopItem* item = new CShopItem();
        item->SetType(Type(type));
        item->level = level;
        item->state = state;
        return item;
    }

    void Point(int x, int y) {
        menu_->cursor->x = static_cast<float>(x);
        menu_->cursor->y = static_cast<float>(y);
    }

    // One input poll: the keys (SDL key codes) and mouse buttons (input
    // codes 324, 325) held down; pass none to release everything.
    void Input(std::initializer_list<int> down = {}, int wheel = 0) {
        uint8_t keys[323] = {};
        CPZInputFrame f;
        for (int code : down) {
            if (code == kInputMouseLeft)
                f.mouseButtons |= 1u;
            else if (code == kInputMouseRight)
                f.mouseButtons |= 4u;
            else if (code >= 0 && code < 323)
                keys[code] = 1;
        }
        f.keys = keys;
        f.keyCount = 323;
        f.ticks = ++ticks_ * 20;
        input_.wheel_pending = wheel;
        input_.Apply(f);
        input_.mouse_delta[2] = wheel;
    }
    // A press that the next frame call sees as a new hit, then its release.
    void Press(std::initializer_list<int> down, const std::function<void()>& frame) {
        input_.SetLatches(1);
        Input(down);
        frame();
        Input();
        frame();
    }

    std::string Help() const { return menu_->helpText; }
    bool HelpRed() const {
        return menu_->helpColour[0] == 255 && menu_->helpColour[1] == 10 &&
               menu_->helpColour[2] == 10;
    }

    // One drawn frame read back.
    vtxtest::Screenshot Frame(int number, const std::function<void()>& draw) {
        g_Screen->BeginFrame();
        g_Screen->frameTime = kDt;
        draw();
        vtxtest::Screenshot shot;
        window_.Shot(number, shot);
        g_Screen->Flip();
        return shot;
    }
    static Rgb Px(const vtxtest::Screenshot& s, int x, int y) {
        const uint32_t c = s.At(x, y);
        return {static_cast<int>(c >> 16 & 0xff), static_cast<int>(c >> 8 & 0xff),
                static_cast<int>(c & 0xff)};
    }
    static bool Any(const vtxtest::Screenshot& s, int x0, int y0, int x1, int y1,
                    const std::function<bool(Rgb)>& test) {
        for (int y = std::max(0, y0); y <= std::min(s.h - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(s.w - 1, x1); ++x)
                if (test(Px(s, x, y)))
                    return true;
        return false;
    }

    vtxtest::GlWindow window_;
    char cwd_[4096];
    std::string bundle_;
    CPZInput input_;
    CPZInput* savedInput_ = nullptr;
    CHero* hero_ = nullptr;
    CHero* savedHero_ = nullptr;
    CMenu* menu_ = nullptr;
    uint32_t ticks_ = 0;
    vtxtest::RecordMenuCalls menuCalls_; // the page switches, closings and confirms asked for
};

} // namespace menutest
