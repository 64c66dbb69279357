// The online score pages as a player uses them, on the game under its own
// Xvfb with the score server on 127.0.0.1, driven by xdotool. A first run
// makes the save: in the hangar the console's setscore gives the hero a
// score and F10 saves it to slot 0. The second run loads that slot: "p"
// opens the menu in the hangar, the Skyroost Save button the login page; a
// name and a password are typed with the mouse over each field, Save shows
// the saved page with rank 1; then a wrong password shows the error page.
// Each step presses once and waits for its effect: the page the log names,
// the submission's log line, what the window shows.
// Screenshots of each page are kept under test-artifacts/menu_online_run_test/.
// A save to a service that accepts and never answers ends by SIGTERM.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/text_utils.h"
#include "tests/support/game_run.h"
#include "tests/support/score_server.h"

#ifndef VTX_GAME_PROGRAM
#error "VTX_GAME_PROGRAM names the game's program"
#endif

namespace {

using Picture = vtxtest::WindowPicture;

constexpr int kPanelX = 550; // the open panel's left edge on the 800 x 600 screen

using vtxtest::Rgb;

// The pages' texts (255, 255, 200).
bool PaleYellow(Rgb p) {
    return p.r > 215 && p.g > 215 && p.b > 150 && p.b < 235;
}
bool Black(Rgb p) {
    return p.r < 8 && p.g < 8 && p.b < 8;
}
// The debug console's blue panel over the top left of the playfield.
bool ConsoleOpen(const Picture& p) {
    return p.Count(0, 0, 540, 300, [](Rgb c) { return c.b > 115 && c.b - c.r > 75; }) >
           540 * 300 / 2;
}
// The login page's two black field boxes (left of their centred texts).
bool LoginFields(const Picture& p) {
    return p.Count(kPanelX + 14, 250, kPanelX + 60, 263, Black) > 500 &&
           p.Count(kPanelX + 14, 290, kPanelX + 60, 303, Black) > 500;
}
// Text rows of the saved page's position lines (y 350 to 400).
int PositionText(const Picture& p) {
    return p.Count(kPanelX + 16, 348, kPanelX + 240, 402, PaleYellow);
}
// Text of the first line of the result pages (y 315).
int FirstLineText(const Picture& p) {
    return p.Count(kPanelX + 16, 313, kPanelX + 240, 332, PaleYellow);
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

// A listener on 127.0.0.1 that accepts connections and never answers: it
// counts the connections that sent it something (a TLS client's hello).
class SilentService {
public:
    SilentService() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(fd_, 16) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SilentService() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int fd : held_)
            close(fd);
        if (fd_ >= 0)
            close(fd_);
    }
    int Port() const { return port_; }
    int Spoken() const { return spoken_; }

private:
    void Serve() {
        while (!stop_) {
            std::vector<struct pollfd> p = {{fd_, POLLIN, 0}};
            for (int fd : held_)
                p.push_back({fd, POLLIN, 0});
            if (poll(p.data(), p.size(), 50) <= 0)
                continue;
            if (p[0].revents & POLLIN) {
                int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0)
                    held_.push_back(c);
            }
            for (size_t i = 1; i < p.size(); ++i) {
                if (!(p[i].revents & POLLIN))
                    continue;
                char buf[4096];
                if (recv(p[i].fd, buf, sizeof buf, MSG_DONTWAIT) > 0)
                    ++spoken_;
            }
        }
    }

    int fd_ = -1, port_ = 0;
    std::vector<int> held_; // kept open, never answered
    std::atomic<bool> stop_{false};
    std::atomic<int> spoken_{0};
    std::thread thread_;
};

vtxtest::TestCertificates* g_certs = nullptr;
vtxtest::ScoreServer* g_server = nullptr;
std::string g_serverDir;

class MenuOnlineRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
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
    }

    void SetUp() override {
        ASSERT_TRUE(serverUp_) << "no score server: " << g_server->Output();
        vtxtest::GameRunOptions o;
        o.program = VTX_GAME_PROGRAM;
        o.emptyWorkDir = true;
        game_.reset(new vtxtest::GameRun("menu_online_run_test", o));
        ASSERT_TRUE(game_->Ready());
    }
    void TearDown() override {
        vtxtest::WriteFile(game_->Artifacts() + "/game.log", Log());
        game_.reset();
    }

    std::string Log() const { return game_->Log(); }
    void Config(const std::string& extra, int port = 0, int timeoutSec = 10) {
        game_->Config("[MISC]\nstartup_wait 0\nwindowed 1\nGrab_Input 0\n" +
                      vtxtest::OnlineConfig("127.0.0.1", port ? port : g_server->DirectoryPort(),
                                            timeoutSec) +
                      "online_trust_file " + g_certs->caPem + "\n" +
                      "[DEBUG]\nstart_level DATA\\LEVEL\\HANGAR\\lvl.txt\n" + extra);
    }
    // Starts the game and waits for the hangar's menu, which opens by itself.
    void Start() {
        ASSERT_TRUE(game_->Start()) << Log();
        ASSERT_NE(game_->WaitLog("- Menu open.", 0, 120), std::string::npos)
            << "the menu did not open in the hangar\n"
            << Log();
    }
    int Quit() {
        EXPECT_TRUE(game_->Press(
            "F10", [this]() { return !game_->Running(); }, 90))
            << Log();
        const int code = game_->WaitExit();
        EXPECT_TRUE(game_->SanitizerClean()) << game_->Result().err;
        return code;
    }
    std::function<bool()> Says(const std::string& text) {
        const size_t from = game_->LogMark();
        return [this, text, from]() { return game_->Logged(text, from); };
    }
    // The console's key, once, until the console says it opened (or closed);
    // then its panel is waited for.
    void ToggleConsole(bool open) {
        ASSERT_TRUE(game_->Press("grave", Says(open ? "- Console opened." : "- Console closed.")))
            << "the console's key did not act\n"
            << Log();
        Picture pic;
        EXPECT_TRUE(game_->WaitPicture(
            pic, [open](const Picture& p) { return ConsoleOpen(p) == open; }, 20))
            << "the console's panel";
    }
    // The login page by the hangar's Skyroost Save button, the fourth of
    // its list (Start level, Load game, Save game, Skyroost Save, Options).
    void OpenLogin() {
        ASSERT_TRUE(
            game_->Click(kPanelX + 125, 260 + 30 * 3 + 9, Says("- Menu page 'online login'.")))
            << "no login page\n"
            << Log();
        Picture pic;
        EXPECT_TRUE(game_->WaitPicture(pic, LoginFields, 20)) << "no login fields";
        game_->Keep("login");
    }
    // Save, held until the submission's end is logged.
    void ClickSave(const std::string& logLine) {
        ASSERT_TRUE(game_->Click(kPanelX + 125, 449, Says("Online: score "), 1, 60)) << Log();
        ASSERT_NE(game_->WaitLog(logLine, 0, 5), std::string::npos) << Log();
    }

    static bool serverUp_;
    std::unique_ptr<vtxtest::GameRun> game_;
};

bool MenuOnlineRun::serverUp_ = false;

