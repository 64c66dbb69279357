// The menu object on a private X server with Mesa's software GL and OpenAL
// Soft's null device: start-up from the project's own menu pictures, texts
// and sounds (and from fixtures that lack one), the page switch over all
// sixteen pages, opening and closing with the panel's slide, text button
// navigation by keys and mouse, the hotkeys, the confirm handler and the
// help line. Frames run at a fixed frame time; keys and buttons are fed as
// input frames, the mouse is warped.
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/engine_hooks.h"
#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "frontend/menu_button.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/level/save_game_info.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/profile_save.h"
#include "platform/bass.h"
#include "platform/profile.h"
#include "tests/support/gl_window.h"
#include "tests/support/hero_service_doubles.h"
#include "tests/support/main_loop_doubles.h"
#include "tests/support/menu_call_recorder.h"
#include "tests/support/menu_world.h"
#include "tests/support/test_env.h"

// The menu's game-flow commands are recorded (vtxtest::RecordGameFlow for
// each test): the real ones need a game definition and a level list and end
// the program without them.
namespace {
std::vector<std::pair<int, int>>& FlowCalls() {
    return vtxtest::MenuCalls().flow;
}
void ResetServices() {
    vtxtest::HeroServices().Reset();
    FlowCalls().clear();
}
} // namespace

namespace {

constexpr float kDt = 0.05f;
constexpr int kKeyReturn = 13;
constexpr int kKeySpace = 32;
constexpr int kKeyTab = 9;
constexpr int kKeyArrowUp = 273;
constexpr int kKeyArrowDown = 274;
constexpr int kKeyF1 = 282;
constexpr int kKeyLeftCtrl = 306;
constexpr int kKeyLeftAlt = 308;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

using vtxtest::MoveMouse;
using vtxtest::ShutDownCalled;

class MenuTest : public vtxtest::MenuWorld {
protected:
    MenuTest() : MenuWorld("Menu") {}

    void SetUp() override {
        vtxtest::MenuWorldSetup setup;
        setup.itemTypes = false;
        ASSERT_NO_FATAL_FAILURE(OpenWorld(setup));
        input_.SetLatches(1);
        g_LevelType = 2;
        g_Freeze = 0;
        g_ShopType = 0;
        g_TransitionState = 0;
        g_DebugFlags = DebugFlags{};
        ResetServices();
        vtxtest::MainLoopServices().Reset();
    }

    void TearDown() override {
        g_TransitionState = 0;
        CloseWorld();
    }

    // A menu made and started as the game's start-up does.
    void MakeMenu() { MenuWorld::MakeMenu(true); }

    // One menu frame at the fixed frame time.
    void Frame(float dt = kDt) {
        g_Screen->frameTime = dt;
        menu_->Draw();
    }
    // Keys (and the mouse buttons among them) down for one frame, then up
    // for one frame; held stay down in both. Frames read the input as it was
    // last applied.
    void Press(int code, const std::vector<int>& held = {}, float dt = kDt) {
        Keys(held, code);
        Frame(dt);
        Keys(held, -1);
        Keys(held, -1); // released, then up
        Frame(dt);
    }
    void Keys(const std::vector<int>& held, int code) {
        static uint8_t keys[kInputCodeCount];
        memset(keys, 0, sizeof keys);
        CPZInputFrame frame;
        for (int c : held)
            if (c < 324)
                keys[c] = 1;
        if (code >= 0 && code < 324)
            keys[code] = 1;
        if (code == kInputMouseLeft)
            frame.mouseButtons = 1;
        frame.keys = keys;
        frame.keyCount = 324;
        input_.Apply(frame);
    }
    // Opens the menu and lets the panel arrive.
    void OpenAndArrive() {
        menu_->Open();
        for (int i = 0; i < 10 && menu_->visibility != kMenuOpen; i++)
            Frame();
        ASSERT_EQ(menu_->visibility, kMenuOpen);
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (int i = 0; menu_->buttons && i < menu_->buttons->count; i++)
            out.push_back(menu_->buttons->GetAt(i)->text);
        return out;
    }
    // The anchor of button i as the page draws it.
    void Anchor(int i, int& x, int& y) const {
        const CMenuButton* b = menu_->buttons->GetAt(i);
        const int P = menu_->textures[kMenuTexturePanel]->imageW;
        if (b->back) {
            x = static_cast<int>(menu_->panelX + P - 16.0f);
            y = 600 - 35;
        } else {
            x = static_cast<int>(menu_->panelX + P / 2);
            y = 260 + 30 * i;
        }
    }

