// The save and load pages end to end: the game program under a private Xvfb
// as a new user, driven by xdotool. A save in the hangar under a typed title,
// its load from the title's load page in a second run, and Continue Last
// refused on a home without saves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/level/save_fixture.h"
#include "tests/support/test_env.h"
#include "tests/support/x_window.h"

namespace {

using vtxtest::GrabWindow;
using vtxtest::WindowPicture;
using vtxtest::XdoTool;

constexpr int kPanelX = 550; // the open panel's left edge on an 800 x 600 screen
const char* const kHangar = "- Level file 'DATA\\LEVEL\\HANGAR\\lvl.txt' loaded.\n";
const char* const kTitle = "- Level file 'DATA\\LEVEL\\TITLE\\lvl.txt' loaded.\n";

int Red(uint32_t p) {
    return (p >> 16) & 0xff;
}
int Green(uint32_t p) {
    return (p >> 8) & 0xff;
}
int Blue(uint32_t p) {
    return p & 0xff;
}
template <class F> int Count(const WindowPicture& p, int x0, int y0, int x1, int y1, F f) {
    int n = 0;
    for (int y = y0; y < y1 && y < p.h; ++y)
        for (int x = x0; x < x1 && x < p.w; ++x)
            n += f(p.At(x, y)) ? 1 : 0;
    return n;
}
bool Yellow(uint32_t c) {
    return Red(c) > 200 && Green(c) > 200 && Blue(c) < 120;
}
bool Reddish(uint32_t c) {
    return Red(c) > 170 && Green(c) < 90 && Blue(c) < 90;
}
// The panel's metal frame runs down its left edge.
bool PanelOpen(const WindowPicture& p) {
    return Count(p, kPanelX, 60, kPanelX + 1, 540,
                 [](uint32_t c) { return Red(c) > 60 && std::abs(Red(c) - Blue(c)) < 40; }) > 300;
}
// The slot list: ten or nine slot icons down the left of the panel (their
// green lines, features more than 8 px apart starting a new row).
int SlotRows(const WindowPicture& p) {
    int rows = 0, last = -100;
    for (int y = 60; y < 560; ++y) {
        const bool green = Count(p, kPanelX + 16, y, kPanelX + 54, y + 1,
                                 [](uint32_t c) { return Green(c) > 150 && Red(c) < 150; }) > 0;
        if (!green)
            continue;
        if (y - last > 8)
            ++rows;
        last = y;
    }
    return rows;
}
// The confirm pages: the name field's label and the score and cash lines.
bool ConfirmPage(const WindowPicture& p) {
    return PanelOpen(p) && Count(p, kPanelX + 16, 300, kPanelX + 60, 316, Yellow) > 20 &&
           Count(p, kPanelX + 16, 320, kPanelX + 60, 336, Yellow) > 20;
}

class MenuSaveRun : public ::testing::Test {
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
        base_ = vtxtest::MakeTempDir("menu_save_run");
        home_ = base_ + "/home";
        user_ = home_ + "/.tfp/vort";
        ASSERT_EQ(
            vtxtest::RunProcess({"/bin/mkdir", "-p", user_, base_ + "/data/data/music"}).status, 0);
        ASSERT_EQ(vtxtest::RunProcess({"/bin/cp", vtxtest::SourceDir() + "/data/vtx.dat",
                                       base_ + "/data/data/vtx.dat"})
                      .status,
                  0);
        ASSERT_EQ(vtxtest::RunProcess({"/bin/sh", "-c",
                                       "cp '" + vtxtest::SourceDir() + "/data/music/'*.ogg '" +
                                           base_ + "/data/data/music/'"})
                      .status,
                  0);
    }
    void TearDown() override {
        if (run_.valid()) // a failed step left the program running
            Quit();
        if (HasFailure()) {
            const std::string kept =
                vtxtest::BinaryDir() + "/test-artifacts/menu_save_run/" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
            vtxtest::RunProcess({"/bin/mkdir", "-p", kept});
            vtxtest::RunProcess({"/bin/cp", "-r", user_, kept});
            // The last picture read from the window, as a PPM.
            if (pic_.w > 0) {
                std::string ppm =
                    "P6\n" + std::to_string(pic_.w) + " " + std::to_string(pic_.h) + "\n255\n";
                for (uint32_t c : pic_.px) {
                    ppm += static_cast<char>(Red(c));
                    ppm += static_cast<char>(Green(c));
                    ppm += static_cast<char>(Blue(c));
                }
                vtxtest::WriteFile(kept + "/last_picture.ppm", ppm);
            }
        }
        vtxtest::RemoveTree(base_);
    }

