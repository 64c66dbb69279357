// The hangar panels in this process on a private X server with Mesa's
// software GL: the project's fonts, item file, ship models and menu
// pictures, a text bundle whose help lines carry test texts, a hero flying
// the Hawk with the 21 devices, an empty inventory and five empty weapon
// sets, input by CPZInputFrame and a fixed frame time. Panel functions are
// called directly, one frame at a time.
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
#include "game/actors/game_fonts.h"
#include "game/actors/game_state.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/level_state.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_settings.h"
#include "tests/support/gl_window.h"
#include "tests/support/menu_call_recorder.h"
#include "tests/support/test_env.h"

namespace hangartest {

constexpr float kDt = 0.02f;
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
constexpr int kCtrl = 306; // the left Ctrl key

// Help lines with known placeholders, in place of the project's wording.
inline const std::map<std::string, std::string>& TestTexts() {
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

struct Rgb {
    int r, g, b;
};

class HangarPanel : public testing::Test {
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
        ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0) << g_LastError;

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
        hero_->model = Model("Hawk");
        ASSERT_NE(hero_->model, nullptr);
        savedHero_ = g_Heroes[0];
        g_Heroes[0] = hero_;

        menu_ = new CMenu();
        g_Menu = menu_;
        menu_->hero = hero_;
        ASSERT_NO_FATAL_FAILURE(LoadMenuPictures());
        menu_->panelX = static_cast<float>(kScreenW - 250);
        menu_->visibility = kMenuOpen;
        menu_->context = kMenuContextHangar;
        menu_->page = kPageHangar;
        menu_->returnPage = kPageHangar;
        menu_->cargoPos = 0.0f;
        menu_->modelPos = 255.0f;
        menu_->panelFade = 255;
        menu_->clickFree = 1;
        g_LevelType = 1;
        g_ShopType = 1;
        vtxtest::MenuCalls().Reset();
        g_Screen->frameTime = kDt;
    }

    void TearDown() override {
        g_Menu = nullptr;
        delete menu_;
        g_Heroes[0] = savedHero_;
        delete hero_;
        g_Input = savedInput_;
        FreeHeroModels();
        FreeShopItemTypes();
        ReleaseGameFonts();
        FreeExternalStrings();
        g_ShopType = 0;
        g_LevelType = 0;
        if (chdir(cwd_) != 0)
            ADD_FAILURE() << "cannot return to " << cwd_;
        window_.End();
    }

    void WriteBundle() {
        const std::string dir = vtxtest::MakeTempDir("hangartext");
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

    static std::string Menu(const char* file) { return std::string("DATA\\MENU\\") + file; }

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
        menu_->sprites[kMenuSpriteTabs] = new CPZSpriteObject();
        ASSERT_EQ(menu_->sprites[kMenuSpriteTabs]->CreateSpriteWH(Menu("Tabs.bmp").c_str(), 4, 2),
                  0);
        menu_->itemIcons = new CPZArray<CPZSpriteObject>();
        for (int i = 0; i < kMenuItemIconSheets; i++) {
            CPZSpriteObject* icons = new CPZSpriteObject();
            ASSERT_EQ(
                icons->CreateSprite(Menu(("icon_" + std::to_string(i) + ".jpg").c_str()).c_str(),
                                    144, 40, 40),
                0);
            menu_->itemIcons->Add(icons);
        }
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
        Point(-100, -100);
    }

    static CShopItemType* Type(const char* name) {
        const int i = FindShopItemTypeIndex(name);
        return i >= 0 ? g_ShopItemTypes->GetAt(i) : nullptr;
    }
    static CHeroModel* Model(const char* name) {
        const int i = FindHeroModel(name);
        return i >= 0 ? g_HeroModels->GetAt(i) : nullptr;
    }
    static CShopItem* NewItem(const char* type, int level, int state) {
        CShopItem* item = new CShopItem();
        item->SetType(Type(type));
        item->level = level;
        item->state = state;
        return item;
    }
    // An item of the hero's inventory.
    CShopItem* Own(const char* type, int state = ITEM_STATE_CARGO, int level = 0) {
        CShopItem* item = NewItem(type, level, state);
        hero_->items->Add(item);
        return item;
    }
    // An inventory item mounted in slot of weapon set (in state 3 when the
    // set is the current one).
    CShopItem* Mount(const char* type, int set, int slot) {
        CShopItem* item = Own(type, set == hero_->curr_ws ? ITEM_STATE_MOUNTED : ITEM_STATE_CARGO);
        hero_->weapon_sets[set]->slots.SetAt(slot, item);
        hero_->weapon_sets[set]->Count();
        return item;
    }
    // The inventory in order.
    std::vector<CShopItem*> Inventory() const {
        std::vector<CShopItem*> v;
        for (CShopItem* it = hero_->items->head; it; it = it->next)
            v.push_back(it);
        return v;
    }
    CShopItem* SetEntry(int set, int slot) const {
        return hero_->weapon_sets[set]->slots.GetAt(slot);
    }

    void Point(int x, int y) {
        menu_->cursor->x = static_cast<float>(x);
        menu_->cursor->y = static_cast<float>(y);
    }

    // One input poll: the keys (SDL key codes) and mouse buttons (input
    // codes 324, 325) held down; pass none to release everything.
    void Input(std::initializer_list<int> down = {}) {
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
        input_.Apply(f);
    }
    // A press that the next panel call sees as a new hit, then its release
    // (and one more call with nothing held).
    void Press(std::initializer_list<int> down, const std::function<void()>& panel) {
        input_.SetLatches(1);
        Input(down);
        panel();
        Input();
        panel();
    }
    // Frames with what is held now.
    void Run(int frames, const std::function<void()>& panel) {
        for (int i = 0; i < frames; i++)
            panel();
    }

    std::string Help() const { return menu_->helpText; }
    // The help line starts with text.
    bool HelpStarts(const std::string& text) const { return Help().rfind(text, 0) == 0; }
    bool HelpRed() const {
        return menu_->helpColour[0] == 255 && menu_->helpColour[1] == 10 &&
               menu_->helpColour[2] == 10;
    }
    void ClearHelp() { menu_->helpText[0] = '\0'; }
    // The terminal slides out, as over a crackable item.
    void TerminalOut() {
        if (!menu_->atarix)
            menu_->atarix = new CAtarix();
        menu_->atarix->state = ATARIX_OPEN;
    }
    int Calls(const std::string& call) const { return vtxtest::MenuCalls().Count(call); }
    static std::string LongName(const CShopItem* item) { return item->type->longName->text; }

    // One drawn frame read back (screenshots are numbered from 0 in each test).
    vtxtest::Screenshot Frame(const std::function<void()>& draw) {
        g_Screen->BeginFrame();
        g_Screen->frameTime = kDt;
        draw();
        vtxtest::Screenshot shot;
        window_.Shot(shots_++, shot);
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

    vtxtest::GlWindow window_{"Vortaxe hangar"};
    char cwd_[4096];
    std::string bundle_;
    CPZInput input_;
    CPZInput* savedInput_ = nullptr;
    CHero* hero_ = nullptr;
    CHero* savedHero_ = nullptr;
    CMenu* menu_ = nullptr;
    uint32_t ticks_ = 0;
    int shots_ = 0;
};

} // namespace hangartest