TEST_F(MenuOnlineRun, SaveShowsTheRankAndAWrongPasswordTheError) {
    // 1. The save: a score given in the hangar, F10 saves slot 0 and quits.
    const std::string save = game_->SavePath(0);
    Config("");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ToggleConsole(true));
    game_->Type("setscore 4321");
    ASSERT_TRUE(game_->Press("Return", Says("- Console command: setscore 4321."))) << Log();
    ASSERT_NO_FATAL_FAILURE(ToggleConsole(false));
    ASSERT_EQ(Quit(), 0) << game_->Result().err << Log();
    ASSERT_TRUE(SaveHoldsScore(vtxtest::ReadFile(save), 4321)) << Log();

    // 2. The game again on that save.
    Config("master_of_universe 1\n");
    ASSERT_NO_FATAL_FAILURE(Start());
    game_->Keep("hangar_menu");
    ASSERT_NO_FATAL_FAILURE(OpenLogin());

    // Names without "h", the developer's shop key under master_of_universe.
    game_->MoveTo(kPanelX + 125, 256);
    game_->Type("ace");
    game_->MoveTo(kPanelX + 125, 296);
    game_->Type("zulu7");
    size_t mark = game_->LogMark();
    ASSERT_NO_FATAL_FAILURE(ClickSave("Online: score 4321 of 'ace' saved, rank 1.\n"));
    EXPECT_NE(game_->WaitLog("- Menu page 'online saved'.", mark, 10), std::string::npos) << Log();
    Picture saved;
    const bool shown = game_->WaitPicture(
        saved, [](const Picture& p) { return !LoginFields(p) && PositionText(p) > 80; }, 20);
    game_->Keep("saved");
    EXPECT_TRUE(shown) << "no position lines on the saved page";
    EXPECT_TRUE(g_server->WaitForOutput("score ace Score 4321.000", 5000)) << g_server->Output();

    // 3. OK leads back to the hangar page; the login page again, the
    // password replaced by a wrong one.
    ASSERT_TRUE(game_->Click(kPanelX + 250 - 30, 600 - 35 + 8, Says("- Menu page 'hangar'.")))
        << Log();
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    game_->MoveTo(kPanelX + 125, 296);
    game_->Tap("Delete");
    game_->Type("wrong9");
    mark = game_->LogMark();
    ASSERT_NO_FATAL_FAILURE(
        ClickSave("Online: score 4321 of 'ace' not saved: Incorrect Password.\n"));
    EXPECT_NE(game_->WaitLog("- Menu page 'online error'.", mark, 10), std::string::npos) << Log();
    Picture error;
    const bool errorShown = game_->WaitPicture(
        error,
        [](const Picture& p) {
            return !LoginFields(p) && FirstLineText(p) > 40 && PositionText(p) < 10;
        },
        20);
    game_->Keep("error");
    EXPECT_TRUE(errorShown) << "no error line on the error page";

    EXPECT_EQ(Quit(), 0) << game_->Result().err;
    const std::string log = Log();
    EXPECT_NE(log.find("- Exit code: 0.\n"), std::string::npos) << log;
    EXPECT_EQ(vtxtest::ReadFile(game_->Home() + "/.skyroost/name.conf"), "ace");
    for (const char* secret : {"zulu7", "wrong9"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(g_server->Output().find(secret), std::string::npos) << secret;
    }
}

// A save to a service that accepts the connection and never answers, with
// the longest online_timeout: SIGTERM, or SIGINT, during the save ends the
// game through the usual shut-down, long before the timeout (the wait for
// the end stops only a hang).
TEST_F(MenuOnlineRun, ASignalEndsASaveToASilentService) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        if (signal != SIGTERM) {
            vtxtest::WriteFile(game_->Artifacts() + "/game_sigterm.log", Log());
            vtxtest::GameRunOptions o = game_->Options();
            game_.reset();
            game_.reset(new vtxtest::GameRun("menu_online_run_test", o));
            ASSERT_TRUE(game_->Ready());
        }
        SilentService silent;
        ASSERT_GT(silent.Port(), 0);
        Config("", silent.Port(), 9999);
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(OpenLogin());
        game_->MoveTo(kPanelX + 125, 256);
        game_->Type("ace");
        game_->MoveTo(kPanelX + 125, 296);
        game_->Type("zulu7");
        // Save: the game connects and waits for the service's answer.
        ASSERT_TRUE(game_->Click(
            kPanelX + 125, 449, [&silent]() { return silent.Spoken() > 0; }, 1, 60))
            << "the save never reached the service\n"
            << Log();
        const size_t mark = game_->LogMark();
        ASSERT_TRUE(game_->Signal(signal)) << "the game ended before the signal\n" << Log();
        const bool ended = game_->WaitLog("- Logging stopped.", mark, 60) != std::string::npos;
        ASSERT_TRUE(ended) << "the game did not end\n" << Log();
        EXPECT_EQ(game_->WaitExit(60), 0) << game_->Result().err;
        EXPECT_TRUE(game_->SanitizerClean()) << game_->Result().err;
        const std::string log = Log();
        EXPECT_NE(log.find("Online: the exchange with the score service was given up", mark),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("- Exit code: 0.\n", mark), std::string::npos) << log;
    }
}

} // namespace
