#include "shell/main_loop.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/pz_array.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "engine/world_effects.h"
#include "frontend/atarix.h"
#include "frontend/menu.h"
#include "game/actors/enemy.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/level/game_defs.h"
#include "game/level/hud.h"
#include "game/level/level_hooks.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/level/level_start.h"
#include "game/level/settings.h"
#include "game/level/starters.h"
#include "game/level/statistics.h"
#include "game/state/frontend_state.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "platform/quit_request.h"
#include "tests/support/gl_window.h"
#include "tests/support/hero_service_doubles.h"
#include "tests/support/level_setup.h"
#include "tests/support/main_loop_doubles.h"
#include "tools/console.h"
#include "tools/level_editor.h"

namespace {

using vtxtest::MainLoopServices;

constexpr int kEsc = 27, kBackQuote = 96, kF5 = 286, kF9 = 290, kF10 = 291, kLeftCtrl = 306,
              kRightCtrl = 305, kLeftShift = 304, kKeypad0 = 256;

// The game keys over a private input object: each Press is a frame with the
// keys down, then one with them up, then one in which they are seen up, each
// followed by HandleGameKeys as the loop calls it.
class GameKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedInput_ = g_Input;
        g_Input = &input_;
        input_.SetLatches(1);
        menu_.visibility = 0; // made visible; hidden until a test opens it
        g_Menu = &menu_;
        for (int i = 0; i < 5; i++) {
            hero_.weapon_sets[i] = new CWeaponSet();
            hero_.weapon_sets[i]->count = 1;
        }
        hero_.curr_ws = 0;
        device_ = new CShopItem();
        hero_.devices[11] = device_;
        g_Heroes[0] = &hero_;
        for (int i = 0; i < 5; i++)
            g_Controls[27 + i] = '1' + i;
        MainLoopServices().Reset();
        vtxtest::HeroServices().Reset();
        g_DrawTiles = 1;
        for (TriggerKey& k : g_TriggerKeys)
            k = {-1, 0, 0};
    }
    void TearDown() override {
        g_Input = savedInput_;
        g_Menu = nullptr;
        g_Heroes[0] = nullptr;
        g_Console = nullptr;
        g_LevelEditor = nullptr;
        g_EditorMode = 0;
        g_LevelType = 0;
        g_GamePhase = 0;
        g_TransitionState = 0;
        g_DebugFlags.masterOfUniverse = 0;
        g_DrawTiles = 1;
        g_ShowRects = 0;
        g_Freeze = 0;
        g_EscQuit = 0;
        for (TriggerKey& k : g_TriggerKeys)
            k = {-1, 0, 0};
    }

    // The key table of a frame with the codes down.
    static std::vector<uint8_t> Down(std::initializer_list<int> codes) {
        std::vector<uint8_t> keys(kInputCodeCount, 0);
        for (int code : codes)
            keys[static_cast<size_t>(code)] = 1;
        return keys;
    }
    // The input's poll of a frame with that key table.
    void Poll(const uint8_t* keys) {
        CPZInputFrame frame;
        frame.keys = keys;
        frame.keyCount = kInputCodeCount;
        input_.Apply(frame);
        menu_.PublishState(); // the fields a test set, as the menu's frame writes them
    }
    void Keys(std::initializer_list<int> down) {
        Poll(Down(down).data());
        HandleGameKeys();
    }
    void Press(int code, std::initializer_list<int> held = {}) {
        std::vector<int> both(held);
        both.push_back(code);
        uint8_t keys[kInputCodeCount] = {};
        for (int c : held)
            keys[c] = 1;
        Apply(keys);
        for (int c : both)
            keys[c] = 1;
        Apply(keys);
        keys[code] = 0;
        Apply(keys);
        Apply(keys);
    }
    void Apply(const uint8_t* keys) {
        Poll(keys);
        HandleGameKeys();
    }
    // Press(F9): the code of the shut-down the keys asked for, 0 for none.
    int PressF9() {
        struct ShutDownAsked {
            int code;
        };
        void (*saved)(int) = g_ShutDownHook;
        g_ShutDownHook = [](int code) { throw ShutDownAsked{code}; };
        int code = 0;
        try {
            Press(kF9);
        } catch (const ShutDownAsked& asked) {
            code = asked.code;
        }
        g_ShutDownHook = saved;
        const uint8_t none[kInputCodeCount] = {};
        Apply(none); // F9 let go
        Apply(none);
        return code;
    }
    const std::vector<std::string>& Calls() { return MainLoopServices().calls; }

    CPZInput input_;
    CPZInput* savedInput_ = nullptr;
    // The frame of play, scroll jumps and the menu calls recorded.
    vtxtest::RecordMainLoopServices services_;
    CMenu menu_;
    CHero hero_;
    CShopItem* device_ = nullptr; // owned by the hero
};

