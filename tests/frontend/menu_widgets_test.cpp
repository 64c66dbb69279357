// The menu's slider and text field, the difficulty names, the face step and
// the new-game page, on the sample menu pictures at a fixed frame time.
#include <string>
#include <utility>
#include <vector>

#include "engine/bitmap_font.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_menu_data.h"
#include "game/state/game_state.h"
#include "shell/main_loop.h"
#include "tests/frontend/menu_widgets_fixture.h"
#include "tests/support/main_loop_doubles.h"
#include "tools/console.h"

namespace {

using menutest::kDt;
using menutest::kKeyShift;

class MenuWidgets : public menutest::MenuPageTest {
protected:
    int TrackX() const { return static_cast<int>(menu_->panelX + 47.0f); }
    std::string Help() const { return menu_->helpText; }
    const char* Name(int d) const { return GetText(MENU_DIFFICULTY_0 + d); }
    // One frame of a text field with a key pressed (and Shift held).
    void Type(int kind, int code, bool shift = false, bool active = true) {
        std::vector<int> down = {code};
        if (shift)
            down.push_back(kKeyShift);
        Press(down);
        SetDt();
        menu_->DoEditField(kind, active, false);
        Keys({});
        SetDt();
        menu_->DoEditField(kind, active, false); // the key is up again
    }
};

TEST_F(MenuWidgets, SliderFollowsHoverClickAndDrag) {
    struct Case {
        const char* what;
        int id, max, value;
        int dx;         // cursor x from the track's left end
        bool press;     // a new left press in this frame
        bool held;      // the button down (pressed or held)
        int dragBefore; // the id's drag flag before the frame
        int active;     // activeSlider before the frame
        int value2;     // the value after the frame
        int drag;       // the result
        std::string help;
    };
    const int rookie = 1;
    const std::vector<Case> cases = {
        // Hover over the track: steps of 139 / 3 = 46 pixels.
        {"hover 45 px", 3, 2, 0, 6 + 45, false, false, 0, -1, 0, 0,
         std::string("Difficulty: ") + Name(0)},
        {"hover 46 px", 3, 2, 0, 6 + 46, false, false, 0, -1, 0, 0,
         std::string("Difficulty: ") + Name(rookie)},
        {"hover 92 px", 3, 2, 0, 6 + 92, false, false, 0, -1, 0, 0,
         std::string("Difficulty: ") + Name(2)},
        // A click on the track jumps there and drags at once; the drag uses 139 / 3 as a fraction.
        {"click 92 px", 3, 2, 0, 6 + 92, true, true, 0, -1, 1, 1,
         std::string("Difficulty: ") + Name(rookie)},
        {"drag past the right end", 0, 100, 40, 600, false, true, 1, -1, 100, 1,
         "Set the effects volume to 100%"},
        {"drag past the left end", 1, 100, 40, -300, false, true, 1, -1, 0, 1,
         "Set the music volume to 0%"},
        {"drag ends with the button up", 2, 4, 0, 6 + 70, false, false, 1, -1, 2, 0,
         "Details: medium"},
        {"another slider has the mouse", 0, 100, 40, 6 + 20, true, true, 0, 1, 40, 0, ""},
        {"knob hovered", 0, 100, 0, 2, false, false, 0, -1, 0, 0, " "},
        {"a large max keeps a 1-pixel step", 0, 200, 200, 6 + 10, false, false, 0, -1, 200, 0,
         "Set the effects volume to 10%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu_->helpText[0] = '\0';
        menu_->sliderDrag[c.id] = c.dragBefore;
        menu_->activeSlider = c.active;
        if (c.press) {
            Press({kInputMouseLeft});
        } else {
            // Up, or held from an earlier frame.
            const std::vector<int> down =
                c.held ? std::vector<int>{kInputMouseLeft} : std::vector<int>{};
            Keys(down);
            Keys(down);
        }
        Cursor(static_cast<float>(TrackX() + c.dx), 158.0f);
        SetDt();
        int value = c.value;
        EXPECT_EQ(menu_->DoSlider(c.id, 150, c.max, value), c.drag);
        EXPECT_EQ(value, c.value2);
        EXPECT_EQ(Help(), c.help);
        if (c.drag || c.dragBefore) {
            EXPECT_EQ(menu_->activeSlider, c.id);
        }
        menu_->sliderDrag[c.id] = 0;
    }
}

TEST_F(MenuWidgets, SliderDrawnLaterIgnoresTheMouseWhileOneDrags) {
    int sfx = 50, music = 50;
    menu_->activeSlider = -1;
    Press({kInputMouseLeft});
    Cursor(static_cast<float>(TrackX() + 6 + 20), 158.0f);
    SetDt();
    EXPECT_EQ(menu_->DoSlider(0, 150, 100, sfx), 1);
    // The second slider lies under the cursor too and sees the same press.
    EXPECT_EQ(menu_->DoSlider(1, 150, 100, music), 0);
    EXPECT_EQ(music, 50);
    EXPECT_EQ(sfx, 14);
    // The drag goes on outside the slider and ends on the first frame with the button up.
    Keys({kInputMouseLeft});
    menu_->activeSlider = -1;
    Cursor(static_cast<float>(TrackX() + 6 + 139), 400.0f);
    EXPECT_EQ(menu_->DoSlider(0, 150, 100, sfx), 1);
    EXPECT_EQ(sfx, 100);
    Keys({});
    Keys({});
    menu_->activeSlider = -1;
    EXPECT_EQ(menu_->DoSlider(0, 150, 100, sfx), 0);
    EXPECT_EQ(menu_->sliderDrag[0], 0);
}

TEST_F(MenuWidgets, TextFieldTypesLettersDigitsAndBlanks) {
    Type(1, 'a');
    Type(1, 'b', true);
    Type(1, 263); // keypad 7
    Type(1, ' ');
    Type(1, '.');
    Type(1, 'z');
    Type(1, '='); // not taken
    Type(1, '-'); // not taken
    Type(1, 'q', true);
    EXPECT_STREQ(hero_->name, "aB7 .zQ");
}

TEST_F(MenuWidgets, TextFieldLimits) {
    // Hero names hold 15 characters, the other kinds 29.
    CPZBitmapFont* font = g_Fonts[3];
    ASSERT_NE(font, nullptr);
    strcpy(hero_->name, "iiiiiiiiiiiiiii");
    ASSERT_LE(font->GetTextWidth(hero_->name), 169);
    Type(1, 'i');
    EXPECT_STREQ(hero_->name, "iiiiiiiiiiiiiii");
    // The 29 characters of the other kinds show with a font whose blank is
    // narrow enough (the small font in the shop font's place).
    std::swap(g_Fonts[0], g_Fonts[3]);
    const std::string blanks(28, ' ');
    for (int kind : {0, 2, 3}) {
        SCOPED_TRACE(kind);
        char* text = kind == 0   ? menu_->saveName
                     : kind == 2 ? menu_->onlineName
                                 : menu_->onlinePassword;
        strcpy(text, blanks.c_str());
        EXPECT_LE(g_Fonts[3]->GetTextWidth(text), 169);
        // The online kinds take keys under the cursor only.
        Cursor(static_cast<float>(S() + 100), kind == 3 ? 295.0f : 255.0f);
        Type(kind, ' ');
        EXPECT_EQ(std::string(text), blanks + " ");
        Type(kind, ' ');
        EXPECT_EQ(std::string(text), blanks + " ");
    }
    std::swap(g_Fonts[0], g_Fonts[3]);

    // A text wider than 169 pixels takes no more, however short.
    std::string wide;
    while (font->GetTextWidth(wide.c_str()) <= 169)
        wide += 'W';
    ASSERT_LT(wide.size(), 29u);
    strcpy(menu_->saveName, wide.c_str());
    Type(0, 'i');
    EXPECT_EQ(std::string(menu_->saveName), wide);
    wide.pop_back();
    strcpy(menu_->saveName, wide.c_str());
    Type(0, 'i');
    EXPECT_EQ(std::string(menu_->saveName), wide + "i");
}

TEST_F(MenuWidgets, TextFieldBackspaceAndDelete) {
    strcpy(hero_->name, "abc");
    Type(1, 8);
    EXPECT_STREQ(hero_->name, "ab");
    menutest::ShowConsole(true);
    Type(1, 8);
    EXPECT_STREQ(hero_->name, "ab");
    Type(1, 127);
    EXPECT_STREQ(hero_->name, "");
    menutest::ShowConsole(false);
    Type(1, 8);
    EXPECT_STREQ(hero_->name, "");
    // A field that is not active takes nothing.
    Type(1, 'x', false, false);
    EXPECT_STREQ(hero_->name, "");
}

// Under the open console, through the frame the game runs (the menu's own
// frame on the new-game page): a letter goes into the console's line and
// not into the name, and Delete empties both.
TEST_F(MenuWidgets, UnderTheOpenConsoleDeleteEmptiesTheNameInTheGamesFrame) {
    const vtxtest::RecordMainLoopServices services;
    g_MainLoopServices.drawMenu = [] { g_Menu->Draw(); };
    const int pictureType = FindShopItemTypeIndex("MENU_NEW_GAME");
    ASSERT_GE(pictureType, 0);
    CShopItem picture;
    ASSERT_GE(picture.SetType(g_ShopItemTypes->items[pictureType]), 0);
    g_LevelMenuData.menuItemNewGame = &picture;
    menu_->SetMenu(kPageNewGame, 0);
    ASSERT_EQ(menu_->shownItem, &picture);
    CConsole console;
    g_Console = &console;
    console.SetShown(true);
    strcpy(hero_->name, "abc");
    const auto frameWith = [&](const std::vector<int>& down) {
        Keys(down);
        SetDt();
        ASSERT_EQ(RunMainLoopFrame(), 0);
    };
    frameWith({});
    frameWith({'q'});
    frameWith({});
    EXPECT_STREQ(hero_->name, "abc");
    ASSERT_NE(console.input, nullptr);
    EXPECT_STREQ(console.input->text, "q");
    frameWith({kKeyDelete});
    frameWith({});
    EXPECT_STREQ(hero_->name, "");
    EXPECT_STREQ(console.input->text, "");
    EXPECT_EQ(menu_->page, kPageNewGame);
    console.SetShown(false);
    g_Console = nullptr;
    menu_->shownItem = nullptr;
    g_LevelMenuData.menuItemNewGame = nullptr;
}

// The new-game page takes the press that led to it as seen; under the shown
// console the presses are the console's line and stay.
TEST_F(MenuWidgets, APageSwitchLeavesTheShownConsolesTypedKeys) {
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown);
        menutest::ShowConsole(shown != 0);
        Press({'k'});
        menu_->SetMenu(kPageNewGame, 0);
        input_.UpdateLastKey(true);
        EXPECT_EQ(input_.GetLastKey(), shown ? 'k' : 0);
        menu_->SetMenu(kPageMain, 0);
    }
    menutest::ShowConsole(false);
}