    vtxtest::RecordGameFlow flow_;
};

TEST_F(MenuTest, StartsFromTheSampleMenuData) {
    MakeMenu();
    for (int i = 0; i < kMenuTextureCount; i++) {
        ASSERT_NE(menu_->textures[i], nullptr) << kMenuTextureFiles[i];
        EXPECT_GT(menu_->textures[i]->imageW, 0) << kMenuTextureFiles[i];
    }
    struct Sheet {
        CPZSpriteObject* object;
        int frames, w, h;
    } sheets[] = {
        {menu_->sprites[kMenuSpriteTabs], 8, 0, 0},
        {menu_->sprites[kMenuSpriteMedals], 144, 24, 8},
        {menu_->sprites[kMenuSpriteHeat], 15, 0, 0},
        {menu_->sprites[kMenuSpriteWeaponSets], 10, 34, 30},
        {menu_->heroFaces, 35, 47, 73},
        {menu_->levelButtons, 4, 29, 26},
        {menu_->faceArrows, 2, 0, 0},
        {menu_->itemIcons->GetAt(2), 144, 40, 40},
    };
    for (const Sheet& s : sheets) {
        ASSERT_TRUE(s.object && s.object->sheet);
        EXPECT_EQ(s.object->sheet->frameCount, s.frames);
        if (s.w) {
            EXPECT_EQ(s.object->sheet->frameW, s.w);
            EXPECT_EQ(s.object->sheet->frameH, s.h);
        }
    }
    EXPECT_NE(menu_->sprites[kMenuSpriteHeat]->sheet->blendMode, 0);
    EXPECT_EQ(menu_->sprites[kMenuSpriteArrows]->sheet->blendMode, 0);
    EXPECT_EQ(menu_->itemIcons->count, 3);
    for (CPZTexture* t :
         {menu_->itemFrame, menu_->activeFrame, menu_->itemTop, menu_->iconLevel, menu_->diode})
        EXPECT_NE(t, nullptr);
    ASSERT_NE(menu_->cursor, nullptr);
    EXPECT_EQ(menu_->cursor->sheet->frameCount, 3);
    for (int i = 0; i < kMenuSoundSlots; i++)
        EXPECT_GE(menu_->sounds[i], 0) << kMenuSoundNames[i];
    EXPECT_EQ(menu_->sounds[2], menu_->sounds[7]); // MENU_UPGRADE twice
    EXPECT_STREQ(menu_->medalTexts[0], "Bronze wings: %i awarded");
    EXPECT_NE(menu_->medalTexts[23], nullptr);
    for (CPZString* line : menu_->dialogLines)
        ASSERT_NE(line, nullptr);
    EXPECT_EQ(g_MenuExtraHeight, 120);
    // Hidden on the hangar page, the panel right of the screen.
    EXPECT_EQ(menu_->visibility, kMenuHidden);
    EXPECT_EQ(menu_->page, kPageHangar);
    EXPECT_EQ(menu_->context, kMenuContextHangar);
    EXPECT_FLOAT_EQ(menu_->panelX, 800.0f);
    EXPECT_FLOAT_EQ(menu_->cargoPos, -510.0f);
    EXPECT_FLOAT_EQ(menu_->helpBarY, 600.0f);
    EXPECT_FLOAT_EQ(menu_->noiseTimer, 0.1f);
    EXPECT_FLOAT_EQ(menu_->scanY, 29.0f);
    EXPECT_EQ(menu_->panelSlide, 0);
    EXPECT_EQ(menu_->lastSave, 0);
    const std::string log = window_.Log();
    EXPECT_EQ(log.find("\n! "), std::string::npos) << log;

    // Init again starts over and Release leaves nothing.
    ASSERT_EQ(menu_->Init(), 0);
    menu_->Release();
    for (CPZTexture* t : menu_->textures)
        EXPECT_EQ(t, nullptr);
    EXPECT_EQ(menu_->cursor, nullptr);
    EXPECT_EQ(menu_->buttons, nullptr);
    EXPECT_EQ(menu_->shopWeapons, nullptr);
}

// A copy of the sample data without one of the files Init loads, or with a
// text bundle that lacks a medal text: Init fails with the loader's message.
TEST_F(MenuTest, AMissingPictureOrMedalTextFailsStartUp) {
    struct Case {
        const char* missing; // file under the copy's data/, or a bundle id
        bool text;
        const char* message;
    } cases[] = {
        {"menu/menubgr.jpg", false, "menubgr.jpg"},
        {"menu/medals.bmp", false, "medals.bmp"},
        {"gui/cursnorm.bmp", false, "Unable to load cursor bitmap"},
        {"menu/icon_1.jpg", false, "icon_1.jpg"},
        {"menu/levelbutts.bmp", false, "LevelButts.bmp"},
        {"MEDAL_DESC_SHORT_17", true, "Undefined bundle string 'MEDAL_DESC_SHORT_17'"},
    };
    const std::string root = window_.Dir() + "/data-copy";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        ASSERT_EQ(system(("rm -rf '" + root + "' && mkdir -p '" + root + "/data/defs' && cp -r '" +
                          vtxtest::SourceDir() + "/data/menu' '" + vtxtest::SourceDir() +
                          "/data/gui' '" + root + "/data/'")
                             .c_str()),
                  0);
        std::string bundle = ReadAll(vtxtest::SourceDir() + "/data/defs/text_en.txt");
        if (c.text) {
            const std::string line = std::string("t.") + c.missing + " =";
            const size_t at = bundle.find(line);
            ASSERT_NE(at, std::string::npos);
            bundle.erase(at, bundle.find('\n', at) - at + 1);
        } else {
            ASSERT_EQ(unlink((root + "/data/" + c.missing).c_str()), 0);
        }
        WriteAll(root + "/data/defs/text_en.txt", bundle);
        ASSERT_EQ(chdir(root.c_str()), 0);
        FreeExternalStrings();
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        const int errors = GetLogErrorCount();
        CMenu menu;
        EXPECT_EQ(menu.Init(), PZ_FAIL);
        EXPECT_GT(GetLogErrorCount(), errors);
        EXPECT_NE(window_.Log().find(c.message), std::string::npos) << window_.Log();
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
    }
}