TEST_F(GameKeysTest, MenuToggleByPageAndKey) {
    struct Case {
        const char* name;
        int visibility;
        int page;
        int key;
        int opens, closes;
    };
    const Case cases[] = {
        {"p opens a hidden menu", 0, 0, 'p', 1, 0},
        {"Esc opens a hidden menu", 0, 0, kEsc, 1, 0},
        {"p opens a closing menu", 3, 0, 'p', 1, 0},
        {"p closes an open menu", 2, 0, 'p', 0, 1},
        {"p closes an opening menu", 1, 0, 'p', 0, 1},
        {"p on the new-game page does nothing", 2, 10, 'p', 0, 0},
        {"Esc on the new-game page closes", 2, 10, kEsc, 0, 1},
        {"p on the save-name page does nothing", 2, 4, 'p', 0, 0},
        {"Esc on the save-name page does nothing", 2, 4, kEsc, 0, 0},
        {"p on the online page does nothing", 2, 13, 'p', 0, 0},
        {"Esc on the online page does nothing", 2, 13, kEsc, 0, 0},
        {"p on another page closes", 2, 7, 'p', 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainLoopServices().Reset();
        vtxtest::HeroServices().Reset();
        menu_.visibility = c.visibility;
        menu_.page = c.page;
        Press(c.key);
        EXPECT_EQ(vtxtest::HeroServices().menuOpens, c.opens);
        EXPECT_EQ(MainLoopServices().Count("CMenu::Close"), c.closes);
    }

    // Not while a statistics screen, a transition or a key binding runs.
    for (int gate = 0; gate < 3; gate++) {
        SCOPED_TRACE(gate);
        vtxtest::HeroServices().Reset();
        menu_.visibility = 0;
        menu_.page = 0;
        g_GamePhase = gate == 0 ? 1 : 0;
        g_TransitionState = gate == 1 ? -2 : 0;
        menu_.waitingForKey = gate == 2;
        Press('p');
        Press(kEsc);
        EXPECT_EQ(vtxtest::HeroServices().menuOpens, 0);
    }
}

TEST_F(GameKeysTest, WeaponSetKeysByDeviceLevelShipModeAndLevelType) {
    struct Case {
        const char* name;
        int owned, level, jetpack, levelType;
        std::vector<int> selectable; // sets 0..4 a key selects
    };
    const Case cases[] = {
        {"device level 0: sets 1 and 2", 1, 0, 0, 0, {0, 1}},
        {"device level 2: sets 1 to 4", 1, 2, 0, 1, {0, 1, 2, 3}},
        {"device level 3: all five", 1, 3, 0, 0, {0, 1, 2, 3, 4}},
        {"device not owned", 0, 3, 0, 0, {}},
        {"jet pack", 1, 3, 1, 0, {}},
        {"ejected pilot", 1, 3, 2, 0, {}},
        {"title level", 1, 3, 0, 2, {}},
        {"skippable level", 1, 3, 0, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device_->count = c.owned;
        device_->level = c.level;
        hero_.jetpack_mode = c.jetpack;
        g_LevelType = c.levelType;
        for (int i = 4; i >= 0; i--) {
            hero_.curr_ws = i == 0 ? 1 : 0;
            const int before = hero_.curr_ws;
            Press('1' + i);
            const bool want =
                std::find(c.selectable.begin(), c.selectable.end(), i) != c.selectable.end();
            EXPECT_EQ(hero_.curr_ws, want ? i : before) << "set " << i + 1;
        }
    }

    // The menu open on the item page: a selection goes back to its return page.
    device_->count = 1;
    device_->level = 3;
    hero_.jetpack_mode = 0;
    g_LevelType = 1;
    hero_.curr_ws = 0;
    menu_.visibility = 2;
    menu_.page = 2;
    menu_.returnPage = 5;
    Press('3');
    EXPECT_EQ(hero_.curr_ws, 2);
    EXPECT_EQ(MainLoopServices().Count("CMenu::SetMenu(5)"), 1);
    // An empty set is refused unless the menu is fully open.
    hero_.weapon_sets[3]->count = 0;
    menu_.visibility = 1;
    Press('4');
    EXPECT_EQ(hero_.curr_ws, 2);
    menu_.visibility = 2;
    Press('4');
    EXPECT_EQ(hero_.curr_ws, 3);
    // Not while the ATARIX terminal is out.
    CAtarix terminal;
    terminal.state = ATARIX_FAILURE;
    menu_.atarix = &terminal;
    Press('1');
    EXPECT_EQ(hero_.curr_ws, 3);
    menu_.atarix = nullptr;
}

TEST_F(GameKeysTest, DebugKeysNeedMasterOfUniverse) {
    CLevelEditor editor;
    g_LevelEditor = &editor;
    // Trigger 7 is none of the level's: the run reports it, the key its line.
    g_TriggerKeys[3] = {7, 120, 340};
    g_TriggerKeys[13] = {8, 0, 0};
    g_TriggerKeys[23] = {9, 0, 0};
    g_LevelY = 40.0f;
    for (int master = 0; master < 2; master++) {
        SCOPED_TRACE(master);
        g_DebugFlags.masterOfUniverse = master;
        MainLoopServices().Reset();
        vtxtest::HeroServices().Reset();
        g_DrawTiles = 1;
        g_ShowRects = 0;
        g_Quake = 0.0f;
        Press(kF5);
        EXPECT_EQ(g_DrawTiles, master ? 0 : 1);
        Press(kF5);
        EXPECT_EQ(g_DrawTiles, 1); // F5 twice restores tile drawing
        g_TransitionState = 0;
        Press('y'); // the level is won: the statistics transition starts
        EXPECT_EQ(g_TransitionState, master ? 11 : 0);
        g_TransitionState = 0;
        Press('q');
        EXPECT_FLOAT_EQ(g_Quake, master ? 8.0f : 0.0f);
        Press('c', {kLeftCtrl});
        Press('c', {kLeftCtrl});
        EXPECT_EQ(g_ShowRects, master ? 2 : 0);
        CConsole console;
        console.maxLines = 20;
        g_Console = &console;
        Press(kKeypad0 + 3);
        Press(kKeypad0 + 3, {kLeftShift});
        Press(kKeypad0 + 3, {kRightCtrl});
        Press(kKeypad0 + 3, {kRightCtrl, kLeftShift}); // 33: beyond the table
        Press(kKeypad0 + 4);                           // no trigger on key 4
        g_Console = nullptr;
        std::vector<std::string> ran;
        for (CPZString* line = console.lines ? console.lines->head : nullptr; line;
             line = line->next)
            if (strncmp(line->text, "~ Trigger", 9) == 0)
                ran.push_back(line->text);
        const std::vector<std::string> want = {"~ Trigger #3 executed", "~ Trigger #13 executed",
                                               "~ Trigger #23 executed"};
        EXPECT_EQ(ran, master ? want : std::vector<std::string>{});
        // F9 reloads the level data (no layer loaded here) and says so; with
        // no definition file read, the names fail to link (no behaviour) and
        // the reload fails: the game is to end with 321.
        CConsole reloadConsole;
        reloadConsole.maxLines = 20;
        g_Console = &reloadConsole;
        const int shutDown = PressF9();
        g_Console = nullptr;
        int reloads = 0;
        for (CPZString* line = reloadConsole.lines ? reloadConsole.lines->head : nullptr; line;
             line = line->next)
            reloads += strcmp(line->text, "~Reloaded 0 map layers.") == 0;
        EXPECT_EQ(reloads, master);
        EXPECT_EQ(shutDown, master ? 321 : 0);
        // A screen jump moves the level by the screen's width and starts the
        // starters over from the view.
        CPZScreen screen;
        screen.width = 800;
        g_Screen = &screen;
        g_LevelX = 100.0f;
        g_StarterCursor = 3;
        Press(']');
        g_Screen = nullptr;
        EXPECT_FLOAT_EQ(g_LevelX, master ? 900.0f : 100.0f);
        EXPECT_EQ(g_StarterCursor, master ? 0 : 3);
        g_LevelX = 0.0f;
    }
    g_StarterCursor = 0;
    g_LevelY = 0.0f;
}

TEST_F(GameKeysTest, EditorModeToggleKeepsAndRestoresTheScroll) {
    CLevelEditor editor;
    g_LevelEditor = &editor;
    g_DebugFlags.masterOfUniverse = 1;
    g_ScrollSpeed = 80.0f;
    g_ScrollAccel = 5.0f;
    Press('e'); // without Ctrl: nothing
    EXPECT_EQ(g_EditorMode, 0);
    Press('e', {kRightCtrl}); // the right Ctrl does not count
    EXPECT_EQ(g_EditorMode, 0);
    Press('e', {kLeftCtrl});
    EXPECT_EQ(g_EditorMode, 1);
    EXPECT_FLOAT_EQ(g_ScrollSpeed, 0.0f);
    EXPECT_FLOAT_EQ(editor.savedScrollSpeed, 80.0f);
    EXPECT_EQ(menu_.openCount, 1);
    // In editor mode: no weapon-set or menu key, no game debug keys.
    device_->level = 3;
    hero_.curr_ws = 0;
    Press('2');
    Press('p');
    Press('q');
    EXPECT_EQ(hero_.curr_ws, 0);
    EXPECT_EQ(vtxtest::HeroServices().menuOpens, 0);
    editor.heldEnemy = new CEnemy();
    Press('e', {kLeftCtrl});
    EXPECT_EQ(g_EditorMode, 0);
    EXPECT_FLOAT_EQ(g_ScrollSpeed, 80.0f);
    EXPECT_FLOAT_EQ(g_ScrollAccel, 5.0f);
    EXPECT_EQ(editor.heldEnemy, nullptr);

    // A map layer that fails to reload (it has no map file) keeps editor mode off.
    CPZArray<CPZTileMap> layers;
    std::unique_ptr<CPZTileMap> layer(new CPZTileMap());
    layers.Add(layer.get());
    g_Layers = &layers;
    Press('e', {kLeftCtrl});
    EXPECT_EQ(g_EditorMode, 0);
    EXPECT_FLOAT_EQ(g_ScrollSpeed, 80.0f);
    g_Layers = nullptr;
    g_ScrollSpeed = 0.0f;
    g_ScrollAccel = 0.0f;
}

// The new-game page's name field takes the letters and digits typed: no
// weapon set or debug key acts on them there (Ctrl+i types an i), while the
// keys that type nothing act as on any page: F5, F9, ], [ and the menu's Esc.
TEST_F(GameKeysTest, TheNameFieldKeepsOnlyItsLettersAndDigits) {
    g_DebugFlags.masterOfUniverse = 1;
    g_DebugFlags.immortal = 0;
    device_->count = 1;
    device_->level = 3;
    hero_.jetpack_mode = 0;
    g_LevelType = 0;
    menu_.visibility = 2;
    menu_.page = 10;
    hero_.curr_ws = 0;
    Press('3');
    Press(kKeypad0 + 3);
    Press('i', {kLeftCtrl});
    EXPECT_EQ(hero_.curr_ws, 0) << "a digit typed into the name";
    EXPECT_EQ(g_DebugFlags.immortal, 0) << "an i typed into the name";

    Press(kF5);
    EXPECT_EQ(g_DrawTiles, 0);
    CConsole console;
    console.maxLines = 20;
    g_Console = &console;
    // No definition file is read: the names fail to link and the reload fails.
    EXPECT_EQ(PressF9(), 321);
    g_Console = nullptr;
    int reloads = 0;
    for (CPZString* line = console.lines ? console.lines->head : nullptr; line; line = line->next)
        reloads += strcmp(line->text, "~Reloaded 0 map layers.") == 0;
    EXPECT_EQ(reloads, 1);
    CPZScreen screen;
    screen.width = 800;
    g_Screen = &screen;
    g_LevelX = 100.0f;
    Press(']');
    EXPECT_FLOAT_EQ(g_LevelX, 900.0f);
    Press('[');
    EXPECT_FLOAT_EQ(g_LevelX, 100.0f);
    g_Screen = nullptr;
    g_LevelX = 0.0f;
    EXPECT_EQ(MainLoopServices().Count("CMenu::Close"), 0);
    Press(kEsc);
    EXPECT_EQ(MainLoopServices().Count("CMenu::Close"), 1);

    // Elsewhere the same keys select the set and make the hero immortal.
    menu_.page = 7;
    Press('3');
    EXPECT_EQ(hero_.curr_ws, 2);
    Press('i', {kLeftCtrl});
    EXPECT_EQ(g_DebugFlags.immortal, 1);
    g_DebugFlags.immortal = 0;
}

TEST_F(GameKeysTest, NoGameKeyWhileTheConsoleIsShown) {
    CConsole console;
    console.height = 360;
    console.top = -360.0f;
    g_Console = &console;
    g_DebugFlags.masterOfUniverse = 1;
    device_->level = 3;
    Press(kBackQuote);
    EXPECT_EQ(console.visible, 1);
    EXPECT_EQ(console.slide, 1);
    Press('p');
    Press('3');
    Press(kF5);
    Press('q');
    g_Quake = 0.0f;
    EXPECT_EQ(vtxtest::HeroServices().menuOpens, 0);
    EXPECT_EQ(hero_.curr_ws, 0);
    EXPECT_EQ(g_DrawTiles, 1);
    // Esc closes the console, not the menu.
    console.slide = 0;
    console.top = 0.0f;
    Press(kEsc);
    EXPECT_EQ(console.slide, -1);
    EXPECT_EQ(vtxtest::HeroServices().menuOpens, 0);
    console.Slide(1.0f);
    EXPECT_EQ(console.visible, 0);
    Press('p');
    EXPECT_EQ(vtxtest::HeroServices().menuOpens, 1);
}

// Whole frames in a window: the frame time of the phases and the quit keys.
class MainLoopFrameTest : public GameKeysTest {
protected:
    static void SetUpTestSuite() { vtxtest::GlWindow::StartServer(800, 600); }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }
    void SetUp() override {
        GameKeysTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen("Width 800\nHeight 600\nWindowed 1\n"));
    }
    void TearDown() override {
        window_.End();
        GameKeysTest::TearDown();
    }
    // The keys down before a frame, as the previous frame's poll left them.
    int FrameAfter(std::initializer_list<int> down) {
        Poll(Down(down).data());
        return RunMainLoopFrame();
    }
    vtxtest::GlWindow window_{"main_loop"};
};

