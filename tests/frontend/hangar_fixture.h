// The hangar panels in this process (tests/support/menu_world.h): the
// ship models, the panels' menu pictures, help lines with known
// placeholders, a hero flying the Hawk. Panel functions are called
// directly, one frame at a time.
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
#include "frontend/atarix.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_settings.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "tests/support/menu_call_recorder.h"
#include "tests/support/menu_world.h"
#include "tests/support/test_env.h"

namespace hangartest {

constexpr int kCtrl = 306; // the left Ctrl key

// Help lines with known placeholders, in place of the project's wording.
inline const std::map<std::string, std::string>& TestTexts() {
    // Built once, on the first call, and shared by reference afterwards. A panel fills in the
    // placeholders, so each line must keep the number and kind its caller passes: CURSOR_SELL
    // takes two strings, COPY_WS_2_WS one integer. The opening words differ so that HelpStarts can
    // tell the lines apart, but a test must give enough of them: "BUY" matches both buying lines,
    // "BUY " with the space only the plain purchase.
    static const std::map<std::string, std::string> texts = {
        {"CURSOR_SELECT", "SELECT %s"},
        {"CURSOR_ALREADY_SELECTED", "PICKED %s"},
        {"CURSOR_SELECT_WEAPON", "WEAPON %s"},
        {"CURSOR_INSTALL_TO_SLOT", "MOUNT %s"},
        {"CURSOR_UNABLE_INSTALL_TO_SLOT", "UNFIT %s"},
        {"CURSOR_REMOVE_TO_CARGO_BAY", "REMOVE %s"},
        {"CURSOR_REMOVE_ALL_TO_CARGO", "ALL TO CARGO"},
        {"CURSOR_SCROLL_TO_LEFT", "LEFT"},
        {"CURSOR_SCROLL_TO_RIGHT", "RIGHT"},
        {"CURSOR_SELECT_DEVICE", "DEVICE %s"},
        {"CURSOR_UNAVAILABLE_DEVICE", "NO DEVICE"},
        {"CURSOR_SELECTED_WEAPON_SET", "CURRENT %i"},
        {"COPY_WS_2_WS", "COPY %i"},
        {"CURSOR_SELECT_WS", "SET %i"},
        {"CURSOR_SELECT_WS_EMPTY", "EMPTY SET %i"},
        {"CURSOR_HULL_INTEGRITY", "HULL %i"},
        {"CURSOR_WEAPONS_OVERHEAT", "HEAT %i"},
        {"CURSOR_WEAPON_TEST", "TEST"},
        {"CURSOR_SELL", "SELL %s FOR %s"},
        {"CURSOR_CANT_SELL_ITEM", "NO SALE"},
        {"CURSOR_NOT_ENOUGH_MONEY", "SHORT %s"},
        {"CURSOR_BUY_AND_INSTALL", "BUY+MOUNT %s FOR %s"},
        {"CURSOR_BUY_PAY", "BUY %s FOR %s"},
    };
    return texts;
}

using vtxtest::Rgb;
// One step is a fiftieth of a second, so 50 calls of a panel make one second of its timers.
constexpr float kDt = 0.02f;
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

// Builds a menu already open on the hangar page, then leaves the test to drive it. A test puts
// items in place with Own and Mount, points the cursor, calls a panel through Run or Frame, and
// checks the help line, the inventory, the weapon sets or the recorded menu calls. gtest makes a
// new object for each test, so the members start afresh, while the globals set in SetUp have to be
// put back in TearDown.
class HangarPanel : public vtxtest::MenuWorld {
protected:
    HangarPanel() : MenuWorld("Vortaxe hangar") {}

