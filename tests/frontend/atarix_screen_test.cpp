// The ATARIX terminal drawn on a private X server with Mesa's software GL,
// from the project's own terminal pictures, fonts, texts and GUI sheet, fed
// by input frames of held keys and mouse buttons at a fixed frame time.
// Screenshots are checked at known pixels of the terminal (origin 354, 356
// with the menu panel at 550): the menu, a hovered key, the marks of a
// submitted row, the result and the game's bricks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "frontend/atarix.h"
#include "frontend/menu.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/hud.h"
#include "game/state/game_fonts.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_env.h"

namespace {

constexpr float kDt = 1.0f / 64.0f;
constexpr int X = 354, Y = 356; // int(550 - 255 x 0.7763975 + 2), 356
constexpr int kScrap = 21, kGun = 22;

using vtxtest::Rgb;

struct Shot : vtxtest::Screenshot {
    // The box's pixels that pass the test, both ends in.
    int CountInclusive(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& test) const {
        return Count(x0, y0, x1 + 1, y1 + 1, test);
    }
    int Brightness(int x, int y) const {
        const Rgb p = Px(x, y);
        return p.r + p.g + p.b;
    }
};

bool Green(Rgb p) {
    return p.g > 180 && p.r < 90 && p.b < 90;
}
bool Yellow(Rgb p) {
    return p.r > 180 && p.g > 180 && p.b < 90;
}
bool Red(Rgb p) {
    return p.r > 180 && p.g < 90 && p.b < 90;
}
// Text printed in the terminal's dark colours over its light green screen.
bool Ink(Rgb p) {
    return p.r + p.g + p.b < 300;
}
// The additive red flare over grey or black.
bool Flare(Rgb p) {
    return p.r > 150 && p.r > p.g + 60;
}
bool Brick(Rgb p) {
    return p.r < 60 && p.g > p.r && p.g < 80 && p.b < 60;
}

class AtarixScreen : public vtxtest::GlWindowTest {
protected:
    MenuHooks savedHooks_{};
    void SetUp() override {
        // The shown item's picture is not this test's: a success reloads none.
        savedHooks_ = g_MenuHooks;
        g_MenuHooks.loadItemPicture = [](int) { return 0; };
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
            "Width 800\nHeight 600\nWindowed 1\nClear_Backbuf 1\nbgr_color 0,0,0\n", true));
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(BindFixedTexts(), 0);
        ASSERT_EQ(LoadGameFonts(), 0) << g_LastError;

        g_ShopItemTypes = new CPZArray<CShopItemType>();
        for (int d = 0; d < kHeroDevices; ++d)
            AddType(("D" + std::to_string(d)).c_str(), ITEM_KIND_DEVICE, -1);
        AddType("SCRAP", ITEM_KIND_BOUNTY, kGun);
        AddType("GUN", ITEM_KIND_FRONT_REAR, -1);
        for (int d = 0; d < kHeroDevices; ++d) {
            hero_.devices[d] = CreateShopItemByName(("D" + std::to_string(d)).c_str());
            hero_.devices[d]->state = ITEM_STATE_DEVICE;
            hero_.devices[d]->count = d == DEV_ATARIX ? 1 : 0;
        }
        hero_.items = new CPZList<CShopItem>();