TEST_F(MenuTest, LastSaveIsHeldToTheSlots) {
    const std::string settings = ReadAll(g_IniPath);
    struct Case {
        const char* line;
        int lastSave;
    } cases[] = {{"", 0}, {"last_save -5\n", 0}, {"last_save 12\n", 9}, {"last_save 4\n", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteAll(g_IniPath, settings + c.line);
        ProfileCacheFree();
        CMenu menu;
        ASSERT_EQ(menu.Init(), 0);
        EXPECT_EQ(menu.lastSave, c.lastSave);
    }
}

TEST_F(MenuTest, TheShopStockIsSplitByItemKind) {
    const int kinds[] = {1, 4, 8, 2, 6, 5, 3, 7, 9, 8};
    CPZArray<CShopItemType> types;
    for (int kind : kinds) {
        CShopItemType* t = new CShopItemType();
        t->type = kind;
        types.Add(t);
    }
    types.Add(nullptr);
    CPZArray<CShopItemType>* saved = g_ShopItemTypes;
    g_ShopItemTypes = &types;
    MakeMenu();
    g_ShopItemTypes = saved;
    auto typesOf = [&](CPZArray<CShopItem>* list) {
        std::vector<int> out;
        for (int i = 0; i < list->count; i++) {
            EXPECT_EQ(list->GetAt(i)->state, ITEM_STATE_SHOP);
            for (int k = 0; k < types.count; k++)
                if (types.GetAt(k) == list->GetAt(i)->type)
                    out.push_back(k);
        }
        return out;
    };
    EXPECT_EQ(typesOf(menu_->shopWeapons), (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(typesOf(menu_->shopOrdnance), (std::vector<int>{1, 5}));
    EXPECT_EQ(typesOf(menu_->shopShips), (std::vector<int>{2, 9}));
    delete menu_;
    menu_ = nullptr;
    g_Menu = nullptr;
    types.DeleteAll();
}

// Every page from a page of each context: the buttons with their texts and
// back flags, the action row, the back page, the context and the shown item.
TEST_F(MenuTest, ThePageSwitchTable) {
    MakeMenu();
    CShopItem item;
    struct Case {
        int from;      // a page of the context the switch starts in
        int levelType; // of the running level
        int page, subTab;
        std::vector<std::string> labels;
        int back;                 // index of the back button, -1 none
        std::vector<int> actions; // slots 0..2, empty: not checked
        int backPage;
        int context;
        bool keepsItem;
    } cases[] = {
        {8, 0, 0, 0, {"New game", "Load game", "Options", "Quit game"}, 3, {}, 8, 1, false},
        {1, 2, 0, 0, {"New game", "Load game", "Options", "Quit game"}, 3, {}, 1, 2, false},
        {0,
         2,
         1,
         0,
         {"Start level", "Load game", "Save game", "Skyroost Save", "Options", "End campaign"},
         5,
         {},
         0,
         0,
         false},
        {1, 1, 2, 1, {}, -1, {4, 1, 0}, 1, 0, true},
        {1, 1, 2, 2, {}, -1, {4, 2, 0}, 1, 0, true},
        {1, 1, 2, 3, {}, -1, {4, 9, 0}, 1, 0, true},
        {1, 1, 2, 4, {}, -1, {4, 8, 7}, 1, 0, true},
        {1, 1, 3, 0, {}, -1, {4, 0, 0}, 1, 0, false},
        {8, 0, 3, 0, {}, -1, {4, 0, 0}, 8, 1, false},
        {0, 2, 3, 0, {}, -1, {4, 0, 0}, 0, 2, false},
        {11, 3, 3, 0, {}, -1, {4, 0, 0}, 11, 2, false},
        {1, 1, 4, 0, {}, -1, {4, 6, 0}, 1, 0, false},
        {1, 1, 5, 0, {}, -1, {4, 5, 0}, 1, 0, false},
        {1, 1, 6, 0, {}, -1, {}, 1, 0, false},
        {1, 1, 7, 0, {}, -1, {4, 0, 0}, 1, 0, false},
        {8, 0, 7, 0, {}, -1, {4, 0, 0}, 8, 1, false},
        {11, 3, 7, 0, {}, -1, {4, 0, 0}, 11, 2, false},
        {1,
         0,
         8,
         0,
         {"Continue", "Restart level", "Abort level", "Options", "End campaign"},
         4,
         {},
         1,
         1,
         false},
        {8, 0, 9, 0, {}, -1, {11, 10, 0}, 8, 1, false},
        {8, 0, 12, 0, {}, -1, {4, 14, 13}, 7, 1, false},
        {0, 3, 11, 0, {"Skip", "Load game", "Options", "Quit game"}, 3, {}, 0, 2, false},
        {1, 1, 13, 0, {"Save", "Back"}, -1, {}, 1, 0, false},
        {1, 1, 14, 0, {"OK"}, 0, {}, 1, 0, false},
        {1, 1, 15, 0, {"OK"}, 0, {}, 1, 0, false},
        {1, 1, 16, 0, {}, -1, {}, 1, 0, false},
        {1, 1, -1, 0, {}, -1, {}, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + "." + std::to_string(c.subTab) + " from " +
                     std::to_string(c.from));
        g_LevelType = c.levelType;
        menu_->SetMenu(c.from, 0);
        menu_->SetMenu(c.from == 1 ? 8 : 1, 0); // a known page to come from
        menu_->SetMenu(c.from, 0);
        menu_->shownItem = &item;
        for (int& a : menu_->actions)
            a = 99;
        menu_->SetMenu(c.page, c.subTab);
        EXPECT_EQ(menu_->page, c.page);
        EXPECT_EQ(Labels(), c.labels);
        for (int i = 0; i < menu_->buttons->count; i++)
            EXPECT_EQ(menu_->buttons->GetAt(i)->back, i == c.back ? 1 : 0) << i;
        if (!c.actions.empty()) {
            EXPECT_EQ((std::vector<int>{menu_->actions[0], menu_->actions[1], menu_->actions[2]}),
                      c.actions);
            EXPECT_EQ(menu_->actions[3], 0);
            EXPECT_EQ(menu_->actions[4], 0);
        }
        EXPECT_EQ(menu_->returnPage, c.backPage);
        EXPECT_EQ(menu_->context, c.context);
        EXPECT_EQ(menu_->shownItem, c.keepsItem ? &item : nullptr);
    }

    // Continue Last shows with a last save and keeps its role.
    menu_->lastSave = 6;
    menu_->SetMenu(0, 0);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"New game", "Load game", "Continue last game",
                                                  "Options", "Quit game"}));
    EXPECT_EQ(menu_->buttons->GetAt(2)->role, 2);
    EXPECT_STREQ(menu_->buttons->GetAt(2)->help, GetText(CURSOR_CONTINUE_LAST));

    // The item page entered from the confirm dialog goes back to the
    // context's base page; any other sub-tab keeps slots 1 and 2.
    g_LevelType = 0;
    menu_->SetMenu(8, 0);
    menu_->SetMenu(9, 0);
    menu_->SetMenu(2, 7);
    EXPECT_EQ(menu_->returnPage, 8);
    EXPECT_EQ((std::vector<int>{menu_->actions[0], menu_->actions[1], menu_->actions[2]}),
              (std::vector<int>{4, 10, 0}));
}