    void SetUp() override {
        vtxtest::MenuWorldSetup setup;
        setup.texts = TestTexts();
        setup.sounds = false;
        // An ASSERT inside a helper only returns from that helper; the wrapper makes SetUp stop as
        // well, before later lines use a world that did not open.
        ASSERT_NO_FATAL_FAILURE(OpenWorld(setup));
        // The models come before the hero's setup because Model looks the Hawk up in the list
        // loaded here.
        ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0) << g_LastError;
        MakeHero();
        hero_->cash = 100000;
        hero_->model = Model("Hawk");
        ASSERT_NE(hero_->model, nullptr);
        MakeMenu(false);
        // The recorder has existed since the fixture was constructed, so calls made while the menu
        // was being built are dropped and Calls counts from zero.
        vtxtest::MenuCalls().Reset();
        frameTime_ = kDt;
        g_Screen->frameTime = kDt;
        ASSERT_NO_FATAL_FAILURE(LoadMenuPictures());
        // 800 - 250 puts the panel's left edge at x = 550.
        menu_->panelX = static_cast<float>(kScreenW - 250);
        menu_->page = kPageHangar;
        menu_->returnPage = kPageHangar;
        menu_->cargoPos = 0.0f;
        // Positions and fade start at their end values, so a test needs no frames for the panel to
        // come in.
        menu_->modelPos = 255.0f;
        menu_->panelFade = 255;
        menu_->clickFree = 1;
        g_LevelType = 1;
        g_ShopType = 1;
    }

    // gtest runs this even after a fatal failure in SetUp, so it can meet a world that is only
    // partly built.
    void TearDown() override {
        FreeHeroModels();
        g_ShopType = 0;
        g_LevelType = 0;
        CloseWorld();
    }

    // Needs menu_ from MakeMenu. The first file that fails to load ends the whole method, with its
    // name in the message.
    void LoadMenuPictures() {
        const struct {
            int index;
            const char* file;
        } textures[] = {
            {kMenuTextureHelpBar, "bgr.tga"},         {kMenuTextureTvNoise, "TvNoise.tga"},
            {kMenuTextureCargoBay1, "cargobay1.jpg"}, {kMenuTextureCargoBay2, "cargobay2.jpg"},
            {kMenuTextureLogo, "logo_top.jpg"},       {kMenuTextureNoFace, "noface.bmp"},
            {kMenuTextureTvFrame, "TvFrame.tga"},     {kMenuTextureTv, "Tv2.bmp"},
        };
        for (const auto& t : textures) {
            menu_->textures[t.index] = new CPZTexture();
            ASSERT_EQ(menu_->textures[t.index]->Load(Menu(t.file).c_str(), PZ_COLOUR_KEY), 0)
                << t.file;
        }
        const struct {
            int index;
            const char* file;
            int count, w, h;
        } sheets[] = {
            {kMenuSpriteRemove, "Remove.bmp", 2, -1, -1},
            {kMenuSpriteCargoArrows, "CargoArr.bmp", 2, -1, -1},
            {kMenuSpriteWeaponSets, "wset.bmp", 10, 34, 30},
            {kMenuSpriteTestButton, "test_button.tga", 1, -1, -1},
        };
        for (const auto& s : sheets) {
            menu_->sprites[s.index] = new CPZSpriteObject();
            ASSERT_EQ(
                menu_->sprites[s.index]->CreateSprite(Menu(s.file).c_str(), s.count, s.w, s.h), 0)
                << s.file;
        }
        // The tabs stay out of the table above because they are made by CreateSpriteWH, which
        // takes different arguments.
        menu_->sprites[kMenuSpriteTabs] = new CPZSpriteObject();
        ASSERT_EQ(menu_->sprites[kMenuSpriteTabs]->CreateSpriteWH(Menu("Tabs.bmp").c_str(), 4, 2),
                  0);
        menu_->itemIcons = new CPZArray<CPZSpriteObject>();
        // Sheets are added in file order, so the index in itemIcons equals the number in the file
        // name: icon_0.jpg is entry 0.
        for (int i = 0; i < kMenuItemIconSheets; i++) {
            CPZSpriteObject* icons = new CPZSpriteObject();
            ASSERT_EQ(
                icons->CreateSprite(Menu(("icon_" + std::to_string(i) + ".jpg").c_str()).c_str(),
                                    144, 40, 40),
                0);
            menu_->itemIcons->Add(icons);
        }
        // The table holds the addresses of the menu's own pointers, which lets the loop store each
        // new texture straight into its field.
        const struct {
            CPZTexture** field;
            const char* file;
        } singles[] = {{&menu_->itemFrame, "ItemFrame.bmp"},
                       {&menu_->activeFrame, "active_frame.tga"},
                       {&menu_->iconLevel, "IconLevel.bmp"},
                       {&menu_->diode, "diode.bmp"}};
        for (const auto& s : singles) {
            *s.field = new CPZTexture();
            ASSERT_EQ((*s.field)->Load(Menu(s.file).c_str(), PZ_COLOUR_KEY), 0) << s.file;
        }
        menu_->cursor = new CCursor();
        ASSERT_EQ(menu_->cursor->Init("DATA\\GUI\\CursNorm.bmp", 3), 0);
        // Off the 800 by 600 screen, so nothing is under the cursor until a test points at it.
        Point(-100, -100);
    }

