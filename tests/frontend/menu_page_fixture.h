// The menu in this process on a private X server with Mesa's software GL:
// the project's fonts, item file and menu pictures, a text bundle whose
// help lines carry test texts with known placeholders, a hero with the 21
// devices and an empty cargo bay, input by CPZInputFrame and a fixed frame
// time. Page functions are called directly, one frame at a time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "game/actors/game_fonts.h"
#include "game/actors/game_state.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/level_state.h"
#include "game/actors/profile_save.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "tests/support/gl_window.h"
#include "tests/support/menu_call_recorder.h"
#include "tests/support/test_env.h"

namespace menutest {

constexpr float kDt = 0.02f;
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

// Help lines with known placeholders, in place of the project's wording.
inline const std::map<std::string, std::string>& TestTexts() {
    static const std::map<std::string, std::string> texts = {
        {"CURSOR_SELECT_ITEM", "SELECT %s"},
        {"CURSOR_NOT_ENOUGH_MONEY", "SHORT %s"},
        {"CURSOR_CANT_SELL_ITEM", "NO SALE"},
        {"CURSOR_BUY_PAY", "BUY %s FOR %s"},
        {"CURSOR_BUY_AND_INSTALL", "INSTALL %s FOR %s"},
        {"CURSOR_CHANGE_SHIP_EARN", "EARN %s"},
        {"CURSOR_CHANGE_SHIP_PAY", "PAY %s"},
        {"CURSOR_CHANGE_SHIP_FREE", "FREE"},
        {"CURSOR_SELL", "SELL %s FOR %s"},
        {"CURSOR_UPGRADE_TO_LEVEL", "UP %i FOR %s"},
        {"CURSOR_DOWNGRADE_TO_LEVEL", "DOWN %i FOR %s"},
        {"CURSSOR_CURRENT_LEVEL", "LEVEL %i OF %i"},
        {"CURSOR_NO_UPGRADE_IN_MISSION", "NOT HERE"},
        {"CURSOR_WEAPON_CAUSES", "CAUSES %s"},
        {"CURSOR_WEAPON_FIRES_WITH", "FIRES %s"},
        {"CURSOR_BACK_TO_PREV_MENU", "BACK"},
        {"MENU_Price", "P "},
        {"MENU_BUY_FOR", "BUY "},
        {"MENU_SELL_FOR", "SELL "},
        {"MENU_UPGRADE", "UP "},
        {"MENU_DOWNGRADE", "DOWN "},
        {"MENU_CHANGE_SHIP_AND_GET", "GET "},
        {"MENU_CHANGE_SHIP_AND_PAY", "PAY "},
        {"MENU_CASH_", "CASH "},
    };
    return texts;
}

struct Rgb {
    int r, g, b;
};

class MenuPage : public testing::Test {
protected:
    static void SetUpTestSuite() { vtxtest::GlWindow::StartServer(1024, 768); }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
            "Width 800\nHeight 600\nWindowed 1\nClear_Backbuf 1\nbgr_color 0,0,0\n", true));
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
        WriteBundle();
        ASSERT_EQ(LoadExternalStrings(bundle_.c_str()), 0);
        ASSERT_EQ(BindFixedTexts(), 0);
        ASSERT_EQ(LoadGameFonts(), 0) << g_LastError;
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0) << g_LastError;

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
        hero_->cash = 100000;
        savedHero_ = g_Heroes[0];
        g_Heroes[0] = hero_;

        menu_ = new CMenu();
        g_Menu = menu_;
        menu_->hero = hero_;
        ASSERT_NO_FATAL_FAILURE(LoadMenuPictures());
        CPZTexture* panel = menu_->textures[kMenuTexturePanel];
        menu_->panelX = static_cast<float>(kScreenW - panel->imageW);
        menu_->visibility = kMenuOpen;
        menu_->context = kMenuContextHangar;
        g_MenuExtraHeight = kScreenH - 480;
        g_ShopType = 1;
        g_LevelIndex = 3;
        g_GameLoop = 0;
        g_ShopShowAll = 0;
        for (int& b : g_BonusOffers)
            b = 0;
        for (int& s : g_LevelStats)
            s = 0;
        vtxtest::MenuCalls().Reset();
        g_Screen->frameTime = kDt;
    }

    void TearDown() override {
        g_Menu = nullptr;
        delete menu_;
        g_Heroes[0] = savedHero_;
        delete hero_;
        g_Input = savedInput_;
        if (g_HeroModels) {
            g_HeroModels->DeleteAll();
            delete g_HeroModels;
            g_HeroModels = nullptr;
        }
        FreeShopItemTypes();
        ReleaseGameFonts();
        FreeExternalStrings();
        g_MenuExtraHeight = 0;
        g_ShopType = 0;
        g_LevelIndex = 0;
        g_ShopShowAll = 0;
        if (chdir(cwd_) != 0)
            ADD_FAILURE() << "cannot return to " << cwd_;
        window_.End();
    }

    void WriteBundle() {
        const std::string dir = vtxtest::MakeTempDir("menutext");
        bundle_ = dir + "/text.txt";
        std::ifstream in("data/defs/text_en.txt");
        std::ofstream out(bundle_);
        for (std::string line; std::getline(in, line);) {
            for (const auto& t : TestTexts())
                if (line.rfind("t." + t.first + " =", 0) == 0)
                    line = "t." + t.first + " = " + t.second;
            out << line << "\n";
        }
    }

    void LoadMenuPictures() {
        const char* files[] = {"menubgr.jpg", "bgr.tga", "TvNoise.tga",   nullptr,
                               nullptr,       nullptr,   "LevelMeter.bmp"};
        for (int i = 0; i < 7; i++) {
            if (!files[i])
                continue;
            menu_->textures[i] = new CPZTexture();
            ASSERT_EQ(menu_->textures[i]->Load((std::string("DATA\\MENU\\") + files[i]).c_str(),
                                               PZ_COLOUR_KEY),
                      0)
                << files[i];
        }
        struct Sheet {
            int index;
            const char* file;
            int count;
        };
        const Sheet sheets[] = {
            {kMenuSpritePower, "power.bmp", 1},   {kMenuSpritePowerFlare, "power_flare.bmp", 1},
            {kMenuSpriteHeat, "heat.bmp", 15},    {kMenuSpriteSpeed, "speed.bmp", 1},
            {kMenuSpriteArrows, "Arrows.bmp", 2}, {kMenuSpriteShopSlider, "shopslider.bmp", 1},
            {kMenuSpriteNew, "new.tga", 1}};
        for (const Sheet& s : sheets) {
            menu_->sprites[s.index] = new CPZSpriteObject();
            ASSERT_EQ(menu_->sprites[s.index]->CreateSprite(
                          (std::string("DATA\\MENU\\") + s.file).c_str(), s.count, -1, -1),
                      0)
                << s.file;
        }
        menu_->sprites[kMenuSpriteMedals] = new CPZSpriteObject();
        ASSERT_EQ(menu_->sprites[kMenuSpriteMedals]->CreateSpriteWH("DATA\\MENU\\medals.bmp", 3, 8),
                  0);
        menu_->itemIcons = new CPZArray<CPZSpriteObject>();
        for (int i = 0; i < kMenuItemIconSheets; i++) {
            CPZSpriteObject* icons = new CPZSpriteObject();
            ASSERT_EQ(icons->CreateSprite(
                          ("DATA\\MENU\\icon_" + std::to_string(i) + ".jpg").c_str(), 144, 40, 40),
                      0);
            menu_->itemIcons->Add(icons);
        }
        menu_->levelButtons = new CPZSpriteObject();
        ASSERT_EQ(menu_->levelButtons->CreateSprite("DATA\\MENU\\LevelButts.bmp", 4, 29, 26), 0);
        menu_->heroFaces = new CPZSpriteObject();
        ASSERT_EQ(menu_->heroFaces->CreateSprite("DATA\\MENU\\hero_faces.jpg", 35, 47, 73), 0);
        menu_->itemFrame = new CPZTexture();
        ASSERT_EQ(menu_->itemFrame->Load("DATA\\MENU\\ItemFrame.bmp", PZ_COLOUR_KEY), 0);
        menu_->itemTop = new CPZTexture();
        ASSERT_EQ(menu_->itemTop->Load("DATA\\MENU\\Item_top.jpg", PZ_COLOUR_KEY), 0);
        menu_->cursor = new CCursor();
        ASSERT_EQ(menu_->cursor->Init("DATA\\GUI\\CursNorm.bmp", 3), 0);
        Point(-100, -100);
    }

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
    // An item of the hero's inventory.
    CShopItem* Own(const char* type, int level, int state = ITEM_STATE_CARGO) {
        CShopItem* item = NewItem(type, level, state);
        hero_->items->Add(item);
        return item;
    }

    int S() const { return static_cast<int>(menu_->panelX); }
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
    // A press that the next page call sees as a new hit, then its release.
    void Press(std::initializer_list<int> down, const std::function<void()>& page) {
        input_.SetLatches(1);
        Input(down);
        page();
        Input();
        page();
    }

    // Whether the menu went to page: the page switch asked for it.
    bool Went(int page) const {
        return menu_->page == page ||
               vtxtest::MenuCalls().Count("SetMenu(" + std::to_string(page) + ", 0)") +
                       vtxtest::MenuCalls().Count("SetMenu(" + std::to_string(page) + ", 1)") +
                       vtxtest::MenuCalls().Count("SetMenu(" + std::to_string(page) + ", 2)") >
                   0;
    }

    std::string Help() const { return menu_->helpText; }
    bool HelpRed() const {
        return menu_->helpColour[0] == 255 && menu_->helpColour[1] == 10 &&
               menu_->helpColour[2] == 10;
    }
    void ClearHelp() {
        menu_->helpText[0] = '\0';
        menu_->helpColour[0] = 255;
        menu_->helpColour[1] = 255;
        menu_->helpColour[2] = 100;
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

    vtxtest::GlWindow window_{"Vortaxe menu"};
    char cwd_[4096];
    std::string bundle_;
    CPZInput input_;
    CPZInput* savedInput_ = nullptr;
    CHero* hero_ = nullptr;
    CHero* savedHero_ = nullptr;
    CMenu* menu_ = nullptr;
    uint32_t ticks_ = 0;
};

} // namespace menutest