TEST_F(MenuWidgets, OnlineFieldsTakeKeysOnlyUnderTheCursor) {
    const int S = static_cast<int>(menu_->panelX);
    Cursor(static_cast<float>(S + 100), 100.0f);
    Type(2, 'n', false, true);
    Type(3, 'p', false, true);
    EXPECT_STREQ(menu_->onlineName, "");
    EXPECT_STREQ(menu_->onlinePassword, "");
    Cursor(static_cast<float>(S + 100), 255.0f); // the name's box
    Type(2, 'n', false, false);
    Type(3, 'p', false, true);
    EXPECT_STREQ(menu_->onlineName, "n");
    EXPECT_STREQ(menu_->onlinePassword, "");
    Cursor(static_cast<float>(S + 100), 295.0f); // the password's box
    Type(3, 'p', false, false);
    EXPECT_STREQ(menu_->onlinePassword, "p");
}

TEST_F(MenuWidgets, MaskedFieldShowsCrosses) {
    // The masked password "ab" looks like the plain text "XX".
    auto shoot = [&](const char* text, bool masked, int number) {
        strcpy(menu_->onlinePassword, text);
        Cursor(0.0f, 0.0f);
        g_Screen->BeginFrame();
        SetDt();
        menu_->DoEditField(3, false, masked);
        vtxtest::Screenshot shot = window_.Shot(number);
        g_Screen->Flip();
        std::vector<uint32_t> box;
        for (int y = 288; y < 304; y++)
            for (int x = S() + 11; x < S() + 239; x++)
                box.push_back(shot.At(x, y));
        return box;
    };
    const std::vector<uint32_t> masked = shoot("ab", true, 0);
    const std::vector<uint32_t> crosses = shoot("XX", false, 1);
    const std::vector<uint32_t> plain = shoot("ab", false, 2);
    EXPECT_EQ(masked, crosses);
    EXPECT_NE(masked, plain);
    EXPECT_STREQ(menu_->onlinePassword, "ab");
}

