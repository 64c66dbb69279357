// The shop and item pages in this process (tests/support/menu_world.h):
// the menu pictures those pages draw and help lines with known
// placeholders. Page functions are called directly, one frame at a time.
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
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/profile_save.h"
#include "tests/support/menu_call_recorder.h"
#include "tests/support/menu_world.h"
#include "tests/support/test_env.h"

namespace menutest {

using vtxtest::Rgb;
// Seconds per frame, so 0.02 is 50 frames a second. SetUp writes it to both the fixture's frame
// time and the screen's, which keeps anything that moves with time repeatable from run to run.
constexpr float kDt = 0.02f;
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

// Help lines with known placeholders, in place of the project's wording.
inline const std::map<std::string, std::string>& TestTexts() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // good for every test. Tests spell out the finished lines, for example "CAUSES " plus a
    // rating's text, so a changed wording here must be changed there too.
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

// Each test starts from a loaded menu with a rich hero and known shop globals, and then calls page
// or panel functions itself. A derived SetUp must call this one first, because menu_ and hero_ are
// made here.
class MenuPage : public vtxtest::MenuWorld {
protected:
    MenuPage() : MenuWorld("Vortaxe menu") {}

    void SetUp() override {
        vtxtest::MenuWorldSetup setup;
        setup.texts = TestTexts();
        setup.sounds = false;
        // A fatal assertion leaves only the function it stands in. The wrapper makes SetUp stop as
        // well, before the hero and menu are built on a world that did not open.
        ASSERT_NO_FATAL_FAILURE(OpenWorld(setup));
        MakeHero();
        hero_->cash = 100000;
        MakeMenu(false);
        // Cleared once the menu exists, so that Went reports only the switches asked for after
        // this point.
        vtxtest::MenuCalls().Reset();
        frameTime_ = kDt;
        g_Screen->frameTime = kDt;
        ASSERT_NO_FATAL_FAILURE(LoadMenuPictures());
        CPZTexture* panel = menu_->textures[kMenuTexturePanel];
        // Puts the panel against the right screen edge: a picture 250 wide would give 550. The
        // panel texture must already be loaded, so this has to follow LoadMenuPictures.
        menu_->panelX = static_cast<float>(kScreenW - panel->imageW);
        // The rows beyond a 480-row layout, here 600 - 480 = 120.
        g_MenuExtraHeight = kScreenH - 480;
        g_ShopType = 1;
        g_LevelIndex = 3;
        g_GameLoop = 0;
        g_ShopShowAll = 0;
        // These arrays are globals that outlive a test, so values left by an earlier one are wiped
        // here.
        for (int& b : g_BonusOffers)
            b = 0;
        for (int& s : g_LevelStats)
            s = 0;
    }

    void TearDown() override {
        // TearDown also runs when SetUp failed part way, so the list may be null. The models are
        // deleted before their container, and the pointer is cleared so that the next test does
        // not find a dangling one.
        if (g_HeroModels) {
            g_HeroModels->DeleteAll();
            delete g_HeroModels;
            g_HeroModels = nullptr;
        }
        g_MenuExtraHeight = 0;
        g_ShopType = 0;
        g_LevelIndex = 0;
        g_ShopShowAll = 0;
        CloseWorld();
    }

    // Needs menu_ to exist. The first picture that fails to load ends the function and leaves the
    // later slots unfilled, which is why SetUp wraps the call.
    void LoadMenuPictures() {
        // The position in this list is the texture slot: LevelMeter.bmp goes to slot 6, and the
        // null entries leave slots 3 to 5 untouched. The loop's bound of 7 must match the length.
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
        // Slots are named by index, so the order of rows does not matter. The medals are loaded
        // separately below because they go through CreateSpriteWH.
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
        ASSERT_EQ(
            menu_->sprites[kMenuSpriteMedals]->CreateSpriteWH("DATA\\MENU\\medals.bmp", 3, 48), 0);
        menu_->itemIcons = new CPZArray<CPZSpriteObject>();
        // Sheets are added in number order, so icon_0.jpg comes first in the array; skipping one
        // would shift those after it.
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
        // Parks the pointer outside the 800 by 600 screen, so nothing counts as hovered until a
        // test points somewhere.
        Point(-100, -100);
    }

    // An item of the hero's inventory.
    CShopItem* Own(const char* type, int level, int state = ITEM_STATE_CARGO) {
        // The pointer handed back is the one placed in the inventory, so a test can go on changing
        // the item that the hero holds.
        CShopItem* item = NewItem(type, level, state);
        hero_->items->Add(item);
        return item;
    }

    // The panel's left edge in whole pixels. Tests add panel offsets to it, so their positions
    // follow the width of the panel picture.
    int S() const { return static_cast<int>(menu_->panelX); }

    // Whether the menu went to page: it shows it, or a switch to it was asked for.
    bool Went(int page) const { return menu_->page == page || vtxtest::MenuCalls().Switched(page); }

    void ClearHelp() {
        // Call it before each draw whose help line is checked; otherwise a line left by the
        // previous draw could pass for a new one. The colour is reset too, so a red line does not
        // carry over into the next check.
        menu_->helpText[0] = '\0';
        menu_->helpColour[0] = 255;
        menu_->helpColour[1] = 255;
        menu_->helpColour[2] = 100;
    }

    vtxtest::RecordMenuCalls menuCalls_; // the page switches, closings and confirms asked for
};

} // namespace menutest
