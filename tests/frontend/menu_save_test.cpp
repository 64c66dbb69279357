// The save-slot list, the save and load confirm pages, the menu's save into
// a slot and the loads the menu starts, run through whole menu frames on the
// sample menu pictures; the saves go to a directory of the test's own.
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/text_utils.h"
#include "game/level/game_defs.h"
#include "game/level/level_hooks.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/profile_save.h"
#include "game/level/save_game_info.h"
#include "game/state/game_state.h"
#include "game/state/scroll.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "shell/layer_hooks.h"
#include "tests/frontend/menu_widgets_fixture.h"
#include "tests/support/hook_tables.h"
#include "tests/support/menu_call_recorder.h"

namespace {

// Game-flow command 3 as the menu sees it (vtxtest::RecordGameFlow for each
// test): a slot it accepts or refuses.
std::vector<std::pair<int, int>>& FlowCalls() {
    return vtxtest::MenuCalls().flow;
}
std::set<int>& RefusedSlots() {
    return vtxtest::MenuCalls().refusedSlots;
}

} // namespace

namespace {

using menutest::kDt;

constexpr int kKeyReturn = 13;
constexpr int kKeyCtrl = 306;
constexpr int kKeyQ = 'q';

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* Named(const char* id) {
    const CExternalText* t = FindExternalText(id);
    return t ? t->text : "";
}

class MenuSave : public menutest::MenuPageTest {
protected:
    void SetUp() override {
        MenuPageTest::SetUp();
        if (HasFatalFailure())
            return;
        dir_ = vtxtest::MakeTempDir("menu_save");
        saves_ = dir_ + "/saves";
        mkdir(saves_.c_str(), 0700);
        snprintf(g_SavesDir, sizeof g_SavesDir, "%s", saves_.c_str());
        hero_->ClearInventory();
        hero_->ResetEquipment(false);
        snprintf(hero_->name, sizeof hero_->name, "%s", "Vera");
        hero_->cash = 4321;
        hero_->score = 777;
        g_LevelIndex = 2;
        for (int s = 0; s < kSaveSlotCount; ++s) {
            delete g_LevelMenuData.saveSlots[s];
            g_LevelMenuData.saveSlots[s] = new CSaveGameInfo();
            g_LevelMenuData.saveSlots[s]->slot = s;
        }
        g_LevelMenuData.menuItemSave = CreateShopItemByName("MENU_SAVE");
        g_LevelMenuData.menuItemLoad = CreateShopItemByName("MENU_LOAD");
        // A game definition whose level list holds the saved level 2.
        const std::string def = dir_ + "/game0.txt";
        vtxtest::WriteFile(def, "level = title\nscreen = s\nlevel = hangar\nscreen = s\n"
                                "level = m1\nscreen = s\nlevel = m2\nscreen = s\n");
        g_GameDefPaths = new CPZArray<CPZString>();
        g_GameDefPaths->Add(new CPZString(def.c_str()));
        g_GameLoop = 0;
        FlowCalls().clear();
        RefusedSlots().clear();
        g_LevelType = 1;
        menu_->context = kMenuContextHangar;
        menu_->lastSave = 0;
    }
    void TearDown() override {
        if (menu_) {
            menu_->shownItem = nullptr;
            menu_->selectedSave = nullptr;
        }
        FreeLevelMenuData();
        FreeGameDefPaths();
        delete g_BonusLevels;
        g_BonusLevels = nullptr;
        g_BonusIndex = -1;
        g_LevelIndex = 0;
        g_SavesDir[0] = '\0';
        vtxtest::RemoveTree(dir_);
        MenuPageTest::TearDown();
    }