TEST_F(MenuTest, SwitchingToTheShownPageRebuildsButKeepsBackPageAndSlides) {
    MakeMenu();
    g_LevelType = 0;
    menu_->SetMenu(1, 0);
    menu_->visibility = kMenuOpen;
    menu_->SetMenu(8, 0);
    ASSERT_EQ(menu_->returnPage, 1);
    ASSERT_EQ(menu_->modelSlide, 1);
    CMenuButton* first = menu_->buttons->GetAt(0);
    first->state = 1;
    menu_->modelSlide = 0;
    menu_->cargoSlide = 0;
    menu_->actionGlow[1] = 7.0f;
    menu_->SetMenu(8, 0);
    EXPECT_EQ(menu_->returnPage, 1);
    EXPECT_EQ(menu_->modelSlide, 0);
    EXPECT_EQ(menu_->cargoSlide, 0);
    EXPECT_FLOAT_EQ(menu_->actionGlow[1], 7.0f);
    EXPECT_EQ(menu_->buttons->count, 5);
    EXPECT_EQ(menu_->buttons->GetAt(0)->state, 3); // a new button
    // The slides by the context the new page sets.
    struct Case {
        int page, visibility, slide;
    } cases[] = {{1, kMenuOpen, 1},
                 {0, kMenuOpen, -1},
                 {8, kMenuHidden, -1},
                 {1, kMenuClosing, -1},
                 {8, kMenuOpening, 1}};
    g_LevelType = 2; // page 0 serves the title
    for (const Case& c : cases) {
        menu_->SetMenu(c.page == 1 ? 8 : 1, 0);
        menu_->visibility = c.visibility;
        menu_->SetMenu(c.page, 0);
        EXPECT_EQ(menu_->modelSlide, c.slide) << c.page << " " << c.visibility;
        EXPECT_EQ(menu_->cargoSlide, c.slide) << c.page << " " << c.visibility;
    }
}

TEST_F(MenuTest, TheOptionsAreSavedWhenTheOptionsPageIsLeft) {
    MakeMenu();
    auto detail = [] {
        const std::string cfg = ReadAll(g_IniPath);
        const size_t at = cfg.find("detail_level ");
        return at == std::string::npos ? -1 : atoi(cfg.c_str() + at + 13);
    };
    g_DetailLevel = 3;
    menu_->SetMenu(1, 0);
    menu_->SetMenu(7, 0); // entering saves nothing
    EXPECT_NE(detail(), 3);
    menu_->sliderDrag[2] = 1;
    g_DetailLevel = 2;
    menu_->SetMenu(1, 0);
    EXPECT_EQ(detail(), 2);
    EXPECT_EQ(menu_->sliderDrag[2], 0);
    g_DetailLevel = 4;
    menu_->SetMenu(8, 0); // page 1 left: nothing saved
    EXPECT_EQ(detail(), 2);
    menu_->SetMenu(7, 0);
    g_DetailLevel = 1;
    menu_->SetMenu(7, 0); // the options page again
    EXPECT_EQ(detail(), 1);
}

TEST_F(MenuTest, TheShopTabSwitchKeepsEachTabsScroll) {
    MakeMenu();
    struct Case {
        int subTab;
        CPZArray<CShopItem>* list;
        int shopTab;
    } cases[] = {{0, menu_->shopWeapons, 0},
                 {1, menu_->shopOrdnance, 1},
                 {2, menu_->shopShips, 2},
                 {3, menu_->shopShips, 3}};
    for (const Case& c : cases) {
        menu_->SetMenu(1, 0);
        menu_->tabScroll[c.subTab > 2 ? 2 : c.subTab] = 5 + c.subTab;
        menu_->shopTab = 0;
        menu_->shopScroll = 2;
        menu_->rowGlow[3] = 9.0f;
        menu_->SetMenu(6, c.subTab);
        EXPECT_EQ(menu_->shopList, c.list);
        EXPECT_EQ(menu_->shopTab, c.shopTab);
        EXPECT_EQ(menu_->shopScroll, c.subTab == 0 ? 2 : 5 + c.subTab) << c.subTab;
        EXPECT_EQ(menu_->tabScroll[0], 2);
        EXPECT_FLOAT_EQ(menu_->rowGlow[3], 0.0f);
        EXPECT_EQ(menu_->noiseState, -1);
        EXPECT_FLOAT_EQ(menu_->noiseAlpha, 255.0f);
    }
}

// Opening freezes the game and pauses the sounds; the panel slides in at
// 1000 px/s and out again; closing clears the key latches and, once the
// panel is out, unfreezes and resumes.
TEST_F(MenuTest, OpenAndCloseSlideTheMenuAndFreezeTheGame) {
    MakeMenu();
    struct Case {
        int levelType, openCount, page;
    } cases[] = {{0, 0, 8}, {1, 0, 1}, {1, 1, 6}, {2, 0, 0}, {3, 0, 11}, {4, 0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelType);
        g_LevelType = c.levelType;
        menu_->SetMenu(6, 0);
        menu_->openCount = c.openCount;
        menu_->selected = 4;
        menu_->Open();
        EXPECT_EQ(menu_->page, c.page);
        EXPECT_EQ(menu_->visibility, kMenuOpening);
        EXPECT_EQ(menu_->panelSlide, -1);
        EXPECT_EQ(menu_->openCount, c.openCount + 1);
        EXPECT_EQ(menu_->selected, 0);
        EXPECT_EQ(menu_->actionFocus, -1);
        EXPECT_EQ(menu_->cargoSlide, 1);
        EXPECT_EQ(menu_->modelSlide, c.page == 0 ? -1 : 1);
        menu_->Close();
        menu_->panelSlide = 0;
        menu_->visibility = kMenuHidden;
        g_Freeze = 0;
    }

    g_LevelType = 0;
    const uint32_t channel = PlaySound(FindSound("MENU_MOVE"), true, -1, -1);
    ASSERT_NE(channel, 0u);
    ASSERT_EQ(BASS_ChannelIsActive(channel), BASS_STATE_PLAYING);
    menu_->panelX = 800.0f;
    menu_->helpBarY = 600.0f;
    input_.latches['x'] = 1;
    menu_->Open();
    EXPECT_EQ(g_Freeze, 1);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_STATE_PAUSED);
    EXPECT_EQ(input_.latches['x'], 1); // opening leaves the latches alone
    std::vector<float> xs;
    for (int i = 0; i < 6; i++) {
        Frame();
        xs.push_back(menu_->panelX);
        if (i < 4) {
            EXPECT_EQ(menu_->visibility, kMenuOpening) << i;
        }
    }
    EXPECT_EQ(xs, (std::vector<float>{750, 700, 650, 600, 550, 550}));
    EXPECT_EQ(menu_->visibility, kMenuOpen);
    EXPECT_FLOAT_EQ(menu_->helpBarY, 584.0f); // 5 px a frame, held at H - 16
    EXPECT_EQ(menu_->panelFade, 255);

    menu_->Close();
    EXPECT_EQ(menu_->visibility, kMenuClosing);
    EXPECT_EQ(menu_->panelSlide, 1);
    EXPECT_EQ(menu_->modelSlide, -1);
    EXPECT_EQ(input_.latches['x'], 0);
    for (int i = 0; i < 4; i++)
        Frame();
    EXPECT_FLOAT_EQ(menu_->panelX, 750.0f);
    EXPECT_EQ(menu_->visibility, kMenuClosing);
    EXPECT_EQ(g_Freeze, 1);
    // An opening during the slide out slides in from where the panel is.
    menu_->Open();
    Frame();
    EXPECT_FLOAT_EQ(menu_->panelX, 700.0f);
    menu_->Close();
    for (int i = 0; i < 6; i++)
        Frame();
    EXPECT_FLOAT_EQ(menu_->panelX, 800.0f);
    EXPECT_EQ(menu_->visibility, kMenuHidden);
    EXPECT_EQ(g_Freeze, 0);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_STATE_PLAYING);
    EXPECT_FLOAT_EQ(menu_->helpBarY, 600.0f);
}