// The phase's frame time: zero while the menu freezes the game (the screen's
// own frame time kept), the frame's time else: the game runs on under the
// open console.
TEST_F(MainLoopFrameTest, FrozenThePhaseRunsWithFrameTimeZeroUnderTheConsoleItRunsOn) {
    struct Case {
        const char* name;
        int freeze, consoleOpen;
        bool still;
    };
    const Case cases[] = {
        {"running", 0, 0, false},
        {"frozen by the menu", 1, 0, true},
        {"under the open console", 0, 1, false},
        {"frozen by the menu under the open console", 1, 1, true},
    };
    CConsole console;
    CConsole* saved = g_Console;
    g_Console = &console;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Freeze = c.freeze;
        console.SetShown(c.consoleOpen != 0);
        console.slide = 0;
        MainLoopServices().Reset();
        CFramePacer pacer;
        for (int i = 0; i < 4; i++) {
            ASSERT_EQ(RunMainLoopFrame(), 0);
            pacer.Wait();
        }
        const auto& times = MainLoopServices().frameTimes;
        ASSERT_EQ(times.size(), 4u);
        for (size_t i = 1; i < times.size(); i++) {
            if (c.still) {
                EXPECT_EQ(times[i], 0.0f) << i;
            } else {
                EXPECT_GT(times[i], 0.0f) << i;
            }
        }
        EXPECT_GT(g_Screen->frameTime, 0.0f); // restored after the phase
    }
    g_Console = saved;
    g_Freeze = 0;
}

