// The menu as a player uses it: the game program under its own Xvfb, driven
// by xdotool from a throw-away home. Each step presses once and waits for its
// effect: the page the log names, or what the window shows on it; and reads
// back what the game writes: the settings file, the slot-0 save, the log and
// the exit code. Every page's picture is kept (the game's own F11 screenshot
// is taken before the menu is drawn), under
// test-artifacts/menu_run_test/<test>/<page>.ppm.
#include <ctype.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/text_utils.h"
#include "tests/support/game_run.h"

#ifndef VTX_GAME_PROGRAM
#error "VTX_GAME_PROGRAM names the game program"
#endif

namespace {

using Clock = std::chrono::steady_clock;

using vtxtest::WindowPicture;

using vtxtest::Rgb;

// The menu panel is 250 pixels wide; open, it starts at x 550.
constexpr int kPanelX = 550;

bool Yellow(Rgb c) {
    return c.r > 200 && c.g > 200 && c.b < 90;
}
// The text buttons' labels, white to light grey.
bool Bright(Rgb c) {
    return c.r > 160 && c.g > 160 && c.b > c.r - 20;
}
// The hangar's tab (green) lit in the tab strip at the panel's top.
bool HangarTabLit(const WindowPicture& p) {
    return p.Count(kPanelX, 0, kPanelX + 50, 30,
                   [](Rgb c) { return c.g > c.r + 40 && c.g > c.b + 20; }) > 300;
}
// Pixels of the panel's column between two rows that pass the test.
template <class F> int Band(const WindowPicture& p, int y0, int y1, F f) {
    return p.Count(kPanelX + 12, y0, 790, y1, f);
}
// The bright labels of the list buttons in their rows (260 + 30 i).
int ButtonRows(const WindowPicture& p) {
    int rows = 0;
    while (rows < 8 && Band(p, 262 + 30 * rows, 286 + 30 * rows, Bright) > 100)
        ++rows;
    return rows;
}
// The pages' contents: their labels (yellow) and entry boxes.
bool OptionsPage(const WindowPicture& p) {
    return Band(p, 130, 148, Yellow) > 20 && Band(p, 270, 288, Yellow) > 20 &&
           Band(p, 160, 176, Yellow) < 5;
}
bool ControlsPage(const WindowPicture& p) {
    return Band(p, 160, 176, Yellow) > 20 && Band(p, 480, 498, Yellow) > 20;
}
bool NewGamePage(const WindowPicture& p) {
    return Band(p, 236, 252, Yellow) > 10 && Band(p, 400, 416, Yellow) > 20;
}

// The very bright pixels of list button i: the selected one is drawn at
// full brightness and larger.
int Highlit(const WindowPicture& p, int i) {
    return Band(p, 260 + 30 * i, 290 + 30 * i,
                [](Rgb c) { return c.r > 240 && c.g > 240 && c.b > 225; });
}
// List button i is the selected one, the only one lit.
bool Selected(const WindowPicture& p, int i) {
    for (int j = 0; j < 8; ++j)
        if (j != i && Highlit(p, j) > 30)
            return false;
    return Highlit(p, i) > 60;
}
// The help line's text (255, 255, 100) over the help bar at the bottom.
bool HelpLine(const WindowPicture& p) {
    return p.Count(100, 576, 700, 598, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b < 160; }) >
           30;
}
// The cargo bay at the bottom left at rest (it slides in with the menu, the
// ship picture, devices and weapon slots ahead of it): its bright left edge
// at x 0 and its label ("CARGO BAY", x 45 to 110) with nothing left of it.
bool CargoBayAtRest(const WindowPicture& p) {
    const auto light = [](Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; };
    return p.Count(0, 526, 1, 542, light) > 10 && p.Count(44, 530, 112, 538, light) > 100 &&
           p.Count(1, 530, 44, 538, light) == 0;
}
// The playfield left of the panel, the mouse cursor's corner left out.
bool SamePlayfield(const WindowPicture& a, const WindowPicture& b) {
    for (int y = 30; y < 540; ++y)
        for (int x = 0; x < kPanelX - 10; ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

// A slider's knob (12 x 16, grey to white) with its left edge at x.
bool KnobAt(const WindowPicture& p, int x, int y) {
    return p.Count(x + 2, y + 3, x + 10, y + 13,
                   [](Rgb c) { return c.r > 140 && c.b > 140 && c.b < c.r + 30; }) > 40;
}
// The knob of a slider at y for value v of max (the track starts at 597).
bool SliderShows(const WindowPicture& p, int y, int max, int v) {
    return KnobAt(p, 597 + 139 * v / max, y);
}
// The same knob drawn idle (grey, not lit as under the pointer or held).
bool SliderIdle(const WindowPicture& p, int y, int max, int v) {
    const int x = 597 + 139 * v / max;
    return KnobAt(p, x, y) && p.Count(x, y, x + 12, y + 16, [](Rgb c) {
        return c.r > 195 && c.g > 195 && c.b > 195;
    }) == 0;
}
// The gore box's check mark (green) shows blood on.
bool BloodShown(const WindowPicture& p) {
    return p.Count(606, 391, 627, 412, [](Rgb c) { return c.g > 200 && c.r < 160 && c.b < 160; }) >
           10;
}
// Fire's first cell on the controls page lit (waiting or under the mouse).
bool FireCellLit(const WindowPicture& p) {
    return p.Count(576, 297, 634, 311,
                   [](Rgb c) { return c.r > 90 && c.g > 90 && c.b < c.r - 20; }) > 300;
}
// The hero profile's face on the new-game page.
std::vector<uint32_t> Face(const WindowPicture& p) {
    std::vector<uint32_t> out;
    for (int y = 86; y < 156; ++y)
        for (int x = 599; x < 644; ++x)
            out.push_back(p.At(x, y));
    return out;
}

// The briefing prompt in white along the loading picture's bottom edge.
bool BriefingPrompt(const WindowPicture& p) {
    return p.Count(250, 565, 550, 598, [](Rgb c) { return c.r > 170 && c.g > 170 && c.b > 170; }) >
           50;
}

// The hero's shots: yellow dashes along its flight line in front of it.
int Shots(const WindowPicture& p) {
    return p.Count(220, 215, 800, 245, [](Rgb c) { return c.r > 180 && c.g > 140 && c.b < 90; });
}

// The plain lines of a save file (each line is scrambled on its own).
std::vector<std::string> SaveLines(const std::string& raw) {
    std::vector<std::string> out;
    std::string piece;
    for (char c : raw) {
        if (c == static_cast<char>(SCRAMBLE_MARKER) || c == '\n') {
            std::vector<char> plain(piece.size() + 1);
            ScrambleLine(piece.c_str(), plain.data(), true);
            out.emplace_back(plain.data());
            piece.clear();
        } else {
            piece += c;
        }
    }
    return out;
}

// The value of "key=value" in the lines; empty when absent.
std::string SaveValue(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& l : lines)
        if (l.compare(0, key.size() + 1, key + "=") == 0)
            return l.substr(key.size() + 1);
    return "";
}

// The value of "key value" in a settings file (sections do not count; the
// last line of a key wins); empty when absent.
std::string Setting(const std::string& text, const std::string& key) {
    std::string value;
    size_t line = 0;
    while (line < text.size()) {
        const size_t end = std::min(text.find('\n', line), text.size());
        if (text.compare(line, key.size() + 1, key + " ") == 0)
            value = text.substr(line + key.size() + 1, end - line - key.size() - 1);
        line = end + 1;
    }
    return value;
}

// Ridge, the first mission, as the level file names it.
const char kRidgeLoaded[] = "- Level file 'DATA\\LEVEL\\RIDGE\\lvl.txt' loaded.";
const char kTitleLoaded[] = "- Level file 'DATA\\LEVEL\\TITLE\\lvl.txt' loaded.";

// The game program in a throw-away home under the shared driver, and the
// steps of these runs: each one press, waited on until its effect shows.
class MenuRun : public ::testing::Test {
protected:
    void SetUp() override {
        vtxtest::GameRunOptions o;
        o.program = VTX_GAME_PROGRAM;
        game_.reset(new vtxtest::GameRun("menu_run_test", o));
        ASSERT_TRUE(game_->Ready());
    }
    void TearDown() override {
        vtxtest::WriteFile(game_->Artifacts() + "/game.log", game_->Log());
        vtxtest::WriteFile(game_->Artifacts() + "/game.cfg", Settings());
        game_.reset();
    }
    // The settings every run starts from: a window, no start-up wait.
    void Config(const std::string& extra = "") {
        game_->Config("[MISC]\nstartup_wait 0\n" + extra + "[VIDEO]\nwindowed 1\nGrab_Input 0\n");
    }
    std::string Settings() const { return vtxtest::ReadFile(game_->UserFile("game.cfg")); }
    std::vector<std::string> Save(int slot) const {
        return SaveLines(vtxtest::ReadFile(game_->SavePath(slot)));
    }

    // Starts the program and waits until its first level has faded in (the
    // menu keys wait for it); the pointer rests off the panel.
    void Start() {
        ASSERT_TRUE(game_->Start()) << game_->Log();
        ASSERT_NE(game_->WaitLog("- Level started.", 0, 120), std::string::npos) << game_->Log();
        game_->MoveTo(300, 300);
    }
    // The text in the log from now on.
    std::function<bool()> Says(const std::string& text) {
        const size_t from = game_->LogMark();
        return [this, text, from]() { return game_->Logged(text, from); };
    }
    std::function<bool()> Page(const std::string& name) {
        return Says("- Menu page '" + name + "'.");
    }
    std::function<bool()> Opened() { return Says("- Menu open."); }
    std::function<bool()> Closed() { return Says("- Menu closed."); }
    // The window's picture holds the test.
    std::function<bool()> Shows(const std::function<bool(const WindowPicture&)>& holds) {
        return [this, holds]() {
            WindowPicture p;
            return game_->Grab(p) && holds(p);
        };
    }
    bool WaitFor(const std::function<bool(const WindowPicture&)>& holds, int seconds = 20) {
        WindowPicture p;
        return game_->WaitPicture(p, holds, seconds);
    }
    // From Return on the new-game page to the first mission's pause menu:
    // the mission loads and shows its briefing, whose prompt fades in over
    // frames drawn after Return went up; Return starts it and "p" opens the
    // menu.
    void FromNewGameToPauseMenu() {
        vtxtest::GameRun& g = *game_;
        ASSERT_TRUE(g.Press("Return", Says(kRidgeLoaded), 120)) << g.Log();
        ASSERT_NE(g.WaitLog("- Briefing shown.", g.Log().find(kRidgeLoaded), 60), std::string::npos)
            << g.Log();
        ASSERT_TRUE(WaitFor(BriefingPrompt, 60)) << "no briefing prompt";
        ASSERT_TRUE(g.Press("Return", Says("- Level started."))) << "the mission does not run";
        ASSERT_TRUE(g.Press("p", Opened())) << "no pause menu";
    }
    // A picture whose profile face has stopped changing (the page's picture
    // item fades in when the page opens): two grabs in a row alike.
    bool GrabSteadyFace(WindowPicture& pic) {
        std::vector<uint32_t> last;
        return game_->WaitPicture(
            pic,
            [&](const WindowPicture& p) {
                const std::vector<uint32_t> face = Face(p);
                const bool steady = face == last;
                last = face;
                return steady;
            },
            30);
    }
    // F10 once; the exit code.
    int Quit() {
        EXPECT_TRUE(game_->Press(
            "F10", [this]() { return !game_->Running(); }, 90))
            << game_->Log();
        return Finish();
    }
    int Finish(int seconds = 90) {
        const int code = game_->WaitExit(seconds);
        EXPECT_TRUE(game_->SanitizerClean()) << game_->Result().err;
        return code;
    }

    std::unique_ptr<vtxtest::GameRun> game_;
};

// The title's menus by keyboard and mouse, a new game each way, and the
// options and the fire key read back after a restart.
TEST_F(MenuRun, TitleMenusNewGamesOptionsAndControlsAcrossARestart) {
    Config();
    vtxtest::GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(Start());

    // The title level: Esc opens the main menu (New game, Load game,
    // Options; Quit at the bottom; no Continue last without a last save)
    // with the first button selected; Down twice and Return take the third.
    ASSERT_TRUE(g.Press("Escape", Opened())) << "no menu at the title";
    EXPECT_TRUE(g.Logged("- Menu page 'main'."));
    EXPECT_TRUE(WaitFor([](const WindowPicture& p) { return ButtonRows(p) == 3; }));
    g.Keep("page00_main");
    EXPECT_TRUE(WaitFor([](const WindowPicture& p) { return Selected(p, 0); }));
    ASSERT_TRUE(g.Press("Down", Shows([](const WindowPicture& p) { return Selected(p, 1); })))
        << "Down did not select Load game";
    ASSERT_TRUE(g.Press("Down", Shows([](const WindowPicture& p) { return Selected(p, 2); })))
        << "Down did not select Options";
    ASSERT_TRUE(g.Press("Return", Page("options"))) << "no options page";
    EXPECT_TRUE(WaitFor(OptionsPage));
    g.Keep("page07_options");

    // Options by mouse: music volume and detail level on their tracks, gore
    // off with its box. A click jumps the value to the cursor.
    ASSERT_TRUE(g.Click(640, 226, Shows([](const WindowPicture& p) {
                            return SliderShows(p, 220, 100, 26); // (640 - 603) * 101 / 139
                        })))
        << "music volume";
    // The pointer leaves the knob straight down (a knob still held follows x
    // only), and the knob, let go, keeps 26.
    g.MoveTo(640, 262);
    ASSERT_TRUE(WaitFor([](const WindowPicture& p) { return SliderIdle(p, 220, 100, 26); }))
        << "music volume not kept";
    ASSERT_TRUE(g.Click(640, 296, Shows([](const WindowPicture& p) {
                            return SliderShows(p, 290, 4, 1); // (640 - 603) * 5 / 139
                        })))
        << "detail level";
    // A held knob follows the pointer until the game sees the button up:
    // the pointer leaves it straight down and the knob, idle, keeps 1.
    g.MoveTo(640, 340);
    ASSERT_TRUE(WaitFor([](const WindowPicture& p) { return SliderIdle(p, 290, 4, 1); }))
        << "detail level not kept";
    EXPECT_TRUE(WaitFor(BloodShown)) << "blood is on in a new home";
    ASSERT_TRUE(g.Click(620, 405, Shows([](const WindowPicture& p) { return !BloodShown(p); })))
        << "gore";
    g.Keep("page07_changed");

    // The controls page: fire's first cell waits for a key, "k" takes it,
    // Save writes the table and returns to the options.
    ASSERT_TRUE(g.Press("c", Page("controls"))) << "no controls page";
    EXPECT_TRUE(WaitFor(ControlsPage));
    g.Keep("page12_controls");
    // The button, held until the wait began, is no key for it.
    ASSERT_TRUE(g.Click(605, 303, Says(" waits for a key."))) << "no cell waits";
    EXPECT_TRUE(WaitFor(FireCellLit));
    g.MoveTo(300, 300);
    ASSERT_TRUE(g.Press("k", Says(" takes 'k'."))) << "k not taken";
    g.Keep("page12_fire_on_k");
    ASSERT_TRUE(g.Click(760, 572, Page("options"))) << "Save did not return";
    // Back (Backspace) leaves the options, which saves them.
    ASSERT_TRUE(g.Press("BackSpace", Page("main")));
    std::string cfg = Settings();
    EXPECT_EQ(Setting(cfg, "Volume"), "60, 26") << cfg;
    EXPECT_EQ(Setting(cfg, "detail_level"), "1") << cfg;
    EXPECT_EQ(Setting(cfg, "blood_disabled"), "1") << cfg;
    const std::string controls = Setting(cfg, "controls");
    EXPECT_EQ(controls.compare(0, 54, "273,113,264,274,97,258,276,111,260,275,108,262,107,32,"), 0)
        << cfg;

    // The Quit dialog: "n" and the right button keep the game.
    ASSERT_TRUE(g.Press("q", Page("confirm"))) << "no quit dialog";
    g.Keep("page09_quit");
    ASSERT_TRUE(g.Press("n", Page("main")));
    ASSERT_TRUE(g.Press("q", Page("confirm")));
    ASSERT_TRUE(g.Click(400, 300, Page("main"), 3));
    EXPECT_TRUE(g.Running());

    // A new game by keyboard: "n", the name typed with a capital, "=" for
    // the next face, Return for Go.
    ASSERT_TRUE(g.Press("n", Page("new game"))) << "no new game page";
    EXPECT_TRUE(WaitFor(NewGamePage));
    g.Keep("page10_new_game");
    WindowPicture before;
    ASSERT_TRUE(GrabSteadyFace(before));
    g.Tap("Delete");
    g.Type("Ace");
    ASSERT_TRUE(
        g.Press("equal", Shows([&](const WindowPicture& p) { return Face(p) != Face(before); })))
        << "no next face";
    g.Keep("page10_typed");
    // In the mission "p" and Esc open and close the pause menu (Continue,
    // Restart, Abort, Options; End campaign at the bottom).
    ASSERT_NO_FATAL_FAILURE(FromNewGameToPauseMenu());
    EXPECT_TRUE(g.Logged("- Menu page 'pause'."));
    EXPECT_TRUE(WaitFor([](const WindowPicture& p) { return ButtonRows(p) == 4; }));
    // The game stands still under the menu (once the playfield has darkened
    // as the panel came in), and a mission's menu draws the ship's panels.
    WindowPicture still1, still2;
    {
        // Two pictures half a second apart, so that a slow frame is no rest.
        WindowPicture last;
        bool have = false;
        auto taken = Clock::now();
        ASSERT_TRUE(WaitFor(
            [&](const WindowPicture& p) {
                if (have && Clock::now() - taken < std::chrono::milliseconds(500))
                    return false;
                const bool same = have && SamePlayfield(last, p);
                last = p;
                have = true;
                taken = Clock::now();
                return same;
            },
            20))
            << "the playfield does not come to rest";
    }
    g.Keep("page08_pause");
    ASSERT_TRUE(g.Grab(still1));
    EXPECT_TRUE(CargoBayAtRest(still1)) << "no cargo bay over the mission";
    EXPECT_FALSE(g.WaitFor([&]() { return g.Grab(still2) && !SamePlayfield(still1, still2); }, 2))
        << "the game moves under the menu";
    // The mouse over a button selects it and shows its help line.
    g.MoveTo(675, 304);
    EXPECT_TRUE(WaitFor([](const WindowPicture& p) {
        return HelpLine(p) && Highlit(p, 1) > Highlit(p, 0);
    })) << "no selection or help line under the mouse";
    g.Keep("page08_help_line");
    ASSERT_TRUE(g.Press("p", Closed()));
    ASSERT_TRUE(g.Press("Escape", Opened()));
    ASSERT_TRUE(g.Press("Escape", Closed()));
    // Continue closes it too.
    ASSERT_TRUE(g.Press("p", Opened()));
    ASSERT_TRUE(g.Click(675, 274, Closed())) << "Continue did not close";
    EXPECT_EQ(Quit(), 0) << g.Result().err;

    // F10 in a mission saves hero 0 to slot 0.
    std::vector<std::string> save = Save(0);
    EXPECT_EQ(SaveValue(save, "hero_name"), "Ace");
    EXPECT_EQ(SaveValue(save, "face"), "1");
    EXPECT_EQ(SaveValue(save, "difficulty"), "1");
    EXPECT_EQ(SaveValue(save, "level"), "1");

    // The second start reads the settings: the values come back out at
    // its end, and "k" fires in the mission while left Ctrl no longer does.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(g.Press("Escape", Opened()));
    // A new game by mouse: New game, the name typed, the previous face
    // (wrapping to the last), the difficulty slider dragged to its end, Go.
    ASSERT_TRUE(g.Click(675, 274, Page("new game")));
    ASSERT_TRUE(GrabSteadyFace(before));
    g.Tap("Delete");
    g.Type("Bo");
    ASSERT_TRUE(
        g.Click(619, 330, Shows([&](const WindowPicture& p) { return Face(p) != Face(before); })))
        << "no previous face";
    g.Drag(672, 428, 770, 428);
    ASSERT_TRUE(WaitFor([](const WindowPicture& p) { return SliderShows(p, 420, 2, 2); }))
        << "difficulty";
    g.Keep("page10_by_mouse");
    ASSERT_TRUE(g.Click(772, 572, Closed())) << "Go did not start";
    ASSERT_NE(g.WaitLog("- Briefing shown.", 0, 120), std::string::npos) << g.Log();
    EXPECT_TRUE(g.Logged(kRidgeLoaded)) << g.Log(); // a new log each start
    ASSERT_TRUE(WaitFor(BriefingPrompt, 60)) << "no briefing prompt";
    ASSERT_TRUE(g.Press("Return", Says("- Level started.")));
    // Held, "k" fires; then left Ctrl, fire's key before, does not.
    g.KeyDown("k");
    EXPECT_TRUE(WaitFor([](const WindowPicture& p) { return Shots(p) > 10; }, 30))
        << "k does not fire";
    g.Keep("mission_fire_on_k");
    g.KeyUp("k");
    // The shots fly off before Ctrl goes down.
    EXPECT_TRUE(WaitFor([](const WindowPicture& p) { return Shots(p) < 4; }, 30));
    g.KeyDown("Control_L");
    WindowPicture ctrl;
    EXPECT_FALSE(g.WaitFor([&]() { return g.Grab(ctrl) && Shots(ctrl) >= 4; }, 3))
        << "left Ctrl still fires";
    g.KeyUp("Control_L");
    EXPECT_EQ(Quit(), 0) << g.Result().err;
    save = Save(0);
    EXPECT_EQ(SaveValue(save, "hero_name"), "Bo");
    EXPECT_EQ(SaveValue(save, "face"), "34");
    EXPECT_EQ(SaveValue(save, "difficulty"), "2");
    cfg = Settings();
    EXPECT_EQ(Setting(cfg, "Volume"), "60, 26") << cfg;
    EXPECT_EQ(Setting(cfg, "detail_level"), "1") << cfg;
    EXPECT_EQ(Setting(cfg, "blood_disabled"), "1") << cfg;
    EXPECT_EQ(Setting(cfg, "controls"), controls) << cfg;
}

// The Hawk's front 2 slot over the ship picture, which holds a new game's
// daisy cutter; the cargo bay's cells.
constexpr int kHawkFront2X = 260, kHawkFront2Y = 200;
int CargoX(int cell) {
    return 63 + 42 * cell;
}
constexpr int kCargoY = 561;

// A new game's first mission: its pause menu shows the ship and its
// loadout. The daisy cutter, picked in its slot and dropped on the cargo
// bay, leaves the ship unarmed; picked in the cargo bay and dropped on its
// slot again, it fires once the menu is closed.
TEST_F(MenuRun, PauseMenuMovesAWeaponFromTheCargoBayIntoASlotThatThenFires) {
    Config();
    vtxtest::GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(g.Press("Escape", Opened()));
    ASSERT_TRUE(g.Press("n", Page("new game")));
    ASSERT_NO_FATAL_FAILURE(FromNewGameToPauseMenu());
    EXPECT_TRUE(WaitFor(CargoBayAtRest)) << "no cargo bay in the mission's menu";
    g.Keep("pause_loadout");
    ASSERT_TRUE(g.Click(kHawkFront2X, kHawkFront2Y, Page("item"))) << "no daisy cutter's page";
    ASSERT_TRUE(g.Click(CargoX(0), kCargoY, Says("- Hangar: DAISYCUTTER to the cargo bay.")));
    EXPECT_TRUE(g.Logged("- Menu page 'pause'.", g.Log().rfind("to the cargo bay")));
    g.MoveTo(300, 300);
    ASSERT_TRUE(g.Press("p", Closed()));
    // Unarmed, the fire key (left Ctrl) fires nothing.
    g.KeyDown("Control_L");
    WindowPicture unarmed;
    EXPECT_FALSE(g.WaitFor([&]() { return g.Grab(unarmed) && Shots(unarmed) >= 4; }, 3))
        << "the ship fires without a gun";
    g.KeyUp("Control_L");

    ASSERT_TRUE(g.Press("p", Opened()));
    EXPECT_TRUE(WaitFor(CargoBayAtRest));
    ASSERT_TRUE(g.Click(CargoX(0), kCargoY, Page("item"))) << "no cargo item's page";
    ASSERT_TRUE(g.Click(kHawkFront2X, kHawkFront2Y, Says("- Hangar: DAISYCUTTER into slot 3.")));
    g.MoveTo(300, 300);
    g.Keep("pause_mounted");
    ASSERT_TRUE(g.Press("p", Closed()));
    g.KeyDown("Control_L");
    EXPECT_TRUE(WaitFor([](const WindowPicture& p) { return Shots(p) > 10; }, 30))
        << "the mounted daisy cutter does not fire";
    g.Keep("mission_fires_again");
    g.KeyUp("Control_L");
    EXPECT_EQ(Quit(), 0) << g.Result().err;
}

// The blue-grey hull of a ship like the Hawk (150, 170, 200).
bool HawkHull(Rgb c) {
    return std::abs(c.r - 150) < 16 && std::abs(c.g - 170) < 16 && std::abs(c.b - 200) < 16;
}

// A level without a loading picture of its own (the sample mission, which
// the level list does not hold) waits for its briefing key on the start-up
// picture: its prompt is the one word on the key there, and no ship model
// stands in it that the player may not fly.
TEST_F(MenuRun, SampleBriefingShowsThePromptAloneOverItsPicture) {
    Config("start_level DATA\\LEVEL\\SAMPLE\\lvl.txt\n");
    vtxtest::GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(g.Press("p", Opened())) << "no pause menu";
    // "r" restarts the level: the menu closes, the picture fades in, the
    // level loads again and its briefing waits for a key pressed after it.
    const size_t mark = g.LogMark();
    ASSERT_TRUE(g.Press("r", Closed())) << g.Log();
    ASSERT_NE(g.WaitLog("- Briefing shown.", mark, 60), std::string::npos) << g.Log();
    WindowPicture p;
    ASSERT_TRUE(g.WaitPicture(p, BriefingPrompt, 30)) << "no briefing prompt";
    g.Keep("sample_briefing");
    // Below the title, where the prompt's picture is plain sky.
    EXPECT_LT(
        p.Count(300, 365, 500, 425, [](Rgb c) { return c.b > 200 && c.g > 180 && c.r > 150; }), 20);
    EXPECT_LT(p.Count(0, 0, 800, 566, HawkHull), 200);
    ASSERT_TRUE(g.Press("Return", Says("- Level started."))) << "the mission does not run";
    EXPECT_EQ(Quit(), 0) << g.Result().err;
}

// The title's prompt to open the menu, pale yellow (255, 240, 160), bright
// or dimmed by the menu's shade; the title's name is pale blue.
bool PromptInk(Rgb c) {
    return c.r > 100 && c.g > 95 && c.r > c.b + 20 && c.g > c.b + 12;
}

// The title's prompt shows until the menu opens; the open menu's panel
// covers it, and nothing of it stays visible beside the panel.
TEST_F(MenuRun, TitlePromptGoesUnderTheOpenMenu) {
    Config();
    vtxtest::GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(Start());
    WindowPicture closed;
    EXPECT_TRUE(g.WaitPicture(
        closed,
        [](const WindowPicture& p) {
            return p.Count(0, 64, 800, 536, [](Rgb c) {
                return c.r > 200 && c.g > 200 && c.b > 120 && c.b < 200;
            }) > 80;
        },
        30))
        << "no prompt at the title";
    g.Keep("title_prompt");
    ASSERT_TRUE(g.Press("Escape", Opened()));
    // The panel at rest: its buttons stand at their place and stay.
    WindowPicture open;
    std::vector<uint32_t> last;
    EXPECT_TRUE(g.WaitPicture(
        open,
        [&](const WindowPicture& p) {
            std::vector<uint32_t> panel;
            for (int y = 250; y < 400; ++y)
                for (int x = kPanelX; x < 800; x += 3)
                    panel.push_back(p.At(x, y));
            const bool still = panel == last;
            last = panel;
            return still && p.Count(kPanelX + 50, 255, 790, 280,
                                    [](Rgb c) { return c.r > 180 && c.g > 180; }) > 30;
        },
        20))
        << "the title menu does not come to rest";
    g.Keep("title_menu");
    EXPECT_LT(open.Count(0, 64, kPanelX, 536, PromptInk), 20);
    EXPECT_EQ(Quit(), 0) << g.Result().err;
}

// The ridge's first briefing line, pale yellow, in its band at the top of
// the playfield: bright in play, dimmed by the menu's shade under it. Its
// ink is yellower than the snow, the sky and the menu's blue pictures.
bool BriefingInk(Rgb c) {
    return c.r > 90 && c.r > c.b + 25 && c.g > c.b + 15;
}
bool BriefingInBand(const WindowPicture& p) {
    return p.Count(100, 66, 450, 84, BriefingInk) > 40;
}

// The pause menu opened over the mission's briefing: the line stands above
// the ship picture, left of the panel, and nothing of it lies across the
// ship picture, its slots or against the panel's edge.
TEST_F(MenuRun, PauseMenuOverTheBriefingLeavesTheShipPictureAndSlotsClear) {
    Config();
    vtxtest::GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(g.Press("Escape", Opened()));
    ASSERT_TRUE(g.Press("n", Page("new game")));
    ASSERT_TRUE(g.Press("Return", Says(kRidgeLoaded), 120)) << g.Log();
    ASSERT_TRUE(WaitFor(BriefingPrompt, 60)) << "no briefing prompt";
    ASSERT_TRUE(g.Press("Return", Says("- Level started."))) << "the mission does not run";
    EXPECT_TRUE(WaitFor(
        [](const WindowPicture& p) {
            return p.Count(0, 60, kPanelX, 290,
                           [](Rgb c) { return c.r > 200 && c.g > 180 && c.b < 150; }) > 40;
        },
        30))
        << "no briefing line";
    g.Keep("briefing_line");
    ASSERT_TRUE(g.Press("p", Opened())) << "no pause menu";
    WindowPicture p;
    EXPECT_TRUE(g.WaitPicture(p, CargoBayAtRest, 20)) << "the menu does not come to rest";
    g.Keep("pause_over_briefing");
    EXPECT_TRUE(BriefingInBand(p));
    // Right of the ship picture and its slots, down to the devices' label.
    EXPECT_LT(p.Count(340, 84, kPanelX, 290, BriefingInk), 5);
    EXPECT_EQ(Quit(), 0) << g.Result().err;
}

// The hangar's page opens by itself; End campaign there goes back to the
// title level, where Quit ends the program and leaves slot 0 alone.
TEST_F(MenuRun, HangarEndCampaignAndQuitAtTheTitle) {
    Config("start_level DATA\\LEVEL\\HANGAR\\lvl.txt\n");
    vtxtest::GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(Start());
    // Start level, Load game, Save game, Skyroost save and Options; End
    // campaign at the bottom; the hangar's tab lit in the tab strip.
    ASSERT_NE(g.WaitLog("- Menu open.", 0, 90), std::string::npos) << "no hangar page";
    EXPECT_TRUE(g.Logged("- Menu page 'hangar'."));
    EXPECT_TRUE(
        WaitFor([](const WindowPicture& p) { return ButtonRows(p) == 5 && HangarTabLit(p); }));
    g.Keep("page01_hangar");
    ASSERT_TRUE(g.Press("e", Page("confirm"))) << "no end campaign dialog";
    g.Keep("page09_end_campaign");
    const size_t mark = g.LogMark();
    ASSERT_TRUE(g.Press("y", Closed()));
    ASSERT_NE(g.WaitLog(kTitleLoaded, mark, 120), std::string::npos) << g.Log();
    ASSERT_NE(g.WaitLog("- Level started.", mark, 120), std::string::npos) << g.Log();
    ASSERT_TRUE(g.Press("Escape", Opened())) << "no main menu after the campaign";
    EXPECT_TRUE(
        WaitFor([](const WindowPicture& p) { return ButtonRows(p) == 3 && !HangarTabLit(p); }));
    g.Keep("page00_after_the_campaign");
    ASSERT_TRUE(g.Press("q", Page("confirm")));
    ASSERT_TRUE(g.Press(
        "y", [&g]() { return !g.Running(); }, 90));
    EXPECT_EQ(Finish(), 0) << g.Result().err;
    const std::string log = g.Log();
    EXPECT_NE(log.find("- Exit code: 0.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
    EXPECT_FALSE(vtxtest::FileExists(g.SavePath(0)));
}

// On a level the player may skip, its own page; Quit there saves slot 0. The
// campaign has none: in the user directory a fly-over, the canyon so marked,
// takes the canyon's place in the game's list.
TEST_F(MenuRun, SkipLevelQuitSavesTheAutosave) {
    std::string level = vtxtest::ReadFile(vtxtest::SourceDir() + "/data/level/canyon/lvl.txt");
    const size_t type = level.find("level_type = 0");
    ASSERT_NE(type, std::string::npos);
    level.replace(type, 14, "level_type = 3");
    game_->PutFile(game_->User(), "data/level/flyover/lvl.txt", level);
    std::string list = vtxtest::ReadFile(vtxtest::SourceDir() + "/data/defs/game/game_full.txt");
    const std::string canyon = "DATA\\LEVEL\\CANYON\\lvl.txt";
    const size_t at = list.find(canyon);
    ASSERT_NE(at, std::string::npos);
    list.replace(at, canyon.size(), "DATA\\LEVEL\\FLYOVER\\lvl.txt");
    game_->PutFile(game_->User(), "data/defs/game/game_full.txt", list);
    Config("start_level DATA\\LEVEL\\FLYOVER\\lvl.txt\n");
    vtxtest::GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(Start());
    // Skip, Load game and Options; Quit at the bottom.
    ASSERT_TRUE(g.Press("Escape", Opened())) << "no skip page";
    EXPECT_TRUE(g.Logged("- Menu page 'skip'."));
    EXPECT_TRUE(WaitFor([](const WindowPicture& p) { return ButtonRows(p) == 3; }));
    g.Keep("page11_skip");
    ASSERT_TRUE(g.Press("q", Page("confirm")));
    ASSERT_TRUE(g.Press(
        "y", [&g]() { return !g.Running(); }, 90));
    EXPECT_EQ(Finish(), 0) << g.Result().err;
    EXPECT_EQ(SaveValue(Save(0), "name"), "AUTOSAVE") << g.Log();
}

// Ending the campaign (by mouse, from the pause menu) without a loadable
// loading picture for the title level ends the program with code 496.
TEST_F(MenuRun, EndingTheCampaignWithoutTheTitlePictureEndsWith496) {
    // A damaged picture in the user directory shadows the shipped one.
    game_->PutFile(game_->User(), "data/menu/screen/loading1.jpg", "not a picture");
    Config("start_level DATA\\LEVEL\\RIDGE\\lvl.txt\n");
    vtxtest::GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(g.Press("p", Opened())) << "no pause menu";
    EXPECT_TRUE(g.Logged("- Menu page 'pause'."));
    ASSERT_TRUE(g.Click(740, 577, Page("confirm"))) << "End campaign not clicked";
    g.Keep("page09_end_campaign");
    g.ClickOnce(765, 572);
    EXPECT_TRUE(g.CloseErrorBox()) << "no error box";
    EXPECT_EQ(Finish(), 240) << g.Result().err;
    const std::string log = g.Log();
    EXPECT_NE(log.find("- Exit code: 496.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to load level loading screen 'DATA\\MENU\\SCREEN\\loading1.jpg'"),
              std::string::npos)
        << log;
}

} // namespace