    // Null for an unknown name. The model belongs to g_HeroModels and is gone once TearDown frees
    // that list.
    static CHeroModel* Model(const char* name) {
        const int i = FindHeroModel(name);
        return i >= 0 ? g_HeroModels->GetAt(i) : nullptr;
    }
    // An item of the hero's inventory.
    CShopItem* Own(const char* type, int state = ITEM_STATE_CARGO, int level = 0) {
        // NewItem takes level before state, the reverse of Own's own parameters; both are
        // integers, so a swap would compile unnoticed.
        CShopItem* item = NewItem(type, level, state);
        hero_->items->Add(item);
        return item;
    }
    // An inventory item mounted in slot of weapon set (in state 3 when the
    // set is the current one).
    CShopItem* Mount(const char* type, int set, int slot) {
        // With set 0 current, mounting into set 2 leaves the item in the cargo state, though the
        // set refers to it.
        CShopItem* item = Own(type, set == hero_->curr_ws ? ITEM_STATE_MOUNTED : ITEM_STATE_CARGO);
        hero_->weapon_sets[set]->slots.SetAt(slot, item);
        // Recounts after the slot is written, so the set's count takes in the new entry.
        hero_->weapon_sets[set]->Count();
        return item;
    }
    // The inventory in order.
    std::vector<CShopItem*> Inventory() const {
        // A snapshot of borrowed pointers: later changes to the list do not show in it, and the
        // items still belong to the hero.
        std::vector<CShopItem*> v;
        for (CShopItem* it = hero_->items->head; it; it = it->next)
            v.push_back(it);
        return v;
    }
    CShopItem* SetEntry(int set, int slot) const {
        return hero_->weapon_sets[set]->slots.GetAt(slot);
    }

    // Frames with what is held now.
    void Run(int frames, const std::function<void()>& panel) {
        // Input is not touched between calls, so a held button stays held for all the frames.
        for (int i = 0; i < frames; i++)
            panel();
    }

    // The help line starts with text.
    bool HelpStarts(const std::string& text) const { return Help().rfind(text, 0) == 0; }
    // Lets a later check see only a line written after this point.
    void ClearHelp() { menu_->helpText[0] = '\0'; }
    // The terminal slides out, as over a crackable item.
    void TerminalOut() {
        if (!menu_->atarix)
            menu_->atarix = new CAtarix();
        // Only the state is set. A new terminal has a fade of 0, so it is not yet visible here.
        menu_->atarix->state = ATARIX_OPEN;
    }
    int Calls(const std::string& call) const { return vtxtest::MenuCalls().Count(call); }
    static std::string LongName(const CShopItem* item) { return item->type->longName->text; }

    // One drawn frame read back (screenshots are numbered from 0 in each test).
    vtxtest::Screenshot Frame(const std::function<void()>& draw) {
        // The base class is named because this one-argument Frame hides its namesake there. The
        // counter is raised after use: the first picture is 0, the next 1.
        return MenuWorld::Frame(shots_++, draw);
    }

    int shots_ = 0;
    vtxtest::RecordMenuCalls menuCalls_; // the page switches, closings and confirms asked for
};

} // namespace hangartest