    // The panel and its page for one frame, the cursor where the test put
    // it (a whole menu frame would read the system mouse).
    void Frame(float dt = kDt) {
        SetDt(dt);
        menu_->UpdatePage();
    }
    // The menu open again after a close began.
    void Reopen() {
        menu_->visibility = kMenuOpen;
        menu_->panelSlide = 0;
        menu_->panelX = 800.0f - static_cast<float>(menu_->textures[kMenuTexturePanel]->imageW);
    }
    CSaveGameInfo* Summary(int slot) { return g_LevelMenuData.saveSlots[slot]; }
    void Valid(int slot, const char* name, int score, int cash) {
        CSaveGameInfo* s = Summary(slot);
        snprintf(s->name, sizeof s->name, "%s", name);
        s->score = score;
        s->cash = cash;
        s->level = 2;
        s->valid = 1;
    }
    std::string SlotFile(int slot) const { return SaveSlotPath(slot); }

    // The slot list in a mode, its rows' glows at rest.
    void OpenList(bool load) {
        menu_->loadMode = load ? 1 : 0;
        menu_->SetMenu(kPageSaveSlots, 0);
        Frame();
    }
    // A press for one frame, then a frame with it up.
    void Tap(const std::vector<int>& down) {
        Press(down);
        Frame();
        Keys({});
        Frame();
    }
    // A click on a row (Ctrl held on request) where its page draws it.
    void ClickRow(int slot, bool ctrl = false) {
        Cursor(static_cast<float>(S() + 14 + 100), static_cast<float>(RowTop(slot) + 20));
        Frame();
        std::vector<int> down = {kInputMouseLeft};
        if (ctrl)
            down.push_back(kKeyCtrl);
        Press(down);
        Frame();
        Keys(ctrl ? std::vector<int>{kKeyCtrl} : std::vector<int>{});
        Frame();
        Keys({});
    }
    int RowTop(int slot) const { return menu_->loadMode ? 86 + 45 * slot : 65 + 45 * slot; }
    // Types a text into the focused name field, one whole frame per key.
    void TypeText(const std::string& text) {
        for (char c : text) {
            Press({c == ' ' ? ' ' : static_cast<int>(c)});
            Frame();
            Keys({});
            Frame();
        }
    }
    // Sees Return on the confirm page: the focused action (Save or Load).
    void Confirm() { Tap({kKeyReturn}); }