TEST_F(MenuWidgets, DifficultyNamesAndFaces) {
    const std::vector<std::pair<int, int>> names = {{-3, 0}, {0, 0}, {2, 2}, {9, 9}, {12, 9}};
    for (const auto& n : names)
        EXPECT_STREQ(CMenu::GetDifficultyName(n.first), Name(n.second)) << n.first;

    const std::vector<std::vector<int>> steps = {{0, -1, 34}, {34, 1, 0}, {5, 1, 6}, {5, -1, 4}};
    for (const auto& s : steps) {
        hero_->face = s[0];
        menu_->StepHeroFace(s[1]);
        EXPECT_EQ(hero_->face, s[2]) << s[0] << " " << s[1];
    }
}

TEST_F(MenuWidgets, NewGamePageResetsAndStepsFaces) {
    strcpy(hero_->name, "Zed");
    hero_->face = 7;
    g_Difficulty = 0;
    // The page shows the level's picture item; the heroes' reset, which
    // empties their inventories, leaves it shown and the page stays.
    const int pictureType = FindShopItemTypeIndex("MENU_NEW_GAME");
    ASSERT_GE(pictureType, 0);
    CShopItem picture;
    ASSERT_GE(picture.SetType(g_ShopItemTypes->items[pictureType]), 0);
    g_LevelMenuData.menuItemNewGame = &picture;
    menu_->SetMenu(kPageNewGame, 0);
    EXPECT_EQ(menu_->page, kPageNewGame);
    EXPECT_EQ(menu_->shownItem, &picture);
    SetDt();
    menu_->DoItemPanel();
    EXPECT_EQ(menu_->page, kPageNewGame);
    menu_->shownItem = nullptr;
    g_LevelMenuData.menuItemNewGame = nullptr;
    EXPECT_EQ(g_Difficulty, 1);
    EXPECT_EQ(hero_->face, 0);
    EXPECT_STREQ(hero_->name, "Zed");

    auto frame = [&](const std::vector<int>& down) {
        Press(down);
        SetDt();
        menu_->DoNewGamePage();
        Keys({});
    };
    Cursor(0.0f, 0.0f);
    frame({'='});
    EXPECT_EQ(hero_->face, 1);
    frame({'-'});
    frame({269}); // keypad minus
    EXPECT_EQ(hero_->face, 34);
    frame({270}); // keypad plus
    EXPECT_EQ(hero_->face, 0);
    // The arrows by mouse, with their help lines.
    Cursor(static_cast<float>(S() + 168 + 5), 330.0f);
    frame({kInputMouseLeft});
    EXPECT_EQ(hero_->face, 1);
    EXPECT_EQ(Help(), GetText(CURSOR_NEXT_FACE));
    Cursor(static_cast<float>(S() + 58 + 5), 330.0f);
    frame({kInputMouseLeft});
    frame({kInputMouseLeft});
    EXPECT_EQ(hero_->face, 34);
    EXPECT_EQ(Help(), GetText(CURSOR_PREV_FACE));
    // The difficulty slider drags to 2; the name keeps what was typed.
    Cursor(static_cast<float>(TrackX() + 6 + 130), 425.0f);
    frame({kInputMouseLeft, 'x'});
    EXPECT_EQ(g_Difficulty, 2);
    EXPECT_STREQ(hero_->name, "Zedx");
}

} // namespace