// The phase follows g_GamePhase; the menu draws while it is visible.
TEST_F(MainLoopFrameTest, ThePhaseFollowsTheGamePhaseAndTheMenuDraws) {
    g_Freeze = 0;
    for (int phase : {1, -1, 0}) {
        MainLoopServices().Reset();
        g_GamePhase = phase;
        g_StatsLines[0].x = 0.0f;
        g_ScreenSlidePos = 0.0f;
        g_ScreenSlideSpeed = 1500.0f;
        SDL_Delay(5); // a frame time above 0
        ASSERT_EQ(RunMainLoopFrame(), 0);
        EXPECT_EQ(MainLoopServices().Count("UpdateGameFrame"), phase == 0 ? 1 : 0) << phase;
        // The statistics screen slides its lines in, the failed screen its texts.
        EXPECT_EQ(g_StatsLines[0].x > 0.0f, phase > 0) << phase;
        EXPECT_EQ(g_ScreenSlidePos > 0.0f, phase < 0) << phase;
    }
    g_GamePhase = 0;
    MainLoopServices().Reset();
    menu_.visibility = 2;
    ASSERT_EQ(RunMainLoopFrame(), 0);
    EXPECT_EQ(MainLoopServices().Count("CMenu::Draw"), 1);
}

// Every quad of a frame goes in a run, even one drawn outside any drawing
// function's own scope: ten of one picture make one draw call, none alone.
TEST_F(MainLoopFrameTest, TheFrameDrawsItsQuadsInRuns) {
    static CPZTexture s_picture;
    ASSERT_EQ(s_picture.Create(16, 16), 0);
    const auto updateGameFrame = g_MainLoopServices.updateGameFrame;
    g_MainLoopServices.updateGameFrame = [] {
        for (int i = 0; i < 10; ++i)
            s_picture.BltAt(i * 20, 40, nullptr, 0x80ffffffu, 0);
        return 0;
    };
    g_Freeze = 0;
    g_GamePhase = 0;
    const uint64_t single = CPZQuadBatch::SingleQuadCount(), calls = CPZQuadBatch::DrawCallCount(),
                   quads = CPZQuadBatch::QuadCount();
    ASSERT_EQ(RunMainLoopFrame(), 0);
    EXPECT_EQ(CPZQuadBatch::SingleQuadCount(), single);
    EXPECT_EQ(CPZQuadBatch::QuadCount() - quads, 10u);
    EXPECT_EQ(CPZQuadBatch::DrawCallCount() - calls, 1u);
    EXPECT_FALSE(CPZQuadBatch::Open()); // closed with the frame
    g_MainLoopServices.updateGameFrame = updateGameFrame;
    s_picture.Free();
}

