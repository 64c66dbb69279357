// The menu as a player uses it: the game program under its own Xvfb, driven
// by xdotool from a throw-away home. Each step waits for its effect in the
// window's picture (a press is repeated only when its effect is absent) and
// reads back what the game writes: the settings file, the slot-0 save, the
// log and the exit code. Every page's picture is kept (the game's own F11
// screenshot is taken before the menu is drawn), under
// test-artifacts/menu_run_test/<test>/<page>.ppm.
#include <ctype.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/text_utils.h"
#include "tests/support/test_env.h"
#include "tests/support/x_window.h"

#ifndef VTX_GAME_PROGRAM
#error "VTX_GAME_PROGRAM names the game program"
#endif

namespace {

using vtxtest::WindowPicture;
using vtxtest::XdoTool;
using Clock = std::chrono::steady_clock;

int Red(uint32_t p) {
    return p >> 16 & 0xff;
}
int Green(uint32_t p) {
    return p >> 8 & 0xff;
}
int Blue(uint32_t p) {
    return p & 0xff;
}

template <class F> int CountPixels(const WindowPicture& pic, int x0, int y0, int x1, int y1, F f) {
    int n = 0;
    for (int y = y0; y < y1 && y < pic.h; ++y)
        for (int x = x0; x < x1 && x < pic.w; ++x)
            n += f(pic.At(x, y)) ? 1 : 0;
    return n;
}

// The menu panel is 250 pixels wide; open, it starts at x 550.
constexpr int kPanelX = 550;
// The logo strip (250 x 180) that the button pages and the dialog draw over
// the panel's top, under the tab strip (30 high): y 32 to 212.
constexpr int kLogoBottom = 212;

// The menu panel's left edge, a bright metal strip at x 550 (below the
// logo strip, which covers it where it is drawn).
bool PanelOpen(const WindowPicture& p) {
    return CountPixels(p, kPanelX, kLogoBottom, kPanelX + 1, 540, [](uint32_t c) {
               return Red(c) > 130 && Blue(c) > 130 && Blue(c) < Red(c) + 25;
           }) > 250;
}
bool PanelGone(const WindowPicture& p) {
    return CountPixels(p, kPanelX, 60, kPanelX + 1, 540, [](uint32_t c) {
               return Red(c) > 130 && Blue(c) > 130 && Blue(c) < Red(c) + 25;
           }) < 50;
}

bool Yellow(uint32_t c) {
    return Red(c) > 200 && Green(c) > 200 && Blue(c) < 90;
}
// The dialog's texts (255, 255, 200).
bool Pale(uint32_t c) {
    return Red(c) > 200 && Green(c) > 200 && Blue(c) > 140 && Blue(c) <= 202;
}
// The text buttons' labels, white to light grey.
bool Bright(uint32_t c) {
    return Red(c) > 160 && Green(c) > 160 && Blue(c) > Red(c) - 20;
}
// The logo strip's yellow square at its top right.
bool LogoStrip(const WindowPicture& p) {
    return CountPixels(p, kPanelX + 224, 33, kPanelX + 240, 48, [](uint32_t c) {
               return Red(c) > 200 && Green(c) > 150 && Blue(c) < 90;
           }) > 200;
}
// The hangar's tab (green) lit in the tab strip at the panel's top.
bool HangarTabLit(const WindowPicture& p) {
    return CountPixels(p, kPanelX, 0, kPanelX + 50, 30, [](uint32_t c) {
               return Green(c) > Red(c) + 40 && Green(c) > Blue(c) + 20;
           }) > 300;
}
// Pixels of the panel's column between two rows that pass the test.
template <class F> int Band(const WindowPicture& p, int y0, int y1, F f) {
    return CountPixels(p, kPanelX + 12, y0, 790, y1, f);
}
// The bright labels of the list buttons in their rows (260 + 30 i).
int ButtonRows(const WindowPicture& p) {
    int rows = 0;
    while (rows < 8 && Band(p, 262 + 30 * rows, 286 + 30 * rows, Bright) > 100)
        ++rows;
    return rows;
}
// The pages by what they draw: the button pages by the logo strip and
// their rows of buttons, the others by their labels (yellow), texts (pale)
// and entry boxes.
bool ButtonPage(const WindowPicture& p, int rows) {
    return PanelOpen(p) && LogoStrip(p) && ButtonRows(p) == rows;
}
bool OptionsPage(const WindowPicture& p) {
    return PanelOpen(p) && Band(p, 130, 148, Yellow) > 20 && Band(p, 270, 288, Yellow) > 20 &&
           Band(p, 160, 176, Yellow) < 5;
}
bool ControlsPage(const WindowPicture& p) {
    return PanelOpen(p) && Band(p, 160, 176, Yellow) > 20 && Band(p, 480, 498, Yellow) > 20;
}
// The dialog: the logo strip, its texts and no labels below the logo.
bool ConfirmPage(const WindowPicture& p) {
    return PanelOpen(p) && LogoStrip(p) && Band(p, 240, 300, Pale) > 100 &&
           Band(p, kLogoBottom, 540, Yellow) < 5 && ButtonRows(p) == 0;
}
bool NewGamePage(const WindowPicture& p) {
    return PanelOpen(p) && Band(p, 236, 252, Yellow) > 10 && Band(p, 400, 416, Yellow) > 20;
}

// The very bright pixels of list button i: the selected one is drawn at
// full brightness and larger.
int Highlit(const WindowPicture& p, int i) {
    return Band(p, 260 + 30 * i, 290 + 30 * i,
                [](uint32_t c) { return Red(c) > 240 && Green(c) > 240 && Blue(c) > 225; });
}
// List button i is the selected one, the only one lit.
bool Selected(const WindowPicture& p, int i) {
    for (int j = 0; j < 8; ++j)
        if (j != i && Highlit(p, j) > 30)
            return false;
    return Highlit(p, i) > 100;
}
// The help line's text (255, 255, 100) over the help bar at the bottom.
bool HelpLine(const WindowPicture& p) {
    return CountPixels(p, 100, 576, 700, 598, [](uint32_t c) {
               return Red(c) > 200 && Green(c) > 200 && Blue(c) < 160;
           }) > 30;
}
// The cargo bay at the bottom left at rest (it slides in with the menu, the
// ship picture, devices and weapon slots ahead of it): its bright left edge
// at x 0 and its label ("CARGO BAY", x 45 to 110) with nothing left of it.
bool CargoBayAtRest(const WindowPicture& p) {
    const auto light = [](uint32_t c) { return Red(c) > 150 && Green(c) > 150 && Blue(c) > 150; };
    return CountPixels(p, 0, 526, 1, 542, light) > 10 &&
           CountPixels(p, 44, 530, 112, 538, light) > 100 &&
           CountPixels(p, 1, 530, 44, 538, light) == 0;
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
    return CountPixels(p, x + 2, y + 3, x + 10, y + 13, [](uint32_t c) {
               return Red(c) > 140 && Blue(c) > 140 && Blue(c) < Red(c) + 30;
           }) > 40;
}
// The knob of a slider at y for value v of max (the track starts at 597).
bool SliderShows(const WindowPicture& p, int y, int max, int v) {
    return KnobAt(p, 597 + 139 * v / max, y);
}
// The same knob drawn idle (grey, not lit as under the pointer or held).
bool SliderIdle(const WindowPicture& p, int y, int max, int v) {
    const int x = 597 + 139 * v / max;
    return KnobAt(p, x, y) && CountPixels(p, x, y, x + 12, y + 16, [](uint32_t c) {
                                  return Red(c) > 195 && Green(c) > 195 && Blue(c) > 195;
                              }) == 0;
}
// The gore box's check mark (green) shows blood on.
bool BloodShown(const WindowPicture& p) {
    return CountPixels(p, 606, 391, 627, 412, [](uint32_t c) {
               return Green(c) > 200 && Red(c) < 160 && Blue(c) < 160;
           }) > 10;
}
// Fire's first cell on the controls page lit (waiting or under the mouse).
bool FireCellLit(const WindowPicture& p) {
    return CountPixels(p, 576, 297, 634, 311, [](uint32_t c) {
               return Red(c) > 90 && Green(c) > 90 && Blue(c) < Red(c) - 20;
           }) > 300;
}
// The hero profile's face on the new-game page.
std::vector<uint32_t> Face(const WindowPicture& p) {
    std::vector<uint32_t> out;
    for (int y = 86; y < 156; ++y)
        for (int x = 599; x < 644; ++x)
            out.push_back(p.At(x, y));
    return out;
}

// The hero's shots: yellow dashes along its flight line in front of it.
int Shots(const WindowPicture& p) {
    return CountPixels(p, 220, 215, 800, 245, [](uint32_t c) {
        return Red(c) > 180 && Green(c) > 140 && Blue(c) < 90;
    });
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

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The game program in a throw-away home, its window and what it writes.
class GameRun {
public:
    GameRun(vtxtest::XvfbServer& xvfb, const std::string& base, const std::string& artifacts)
        : xvfb_(xvfb), base_(base), artifacts_(artifacts) {
        home_ = base_ + "/home";
        user_ = home_ + "/.tfp/vort";
        data_ = base_ + "/gamedata";
        const std::string src = vtxtest::SourceDir();
        ok_ = vtxtest::RunProcess({"/bin/mkdir", "-p", user_, data_ + "/data/music"}).status == 0 &&
              vtxtest::RunProcess({"/bin/cp", src + "/data/vtx.dat", data_ + "/data/vtx.dat"})
                      .status == 0 &&
              vtxtest::RunProcess({"/bin/sh", "-c",
                                   "cp '" + src + "/data/music/'*.ogg '" + data_ + "/data/music/'"})
                      .status == 0;
        vtxtest::RunProcess({"/bin/mkdir", "-p", artifacts_});
    }
    // A run that a failed step left running is ended: F10, or the error
    // box closed, so that it does not wait out its time limit.
    ~GameRun() {
        for (int i = 0; i < 20 && Running(); ++i) {
            if (!id_.empty())
                Keys({"F10"});
            const std::string box = XdoTool(
                xvfb_.Display(), {"search", "--onlyvisible", "--name", "^Application fatal error!$"},
                5);
            if (!box.empty())
                XdoTool(xvfb_.Display(), {"windowfocus", "--sync", box, "key", "Return"}, 15);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        if (run_.valid())
            run_.get();
    }
    bool Ready() const { return ok_; }
    const std::string& User() const { return user_; }
    std::string Log() const { return vtxtest::ReadFile(user_ + "/game.log"); }
    std::string Settings() const { return vtxtest::ReadFile(user_ + "/game.cfg"); }
    std::vector<std::string> Save(int slot) const {
        return SaveLines(
            vtxtest::ReadFile(user_ + "/saves/save_" + std::to_string(slot) + ".sav"));
    }

    // Starts the program and waits for its main loop and window.
    void Start() {
        std::vector<std::string> env = xvfb_.Env();
        for (const std::string& e : vtxtest::FakeUserEnv(home_))
            env.push_back(e);
        for (const std::string& e : vtxtest::NullAudioEnv())
            env.push_back(e);
        env.push_back("VORT_DATA=" + data_);
        // Each start writes a new log; the last run's is kept.
        if (vtxtest::FileExists(user_ + "/game.log"))
            vtxtest::RunProcess({"/bin/mv", user_ + "/game.log",
                                 artifacts_ + "/game_run" + std::to_string(++runs_) + ".log"});
        run_ = std::async(std::launch::async, [this, env]() {
            return vtxtest::RunProcess({VTX_GAME_PROGRAM, "-s"}, env, base_, 240);
        });
        const auto end = Clock::now() + std::chrono::seconds(90);
        while (Log().find("[Main loop]") == std::string::npos && Clock::now() < end &&
               run_.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
        }
        for (int i = 0; i < 100 && id_.empty(); ++i) {
            id_ = XdoTool(xvfb_.Display(), {"search", "--onlyvisible", "--name", "^Vortaxe"}, 5);
            if (id_.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(id_.empty()) << Log();
        // The cursor rests off the panel until a step moves it.
        MouseTo(300, 300);
    }
    bool Running() {
        return run_.valid() && run_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
    }
    // Waits for the program's end (pressing the given key now and then, so
    // that a run that went astray still ends).
    vtxtest::ProcessResult Finish(int seconds = 30) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (run_.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout &&
               Clock::now() < end) {
        }
        if (run_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
            Keys({"F10"});
        vtxtest::ProcessResult r = run_.get();
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        id_.clear();
        return r;
    }
    // Closes the fatal-error box of a failed run.
    bool CloseErrorBox() {
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < end) {
            const std::string box = XdoTool(
                xvfb_.Display(), {"search", "--onlyvisible", "--name", "^Application fatal error!$"},
                5);
            if (!box.empty()) {
                XdoTool(xvfb_.Display(), {"windowfocus", "--sync", box, "key", "Return"}, 15);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    void Do(std::vector<std::string> commands) {
        std::vector<std::string> args = {"windowfocus", "--sync", id_};
        args.insert(args.end(), commands.begin(), commands.end());
        XdoTool(xvfb_.Display(), args, 60);
    }
    // Holds the keys (the first ones are the modifiers) for a few frames.
    void Keys(const std::vector<std::string>& keys) {
        std::vector<std::string> c;
        for (const std::string& k : keys)
            c.insert(c.end(), {"keydown", k, "sleep", "0.1"});
        c.insert(c.end(), {"sleep", "0.15"});
        for (auto k = keys.rbegin(); k != keys.rend(); ++k)
            c.insert(c.end(), {"keyup", *k, "sleep", "0.05"});
        Do(c);
    }
    // Types a text key by key, each held for a few frames (capitals with
    // Shift held).
    void Type(const std::string& text) {
        for (char ch : text) {
            const std::string k(1, static_cast<char>(tolower(static_cast<unsigned char>(ch))));
            if (isupper(static_cast<unsigned char>(ch)))
                Keys({"Shift_L", k});
            else
                Keys({k});
        }
    }
    void MouseTo(int x, int y) {
        Do({"mousemove", "--window", id_, std::to_string(x), std::to_string(y), "sleep", "0.25"});
    }
    void Click(int x, int y, int button = 1) {
        MouseTo(x, y);
        Do({"mousedown", std::to_string(button), "sleep", "0.15", "mouseup",
            std::to_string(button), "sleep", "0.15"});
    }
    // Presses the left button at (x, y), moves to (toX, y) and lets go.
    void Drag(int x, int y, int toX) {
        MouseTo(x, y);
        std::vector<std::string> c = {"mousedown", "1", "sleep", "0.2"};
        for (int i = 1; i <= 5; ++i)
            c.insert(c.end(), {"mousemove", "--window", id_, std::to_string(x + (toX - x) * i / 5),
                               std::to_string(y), "sleep", "0.08"});
        c.insert(c.end(), {"sleep", "0.2", "mouseup", "1", "sleep", "0.15"});
        Do(c);
    }

    // A picture whose profile face has stopped changing (the page's picture
    // item fades in when the page opens).
    bool GrabSteadyFace(WindowPicture& pic) {
        WindowPicture last;
        if (!Grab(last))
            return false;
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!Grab(pic))
                return false;
            if (Face(pic) == Face(last))
                return true;
            last = pic;
        }
        return false;
    }
    bool Grab(WindowPicture& pic) {
        return vtxtest::GrabWindow(xvfb_.Display(), id_, pic) && pic.w >= 800 && pic.h >= 600;
    }
    // Polls the window until the test holds.
    bool WaitFor(const std::function<bool(const WindowPicture&)>& holds, int seconds = 10) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        WindowPicture pic;
        while (Clock::now() < end) {
            if (Grab(pic) && holds(pic))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
        }
        return false;
    }
    // Runs the step until the window shows its effect: a missed press is
    // repeated, a press that took effect is not.
    bool Until(const std::function<void()>& step,
               const std::function<bool(const WindowPicture&)>& effect, int tries = 4,
               int seconds = 6) {
        for (int i = 0; i < tries; ++i) {
            step();
            if (WaitFor(effect, seconds))
                return true;
        }
        Keep("failed_step_" + std::to_string(++failures_));
        return false;
    }
    bool WaitForLog(const std::string& line, int count = 1, int seconds = 30) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Count(Log(), line) < count && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return Count(Log(), line) >= count;
    }

    // The window's picture as it is now, kept as name.ppm; false when the
    // window could not be read.
    bool Keep(const std::string& name) {
        WindowPicture pic;
        if (!Grab(pic))
            return false;
        std::string ppm = "P6\n" + std::to_string(pic.w) + " " + std::to_string(pic.h) + "\n255\n";
        for (uint32_t c : pic.px) {
            ppm += static_cast<char>(Red(c));
            ppm += static_cast<char>(Green(c));
            ppm += static_cast<char>(Blue(c));
        }
        return vtxtest::WriteFile(artifacts_ + "/" + name + ".ppm", ppm);
    }
    // Waits until the page shows, keeps its picture under the name.
    bool Page(const std::string& name, const std::function<bool(const WindowPicture&)>& shown) {
        const bool ok = WaitFor(shown, 20);
        Keep(name);
        return ok;
    }

private:
    vtxtest::XvfbServer& xvfb_;
    std::string base_, artifacts_, home_, user_, data_, id_;
    bool ok_ = false;
    int failures_ = 0;
    int runs_ = 0;
    std::future<vtxtest::ProcessResult> run_;
};

class MenuRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb_ = new vtxtest::XvfbServer();
        xvfbUp_ = xvfb_->Start(1024, 768);
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(xvfbUp_) << "Xvfb did not start";
        base_ = vtxtest::MakeTempDir("menu_run");
        const std::string kept = vtxtest::BinaryDir() + "/test-artifacts/menu_run_test/" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        vtxtest::RunProcess({"/bin/rm", "-rf", kept});
        game_.reset(new GameRun(*xvfb_, base_, kept));
        ASSERT_TRUE(game_->Ready());
        kept_ = kept;
    }
    void TearDown() override {
        vtxtest::RunProcess({"/bin/sh", "-c", "cp '" + game_->User() + "/game.log' '" +
                                                  game_->User() + "/game.cfg' '" + kept_ +
                                                  "/' 2>/dev/null"});
        game_.reset();
        vtxtest::RemoveTree(base_);
    }
    // The settings every run starts from: a window, no start-up wait.
    void Config(const std::string& extra = "") {
        vtxtest::WriteFile(game_->User() + "/game.cfg",
                           "[MISC]\nstartup_wait 0\n" + extra + "[VIDEO]\nwindowed 1\nGrab_Input 0\n");
    }

    static vtxtest::XvfbServer* xvfb_;
    static bool xvfbUp_;
    std::string base_, kept_;
    std::unique_ptr<GameRun> game_;
};

vtxtest::XvfbServer* MenuRun::xvfb_ = nullptr;
bool MenuRun::xvfbUp_ = false;

// Ridge, the first mission, as the level file names it.
const char kRidgeLoaded[] = "- Level file 'DATA\\LEVEL\\RIDGE\\lvl.txt' loaded.";
const char kTitleLoaded[] = "- Level file 'DATA\\LEVEL\\TITLE\\lvl.txt' loaded.";

// Past the mission's briefing prompt: a key, until the level runs (its
// frames show the HUD's score line, yellow, at the top left).
bool InPlay(const WindowPicture& p) {
    return !PanelOpen(p) && CountPixels(p, 0, 0, 80, 20, Yellow) > 20;
}

// The title's menus by keyboard and mouse, a new game each way, and the
// options and the fire key read back after a restart.
TEST_F(MenuRun, TitleMenusNewGamesOptionsAndControlsAcrossARestart) {
    Config();
    GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(g.Start());

    // The title level: Esc opens the main menu (New game, Load game,
    // Options; Quit at the bottom; no Continue last without a last save)
    // with the first button selected; Down twice and Return take the third.
    // The menu keys wait for the first level's fade.
    ASSERT_TRUE(g.Until([&] { g.Keys({"Escape"}); }, PanelOpen, 10, 2)) << "no menu at the title";
    EXPECT_TRUE(g.Page("page00_main", [](const WindowPicture& p) { return ButtonPage(p, 3); }));
    EXPECT_TRUE(g.WaitFor([](const WindowPicture& p) { return Selected(p, 0); }));
    ASSERT_TRUE(g.Until([&] { g.Keys({"Down"}); }, [](const WindowPicture& p) {
        return Selected(p, 1);
    })) << "Down did not select Load game";
    ASSERT_TRUE(g.Until([&] { g.Keys({"Down"}); }, [](const WindowPicture& p) {
        return Selected(p, 2);
    })) << "Down did not select Options";
    ASSERT_TRUE(g.Until([&] { g.Keys({"Return"}); }, OptionsPage)) << "no options page";
    g.Keep("page07_options");

    // Options by mouse: music volume and detail level on their tracks, gore
    // off with its box. A click jumps the value to the cursor.
    ASSERT_TRUE(g.Until([&] { g.Click(640, 226); }, [](const WindowPicture& p) {
        return SliderShows(p, 220, 100, 26); // (640 - 603) * 101 / 139
    })) << "music volume";
    ASSERT_TRUE(g.Until([&] { g.Click(640, 296); }, [](const WindowPicture& p) {
        return SliderShows(p, 290, 4, 1); // (640 - 603) * 5 / 139
    })) << "detail level";
    // A held knob follows the pointer until the game sees the button up:
    // the pointer leaves it straight down and the knob, idle, keeps 1.
    g.MouseTo(640, 340);
    ASSERT_TRUE(g.WaitFor([](const WindowPicture& p) { return SliderIdle(p, 290, 4, 1); }))
        << "detail level not kept";
    EXPECT_TRUE(g.WaitFor(BloodShown)) << "blood is on in a new home";
    ASSERT_TRUE(g.Until([&] { g.Click(620, 405); }, [](const WindowPicture& p) {
        return !BloodShown(p);
    })) << "gore";
    g.Keep("page07_changed");

    // The controls page: fire's first cell waits for a key, "k" takes it,
    // Save writes the table and returns to the options.
    ASSERT_TRUE(g.Until([&] { g.Keys({"c"}); }, ControlsPage)) << "no controls page";
    g.Keep("page12_controls");
    ASSERT_TRUE(g.Until([&] { g.Click(605, 303); }, FireCellLit)) << "no cell waits";
    g.MouseTo(300, 300);
    ASSERT_TRUE(g.Until([&] { g.Keys({"k"}); }, [](const WindowPicture& p) {
        return !FireCellLit(p); // the wait is over, the cell fades
    })) << "k not taken";
    g.Keep("page12_fire_on_k");
    ASSERT_TRUE(g.Until([&] { g.Click(760, 572); }, OptionsPage)) << "Save did not return";
    // Back (Backspace) leaves the options, which saves them.
    ASSERT_TRUE(g.Until([&] { g.Keys({"BackSpace"}); },
                        [](const WindowPicture& p) { return ButtonPage(p, 3); }));
    std::string cfg = g.Settings();
    EXPECT_EQ(Setting(cfg, "Volume"), "60, 26") << cfg;
    EXPECT_EQ(Setting(cfg, "detail_level"), "1") << cfg;
    EXPECT_EQ(Setting(cfg, "blood_disabled"), "1") << cfg;
    const std::string controls = Setting(cfg, "controls");
    EXPECT_EQ(controls.compare(0, 54, "273,113,264,274,97,258,276,111,260,275,108,262,107,32,"), 0)
        << cfg;

    // The Quit dialog: "n" and the right button keep the game.
    ASSERT_TRUE(g.Until([&] { g.Keys({"q"}); }, ConfirmPage)) << "no quit dialog";
    g.Keep("page09_quit");
    ASSERT_TRUE(g.Until([&] { g.Keys({"n"}); },
                        [](const WindowPicture& p) { return ButtonPage(p, 3); }));
    ASSERT_TRUE(g.Until([&] { g.Keys({"q"}); }, ConfirmPage));
    ASSERT_TRUE(g.Until([&] { g.Click(400, 300, 3); },
                        [](const WindowPicture& p) { return ButtonPage(p, 3); }));
    EXPECT_TRUE(g.Running());

    // A new game by keyboard: "n", the name typed with a capital, "=" for
    // the next face, Return for Go.
    ASSERT_TRUE(g.Until([&] { g.Keys({"n"}); }, NewGamePage)) << "no new game page";
    g.Keep("page10_new_game");
    WindowPicture before;
    ASSERT_TRUE(g.GrabSteadyFace(before));
    g.Keys({"Delete"});
    g.Type("Ace");
    ASSERT_TRUE(g.Until([&] { g.Keys({"equal"}); }, [&](const WindowPicture& p) {
        return Face(p) != Face(before);
    })) << "no next face";
    g.Keep("page10_typed");
    ASSERT_TRUE(g.Until([&] { g.Keys({"Return"}); }, PanelGone));
    ASSERT_TRUE(g.WaitForLog(kRidgeLoaded)) << g.Log();
    ASSERT_TRUE(g.Until([&] { g.Keys({"Return"}); }, InPlay, 6)) << "the mission does not run";

    // In the mission "p" and Esc open and close the pause menu (Continue,
    // Restart, Abort, Options; End campaign at the bottom).
    ASSERT_TRUE(g.Until([&] { g.Keys({"p"}); }, [](const WindowPicture& p) {
        return ButtonPage(p, 4);
    })) << "no pause menu";
    // The game stands still under the menu (once the playfield has darkened
    // as the panel came in), and a mission's menu draws no hangar panels.
    WindowPicture still1, still2;
    {
        // Two pictures half a second apart, so that a slow frame is no rest.
        WindowPicture last;
        bool have = false;
        auto taken = Clock::now();
        ASSERT_TRUE(g.WaitFor(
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
    EXPECT_FALSE(CargoBayAtRest(still1)) << "the hangar's cargo bay over the mission";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(g.Grab(still2));
    EXPECT_TRUE(SamePlayfield(still1, still2)) << "the game moves under the menu";
    // The mouse over a button selects it and shows its help line.
    g.MouseTo(675, 304);
    EXPECT_TRUE(g.WaitFor([](const WindowPicture& p) {
        return HelpLine(p) && Highlit(p, 1) > Highlit(p, 0);
    })) << "no selection or help line under the mouse";
    g.Keep("page08_help_line");
    ASSERT_TRUE(g.Until([&] { g.Keys({"p"}); }, PanelGone));
    ASSERT_TRUE(g.Until([&] { g.Keys({"Escape"}); }, [](const WindowPicture& p) {
        return ButtonPage(p, 4);
    }));
    ASSERT_TRUE(g.Until([&] { g.Keys({"Escape"}); }, PanelGone));
    // Continue closes it too.
    ASSERT_TRUE(g.Until([&] { g.Keys({"p"}); }, [](const WindowPicture& p) {
        return ButtonPage(p, 4);
    }));
    ASSERT_TRUE(g.Until([&] { g.Click(675, 274); }, PanelGone)) << "Continue did not close";
    g.Keys({"F10"});
    vtxtest::ProcessResult r = g.Finish();
    EXPECT_EQ(r.status, 0) << r.err;

    // F10 in a mission saves hero 0 to slot 0.
    std::vector<std::string> save = g.Save(0);
    EXPECT_EQ(SaveValue(save, "hero_name"), "Ace");
    EXPECT_EQ(SaveValue(save, "face"), "1");
    EXPECT_EQ(SaveValue(save, "difficulty"), "1");
    EXPECT_EQ(SaveValue(save, "level"), "1");

    // The second start reads the settings: the values come back out at
    // its end, and "k" fires in the mission while left Ctrl no longer does.
    ASSERT_NO_FATAL_FAILURE(g.Start());
    ASSERT_TRUE(g.Until([&] { g.Keys({"Escape"}); }, PanelOpen, 10, 2));
    // A new game by mouse: New game, the name typed, the previous face
    // (wrapping to the last), the difficulty slider dragged to its end, Go.
    ASSERT_TRUE(g.Until([&] { g.Click(675, 274); }, NewGamePage));
    ASSERT_TRUE(g.GrabSteadyFace(before));
    g.Keys({"Delete"});
    g.Type("Bo");
    ASSERT_TRUE(g.Until([&] { g.Click(619, 330); }, [&](const WindowPicture& p) {
        return Face(p) != Face(before);
    })) << "no previous face";
    ASSERT_TRUE(g.Until([&] { g.Drag(672, 428, 770); }, [](const WindowPicture& p) {
        return SliderShows(p, 420, 2, 2);
    })) << "difficulty";
    g.Keep("page10_by_mouse");
    ASSERT_TRUE(g.Until([&] { g.Click(772, 572); }, PanelGone)) << "Go did not start";
    ASSERT_TRUE(g.WaitForLog(kRidgeLoaded)) << g.Log(); // a new log each start
    ASSERT_TRUE(g.Until([&] { g.Keys({"Return"}); }, InPlay, 6));
    // Held, "k" fires; then left Ctrl, fire's key before, does not.
    g.Do({"keydown", "k"});
    EXPECT_TRUE(g.WaitFor([](const WindowPicture& p) { return Shots(p) > 10; }, 15))
        << "k does not fire";
    g.Keep("mission_fire_on_k");
    g.Do({"keyup", "k", "sleep", "1.5", "keydown", "Control_L", "sleep", "1.0"});
    WindowPicture ctrl;
    EXPECT_TRUE(g.Grab(ctrl));
    g.Do({"keyup", "Control_L"});
    EXPECT_LT(Shots(ctrl), 4) << "left Ctrl still fires";
    g.Keys({"F10"});
    r = g.Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    save = g.Save(0);
    EXPECT_EQ(SaveValue(save, "hero_name"), "Bo");
    EXPECT_EQ(SaveValue(save, "face"), "34");
    EXPECT_EQ(SaveValue(save, "difficulty"), "2");
    cfg = g.Settings();
    EXPECT_EQ(Setting(cfg, "Volume"), "60, 26") << cfg;
    EXPECT_EQ(Setting(cfg, "detail_level"), "1") << cfg;
    EXPECT_EQ(Setting(cfg, "blood_disabled"), "1") << cfg;
    EXPECT_EQ(Setting(cfg, "controls"), controls) << cfg;
}

// The hangar's page opens by itself; End campaign there goes back to the
// title level, where Quit ends the program and leaves slot 0 alone.
TEST_F(MenuRun, HangarEndCampaignAndQuitAtTheTitle) {
    Config("start_level DATA\\LEVEL\\HANGAR\\lvl.txt\n");
    GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(g.Start());
    // Start level, Load game, Save game, Skyroost save and Options; End
    // campaign at the bottom; the hangar's tab lit in the tab strip.
    ASSERT_TRUE(g.Page("page01_hangar", [](const WindowPicture& p) {
        return ButtonPage(p, 5) && HangarTabLit(p);
    })) << "no hangar page";
    ASSERT_TRUE(g.Until([&] { g.Keys({"e"}); }, ConfirmPage)) << "no end campaign dialog";
    g.Keep("page09_end_campaign");
    ASSERT_TRUE(g.Until([&] { g.Keys({"y"}); }, PanelGone));
    ASSERT_TRUE(g.WaitForLog(kTitleLoaded)) << g.Log();
    ASSERT_TRUE(g.Until([&] { g.Keys({"Escape"}); }, [](const WindowPicture& p) {
        return ButtonPage(p, 3) && !HangarTabLit(p);
    }, 10, 2)) << "no main menu after the campaign";
    g.Keep("page00_after_the_campaign");
    ASSERT_TRUE(g.Until([&] { g.Keys({"q"}); }, ConfirmPage));
    g.Keys({"y"});
    vtxtest::ProcessResult r = g.Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = g.Log();
    EXPECT_NE(log.find("- Exit code: 0.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
    EXPECT_FALSE(vtxtest::FileExists(g.User() + "/saves/save_0.sav"));
}

// On a level the player may skip, its own page; Quit there saves slot 0.
TEST_F(MenuRun, SkipLevelQuitSavesTheAutosave) {
    Config("start_level DATA\\LEVEL\\CANYON\\lvl.txt\n");
    GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(g.Start());
    // Skip, Load game and Options; Quit at the bottom.
    ASSERT_TRUE(g.Until([&] { g.Keys({"Escape"}); }, [](const WindowPicture& p) {
        return ButtonPage(p, 3);
    }, 10, 2)) << "no skip page";
    g.Keep("page11_skip");
    ASSERT_TRUE(g.Until([&] { g.Keys({"q"}); }, ConfirmPage));
    g.Keys({"y"});
    vtxtest::ProcessResult r = g.Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SaveValue(g.Save(0), "name"), "AUTOSAVE") << g.Log();
}

// Ending the campaign (by mouse, from the pause menu) without a loadable
// loading picture for the title level ends the program with code 496.
TEST_F(MenuRun, EndingTheCampaignWithoutTheTitlePictureEndsWith496) {
    // A damaged picture in the user directory shadows the shipped one.
    ASSERT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", game_->User() + "/data/menu/screen"}).status, 0);
    ASSERT_TRUE(vtxtest::WriteFile(game_->User() + "/data/menu/screen/loading1.jpg", "not a picture"));
    Config("start_level DATA\\LEVEL\\RIDGE\\lvl.txt\n");
    GameRun& g = *game_;
    ASSERT_NO_FATAL_FAILURE(g.Start());
    ASSERT_TRUE(g.Until([&] { g.Keys({"p"}); }, [](const WindowPicture& p) {
        return ButtonPage(p, 4);
    }, 10, 2)) << "no pause menu";
    ASSERT_TRUE(g.Until([&] { g.Click(740, 577); }, ConfirmPage)) << "End campaign not clicked";
    g.Keep("page09_end_campaign");
    g.Click(765, 572);
    EXPECT_TRUE(g.CloseErrorBox()) << "no error box";
    vtxtest::ProcessResult r = g.Finish();
    EXPECT_EQ(r.status, 240) << r.err;
    const std::string log = g.Log();
    EXPECT_NE(log.find("- Exit code: 496.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to load level loading screen 'DATA\\MENU\\SCREEN\\loading1.jpg'"),
              std::string::npos)
        << log;
}

} // namespace