    std::string dir_, saves_;
    vtxtest::RecordGameFlow flow_;
};

// The digit keys, the keypad and "q" choose a slot by the list's mode.
TEST_F(MenuSave, KeysChooseSlotsByMode) {
    Valid(3, "third", 30, 300);
    struct Case {
        const char* what;
        bool load;
        std::vector<int> keys;
        int page, slot;
        const char* name;
    };
    const Case cases[] = {
        {"save: q does nothing", false, {kKeyQ}, kPageSaveSlots, -1, ""},
        {"save: 0 does nothing", false, {'0'}, kPageSaveSlots, -1, ""},
        {"save: 9 does nothing", false, {'9'}, kPageSaveSlots, -1, ""},
        {"save: 5 opens an unused slot", false, {'5'}, kPageSaveConfirm, 5, "- empty -"},
        {"save: keypad 3 keeps its title", false, {256 + 3}, kPageSaveConfirm, 3, "third"},
        {"load: q is the quick save", true, {kKeyQ}, kPageLoadConfirm, 0, "AUTOSAVE"},
        {"load: q wins over a digit", true, {'4', kKeyQ}, kPageLoadConfirm, 0, "AUTOSAVE"},
        {"load: 0 too", true, {'0'}, kPageLoadConfirm, 0, "AUTOSAVE"},
        {"load: 8 does nothing", true, {'8'}, kPageSaveSlots, -1, ""},
        {"load: 7, empty or not", true, {'7'}, kPageLoadConfirm, 7, "- empty -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu_->selectedSave = nullptr;
        menu_->saveName[0] = '\0';
        OpenList(c.load);
        Tap(c.keys);
        EXPECT_EQ(menu_->page, c.page);
        if (c.slot >= 0) {
            ASSERT_EQ(menu_->selectedSave, Summary(c.slot));
            EXPECT_STREQ(menu_->saveName, c.name);
        } else {
            EXPECT_EQ(menu_->selectedSave, nullptr);
        }
    }
    // With the console open no key chooses.
    menutest::ShowConsole(true);
    OpenList(true);
    Tap({'3'});
    EXPECT_EQ(menu_->page, kPageSaveSlots);
    menutest::ShowConsole(false);
    EXPECT_TRUE(FlowCalls().empty());
}

// Rows: where they stand in each mode, their help lines, glow and clicks.
TEST_F(MenuSave, RowsGlowHelpAndClicks) {
    Valid(2, "second", 20, 200);
    OpenList(false);
    // Save mode: slot 1 is the first row, at y 110 to 152; then a gap.
    Cursor(static_cast<float>(S() + 20), 110.0f);
    Frame();
    EXPECT_EQ(menu_->helpText, std::string("Select position 1"));
    EXPECT_FLOAT_EQ(menu_->rowGlow[1], 10.0f);
    Cursor(static_cast<float>(S() + 20), 110.0f + 43.0f);
    Frame(0.02f);
    EXPECT_FLOAT_EQ(menu_->rowGlow[1], 7.0f);
    EXPECT_FLOAT_EQ(menu_->rowGlow[2], 0.0f);
    // The glow rises to 40 in 0.2 s and falls to 0 in about 0.27 s.
    Cursor(static_cast<float>(S() + 214), static_cast<float>(RowTop(4) + 42));
    for (int i = 0; i < 3; ++i)
        Frame(0.05f);
    EXPECT_FLOAT_EQ(menu_->rowGlow[4], 30.0f);
    Frame(0.05f);
    EXPECT_FLOAT_EQ(menu_->rowGlow[4], 40.0f);
    Frame(0.05f);
    EXPECT_FLOAT_EQ(menu_->rowGlow[4], 40.0f);
    Cursor(0.0f, 0.0f);
    Frame(0.25f);
    EXPECT_NEAR(menu_->rowGlow[4], 2.5f, 1e-4);
    Frame(0.02f);
    EXPECT_FLOAT_EQ(menu_->rowGlow[4], 0.0f);
    // Ctrl over a row names the direct save.
    Cursor(static_cast<float>(S() + 20), static_cast<float>(RowTop(6) + 1));
    Keys({kKeyCtrl});
    Frame();
    EXPECT_EQ(menu_->helpText, std::string("Save the game to position 6"));
    Keys({});
    // A click opens the save page for that row with its title.
    ClickRow(2);
    EXPECT_EQ(menu_->page, kPageSaveConfirm);
    EXPECT_EQ(menu_->selectedSave, Summary(2));
    EXPECT_STREQ(menu_->saveName, "second");

    // Load mode: ten rows from y 86; slot 0 is the quick save.
    OpenList(true);
    Cursor(static_cast<float>(S() + 20), 86.0f);
    Frame();
    EXPECT_EQ(menu_->helpText, std::string("Select the quick save"));
    Keys({kKeyCtrl});
    Cursor(static_cast<float>(S() + 20), static_cast<float>(RowTop(9) + 2));
    Frame();
    EXPECT_EQ(menu_->helpText, std::string("Load the game from position 9"));
    Keys({});
    // A valid row opens the load page; an empty one is refused with its message.
    ClickRow(2);
    EXPECT_EQ(menu_->page, kPageLoadConfirm);
    EXPECT_EQ(menu_->selectedSave, Summary(2));
    OpenList(true);
    RefusedSlots().insert(5);
    ClickRow(5, true);
    EXPECT_EQ(menu_->page, kPageSaveSlots);
    EXPECT_EQ(menu_->visibility, kMenuOpen);
    EXPECT_STREQ(menu_->messageText, Named("MENU_SAVE_EMPTY"));
    // Ctrl+click on a valid row loads at once and the menu closes.
    ClickRow(2, true);
    EXPECT_EQ(FlowCalls(), (std::vector<std::pair<int, int>>{{3, 5}, {3, 2}}));
    EXPECT_EQ(menu_->visibility, kMenuClosing);
}

// Save into an empty slot under a typed title, then over it by Ctrl+click.
TEST_F(MenuSave, SaveUnderATypedTitleThenOverwrite) {
    OpenList(false);
    Tap({'2'});
    ASSERT_EQ(menu_->page, kPageSaveConfirm);
    // The field starts with the slot's title; Delete empties it.
    Tap({127});
    EXPECT_STREQ(menu_->saveName, "");
    TypeText("ridge done");
    EXPECT_STREQ(menu_->saveName, "ridge done");
    Confirm();
    EXPECT_EQ(menu_->page, kPageHangar);
    ASSERT_TRUE(FileExists(SlotFile(2).c_str()));
    SaveFileSummary read;
    ASSERT_EQ(CheckSaveFile(SlotFile(2).c_str(), "test", &read), 0) << g_LastError;
    EXPECT_EQ(read.name, "ridge done");
    EXPECT_EQ(read.cash, 4321);
    const CSaveGameInfo* s = Summary(2);
    EXPECT_TRUE(s->valid);
    EXPECT_STREQ(s->name, "ridge done");
    EXPECT_EQ(s->cash, 4321);
    EXPECT_EQ(s->score, 777);
    EXPECT_EQ(s->level, 2);
    EXPECT_EQ(menu_->lastSave, 2);
    EXPECT_EQ(GetPrivateProfileInt("MISC", "last_save", 0, g_IniPath), 2);

    // Ctrl+click on the row saves at once under its title.
    hero_->cash = 99;
    OpenList(false);
    ClickRow(2, true);
    EXPECT_EQ(menu_->page, kPageHangar);
    ASSERT_EQ(CheckSaveFile(SlotFile(2).c_str(), "test", &read), 0);
    EXPECT_EQ(read.name, "ridge done");
    EXPECT_EQ(read.cash, 99);
    EXPECT_EQ(Summary(2)->cash, 99);

    // Ctrl+click on an unused row titles it with the empty text.
    OpenList(false);
    ClickRow(4, true);
    ASSERT_EQ(CheckSaveFile(SlotFile(4).c_str(), "test", &read), 0);
    EXPECT_EQ(read.name, "- empty -");
    EXPECT_EQ(menu_->lastSave, 4);
    EXPECT_EQ(GetPrivateProfileInt("MISC", "last_save", 0, g_IniPath), 4);
}

// The quick save updates its summary but is no last save; the bonus level
// of the summary is the entry being played, -1 outside the list.
TEST_F(MenuSave, SlotZeroAndTheBonusLevelOfTheSummary) {
    menu_->lastSave = 3;
    g_BonusLevels = new CPZIList();
    g_BonusLevels->Add(7);
    g_BonusLevels->Add(9);
    g_BonusIndex = 1;
    ASSERT_EQ(menu_->SaveGame(0, "AUTOSAVE"), 0);
    EXPECT_TRUE(Summary(0)->valid);
    EXPECT_EQ(Summary(0)->bonusLevel, 9);
    EXPECT_EQ(menu_->lastSave, 3);
    EXPECT_EQ(GetPrivateProfileInt("MISC", "last_save", -1, g_IniPath), -1);
    g_BonusIndex = 2;
    ASSERT_EQ(menu_->SaveGame(5, "five"), 0);
    EXPECT_EQ(Summary(5)->bonusLevel, -1);
    g_BonusIndex = -1;
    ASSERT_EQ(menu_->SaveGame(6, "six"), 0);
    EXPECT_EQ(Summary(6)->bonusLevel, -1);
    EXPECT_EQ(menu_->SaveGame(10, "ten"), 0x80004005);
    EXPECT_EQ(menu_->SaveGame(-1, "none"), 0x80004005);
    EXPECT_STREQ(menu_->SlotName(5), "five");
    EXPECT_STREQ(menu_->SlotName(10), "");
    // The autosave is the same save of slot 0 under its summary's name,
    // without the menu: no last save, no page switch; no hero, no save.
    hero_->cash = 5;
    menu_->SetMenu(kPageShop, 0);
    ASSERT_EQ(g_Heroes[0], hero_);
    EXPECT_EQ(SaveAutosave(), 0);
    EXPECT_EQ(Summary(0)->cash, 5);
    EXPECT_EQ(menu_->lastSave, 6);
    EXPECT_EQ(menu_->page, kPageShop);
    EXPECT_EQ(SaveHeroToSlot(nullptr, 2, "nobody"), 0x80004005);
}

// A save the file system refuses keeps the old file, the summary and the
// page, and shows the red message.
TEST_F(MenuSave, AFailedSaveKeepsTheOldFileAndSaysSo) {
    ASSERT_EQ(menu_->SaveGame(3, "old"), 0);
    const std::string before = ReadAll(SlotFile(3));
    const CSaveGameInfo old = *Summary(3);
    OpenList(false);
    Tap({'3'});
    ASSERT_EQ(menu_->page, kPageSaveConfirm);
    hero_->cash = 1;
    snprintf(menu_->saveName, sizeof menu_->saveName, "%s", "new");

    // Writes past 64 bytes fail (EFBIG) while the limit holds.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*savedSignal)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = menu_->SaveGame(3, menu_->saveName);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);

    EXPECT_EQ(result, 0x80004005);
    EXPECT_EQ(ReadAll(SlotFile(3)), before);
    EXPECT_STREQ(Summary(3)->name, old.name);
    EXPECT_EQ(Summary(3)->cash, old.cash);
    EXPECT_EQ(menu_->page, kPageSaveConfirm);
    EXPECT_STREQ(menu_->messageText, Named("MENU_SAVE_FAILED"));
    EXPECT_FLOAT_EQ(menu_->messageTimer, 3.0f);
    EXPECT_NE(std::string(g_LastError).find("save_3.sav"), std::string::npos) << g_LastError;
    // No temporary file is left beside it.
    EXPECT_EQ(
        vtxtest::RunProcess({"/bin/sh", "-c", "ls " + saves_ + " | grep -v '^save_3.sav$'"}).out,
        "");
}

// The Load action and Continue Last load through game-flow command 3 and
// close only once it accepted the slot; a refusal says why and stays.
TEST_F(MenuSave, LoadsCloseOnlyWhenTheSlotIsAccepted) {
    Valid(3, "third", 30, 300);
    OpenList(true);
    Tap({'3'});
    ASSERT_EQ(menu_->page, kPageLoadConfirm);
    Confirm();
    EXPECT_EQ(FlowCalls(), (std::vector<std::pair<int, int>>{{3, 3}}));
    EXPECT_EQ(menu_->visibility, kMenuClosing);

    // Refused: a file there is damaged, no file is an empty slot.
    struct Case {
        const char* what;
        bool file;
        const char* message;
    };
    for (const Case& c :
         {Case{"damaged", true, "MENU_DAMAGED_SAVE"}, Case{"empty", false, "MENU_SAVE_EMPTY"}}) {
        SCOPED_TRACE(c.what);
        FlowCalls().clear();
        Reopen();
        menu_->ShowMessage(nullptr);
        if (c.file)
            vtxtest::WriteFile(SlotFile(6), "name=cut mid-li");
        else
            unlink(SlotFile(6).c_str());
        RefusedSlots().insert(6);
        OpenList(true);
        Tap({'6'});
        ASSERT_EQ(menu_->page, kPageLoadConfirm);
        Confirm();
        EXPECT_EQ(FlowCalls(), (std::vector<std::pair<int, int>>{{3, 6}}));
        EXPECT_EQ(menu_->visibility, kMenuOpen);
        EXPECT_EQ(menu_->page, kPageLoadConfirm);
        EXPECT_STREQ(menu_->messageText, Named(c.message));

        // Continue Last on the same slot: the same refusal.
        menu_->ShowMessage(nullptr);
        menu_->lastSave = 6;
        menu_->ContinueLast();
        EXPECT_EQ(menu_->visibility, kMenuOpen);
        EXPECT_STREQ(menu_->messageText, Named(c.message));
    }
    // Accepted, it closes.
    RefusedSlots().clear();
    menu_->ContinueLast();
    EXPECT_EQ(menu_->visibility, kMenuClosing);
}

// Pages 3, 4 and 5 drawn by whole frames; the shots are kept under
// test-artifacts/menu_save_shots/.
TEST_F(MenuSave, PagesDrawTheirPanels) {
    Valid(1, "first flight", 1000, 25000);
    Valid(2, "second", 20, 200);
    Summary(4)->damaged = 1;
    const std::string keep = std::string(VTX_BINARY_DIR) + "/test-artifacts/menu_save_shots";
    mkdir((std::string(VTX_BINARY_DIR) + "/test-artifacts").c_str(), 0755);
    mkdir(keep.c_str(), 0755);
    int number = 0;
    auto shoot = [&](const std::string& name) {
        for (int i = 0; i < 4; i++)
            Frame();
        g_Screen->BeginFrame();
        Frame();
        vtxtest::Screenshot shot = window_.Shot(number);
        g_Screen->Flip();
        char file[32];
        snprintf(file, sizeof file, "/sshot_%04d.tga", number);
        std::ifstream in(window_.Dir() + "/screenshots" + file, std::ios::binary);
        std::ofstream(keep + "/" + name + ".tga", std::ios::binary) << in.rdbuf();
        number++;
        return shot;
    };
    // The row titles lie in their rows: a glowing row is brighter.
    auto rowLight = [&](const vtxtest::Screenshot& s, int top) {
        long sum = 0;
        for (int y = top; y < top + 42; ++y)
            for (int x = S() + 60; x < S() + 250; ++x) {
                const uint32_t p = s.At(x, y);
                sum += (p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff);
            }
        return sum;
    };
    menu_->loadMode = 1;
    menu_->SetMenu(kPageSaveSlots, 0);
    Cursor(static_cast<float>(S() + 100), 86.0f + 45.0f + 20.0f); // over row 1
    const vtxtest::Screenshot load = shoot("page_3_load");
    EXPECT_GT(rowLight(load, 86 + 45), rowLight(load, 86 + 45 * 8));
    Cursor(0.0f, 0.0f);
    menu_->loadMode = 0;
    menu_->SetMenu(kPageSaveSlots, 0);
    const vtxtest::Screenshot save = shoot("page_3_save");
    // Save mode has no quick-save row: the first frame starts lower.
    EXPECT_NE(rowLight(load, 86), rowLight(save, 86));
    menu_->PickSaveSlot(1);
    ASSERT_EQ(menu_->page, kPageSaveConfirm);
    const vtxtest::Screenshot savePage = shoot("page_4");
    menu_->loadMode = 1;
    menu_->PickSaveSlot(1);
    ASSERT_EQ(menu_->page, kPageLoadConfirm);
    const vtxtest::Screenshot loadPage = shoot("page_5");
    // The score and cash lines differ: the hero's on page 4, the save's on 5.
    bool differs = false;
    for (int y = 298; y < 340 && !differs; ++y)
        for (int x = S() + 60; x < S() + 200 && !differs; ++x)
            differs = savePage.At(x, y) != loadPage.At(x, y);
    EXPECT_TRUE(differs);
}

} // namespace