// What the frame's screens saw of the keys, as the spies below record it.
std::vector<std::string> g_Seen;

void LookAtKeys(const std::string& screen) {
    if (InputHit(kKeySpace) || InputDown(kKeyA))
        g_Seen.push_back(screen + " key");
}
int SpyOnPlay() {
    LookAtKeys("play");
    return 0;
}
void SpyOnMenu() {
    LookAtKeys("menu");
}

// Under the open console the keys typed go into its line, and the frame
// holds them from no screen: play and the menu read them (each of their
// readers follows the console or not by itself), while the briefing's key
// wait leaves them to the console. With the console closed the briefing
// ends on the same key.
TEST_F(MainLoopFrameTest, UnderTheOpenConsoleTheTypedKeysReachItsLineAndNoScreenIsHeld) {
    const ::MainLoopServices saved = g_MainLoopServices;
    g_MainLoopServices.updateGameFrame = SpyOnPlay;
    g_MainLoopServices.drawMenu = SpyOnMenu;
    CConsole console;
    g_Console = &console;
    g_Freeze = 0;
    g_GamePhase = 0;
    menu_.visibility = 2;
    input_.Enable(true, true, false);
    for (int open = 1; open >= 0; --open) {
        SCOPED_TRACE(open ? "console open" : "console closed");
        console.SetShown(open != 0);
        console.slide = 0;
        console.top = 0.0f;
        delete console.input;
        console.input = new CPZString("");
        g_TransitionState = -1; // the briefing waits for a key
        g_Seen.clear();
        FrameAfter({});
        FrameAfter({kKeyA});
        FrameAfter({});
        FrameAfter({kKeySpace});
        FrameAfter({});
        EXPECT_NE(std::find(g_Seen.begin(), g_Seen.end(), "play key"), g_Seen.end());
        EXPECT_NE(std::find(g_Seen.begin(), g_Seen.end(), "menu key"), g_Seen.end());
        if (open) {
            EXPECT_STREQ(console.input->text, "a ");
            EXPECT_EQ(g_TransitionState, -1) << "a key typed into the console ended the briefing";
        } else {
            EXPECT_STREQ(console.input->text, "");
            EXPECT_NE(g_TransitionState, -1);
        }
    }
    console.SetShown(false);
    g_Console = nullptr;
    g_TransitionState = 0;
    g_MainLoopServices = saved;
}