    void Config(const std::string& text) { vtxtest::WriteFile(user_ + "/game.cfg", text); }
    std::string Log() const { return vtxtest::ReadFile(user_ + "/game.log"); }
    std::string Save(int slot) const {
        return user_ + "/saves/save_" + std::to_string(slot) + ".sav";
    }
    // The plain lines of a save file.
    savetest::Lines Lines(int slot) const {
        return savetest::PlainLines(vtxtest::ReadFile(Save(slot)));
    }
    static std::string Line(const savetest::Lines& lines, const std::string& key) {
        const int i = savetest::Find(lines, key + "=");
        return i < 0 ? "" : lines[static_cast<size_t>(i)].substr(key.size() + 1);
    }

    void Start() {
        std::vector<std::string> env = xvfb_->Env();
        for (const std::string& e : vtxtest::FakeUserEnv(home_))
            env.push_back(e);
        for (const std::string& e : vtxtest::NullAudioEnv())
            env.push_back(e);
        env.push_back("VORT_DATA=" + base_ + "/data");
        run_ = std::async(std::launch::async, [this, env]() {
            return vtxtest::RunProcess({VORTAXE_BINARY, "-s"}, env, base_, 240);
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (Log().find("[Main loop]") == std::string::npos &&
               std::chrono::steady_clock::now() < end &&
               run_.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
        }
        for (int i = 0; i < 300 && id_.empty(); ++i) {
            id_ = XdoTool(xvfb_->Display(), {"search", "--onlyvisible", "--name", "^Vortaxe"}, 5);
            if (id_.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(id_.empty()) << Log();
        // The pointer away from the panel, so that no row glows.
        XdoTool(xvfb_->Display(), {"mousemove", "--window", id_, "5", "5"}, 10);
    }
    // Holds a key (an xdotool key name) for a few frames.
    void Key(const std::string& key) {
        XdoTool(xvfb_->Display(),
                {"windowfocus", "--sync", id_, "keydown", key, "sleep", "0.15", "keyup", key}, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool WaitFor(const std::function<bool(const WindowPicture&)>& holds, int seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (GrabWindow(xvfb_->Display(), id_, pic_) && pic_.w >= 800 && pic_.h >= 600 &&
                holds(pic_))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Presses a key until its effect shows (a press may be missed under load).
    bool PressUntil(const std::string& key,
                    const std::function<bool(const WindowPicture&)>& effect) {
        for (int tries = 0; tries < 4; ++tries) {
            Key(key);
            if (WaitFor(effect, 8))
                return true;
        }
        return false;
    }
    bool WaitForFile(const std::string& path, int seconds = 20) {
        for (int i = 0; i < seconds * 10; ++i) {
            if (vtxtest::FileExists(path))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // F10 until the program ends; its result.
    vtxtest::ProcessResult Quit() {
        for (int i = 0;
             i < 20 && run_.wait_for(std::chrono::milliseconds(500)) == std::future_status::timeout;
             ++i)
            Key("F10");
        vtxtest::ProcessResult r = run_.get();
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        id_.clear();
        return r;
    }

    static vtxtest::XvfbServer* xvfb_;
    static bool xvfbUp_;
    std::string base_, home_, user_, id_;
    std::future<vtxtest::ProcessResult> run_;
    WindowPicture pic_;
};

vtxtest::XvfbServer* MenuSaveRun::xvfb_ = nullptr;
bool MenuSaveRun::xvfbUp_ = false;

TEST_F(MenuSaveRun, SaveInTheHangarThenLoadAtTheTitle) {
    // Run 1: the hangar, where a saved game resumes.
    Config("startup_wait 0\nstart_level DATA\\LEVEL\\HANGAR\\lvl.txt\n");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor(PanelOpen, 60)) << "the hangar menu did not open";

    ASSERT_TRUE(PressUntil("s", [](const WindowPicture& p) { return SlotRows(p) == 9; }))
        << "no save list";
    ASSERT_TRUE(PressUntil("2", ConfirmPage)) << "no save page";
    Key("Delete");
    for (const char* k : {"v", "a", "u", "l", "t", "space", "t", "w", "o"})
        Key(k);
    Key("Return");
    ASSERT_TRUE(WaitForFile(Save(2))) << "slot 2 not saved";
    vtxtest::ProcessResult r = Quit();
    EXPECT_EQ(r.status, 0) << r.err;
    const savetest::Lines two = Lines(2);
    EXPECT_EQ(Line(two, "name"), "vault two");
    const std::string level = Line(two, "level");
    const std::string cash = Line(two, "cash");
    EXPECT_FALSE(level.empty());
    EXPECT_NE(vtxtest::ReadFile(user_ + "/game.cfg").find("last_save 2"), std::string::npos)
        << vtxtest::ReadFile(user_ + "/game.cfg");
    // The quit in the hangar wrote the autosave too.
    EXPECT_TRUE(vtxtest::FileExists(Save(0)));

    // Run 2: the title, whose hero is a fresh one at level 0; slot 2 from the
    // load page. The autosave goes first, so that the one the level flow
    // writes after the load shows the loaded game.
    ASSERT_EQ(unlink(Save(0).c_str()), 0);
    Config("startup_wait 0\n");
    ASSERT_NO_FATAL_FAILURE(Start());
    if (!WaitFor(PanelOpen, 30)) {
        ASSERT_TRUE(PressUntil("Escape", PanelOpen)) << "no menu at the title";
    }
    ASSERT_TRUE(PressUntil("l", [](const WindowPicture& p) { return SlotRows(p) == 10; }))
        << "no load list";
    ASSERT_TRUE(PressUntil("2", ConfirmPage)) << "no load page";
    Key("Return");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && Log().find(kHangar) == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_NE(Log().find(kHangar), std::string::npos) << Log();
    EXPECT_LT(Log().find(kTitle), Log().find(kHangar));
    // The level flow keeps the loaded game in slot 0.
    ASSERT_TRUE(WaitForFile(Save(0), 30));
    r = Quit();
    EXPECT_EQ(r.status, 0) << r.err;
    const savetest::Lines zero = Lines(0);
    EXPECT_EQ(Line(zero, "level"), level);
    EXPECT_NE(level, "0");
    EXPECT_EQ(Line(zero, "cash"), cash);
    EXPECT_NE(Log().find("- Exit code: 0.\n"), std::string::npos) << Log();
}

TEST_F(MenuSaveRun, ContinueLastOnAHomeWithoutSavesIsRefused) {
    Config("startup_wait 0\nlast_save 3\n");
    ASSERT_NO_FATAL_FAILURE(Start());
    if (!WaitFor(PanelOpen, 30)) {
        ASSERT_TRUE(PressUntil("Escape", PanelOpen)) << "no menu at the title";
    }
    // The red line above the help bar: "This slot holds no saved game".
    ASSERT_TRUE(PressUntil("c", [](const WindowPicture& p) {
        return Count(p, 200, 555, 600, 585, Reddish) > 40;
    })) << "no refusal";
    EXPECT_TRUE(PanelOpen(pic_));
    vtxtest::ProcessResult r = Quit();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Log().find(kHangar), std::string::npos) << Log();
    // The title's quit writes no autosave.
    EXPECT_FALSE(vtxtest::FileExists(Save(0)));
}

} // namespace