        sheet_ = new CPZTexture();
        ASSERT_EQ(sheet_->Load("data\\menu\\bgr.tga", PZ_COLOUR_KEY), 0);
        menu_.textures[kMenuTextureHelpBar] = sheet_;
        hud_.diodeFlare = new CPZTexture();
        ASSERT_EQ(hud_.diodeFlare->Load("DATA\\HUD\\diodeflare.bmp", PZ_COLOUR_KEY), 0);
        g_Hud = &hud_;
        cursor_.x = 0.0f;
        cursor_.y = 0.0f;
        menu_.cursor = &cursor_;
        menu_.atarix = &atarix_;
        menu_.page = 2;
        menu_.panelFade = 255;
        menu_.panelX = 550.0f;
        g_Menu = &menu_;
        savedInput_ = g_Input;
        g_Input = &input_;
        input_.mouse_enabled = 1;
        ASSERT_TRUE(atarix_.Init());
    }

    void TearDown() override {
        g_MenuHooks = savedHooks_;
        g_Input = savedInput_;
        g_Menu = nullptr;
        menu_.atarix = nullptr;
        menu_.cursor = nullptr;
        menu_.textures[kMenuTextureHelpBar] = nullptr;
        delete sheet_;
        g_Hud = nullptr;
        hud_.Free();
        for (CPZTexture*& picture : atarix_.pictures) {
            delete picture;
            picture = nullptr;
        }
        hero_.ClearInventory();
        FreeShopItemTypes();
        ReleaseGameFonts();
        FreeExternalStrings();
        const std::string log = window_.Log();
        if (!expectErrors_) {
            EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
        }
        if (chdir(cwd_) != 0)
            ADD_FAILURE() << "cannot return to " << cwd_;
        window_.End();
    }

    static void AddType(const char* name, int kind, int crack) {
        CShopItemType* t = new CShopItemType();
        t->name = new CPZString(name);
        t->type = kind;
        if (crack >= 0) {
            t->atarixList = new CPZIList();
            t->atarixList->Add(crack);
        }
        g_ShopItemTypes->Add(t);
    }

    CShopItem* Own(int typeIndex) {
        hero_.AddItem(typeIndex);
        return hero_.items->tail;
    }

    // One frame with these codes held (mouse: the left button too).
    Shot Frame(std::initializer_list<int> held = {}, bool mouse = false, int number = -1) {
        uint8_t keys[kInputCodeCount] = {};
        for (int c : held)
            keys[c] = 1;
        CPZInputFrame f;
        f.keys = keys;
        f.keyCount = kInputCodeCount;
        f.mouseButtons = mouse ? 1u : 0u;
        input_.Apply(f);
        g_Screen->BeginFrame();
        g_Screen->frameTime = kDt;
        atarix_.Update();
        Shot shot;
        if (number >= 0)
            window_.Shot(number, shot);
        g_Screen->Flip();
        return shot;
    }
    void Frames(int n, std::initializer_list<int> held = {}) {
        for (int i = 0; i < n; ++i)
            Frame(held);
    }
    // A key pressed for one frame and released.
    void Press(int code) {
        Frame({code});
        Frames(2);
    }

    vtxtest::GlWindow window_{"Vortaxe ATARIX"};
    char cwd_[4096];
    CHero hero_;
    CMenu menu_;
    CAtarix atarix_;
    CHud hud_;
    CCursor cursor_;
    CPZInput input_;
    CPZInput* savedInput_ = nullptr;
    CPZTexture* sheet_ = nullptr;
    bool expectErrors_ = false;
};

TEST_F(AtarixScreen, InitNeedsBothPicturesAndAllFiveTexts) {
    EXPECT_EQ(204, atarix_.pictures[0]->imageW);
    EXPECT_EQ(166, atarix_.pictures[0]->imageH);
    EXPECT_EQ(7, atarix_.pictures[1]->imageW);
    EXPECT_EQ(7, atarix_.pictures[1]->imageH);
    for (const CExternalText* t : atarix_.texts)
        EXPECT_NE(nullptr, t);

    const std::string dir = vtxtest::MakeTempDir("atarix");
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/text.txt",
                                   "language = EN\nt.ATARIX_CRACK_CAPTION = a\nt.ATARIX_INPUT = b\n"
                                   "t.ATARIX_RESULT = c\nt.ATARIX_CRACKED = d\n"));
    ASSERT_EQ(0, LoadExternalStrings((dir + "/text.txt").c_str()));
    CAtarix missingText;
    EXPECT_FALSE(missingText.Init());
    ASSERT_EQ(0, LoadExternalStrings("data\\defs\\text_en.txt"));
    ASSERT_EQ(0, chdir(dir.c_str()));
    CAtarix missingPicture;
    EXPECT_FALSE(missingPicture.Init());
    ASSERT_EQ(0, chdir(vtxtest::SourceDir().c_str()));
    vtxtest::RemoveTree(dir);
    expectErrors_ = true; // the two failures logged their causes
}