// The pause page's five buttons by keys: wrap both ways, activation only
// while open, Alt+Return ignored; each button's click.
TEST_F(MenuTest, KeysMoveAndActivateTheButtons) {
    MakeMenu();
    g_LevelType = 0;
    MoveMouse(10, 10);
    menu_->Open();
    Frame();
    ASSERT_EQ(Labels().size(), 5u);
    Press(kKeyReturn); // still sliding in: nothing
    EXPECT_EQ(menu_->visibility, kMenuOpening);
    for (int i = 0; i < 5; i++)
        Frame();
    ASSERT_EQ(menu_->visibility, kMenuOpen);
    EXPECT_EQ(menu_->selected, 0);
    Press(kKeyArrowUp);
    EXPECT_EQ(menu_->selected, 4);
    EXPECT_EQ(menu_->buttons->GetAt(4)->state, 1);
    EXPECT_EQ(menu_->buttons->GetAt(0)->state, 0);
    Press(kKeyArrowDown);
    EXPECT_EQ(menu_->selected, 0);
    for (int i = 0; i < 5; i++)
        Press(kKeyArrowDown);
    EXPECT_EQ(menu_->selected, 0);
    Press(kKeyArrowDown);
    Press(kKeyReturn, {kKeyLeftAlt});
    EXPECT_TRUE(FlowCalls().empty());
    EXPECT_EQ(menu_->visibility, kMenuOpen);
    Keys({}, -1); // Alt let go
    Keys({}, -1);
    Frame();
    Press(kKeyReturn);
    EXPECT_EQ(FlowCalls(), (std::vector<std::pair<int, int>>{{4, 0}}));
    EXPECT_EQ(menu_->visibility, kMenuClosing);

    // Abort by Space; Continue only closes.
    menu_->Open();
    for (int i = 0; i < 10; i++)
        Frame();
    menu_->selected = 2;
    ResetServices();
    Press(kKeySpace);
    EXPECT_EQ(FlowCalls(), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(menu_->visibility, kMenuClosing);
    menu_->Open();
    for (int i = 0; i < 10; i++)
        Frame();
    ResetServices();
    menu_->selected = 0;
    Press(kKeySpace);
    EXPECT_TRUE(FlowCalls().empty());
    EXPECT_EQ(menu_->visibility, kMenuClosing);

    // A selection beyond the page's buttons activates nothing and wraps.
    menu_->Open();
    for (int i = 0; i < 10; i++)
        Frame();
    menu_->selected = 7;
    Press(kKeyReturn);
    EXPECT_EQ(menu_->visibility, kMenuOpen);
    Press(kKeyArrowDown);
    EXPECT_EQ(menu_->selected, 0);
}

// The mouse: a resting cursor over a button keeps the keyboard's choice, a
// one-pixel move takes it and shows its help, which fades in at 2000 and out
// at 1000 per second; clicks act during the slides too.
TEST_F(MenuTest, TheMouseSelectsClicksAndShowsTheHelpLine) {
    MakeMenu();
    g_LevelType = 0;
    MoveMouse(10, 10);
    OpenAndArrive();
    int x, y;
    Anchor(1, x, y);
    MoveMouse(x, y + 4);
    Frame();
    EXPECT_EQ(menu_->selected, 1);
    EXPECT_STREQ(menu_->helpText, GetText(CURSOR_RESTART_LEVEL));
    EXPECT_FLOAT_EQ(menu_->helpAlpha, 100.0f);
    EXPECT_EQ(menu_->helpState, 1);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(menu_->helpAlpha, 255.0f);
    Press(kKeyArrowDown); // the mouse rests: the keys choose
    EXPECT_EQ(menu_->selected, 2);
    Frame();
    EXPECT_EQ(menu_->selected, 2);
    EXPECT_EQ(menu_->helpState, -1); // the hovered button is not the selected one
    EXPECT_FLOAT_EQ(menu_->helpAlpha, 255.0f - 2 * 50.0f - 50.0f);
    MoveMouse(x + 1, y + 4);
    Frame();
    EXPECT_EQ(menu_->selected, 1);
    EXPECT_EQ(menu_->helpState, 1);
    // Leaving: the help fades out and is cleared at 0.
    MoveMouse(10, 10);
    for (int i = 0; i < 6; i++)
        Frame();
    EXPECT_FLOAT_EQ(menu_->helpAlpha, 0.0f);
    Frame();
    EXPECT_STREQ(menu_->helpText, "");

    // The hit rectangle's edges count, in logical pixels.
    const CMenuButton* b = menu_->buttons->GetAt(0);
    Anchor(0, x, y);
    MoveMouse(x + b->rect[2], y + b->rect[3]);
    Frame();
    EXPECT_EQ(menu_->selected, 0);
    MoveMouse(x + b->rect[2] + 1, y + b->rect[3]);
    menu_->selected = 2;
    Frame();
    EXPECT_EQ(menu_->selected, 2);

    // A click while the panel still slides in.
    menu_->Close();
    for (int i = 0; i < 10; i++)
        Frame();
    menu_->Open();
    for (int i = 0; i < 4; i++)
        Frame();
    ASSERT_EQ(menu_->visibility, kMenuOpening);
    Anchor(2, x, y);
    MoveMouse(x, y + 4);
    ResetServices();
    Press(kInputMouseLeft, {}, 0.001f);
    EXPECT_EQ(FlowCalls(), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(menu_->visibility, kMenuClosing);
}

TEST_F(MenuTest, TextButtonsGlowAndGrowWhileHighlighted) {
    MakeMenu();
    menu_->SetMenu(8, 0);
    CMenuButton* b = menu_->AddButton("Quit", "the help", true);
    ASSERT_NE(b, nullptr);
    const int w = g_Fonts[2]->GetTextWidth("Quit");
    EXPECT_EQ((std::vector<int>{b->rect[0], b->rect[1], b->rect[2], b->rect[3]}),
              (std::vector<int>{-w, 0, 0, g_Fonts[2]->cellH}));
    CMenuButton* l = menu_->AddButton("Continue", "", false);
    const int lw = g_Fonts[2]->GetTextWidth("Continue");
    EXPECT_EQ(l->rect[0], -(lw / 2));
    EXPECT_EQ(l->rect[2], lw / 2);
    EXPECT_EQ(b->state, 3);
    EXPECT_FLOAT_EQ(b->alpha, 220.0f);
    g_Screen->frameTime = kDt;
    b->state = 1;
    b->Draw(400, 300);
    EXPECT_FLOAT_EQ(b->alpha, 235.0f);
    EXPECT_FLOAT_EQ(b->scale, 1.125f);
    for (int i = 0; i < 5; i++)
        b->Draw(400, 300);
    EXPECT_FLOAT_EQ(b->alpha, 255.0f);
    b->state = 0;
    b->Draw(400, 300);
    EXPECT_FLOAT_EQ(b->alpha, 240.0f);
    EXPECT_FLOAT_EQ(b->scale, 1.0f);
    EXPECT_FLOAT_EQ(g_Fonts[2]->scaleX, 1.0f);
    CMenuButton plain;
    EXPECT_FLOAT_EQ(plain.alpha, 200.0f);
    EXPECT_FLOAT_EQ(plain.scale, 1.0f);
    menu_->buttons->DeleteAll();
    delete menu_->buttons;
    menu_->buttons = nullptr;
    EXPECT_EQ(menu_->AddButton("x", "", false), nullptr);
}

// The hotkeys by context and page, with what each does; none with the
// console open, on the save confirm page or while a key is awaited.
TEST_F(MenuTest, HotkeysByContext) {
    MakeMenu();
    struct Case {
        const char* name;
        int levelType, page, lastSave;
        int key;
        std::vector<int> held;
        int pageAfter, visibilityAfter;
        std::vector<std::pair<int, int>> flow;
    } cases[] = {
        {"mission c", 0, 8, 0, 'c', {}, 8, kMenuClosing, {}},
        {"mission r", 0, 8, 0, 'r', {}, 8, kMenuClosing, {{4, 0}}},
        {"mission a", 0, 8, 0, 'a', {}, 8, kMenuClosing, {{0, 0}}},
        {"mission o", 0, 8, 0, 'o', {}, 7, kMenuOpen, {}},
        {"mission e", 0, 8, 0, 'e', {}, 9, kMenuOpen, {}},
        {"mission ctrl+r", 0, 8, 0, 'r', {kKeyLeftCtrl}, 8, kMenuOpen, {}},
        {"mission tab from controls", 0, 12, 0, kKeyTab, {}, 8, kMenuOpen, {}},
        {"options c: the controls page, not closing", 0, 7, 0, 'c', {}, 12, kMenuOpen, {}},
        {"hangar n", 1, 1, 0, 'n', {}, 1, kMenuClosing, {{1, 0}}},
        {"hangar e", 1, 1, 0, 'e', {}, 9, kMenuOpen, {}},
        {"hangar tab: shop tab 0", 1, 1, 0, kKeyTab, {}, 6, kMenuOpen, {}},
        {"hangar shift+tab from shop tab 0", 1, 6, 0, kKeyTab, {304}, 1, kMenuOpen, {}},
        {"hangar tab from elsewhere", 1, 3, 0, kKeyTab, {}, 1, kMenuOpen, {}},
        {"hangar f1", 1, 3, 0, kKeyF1, {}, 1, kMenuOpen, {}},
        {"hangar n off the hangar page", 1, 3, 0, 'n', {}, 3, kMenuOpen, {}},
        {"title c with a last save", 2, 0, 4, 'c', {}, 0, kMenuClosing, {{3, 4}}},
        {"title c without one", 2, 0, 0, 'c', {}, 0, kMenuOpen, {}},
        {"title n", 2, 0, 0, 'n', {}, 10, kMenuOpen, {}},
        {"title q", 2, 0, 0, 'q', {}, 9, kMenuOpen, {}},
        {"skip s", 3, 11, 0, 's', {}, 11, kMenuClosing, {{1, 0}}},
        {"skip c", 3, 11, 2, 'c', {}, 11, kMenuClosing, {{3, 2}}},
        {"skip ctrl+s", 3, 11, 0, 's', {kKeyLeftCtrl}, 11, kMenuOpen, {}},
        // The login page's fields take the letters; Tab and F1 act there.
        {"login tab: the hangar page", 1, 13, 0, kKeyTab, {}, 1, kMenuOpen, {}},
        {"login f1: the hangar page", 1, 13, 0, kKeyF1, {}, 1, kMenuOpen, {}},
        {"login n is typed, no next level", 1, 13, 0, 'n', {}, 13, kMenuOpen, {}},
        {"login e is typed, no dialog", 1, 13, 0, 'e', {}, 13, kMenuOpen, {}},
        // The new-game page at the title: no key of the title's menu acts.
        {"new game q is typed, no dialog", 2, 10, 0, 'q', {}, 10, kMenuOpen, {}},
        {"new game tab", 2, 10, 0, kKeyTab, {}, 10, kMenuOpen, {}},
    };
    // The new-game page shows the picture item the level linker makes (any
    // item here).
    ASSERT_EQ(g_ShopItemTypes, nullptr);
    ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
    CShopItem* newGame = new CShopItem();
    const int newGameType = FindShopItemTypeIndex("MENU_NEW_GAME");
    ASSERT_GE(newGameType, 0);
    ASSERT_GE(newGame->SetType(g_ShopItemTypes->items[newGameType]), 0);
    g_LevelMenuData.menuItemNewGame = newGame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_LevelType = c.levelType;
        menu_->lastSave = c.lastSave;
        menu_->visibility = kMenuHidden;
        menu_->panelSlide = 0;
        menu_->openCount = 0;
        OpenAndArrive();
        menu_->SetMenu(c.page, 0);
        Frame();
        ResetServices();
        Press(c.key, c.held);
        EXPECT_EQ(menu_->page, c.pageAfter);
        EXPECT_EQ(menu_->visibility, c.visibilityAfter);
        EXPECT_EQ(FlowCalls(), c.flow);
        menu_->Close();
        for (int i = 0; i < 10; i++)
            Frame();
        g_Freeze = 0;
    }

    // In a hangar with a shop, F3 on the login page opens its tab; the
    // developer's h is typed there.
    g_LevelType = 1;
    g_ShopType = 1;
    g_DebugFlags.masterOfUniverse = 1;
    for (int key : {int(kKeyF3), int('h')}) {
        SCOPED_TRACE(key);
        menu_->visibility = kMenuHidden;
        menu_->panelSlide = 0;
        OpenAndArrive();
        menu_->SetMenu(13, 0);
        Frame();
        ResetServices();
        Press(key);
        EXPECT_EQ(menu_->page, key == 'h' ? 13 : 6);
        if (key != 'h') {
            EXPECT_EQ(menu_->shopTab, 1);
        }
        EXPECT_TRUE(FlowCalls().empty());
        menu_->Close();
        for (int i = 0; i < 10; i++)
            Frame();
        g_Freeze = 0;
    }
    g_ShopType = 0;
    g_DebugFlags.masterOfUniverse = 0;

    // Nothing with the console open, on page 4 or while a key is awaited.
    g_LevelMenuData.menuItemSave = newGame; // page 4 shows a picture item
    g_LevelType = 0;
    OpenAndArrive();
    for (int gate = 0; gate < 3; gate++) {
        SCOPED_TRACE(gate);
        vtxtest::ShowConsole(gate == 0);
        menu_->waitingForKey = gate == 2;
        menu_->SetMenu(gate == 1 ? 4 : 8, 0);
        ResetServices();
        Press('r');
        Press(kKeyTab);
        EXPECT_TRUE(FlowCalls().empty());
        EXPECT_EQ(menu_->visibility, kMenuOpen);
        EXPECT_EQ(menu_->page, gate == 1 ? 4 : 8);
    }
    vtxtest::ShowConsole(false);
    menu_->waitingForKey = 0;

    // The blood key on the options page.
    menu_->SetMenu(7, 0);
    g_BloodDisabled = 0;
    Frame(); // the page looks at its keys, arming their latches
    Press('g');
    EXPECT_EQ(g_BloodDisabled, 1);
    Press('g');
    EXPECT_EQ(g_BloodDisabled, 0);
    menu_->shownItem = nullptr;
    g_LevelMenuData.menuItemNewGame = nullptr;
    g_LevelMenuData.menuItemSave = nullptr;
    delete newGame;
    FreeShopItemTypes();
}

TEST_F(MenuTest, TheConfirmHandler) {
    MakeMenu();
    g_LevelType = 1;
    OpenAndArrive();

    // Page 4's save under the typed name: menu_save_test.

    // Page 9: quit ends with code 0.
    menu_->SetMenu(9, 0);
    menu_->confirmKind = 1;
    try {
        menu_->OnConfirm();
        ADD_FAILURE() << "no shut-down";
    } catch (const ShutDownCalled& s) {
        EXPECT_EQ(s.code, 0);
    }
    // Ending the campaign closes, loads the title level's loading picture
    // and starts its transition; the title then re-reads a new game's hero.
    CPZList<CPZString> screens;
    CPZString title("DATA\\MENU\\SCREEN\\loading1.jpg");
    screens.Add(&title);
    CPZList<CPZString>* savedScreens = g_ScreenList;
    g_ScreenList = &screens;
    g_HeroLoadSlot = 0;
    menu_->confirmKind = 2;
    menu_->OnConfirm();
    EXPECT_EQ(menu_->visibility, kMenuClosing);
    EXPECT_EQ(g_TransitionState, 4);
    EXPECT_FLOAT_EQ(g_TransitionDelay, 1.0f);
    EXPECT_EQ(g_HeroLoadSlot, -1);
    ASSERT_NE(g_LoadingPicture, nullptr);
    EXPECT_GT(g_LoadingPicture->imageW, 0);
    // Without that picture the program ends with code 496.
    OpenAndArrive();
    menu_->SetMenu(9, 0);
    title.Set("DATA\\MENU\\SCREEN\\no_such_picture.jpg");
    try {
        menu_->OnConfirm();
        ADD_FAILURE() << "no shut-down";
    } catch (const ShutDownCalled& s) {
        EXPECT_EQ(s.code, 496);
    }
    EXPECT_EQ(g_LoadingPicture, nullptr);
    g_ScreenList = savedScreens;
    screens.Clear(false);
    g_TransitionState = 0;
    // Another kind does nothing.
    OpenAndArrive();
    menu_->SetMenu(9, 0);
    menu_->confirmKind = 5;
    g_TransitionState = 0;
    menu_->OnConfirm();
    EXPECT_EQ(menu_->visibility, kMenuOpen);
    EXPECT_EQ(g_TransitionState, 0);

    // Page 10: a new game.
    menu_->SetMenu(10, 0);
    menu_->OnConfirm();
    EXPECT_EQ(FlowCalls(), (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_EQ(menu_->visibility, kMenuClosing);

    // Page 12: the controls are saved and the page goes back.
    OpenAndArrive();
    g_Controls[0] = 273;
    menu_->SetMenu(7, 0);
    menu_->SetMenu(12, 0);
    menu_->OnConfirm();
    EXPECT_EQ(menu_->page, 7);
    EXPECT_NE(ReadAll(g_IniPath).find("273"), std::string::npos);
    menu_->SetMenu(6, 2);
    menu_->SetMenu(12, 0);
    menu_->returnPage = 6;
    menu_->OnConfirm();
    EXPECT_EQ(menu_->page, 6);
    EXPECT_EQ(menu_->shopTab, 2);
}

TEST_F(MenuTest, TheHelpLineFillsOnlyMatchingPlaceholders) {
    MakeMenu();
    struct Case {
        const char* text;
        std::function<void(const char*)> set;
        const char* shown;
    } cases[] = {
        {"Buy %s for %i",
         [&](const char* t) {
             menu_->SetCursorText(t, {"GUN", 300});
         },
         "Buy GUN for 300"},
        {"%d%% done", [&](const char* t) { menu_->SetCursorText(t, {42}); }, "42% done"},
        {"plain", [&](const char* t) { menu_->SetCursorText(t); }, "plain"},
        {"%s", [&](const char* t) { menu_->SetCursorText(t, {7}); }, "%s"},
        {"%i left", [&](const char* t) { menu_->SetCursorText(t, {"x"}); }, "%i left"},
        {"%s and %s", [&](const char* t) { menu_->SetCursorText(t, {"one"}); }, "%s and %s"},
        {"%x", [&](const char* t) { menu_->SetCursorText(t, {255}); }, "%x"},
        {"%n%s", [&](const char* t) { menu_->SetCursorText(t, {"a"}); }, "%n%s"},
        {"plain", [&](const char* t) { menu_->SetCursorText(t, {1}); }, "plain"},
        {"100%", [&](const char* t) { menu_->SetCursorText(t); }, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        menu_->helpState = -1;
        menu_->helpColour[0] = 1;
        c.set(c.text);
        EXPECT_STREQ(menu_->helpText, c.shown);
        EXPECT_EQ(menu_->helpState, 1);
        EXPECT_EQ(menu_->helpColour[0], 255);
        EXPECT_EQ(menu_->helpColour[2], 100);
    }
    const std::string longText(300, 'y');
    menu_->SetCursorText(longText.c_str());
    EXPECT_EQ(strlen(menu_->helpText), 127u);
    menu_->helpState = -1;
    menu_->SetCursorText("");
    EXPECT_STREQ(menu_->helpText, "");
    EXPECT_EQ(menu_->helpState, -1);
    menu_->SetCursorText(nullptr);
    EXPECT_STREQ(menu_->helpText, "");

    // The red message line goes after its time.
    menu_->ShowMessage("Slot %i is empty", {3});
    EXPECT_STREQ(menu_->messageText, "Slot 3 is empty");
    g_LevelType = 2;
    OpenAndArrive();
    for (int i = 0; i < 70; i++)
        Frame();
    EXPECT_FLOAT_EQ(menu_->messageTimer, 0.0f);
}

// The panel on screen mid-slide and at rest: its left edge follows panelX,
// the playfield left of it darkens with the panel's fade, and the help bar
// lies along the bottom.
TEST_F(MenuTest, ThePanelOnScreenMidSlideAndAtRest) {
    MakeMenu();
    g_LevelType = 2;
    g_Freeze = 0;
    MoveMouse(10, 10);
    auto frame = [&](int n) {
        g_Screen->BeginFrame();
        g_Screen->frameTime = kDt;
        menu_->Draw();
        g_Screen->Flip();
        return window_.Shot(n);
    };
    auto grey = [](uint32_t c) { return (c >> 16 & 0xff) + (c >> 8 & 0xff) + (c & 0xff); };
    menu_->Open();
    frame(0);
    frame(1); // panelX 700
    const vtxtest::Screenshot mid = frame(2);
    ASSERT_FLOAT_EQ(menu_->panelX, 650.0f);
    ASSERT_EQ(menu_->visibility, kMenuOpening);
    // Right of the edge the panel, left of it the black playfield.
    int panelAt = -1;
    for (int x = 600; x < 800 && panelAt < 0; x++)
        if (grey(mid.At(x, 300)) > 30)
            panelAt = x;
    EXPECT_GE(panelAt, 650);
    EXPECT_LE(panelAt, 654);
    EXPECT_EQ(grey(mid.At(640, 300)), 0u);
    for (int i = 0; i < 4; i++)
        frame(3 + i);
    const vtxtest::Screenshot rest = frame(7);
    ASSERT_EQ(menu_->visibility, kMenuOpen);
    panelAt = -1;
    for (int x = 500; x < 800 && panelAt < 0; x++)
        if (grey(rest.At(x, 300)) > 30)
            panelAt = x;
    EXPECT_GE(panelAt, 550);
    EXPECT_LE(panelAt, 554);
    // The help bar's dark brown over the bottom rows.
    const uint32_t bar = rest.At(100, 595);
    EXPECT_GT(bar >> 16 & 0xff, bar & 0xff) << std::hex << bar;
    EXPECT_LT(grey(bar), 200u);
}

// A wait for a key ends when the controls page is left or the menu closes:
// the control gets its old binding back and the menu keys work again.
TEST_F(MenuTest, LeavingTheControlsPageEndsAKeyWait) {
    MakeMenu();
    for (int closing = 0; closing < 2; closing++) {
        SCOPED_TRACE(closing);
        menu_->SetMenu(7, 0);
        menu_->SetMenu(12, 0);
        menu_->waitingForKey = 1;
        menu_->keyWaitSlot = 5;
        menu_->keyWaitOldCode = 276;
        g_Controls[5] = -1;
        if (closing)
            menu_->Close();
        else
            menu_->SetMenu(8, 0);
        EXPECT_EQ(menu_->waitingForKey, 0);
        EXPECT_EQ(menu_->keyWaitSlot, -1);
        EXPECT_EQ(g_Controls[5], 276);
    }
}

} // namespace