// The back-quote that opens the console is a newly pressed key to the
// statistics screen, which runs before the game keys: the screen is left
// and the console opens in the same frame. Keys typed into the console
// once it shows leave no statistics screen.
TEST_F(MainLoopFrameTest, TheBackQuoteThatOpensTheConsoleLeavesTheStatisticsScreen) {
    char cwd[4096] = {};
    ASSERT_EQ(getcwd(cwd, sizeof cwd), cwd);
    ASSERT_EQ(chdir(VTX_SOURCE_DIR), 0); // the sample loading pictures
    const std::string def = std::string(getenv("HOME")) + "/keys_game0.txt";
    FILE* f = fopen(def.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("level = title\nscreen = DATA\\MENU\\SCREEN\\loading1.jpg\n"
          "level = m1\nscreen = DATA\\MENU\\SCREEN\\loading2.jpg\n"
          "level = m2\nscreen = DATA\\MENU\\SCREEN\\loading3.jpg\n",
          f);
    fclose(f);
    CPZArray<CPZString>* savedPaths = g_GameDefPaths;
    g_GameDefPaths = new CPZArray<CPZString>();
    g_GameDefPaths->Add(new CPZString(def.c_str()));
    ASSERT_EQ(SelectGameDef(0), 0);
    CConsole console;
    g_Console = &console;
    g_Freeze = 0;
    for (int typed = 0; typed < 2; ++typed) {
        SCOPED_TRACE(typed ? "typed under the open console" : "the back-quote");
        console.SetShown(typed != 0);
        console.slide = 0;
        g_LevelIndex = 1;
        g_TransitionState = 0;
        g_GamePhase = 1;
        g_ScreenSlideSpeed = 1.0f;
        for (CStatsLine& line : g_StatsLines)
            line.x = 310.0f; // in place
        FrameAfter({});
        FrameAfter({});
        ASSERT_EQ(g_TransitionState, 0);
        FrameAfter({typed ? kKeySpace : kBackQuote});
        if (typed) {
            EXPECT_EQ(g_TransitionState, 0) << "a key typed into the console left the screen";
            EXPECT_STREQ(console.input->text, " ");
        } else {
            EXPECT_EQ(g_TransitionState, 1) << "the screen stayed";
            EXPECT_EQ(g_LevelIndex, 2);
            EXPECT_EQ(console.visible, 1) << "the console did not open";
        }
    }
    console.SetShown(false);
    g_Console = nullptr;
    g_TransitionState = 0;
    g_GamePhase = 0;
    g_ScreenSlideSpeed = 0.0f;
    delete g_LoadingPicture;
    g_LoadingPicture = nullptr;
    FreeGameDefLists();
    FreeGameDefPaths();
    g_GameDefPaths = savedPaths;
    ASSERT_EQ(chdir(cwd), 0);
}

// A latched quit key ends the loop at the next frame, whatever screen is up.
TEST_F(MainLoopFrameTest, ALatchedQuitKeyEndsTheLoop) {
    g_Freeze = 0;
    tfp_quit_request(TFP_QUIT_KEY);
    EXPECT_EQ(RunMainLoopFrame(), 1);
    tfp_quit_reset();
    EXPECT_EQ(RunMainLoopFrame(), 0);
}

// Slow time steps with the frame's unscaled time, and stands still while the
// menu freezes the game.
TEST_F(MainLoopFrameTest, SlowTimeStepsWithTheFrame) {
    for (int freeze = 0; freeze < 2; freeze++) {
        SCOPED_TRACE(freeze);
        g_Freeze = freeze;
        g_TimeScale = 1.0f;
        g_SlowTimeState = 1;
        g_SlowTimeMs = 500;
        CFramePacer pacer;
        for (int i = 0; i < 10; i++) {
            ASSERT_EQ(RunMainLoopFrame(), 0);
            pacer.Wait();
        }
        if (freeze) {
            EXPECT_EQ(g_TimeScale, 1.0f);
            EXPECT_EQ(g_SlowTimeState, 1);
        } else {
            EXPECT_LT(g_TimeScale, 1.0f);
        }
    }
    g_Freeze = 0;
    g_SlowTimeState = 0;
    g_SlowTimeMs = 0;
    g_TimeScale = 1.0f;
}

TEST_F(MainLoopFrameTest, QuitKeysSaveToSlotZeroFirst) {
    struct Case {
        const char* name;
        int key, escQuit, levelType, menuVisibility;
        int quits, saves, opens, closes;
    };
    const Case cases[] = {
        {"F10 in a mission", kF10, 0, 0, 0, 1, 1, 0, 0},
        {"F10 in the hangar with the menu open", kF10, 0, 1, 2, 1, 1, 0, 0},
        {"F10 at the title: no save", kF10, 0, 2, 0, 1, 0, 0, 0},
        {"Esc with ESC_Quit 0 opens the menu", kEsc, 0, 0, 0, 0, 0, 1, 0},
        {"Esc with ESC_Quit 0 closes the menu", kEsc, 0, 0, 2, 0, 0, 0, 1},
        {"Esc with ESC_Quit 1 quits with the menu open", kEsc, 1, 0, 2, 1, 1, 0, 0},
        {"Esc with ESC_Quit 1 at the title", kEsc, 1, 2, 2, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainLoopServices().Reset();
        vtxtest::HeroServices().Reset();
        g_EscQuit = c.escQuit;
        g_LevelType = c.levelType;
        menu_.visibility = c.menuVisibility;
        FrameAfter({});
        FrameAfter({}); // the quit keys are seen up
        EXPECT_EQ(FrameAfter({c.key}), c.quits);
        EXPECT_EQ(MainLoopServices().Count("SaveAutosave"), c.saves);
        EXPECT_EQ(vtxtest::HeroServices().menuOpens, c.opens);
        EXPECT_EQ(MainLoopServices().Count("CMenu::Close"), c.closes);
    }
}

// The first mission under the open console, its frames as the main loop runs
// them with the game's own services: the level scrolls on; the menu's freeze
// holds it.
class UnderTheConsole : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        g_DebugFlags.immortal = 1;
        ASSERT_NO_FATAL_FAILURE(level_.Load(window_, {"DATA\\LEVEL\\RIDGE\\lvl.txt", 1, true}));
        ASSERT_EQ(StartLevel(), 0) << window_.Log();
        g_Console = &console_;
    }
    void TearDown() override {
        console_.SetShown(false);
        g_Console = nullptr;
        g_Freeze = 0;
        level_.Free(window_);
        g_DebugFlags.immortal = 0;
    }
    // Frames paced at the loop's rate.
    void Frames(int n) {
        CFramePacer pacer;
        for (int i = 0; i < n; i++) {
            ASSERT_EQ(RunMainLoopFrame(), 0);
            pacer.Wait();
        }
    }

    vtxtest::GlWindow window_{"Vortaxe under the console"};
    vtxtest::LevelStart level_;
    CConsole console_;
};

TEST_F(UnderTheConsole, TheLevelScrollsOnAndOnlyTheMenusFreezeHoldsIt) {
    console_.SetShown(true);
    console_.slide = 0;
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    ASSERT_TRUE(g_FrontEnd.Shows(kCatchConsole));
    const float start = g_LevelX;
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    EXPECT_GT(g_LevelX, start + 1.0f) << "the level stood still under the open console";
    g_Freeze = 1;
    const float frozen = g_LevelX;
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    EXPECT_EQ(g_LevelX, frozen) << "the menu's freeze let the level move";
}

} // namespace
