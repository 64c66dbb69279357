// The options page, the controls page's wait for a key and the confirm
// dialog, on the sample menu pictures at a fixed frame time.
#include <stdio.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/game_config.h"
#include "engine/pz_array.h"
#include "frontend/menu_button.h"
#include "game/level/level_progression.h"
#include "game/level/settings.h"
#include "game/state/game_settings.h"
#include "tests/frontend/menu_widgets_fixture.h"

namespace {

using menutest::kKeyEscape;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MenuOptions : public menutest::MenuPageTest {
protected:
    void SetUp() override {
        MenuPageTest::SetUp();
        ASSERT_TRUE(SetControlsFromText(kDefaultKeyList));
    }
    void TearDown() override {
        if (menu_)
            menu_->EndKeyWait();
        MenuPageTest::TearDown();
    }
    // The middle of the controls page's cell: row 0..9, column 0..2.
    void OverCell(int row, int column) {
        Cursor(static_cast<float>(S() + 24 + 67 * column + 31), static_cast<float>(143 + 40 * row));
    }
    // One frame of the controls page with these codes newly down.
    void ControlsFrame(const std::vector<int>& down) {
        Press(down);
        SetDt();
        menu_->DoControlsPage();
    }
    // Clicks a cell: it waits from the next frame on.
    void StartWait(int row, int column) {
        OverCell(row, column);
        ControlsFrame({kInputMouseLeft});
        Cursor(0.0f, 0.0f);
        ControlsFrame({});
        ASSERT_EQ(menu_->waitingForKey, 1);
    }
    // Shows a page (kPageConfirm as its dialog, -1 the bare panel with no
    // content or buttons), lets it settle and takes screenshot number.
    vtxtest::Screenshot ShootPage(int page, int number) {
        if (page == kPageConfirm) {
            menu_->OpenConfirmDialog(1);
        } else if (page < 0) {
            menu_->buttons->DeleteAll();
            menu_->page = kMenuPageCount;
        } else {
            menu_->SetMenu(page, 0);
        }
        for (int i = 0; i < 4; i++)
            Frame();
        g_Screen->BeginFrame();
        Frame();
        vtxtest::Screenshot shot = window_.Shot(number);
        g_Screen->Flip();
        return shot;
    }
};

TEST_F(MenuOptions, ControlsBindAKeyAndFreeItsOldSlot) {
    menu_->SetMenu(kPageControls, 0);
    ASSERT_EQ(g_Controls[13], 32); // space fires
    StartWait(0, 0);               // move left, first cell
    EXPECT_EQ(g_Controls[6], -1);
    ControlsFrame({' '});
    EXPECT_EQ(menu_->waitingForKey, 0);
    EXPECT_EQ(g_Controls[6], 32);
    EXPECT_EQ(g_Controls[13], -1);
    // The fire cell that held space now shows no name, and a new key binds.
    StartWait(4, 0);
    ControlsFrame({'k'});
    EXPECT_EQ(g_Controls[12], 'k');
    SaveControls();
    EXPECT_NE(
        ReadAll(g_IniPath).find("controls 273,113,264,274,97,258,32,111,260,275,108,262,107,-1,"),
        std::string::npos)
        << ReadAll(g_IniPath);
}

TEST_F(MenuOptions, ControlsEscapeRestoresAndSwallowedKeysKeepWaiting) {
    menu_->SetMenu(kPageControls, 0);
    StartWait(4, 1);
    EXPECT_EQ(g_Controls[13], -1);
    for (int k : std::vector<int>{'p', '`', 291, 292, '0', '1', '2', '3', '4', '5'}) {
        ControlsFrame({k});
        EXPECT_EQ(menu_->waitingForKey, 1) << k;
        EXPECT_EQ(g_Controls[13], -1) << k;
    }
    ControlsFrame({kKeyEscape});
    EXPECT_EQ(menu_->waitingForKey, 0);
    EXPECT_EQ(g_Controls[13], 32);
    EXPECT_EQ(menu_->page, kPageControls);
    // The press was taken: it does not reach the game's keys.
    EXPECT_FALSE(input_.KeyHit(kKeyEscape, false));
}

// A key typed into the shown console binds nothing: the cell goes on
// waiting, and the key's press stays queued for the console's line. A
// mouse button is no typed key and binds.
TEST_F(MenuOptions, ControlsUnderTheShownConsoleBindNoTypedKey) {
    menu_->SetMenu(kPageControls, 0);
    StartWait(0, 0);
    menutest::ShowConsole(true);
    ControlsFrame({'k'});
    EXPECT_EQ(menu_->waitingForKey, 1);
    EXPECT_EQ(g_Controls[6], -1);
    input_.UpdateLastKey(true);
    EXPECT_EQ(input_.GetLastKey(), 'k') << "the console's typed key was taken";
    ControlsFrame({kInputMouseRight});
    menutest::ShowConsole(false);
    EXPECT_EQ(menu_->waitingForKey, 0);
    EXPECT_EQ(g_Controls[6], kInputMouseRight);
}

TEST_F(MenuOptions, ControlsBindMouseAndJoystickButtons) {
    menu_->SetMenu(kPageControls, 0);
    struct Case {
        int row, column;
        std::vector<int> down;
        int slot, code;
    };
    const std::vector<Case> cases = {
        {5, 0, {kInputMouseRight}, 17, kInputMouseRight},
        {6, 2, {kInputJoyButton0 + 3}, 24, kInputJoyButton0 + 3},
        // An unbindable key and a mouse button in the same frame: the button binds.
        {9, 2, {'3', kInputMouseMiddle}, 40, kInputMouseMiddle},
        // The left button that started the wait binds once pressed again.
        {7, 1, {kInputMouseLeft}, 33, kInputMouseLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        StartWait(c.row, c.column);
        ControlsFrame(c.down);
        EXPECT_EQ(menu_->waitingForKey, 0);
        EXPECT_EQ(g_Controls[c.slot], c.code);
        for (int i = 0; i < kControlCount; i++) {
            if (i != c.slot) {
                EXPECT_NE(g_Controls[i], c.code) << i;
            }
        }
    }
}

TEST_F(MenuOptions, ControlsWaitEndsWhenThePageIsLeftOrTheMenuCloses) {
    menu_->SetMenu(kPageOptions, 0);
    menu_->SetMenu(kPageControls, 0);
    StartWait(2, 0); // move up: the up arrow
    menu_->SetMenu(kPageOptions, 0);
    EXPECT_EQ(menu_->waitingForKey, 0);
    EXPECT_EQ(g_Controls[0], 273);
    menu_->SetMenu(kPageControls, 0);
    ControlsFrame({'j'});
    EXPECT_EQ(menu_->waitingForKey, 0);
    EXPECT_EQ(g_Controls[0], 273);
    EXPECT_NE(g_Controls[1], 'j');

    StartWait(3, 1); // move down: "a"
    menu_->Close();
    EXPECT_EQ(menu_->waitingForKey, 0);
    EXPECT_EQ(g_Controls[4], 'a');
}

TEST_F(MenuOptions, ControlsWaitInAMissionTakesRAndAAsKeys) {
    g_LevelType = 0;
    menu_->SetMenu(kPagePause, 0);
    menu_->SetMenu(kPageOptions, 0);
    menu_->SetMenu(kPageControls, 0);
    ASSERT_EQ(menu_->context, kMenuContextMission);
    const std::vector<std::pair<int, int>> cells = {{0, 2}, {1, 2}};
    for (size_t i = 0; i < cells.size(); i++) {
        const int key = i == 0 ? 'r' : 'a';
        StartWait(cells[i].first, cells[i].second);
        Press({key});
        Frame();
        EXPECT_EQ(menu_->waitingForKey, 0);
        EXPECT_EQ(menu_->page, kPageControls);
        EXPECT_EQ(menu_->visibility, kMenuOpen);
        EXPECT_EQ(g_TransitionState, 0) << char(key); // no restart, no abort
        EXPECT_EQ(g_Controls[i == 0 ? 8 : 11], key);
    }
}

TEST_F(MenuOptions, OptionsChangeAndAreSavedWhenThePageIsLeft) {
    g_SfxVolume = 50;
    g_MusicVolume = 50;
    g_DetailLevel = 4;
    g_BloodDisabled = 0;
    menu_->SetMenu(kPageOptions, 0);
    const int trackX = S() + 47;
    auto frame = [&](const std::vector<int>& down, bool press) {
        if (press)
            Press(down);
        else
            Keys(down);
        SetDt();
        menu_->DoOptionsPage();
    };
    // Music to 30 %, by a click on its track.
    Cursor(static_cast<float>(trackX + 6 + 42), 225.0f);
    frame({kInputMouseLeft}, true);
    frame({}, false);
    frame({}, false);
    EXPECT_EQ(g_MusicVolume, 30);
    // Detail level 2 of five positions; the help names it.
    Cursor(static_cast<float>(trackX + 6 + 56), 295.0f);
    frame({kInputMouseLeft}, true);
    EXPECT_EQ(g_DetailLevel, 2);
    EXPECT_STREQ(menu_->helpText, GetText(CURSOR_DETAILS_2));
    frame({}, false);
    frame({}, false);
    // Gore off by its box.
    Cursor(static_cast<float>(S() + 70), 400.0f);
    frame({kInputMouseLeft}, true);
    EXPECT_EQ(g_BloodDisabled, 1);
    EXPECT_STREQ(menu_->helpText, GetText(CURSOR_ENABLE_DISABLE_BLOOD));
    frame({}, false);

    // The effects preview plays only while its knob is held.
    Cursor(static_cast<float>(trackX + 6 + 69), 155.0f);
    frame({kInputMouseLeft}, true);
    EXPECT_NE(menu_->soundChannel, 0);
    EXPECT_NE(SoundIsActive(static_cast<uint32_t>(menu_->soundChannel)), 0u);
    frame({}, false);
    frame({}, false);
    EXPECT_EQ(menu_->soundChannel, 0);
    frame({kInputMouseLeft}, true);
    const uint32_t preview = static_cast<uint32_t>(menu_->soundChannel);
    ASSERT_NE(preview, 0u);

    // The controls entry leads to the controls page, which saves the options
    // and stops the preview.
    Cursor(static_cast<float>(S() + 120), 455.0f);
    frame({kInputMouseLeft}, true);
    EXPECT_EQ(menu_->page, kPageControls);
    EXPECT_EQ(menu_->soundChannel, 0);
    EXPECT_EQ(SoundIsActive(preview), 0u);
    const std::string cfg = ReadAll(g_IniPath);
    EXPECT_NE(cfg.find("Volume " + std::to_string(g_SfxVolume) + ", 30"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("detail_level 2"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("blood_disabled 1"), std::string::npos) << cfg;
}

TEST_F(MenuOptions, OptionsCheckBoxesShowTheirState) {
    // Frame 1 of the check box: full screen on, blood on.
    menu_->SetMenu(kPageOptions, 0);
    auto boxes = [&](int number) {
        g_Screen->BeginFrame();
        Cursor(0.0f, 0.0f);
        SetDt();
        menu_->DoOptionsPage();
        vtxtest::Screenshot shot = window_.Shot(number);
        g_Screen->Flip();
        std::vector<uint32_t> gore;
        for (int y = 391; y < 411; y++)
            for (int x = S() + 57; x < S() + 77; x++)
                gore.push_back(shot.At(x, y));
        std::vector<uint32_t> full;
        for (int y = 351; y < 371; y++)
            for (int x = S() + 57; x < S() + 77; x++)
                full.push_back(shot.At(x, y));
        return std::make_pair(full, gore);
    };
    g_BloodDisabled = 0;
    const auto on = boxes(0); // windowed, blood on
    g_BloodDisabled = 1;
    const auto off = boxes(1);
    EXPECT_EQ(on.first, off.first);   // the windowed box does not change
    EXPECT_NE(on.second, off.second); // the gore box does
    EXPECT_EQ(on.first, off.second);  // windowed and gore off: both frame 0
}

TEST_F(MenuOptions, ConfirmDialogFadesInItsLines) {
    menu_->OpenConfirmDialog(1);
    EXPECT_EQ(menu_->page, kPageConfirm);
    EXPECT_EQ(menu_->confirmKind, 1);
    ASSERT_EQ(menu_->dialogLineCount, 3);
    EXPECT_STREQ(menu_->dialogLines[1]->text, GetText(DLG_QUIT_GAME_2));
    EXPECT_EQ(menu_->dialogAlpha, 0.0f);
    const std::vector<float> alphas = {100.0f, 200.0f, 255.0f, 255.0f};
    for (float a : alphas) {
        SetDt();
        menu_->DoConfirmPage();
        EXPECT_EQ(menu_->dialogAlpha, a);
    }
    menu_->OpenConfirmDialog(2);
    EXPECT_EQ(menu_->confirmKind, 2);
    EXPECT_EQ(menu_->dialogAlpha, 0.0f);
    EXPECT_STREQ(menu_->dialogLines[0]->text, GetText(DLG_END_CAPAIGN_1));
    // Every line of both dialogs fits the page panel.
    for (int id = DLG_QUIT_GAME_1; id <= DLG_END_CAPAIGN_3; id++)
        EXPECT_LE(g_Fonts[3]->GetTextWidth(GetText(id)), 228) << GetText(id);

    // Kind 0 shows no text: the dialog's rows stay as without a dialog.
    auto rows = [&](int number) {
        g_Screen->BeginFrame();
        SetDt(1.0f);
        menu_->DoConfirmPage();
        vtxtest::Screenshot shot = window_.Shot(number);
        g_Screen->Flip();
        int lit = 0;
        for (int y = 236; y < 310; y++)
            for (int x = S(); x < 800; x++)
                lit += (shot.At(x, y) & 0xffffff) != 0;
        return lit;
    };
    EXPECT_GT(rows(0), 0);
    menu_->OpenConfirmDialog(0);
    EXPECT_EQ(menu_->page, kPageConfirm);
    EXPECT_EQ(menu_->dialogLineCount, 0);
    EXPECT_EQ(rows(1), 0);
}

} // namespace

namespace {

// The four pages drawn by whole menu frames, each different from the bare
// panel; the shots are kept under test-artifacts/menu_page_shots/.
TEST_F(MenuOptions, PagesDrawOverThePanel) {
    g_LevelType = 2;
    strcpy(hero_->name, "Vera");
    menu_->visibility = kMenuHidden;
    menu_->panelX = 800.0f;
    menu_->Open();
    for (int i = 0; i < 10; i++)
        Frame();
    ASSERT_EQ(menu_->visibility, kMenuOpen);
    const std::string keep = std::string(VTX_BINARY_DIR) + "/test-artifacts/menu_page_shots";
    mkdir((std::string(VTX_BINARY_DIR) + "/test-artifacts").c_str(), 0755);
    mkdir(keep.c_str(), 0755);
    int number = 0;
    auto shoot = [&](int page) {
        vtxtest::Screenshot shot = ShootPage(page, number);
        char name[32];
        snprintf(name, sizeof name, "/sshot_%04d.tga", number);
        const std::string copy = keep + "/page_" + std::to_string(page) + ".tga";
        std::ifstream in(window_.Dir() + "/screenshots" + name, std::ios::binary);
        std::ofstream(copy, std::ios::binary) << in.rdbuf();
        number++;
        std::vector<uint32_t> panel;
        for (int y = 40; y < 480; y++)
            for (int x = S(); x < 800; x++)
                panel.push_back(shot.At(x, y));
        return panel;
    };
    const std::vector<uint32_t> bare = shoot(-1);
    for (int page : {kPageOptions, kPageConfirm, kPageNewGame, kPageControls}) {
        SCOPED_TRACE(page);
        EXPECT_NE(shoot(page), bare);
    }
}

} // namespace

namespace {

// The options, controls and confirm pages shade the panel from screen row 46
// down, on the 600-row screen as on any other: rows above it show what lies
// under the shade (the bare panel, or the panel with the logo strip that the
// confirm page draws first, as the title's page shows it), rows from it on
// the same darkened (at the panel's left edge, where no text or widget lies).
TEST_F(MenuOptions, PageShadeStartsAtScreenRow46) {
    ASSERT_EQ(g_MenuExtraHeight, 600 - 480);
    g_LevelType = 2;
    menu_->visibility = kMenuHidden;
    menu_->panelX = 800.0f;
    menu_->Open();
    for (int i = 0; i < 10; i++)
        Frame();
    ASSERT_EQ(menu_->visibility, kMenuOpen);
    int number = 0;
    // The light of each row from 30 to 129 over the panel's columns 12 to 21.
    auto rows = [&](int page) {
        vtxtest::Screenshot shot = ShootPage(page, number++);
        std::vector<long> light;
        for (int y = 30; y < 130; y++) {
            long sum = 0;
            for (int x = S() + 12; x < S() + 22; x++) {
                const uint32_t p = shot.At(x, y);
                sum += (p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff);
            }
            light.push_back(sum);
        }
        return light;
    };
    const std::vector<long> bare = rows(-1), logo = rows(kPageMain);
    for (int page : {kPageOptions, kPageControls, kPageConfirm}) {
        SCOPED_TRACE(page);
        const std::vector<long> shaded = rows(page);
        const std::vector<long>& under = page == kPageConfirm ? logo : bare;
        for (int y = 30; y < 130; y++) {
            const long b = under[y - 30], s = shaded[y - 30];
            if (y < 46) {
                EXPECT_EQ(s, b) << "row " << y;
            } else {
                ASSERT_GT(b, 300) << "row " << y << " of the panel is too dark to see a shade";
                EXPECT_LT(s, b / 2) << "row " << y;
            }
        }
    }
}

} // namespace