TEST_F(AtarixScreen, MenuKeypadMarksAndResult) {
    CShopItem* scrap = Own(kScrap);
    menu_.shownItem = scrap;
    atarix_.ShowItem(&hero_, scrap);
    Frames(20);
    Shot menu = Frame({}, false, 0);
    // The terminal's picture at its origin: the screen and the keys.
    EXPECT_GT(menu.Px(X + 100, Y + 100).g, 120);
    EXPECT_GT(menu.Brightness(X + 12, Y + 84), 450); // key "7"
    EXPECT_LT(menu.Brightness(X - 4, Y + 84), 30);   // left of it, the black screen
    // Its menu lines in dark ink on the screen.
    EXPECT_GT(menu.CountInclusive(X + 90, Y + 17, X + 170, Y + 30, Ink), 20);
    EXPECT_GT(menu.CountInclusive(X + 80, Y + 57, X + 130, Y + 70, Ink), 10);

    // A hovered key darkens (glow 90 of 255).
    cursor_.x = static_cast<float>(X + 33);
    cursor_.y = static_cast<float>(Y + 105);
    Frames(10);
    Shot hover = Frame({}, false, 1);
    const int hovered = hover.Brightness(X + 28, Y + 100),
              plain = hover.Brightness(X + 10, Y + 100);
    EXPECT_LT(hovered, plain * 3 / 4) << hovered << " " << plain;

    // A click on "1" starts the manual crack; keys type a row.
    cursor_.x = static_cast<float>(X + 15);
    cursor_.y = static_cast<float>(Y + 123);
    Frame({}, true);
    Frames(2);
    ASSERT_EQ(ATARIX_MODE_MANUAL, atarix_.mode);
    atarix_.code[0] = 5;
    atarix_.code[1] = 0;
    atarix_.code[2] = 2;
    atarix_.code[3] = 7;
    for (int key : {int('5'), 258 /* keypad 2 */, int('9'), int('9')})
        for (int i = 0; i < 20; ++i) // past the repeat wait of the same key
            Frame(i == 0 ? std::initializer_list<int>{key} : std::initializer_list<int>{});
    Press(13);
    ASSERT_EQ(1, atarix_.row);
    Shot marks = Frame({}, false, 2);
    const int y = Y + 48;
    EXPECT_GT(marks.CountInclusive(X + 130, y, X + 138, y + 12, Green), 3);
    EXPECT_GT(marks.CountInclusive(X + 139, y, X + 147, y + 12, Yellow), 3);
    EXPECT_GT(marks.CountInclusive(X + 148, y, X + 156, y + 12, Red), 3);
    EXPECT_GT(marks.CountInclusive(X + 157, y, X + 165, y + 12, Red), 3);
    EXPECT_EQ(0,
              marks.CountInclusive(X + 130, y + 12, X + 170, y + 22, Red)); // nothing in row 1 yet
    EXPECT_GT(marks.CountInclusive(X + 80, y, X + 116, y + 12, Ink), 10);   // the guessed digits
    // The red flare of a running crack at the terminal's top right.
    EXPECT_EQ(0, menu.CountInclusive(X + 150, Y - 5, X + 198, Y + 19, Flare));
    EXPECT_GT(marks.CountInclusive(X + 150, Y - 5, X + 198, Y + 19, Flare), 20);

    // The code itself cracks it: the result text pulses on the screen.
    for (int key : {'5', '0', '2', '7'})
        for (int i = 0; i < 20; ++i)
            Frame(i == 0 ? std::initializer_list<int>{key} : std::initializer_list<int>{});
    Press(13);
    ASSERT_EQ(ATARIX_SUCCESS, atarix_.state);
    Shot result = Frame({}, false, 3);
    EXPECT_GT(result.CountInclusive(X + 95, Y + 66, X + 165, Y + 92, Ink), 20);
    EXPECT_EQ(0, result.CountInclusive(X + 130, Y + 48, X + 170, Y + 70, Green));
    EXPECT_EQ(1, hero_.atarix);
    ASSERT_NE(nullptr, hero_.items->head);
    EXPECT_EQ(g_ShopItemTypes->items[kGun], hero_.items->head->type);
}

TEST_F(AtarixScreen, TetrixDrawsItsPiecesInTheWell) {
    CShopItem* scrap = Own(kScrap);
    menu_.shownItem = scrap;
    atarix_.ShowItem(&hero_, scrap);
    Frames(20);
    Press('2');
    ASSERT_EQ(ATARIX_MODE_TETRIX, atarix_.mode);
    const CTetrix& game = atarix_.tetrix;
    Shot shot = Frame({}, false, 0);
    // Every filled cell of the falling piece is a brick; the well's empty
    // cells are not.
    int bricks = 0;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            const int px = X + 73 + 7 * (game.pieceX + c) + 3,
                      py = Y + 12 + 7 * (game.pieceY + r) + 3;
            EXPECT_EQ(game.piece[3 * c + r] != 0, Brick(shot.Px(px, py))) << c << ", " << r;
            bricks += game.piece[3 * c + r];
        }
    EXPECT_GT(bricks, 0);
    EXPECT_FALSE(Brick(shot.Px(X + 73 + 3, Y + 12 + 7 * 19 + 3)));
    // "NEXT", the score and level labels at the right of the well.
    EXPECT_GT(shot.CountInclusive(X + 150, Y + 18, X + 195, Y + 30, Ink), 10);
    EXPECT_GT(shot.CountInclusive(X + 150, Y + 62, X + 195, Y + 86, Ink), 10);

    // The game over screen replaces the well.
    for (int c = 0; c < kTetrixWellWidth; ++c)
        for (int r = 0; r < 3; ++r)
            atarix_.tetrix.well[kTetrixWellDepth * c + r] = 1;
    atarix_.tetrix.gameState = TETRIX_SPAWN;
    Shot over = Frame({}, false, 1);
    EXPECT_EQ(TETRIX_GAME_OVER, game.gameState);
    EXPECT_GT(over.CountInclusive(X + 90, Y + 50, X + 165, Y + 95, Ink), 30);
    EXPECT_FALSE(Brick(over.Px(X + 73 + 3, Y + 12 + 3)));
    Press('.');
    EXPECT_EQ(ATARIX_MODE_MENU, atarix_.mode);
}

} // namespace
