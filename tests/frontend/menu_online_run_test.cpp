// The online score pages as a player uses them, on the game under its own
// Xvfb with the score server on 127.0.0.1, driven by xdotool. A first run
// makes the save: in the hangar the console's setscore gives the hero a
// score and F10 saves it to slot 0. The second run loads that slot: "p"
// opens the menu in the hangar, the Skyroost Save button the login page; a
// name and a password are typed with the mouse over each field, Save shows
// the saved page with rank 1; then a wrong password shows the error page.
// Screenshots of each page are kept under test-artifacts/menu_online_run_test/.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/text_utils.h"
#include "tests/support/score_server.h"
#include "tests/support/test_env.h"
#include "tests/support/x_window.h"

#ifndef VTX_GAME_PROGRAM
#error "VTX_GAME_PROGRAM names the game's program"
#endif

namespace {

using vtxtest::XdoTool;
using Picture = vtxtest::WindowPicture;

constexpr int kPanelX = 550; // the open panel's left edge on the 800 x 600 screen

int Red(uint32_t p) {
    return p >> 16 & 0xff;
}
int Green(uint32_t p) {
    return p >> 8 & 0xff;
}
int Blue(uint32_t p) {
    return p & 0xff;
}

template <class F> int Count(const Picture& pic, int x0, int y0, int x1, int y1, F f) {
    int n = 0;
    for (int y = y0; y < y1 && y < pic.h; ++y)
        for (int x = x0; x < x1 && x < pic.w; ++x)
            n += f(pic.At(x, y)) ? 1 : 0;
    return n;
}

// The pages' texts (255, 255, 200).
bool PaleYellow(uint32_t p) {
    return Red(p) > 215 && Green(p) > 215 && Blue(p) > 150 && Blue(p) < 235;
}
bool Black(uint32_t p) {
    return Red(p) < 8 && Green(p) < 8 && Blue(p) < 8;
}
// The panel's lower separator groove (row 500 of the panel picture).
bool Groove(uint32_t p) {
    return Blue(p) > 170 && Green(p) > 110 && Red(p) < 140;
}

// The debug console's blue panel over the top left of the playfield.
bool ConsoleOpen(const Picture& p) {
    return Count(p, 0, 0, 540, 300,
                 [](uint32_t c) { return Blue(c) > 115 && Blue(c) - Red(c) > 75; }) > 540 * 300 / 2;
}
bool PanelOpen(const Picture& p) {
    return Count(p, kPanelX + 20, 500, kPanelX + 230, 501, Groove) > 150;
}
// The login page: the two black field boxes (left of their centred texts).
bool LoginPage(const Picture& p) {
    return PanelOpen(p) && Count(p, kPanelX + 14, 250, kPanelX + 60, 263, Black) > 500 &&
           Count(p, kPanelX + 14, 290, kPanelX + 60, 303, Black) > 500;
}
// Text rows of the saved page's position lines (y 350 to 400).
int PositionText(const Picture& p) {
    return Count(p, kPanelX + 16, 348, kPanelX + 240, 402, PaleYellow);
}
// Text of the first line of the result pages (y 315).
int FirstLineText(const Picture& p) {
    return Count(p, kPanelX + 16, 313, kPanelX + 240, 332, PaleYellow);
}

// The score line of a save file, its lines unscrambled one by one.
bool SaveHoldsScore(const std::string& raw, int score) {
    std::string piece;
    for (char c : raw) {
        if (c == static_cast<char>(SCRAMBLE_MARKER) || c == '\n') {
            std::vector<char> plain(piece.size() + 1);
            ScrambleLine(piece.c_str(), plain.data(), true);
            if (std::string(plain.data()) == "score=" + std::to_string(score))
                return true;
            piece.clear();
        } else {
            piece += c;
        }
    }
    return false;
}

vtxtest::TestCertificates* g_certs = nullptr;
vtxtest::ScoreServer* g_server = nullptr;
std::string g_serverDir;

class MenuOnlineRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb_ = new vtxtest::XvfbServer();
        xvfbUp_ = xvfb_->Start(1024, 768);
        g_serverDir = vtxtest::MakeTempDir("online_run_server");
        g_certs = new vtxtest::TestCertificates();
        g_server = new vtxtest::ScoreServer();
        serverUp_ = g_certs->Make(g_serverDir) &&
                    g_certs->MakeServer("loopback", {"localhost"}, {"127.0.0.1"}) &&
                    g_server->Start(g_certs->Cert("loopback"), g_certs->Key("loopback"),
                                    g_serverDir + "/data");
    }
    static void TearDownTestSuite() {
        delete g_server;
        g_server = nullptr;
        delete g_certs;
        g_certs = nullptr;
        vtxtest::RemoveTree(g_serverDir);
        delete xvfb_;
        xvfb_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(xvfbUp_) << "Xvfb did not start";
        ASSERT_TRUE(serverUp_) << "no score server: " << g_server->Output();
        base_ = vtxtest::MakeTempDir("online_run");
        home_ = base_ + "/home";
        user_ = home_ + "/.tfp/vort";
        data_ = base_ + "/gamedata";
        work_ = base_ + "/work";
        for (const std::string& d : {user_, data_ + "/data/music", work_})
            ASSERT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", d}).status, 0);
        const std::string src = vtxtest::SourceDir();
        ASSERT_EQ(
            vtxtest::RunProcess({"/bin/cp", src + "/data/vtx.dat", data_ + "/data/vtx.dat"}).status,
            0);
        ASSERT_EQ(
            vtxtest::RunProcess(
                {"/bin/sh", "-c", "cp '" + src + "/data/music/'*.ogg '" + data_ + "/data/music/'"})
                .status,
            0);
        kept_ = vtxtest::BinaryDir() + "/test-artifacts/menu_online_run_test/" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        vtxtest::RunProcess({"/bin/rm", "-rf", kept_});
        vtxtest::RunProcess({"/bin/mkdir", "-p", kept_});
    }
    void TearDown() override {
        if (run_.valid()) {
            Key("F10");
            if (run_.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
                run_.get();
        }
        vtxtest::RunProcess(
            {"/bin/sh", "-c", "cp '" + user_ + "/game.log' '" + kept_ + "/' 2>/dev/null"});
        vtxtest::RemoveTree(base_);
    }

    std::vector<std::string> Env() const {
        std::vector<std::string> env = xvfb_->Env();
        for (const std::string& e : vtxtest::FakeUserEnv(home_))
            env.push_back(e);
        for (const std::string& e : vtxtest::NullAudioEnv())
            env.push_back(e);
        env.push_back("VORT_DATA=" + data_);
        return env;
    }
    std::string Log() const { return vtxtest::ReadFile(user_ + "/game.log"); }
    void Config(const std::string& extra) {
        vtxtest::WriteFile(user_ + "/game.cfg",
                           "[MISC]\nstartup_wait 0\nwindowed 1\nGrab_Input 0\n" +
                               vtxtest::OnlineConfig("127.0.0.1", g_server->DirectoryPort(), 10) +
                               "online_trust_file " + g_certs->caPem + "\n" +
                               "[DEBUG]\nstart_level DATA\\LEVEL\\HANGAR\\lvl.txt\n" + extra);
    }

    // Starts the game and waits for its main loop and window.
    void Start() {
        run_ = std::async(std::launch::async, [this]() {
            return vtxtest::RunProcess({VTX_GAME_PROGRAM, "-s"}, Env(), work_, 300);
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (Log().find("[Main loop]") == std::string::npos &&
               std::chrono::steady_clock::now() < end &&
               run_.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
        }
        for (int i = 0; i < 100 && id_.empty(); ++i) {
            id_ = XdoTool(xvfb_->Display(), {"search", "--onlyvisible", "--name", "^Vortaxe"}, 5);
            if (id_.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(id_.empty()) << Log();
    }
    vtxtest::ProcessResult Finish() {
        vtxtest::ProcessResult r = run_.get();
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        id_.clear();
        return r;
    }
    void Do(std::vector<std::string> commands) {
        std::vector<std::string> args = {"windowfocus", "--sync", id_};
        args.insert(args.end(), commands.begin(), commands.end());
        XdoTool(xvfb_->Display(), args, 60);
    }
    // One key held for a few frames.
    void Key(const std::string& key) {
        if (!id_.empty())
            Do({"keydown", key, "sleep", "0.2", "keyup", key, "sleep", "0.2"});
    }
    // Each character as its own press, slow enough for one per frame.
    void Type(const std::string& text) {
        for (char c : text) {
            const std::string key = c == ' ' ? std::string("space") : std::string(1, c);
            Do({"keydown", key, "sleep", "0.3", "keyup", key, "sleep", "0.3"});
        }
    }
    void MouseTo(int x, int y) {
        Do({"mousemove", "--window", id_, std::to_string(x), std::to_string(y), "sleep", "0.3"});
    }
    void Click(int x, int y) {
        MouseTo(x, y);
        Do({"mousedown", "1", "sleep", "0.2", "mouseup", "1", "sleep", "0.2"});
    }
    bool Grab(Picture& pic) {
        return vtxtest::GrabWindow(xvfb_->Display(), id_, pic) && pic.w >= 800 && pic.h >= 600;
    }
    // Polls the window until holds, at most seconds; the last picture in pic.
    bool WaitFor(Picture& pic, const std::function<bool(const Picture&)>& holds, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do {
            if (Grab(pic) && holds(pic))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    bool WaitForLog(const std::string& text, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    void Keep(const Picture& pic, const std::string& name) {
        std::string ppm = "P6\n" + std::to_string(pic.w) + " " + std::to_string(pic.h) + "\n255\n";
        for (uint32_t p : pic.px) {
            ppm += static_cast<char>(Red(p));
            ppm += static_cast<char>(Green(p));
            ppm += static_cast<char>(Blue(p));
        }
        vtxtest::WriteFile(kept_ + "/" + name + ".ppm", ppm);
    }

    // The console's key until the console is shown (or gone).
    void ToggleConsole(bool open) {
        Picture pic;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (Grab(pic) && ConsoleOpen(pic) == open)
                return;
            Key("grave");
            if (WaitFor(
                    pic, [open](const Picture& p) { return ConsoleOpen(p) == open; }, 3))
                return;
        }
        Keep(pic, open ? "no_console" : "console_stays");
        FAIL() << "the console's key did not act\n" << Log();
    }
    // Opens the menu with "p" once the hangar level runs, unless it is open.
    void OpenMenu() {
        Picture pic;
        for (int attempt = 0; attempt < 6; ++attempt) {
            if (WaitFor(pic, PanelOpen, attempt == 0 ? 8 : 5))
                break;
            Key("p");
        }
        Keep(pic, "hangar_menu");
        ASSERT_TRUE(PanelOpen(pic)) << "the menu did not open in the hangar\n" << Log();
    }
    // The login page by the hangar's Skyroost Save button, a list button
    // whose place depends on the pages before it: each candidate is clicked
    // in turn, F1 leads back to the hangar page after a wrong one.
    void OpenLogin() {
        Picture pic;
        const std::vector<int> rows =
            skyroostRow_ > 0 ? std::vector<int>{skyroostRow_} : std::vector<int>{1, 2, 3, 4};
        for (int attempt = 0; attempt < 3; ++attempt) {
            for (int row : rows) {
                Click(kPanelX + 125, 260 + 30 * row + 9);
                if (WaitFor(pic, LoginPage, 4)) {
                    skyroostRow_ = row;
                    Keep(pic, "login");
                    return;
                }
                Key("F1");
                WaitFor(
                    pic, [](const Picture& p) { return PanelOpen(p) && !LoginPage(p); }, 4);
            }
        }
        Keep(pic, "no_login");
        FAIL() << "no login page\n" << Log();
    }
    // Save, and the log line of the submission's end.
    void ClickSave(const std::string& logLine) {
        const auto ends = [this]() {
            const std::string log = Log();
            int n = 0;
            for (size_t at = log.find("Online: score "); at != std::string::npos;
                 at = log.find("Online: score ", at + 1))
                ++n;
            return n;
        };
        const int before = ends();
        Picture pic;
        for (int attempt = 0; attempt < 3; ++attempt) {
            Click(kPanelX + 125, 449);
            // The submission holds the frame for at most its 10 s time limit;
            // a click is repeated only when none ended and the page stays.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (ends() == before && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (ends() != before || !Grab(pic) || !LoginPage(pic))
                break;
        }
        ASSERT_TRUE(WaitForLog(logLine, 5)) << Log();
    }

    static vtxtest::XvfbServer* xvfb_;
    static bool xvfbUp_, serverUp_;
    std::string base_, home_, user_, data_, work_, id_, kept_;
    std::future<vtxtest::ProcessResult> run_;
    int skyroostRow_ = 0;
};

vtxtest::XvfbServer* MenuOnlineRun::xvfb_ = nullptr;
bool MenuOnlineRun::xvfbUp_ = false;
bool MenuOnlineRun::serverUp_ = false;

TEST_F(MenuOnlineRun, SaveShowsTheRankAndAWrongPasswordTheError) {
    // 1. The save: a score given in the hangar, F10 saves slot 0 and quits.
    // A run whose typing lost a key under load is run again.
    const std::string save = user_ + "/saves/save_0.sav";
    vtxtest::ProcessResult r;
    for (int attempt = 0; attempt < 3 && !SaveHoldsScore(vtxtest::ReadFile(save), 4321);
         ++attempt) {
        Config("");
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(ToggleConsole(true));
        Type("setscore 4321");
        Key("Return");
        ASSERT_NO_FATAL_FAILURE(ToggleConsole(false));
        Key("F10");
        r = Finish();
        ASSERT_EQ(r.status, 0) << r.err << Log();
    }
    ASSERT_TRUE(SaveHoldsScore(vtxtest::ReadFile(save), 4321)) << Log();

    // 2. The game again on that save.
    Config("master_of_universe 1\n");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    ASSERT_NO_FATAL_FAILURE(OpenLogin());

    // Names without "h", the developer's shop key under master_of_universe.
    MouseTo(kPanelX + 125, 256);
    Type("ace");
    MouseTo(kPanelX + 125, 296);
    Type("zulu7");
    ASSERT_NO_FATAL_FAILURE(ClickSave("Online: score 4321 of 'ace' saved, rank 1.\n"));
    Picture saved;
    const bool shown = WaitFor(
        saved, [](const Picture& p) { return !LoginPage(p) && PositionText(p) > 80; }, 10);
    Keep(saved, "saved");
    EXPECT_TRUE(shown) << "no position lines on the saved page";
    EXPECT_TRUE(g_server->WaitForOutput("score ace Score 4321.000", 5000)) << g_server->Output();

    // 3. OK, the login page again, the password replaced by a wrong one.
    Picture pic;
    Click(kPanelX + 250 - 30, 600 - 35 + 8);
    ASSERT_TRUE(WaitFor(
        pic, [](const Picture& p) { return PositionText(p) < 10; }, 10));
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    MouseTo(kPanelX + 125, 296);
    Key("Delete");
    Type("wrong9");
    ASSERT_NO_FATAL_FAILURE(
        ClickSave("Online: score 4321 of 'ace' not saved: Incorrect Password.\n"));
    Picture error;
    const bool errorShown = WaitFor(
        error,
        [](const Picture& p) {
            return !LoginPage(p) && FirstLineText(p) > 40 && PositionText(p) < 10;
        },
        10);
    Keep(error, "error");
    EXPECT_TRUE(errorShown) << "no error line on the error page";

    Key("F10");
    r = Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = Log();
    EXPECT_NE(log.find("- Exit code: 0.\n"), std::string::npos) << log;
    EXPECT_EQ(vtxtest::ReadFile(home_ + "/.skyroost/name.conf"), "ace");
    for (const char* secret : {"zulu7", "wrong9"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(g_server->Output().find(secret), std::string::npos) << secret;
    }
}

} // namespace
