// The online score client against the score server on 127.0.0.1, and against
// a scripted service (in a thread of the test) for the failures the real one
// does not produce. Certificates are made by certtool for each run.

#include "frontend/skyroost_client.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/external_text.h"
#include "platform/platform_init.h"
#include "platform/platform_log.h"
#include "platform/profile.h"
#include "platform/tether_link.h"
#include "platform/tfp_gnutls.h"
#include "tests/support/score_client.h"
#include "tests/support/score_server.h"
#include "tests/support/test_env.h"
#include "vtxscores/score_store.h"

namespace {

using vtxtest::ScoreServer;
using vtxtest::TestCertificates;

// The suite's CA and server certificates. SetUpTestSuite makes them once and TearDownTestSuite
// deletes them. FakeService reads them too, so it can be started only from tests of the fixture
// below; the plain TEST cases run without them.
TestCertificates* g_certs = nullptr;

// The client keeps its connection, pending error, trust text and settings path in process-wide
// state, so the fixture resets the first three before a test and writes a new settings file
// whenever a port is configured. Server data lives under root_, which is new for each test.
class SkyroostClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_certs = new TestCertificates();
        std::string dir = vtxtest::MakeTempDir("skyroost_certs");
        // The three certificates differ in the names they carry: loopback has both the name and
        // the address, iponly just the address, other neither of them. CertificateMustNameTheHost
        // relies on these differences.
        bool ok = g_certs->Make(dir) &&
                  g_certs->MakeServer("loopback", {"localhost"}, {"127.0.0.1"}) &&
                  g_certs->MakeServer("iponly", {}, {"127.0.0.1"}) &&
                  g_certs->MakeServer("other", {"other.example"}, {});
        ASSERT_TRUE(ok) << "certtool failed";
    }
    static void TearDownTestSuite() {
        vtxtest::RemoveTree(g_certs->dir);
        delete g_certs;
        g_certs = nullptr;
    }

    void SetUp() override {
        root_ = vtxtest::MakeTempDir("skyroost_client");
        skyroost_disconnect();
        // Reading the error also clears it, so a code left by an earlier test cannot be taken for
        // this test's result.
        skyroost_take_error();
        // Some tests replace the trust text; setting the CA's again here keeps them independent of
        // their order.
        skyroost_set_encryption(g_certs->caText.c_str(), "");
    }
    void TearDown() override {
        // The client lets go of its connection before the server stops, and root_ goes last
        // because the server keeps its data there.
        skyroost_disconnect();
        server_.Stop();
        ProfileCacheFree();
        vtxtest::RemoveTree(root_);
    }

    // Starts the real server and points the client's settings at it.
    void StartServer(const std::vector<std::string>& extra = {},
                     const std::string& cert = "loopback", int timeoutSec = 10) {
        // The data directory is the same for each call within a test, so a second StartServer
        // finds the accounts and scores of the first.
        ASSERT_TRUE(server_.Start(g_certs->Cert(cert), g_certs->Key(cert), root_ + "/data", extra))
            << server_.Output();
        Configure(server_.DirectoryPort(), timeoutSec);
    }
    void Configure(int port, int timeoutSec) {
        // The counter gives each call its own file name, game1.cfg, then game2.cfg, so settings
        // cached from an earlier path are not mistaken for the new ones.
        static int n = 0;
        std::string cfg = root_ + "/game" + std::to_string(++n) + ".cfg";
        ASSERT_TRUE(vtxtest::WriteFile(cfg, vtxtest::OnlineConfig("127.0.0.1", port, timeoutSec)));
        snprintf(g_ConfigPath, sizeof g_ConfigPath, "%s", cfg.c_str());
    }

    // Returns the player's rank with 1 as the best, 0 when the score went up but no rank came
    // back, or -1 on failure, with the reason left for skyroost_take_error.
    int Submit(const char* name, const char* password, double score, int mode = 0) {
        return skyroost_submit_score("Vortaxe", name, password, "Score", score, mode);
    }

    std::string root_;
    ScoreServer server_;
};

TEST_F(SkyroostClientTest, UploadsAndRanksHigherScoresFirst) {
    StartServer();
    EXPECT_EQ(Submit("alice", "secret-a", 1234.0), 1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostNoError);
    // A submission opens its own connection and leaves none behind.
    EXPECT_EQ(skyroost_connected(), 0);
    EXPECT_EQ(Submit("bob", "secret-b", 800.0), 2);
    EXPECT_EQ(Submit("carol", "secret-c", 5000.0), 1);
    // bob's 900 replaces his 800 but stays below carol's 5000 and alice's 1234, hence rank 3.
    EXPECT_EQ(Submit("bob", "secret-b", 900.0), 3);

    {
        // The database is opened directly, beside the running server; the block closes it again
        // before the restart below.
        ScoreStore store;
        std::string why;
        ASSERT_TRUE(store.Open(root_ + "/data", &why)) << why;
        EXPECT_EQ(store.Score("Vortaxe", "Score", "alice").score, 1234.0);
        EXPECT_EQ(store.Score("Vortaxe", "Score", "bob").score, 900.0);
        // rfind with position 0 tests for a prefix: the stored hash must begin with the yescrypt
        // mark of crypt, which shows that the password was not stored as typed.
        EXPECT_EQ(store.FindAccount("alice").hash.rfind("$y$", 0), 0u);
    }
    // SQLite may still hold the newest rows in its write-ahead log, so both files are searched.
    std::string stored = vtxtest::ReadFile(root_ + "/data/scores.db") +
                         vtxtest::ReadFile(root_ + "/data/scores.db-wal");
    // Finding a name first proves that the files were really read; otherwise the searches for
    // passwords would pass on empty text.
    ASSERT_NE(stored.find("alice"), std::string::npos);
    for (const char* secret : {"secret-a", "secret-b", "secret-c"}) {
        EXPECT_EQ(stored.find(secret), std::string::npos);
        EXPECT_EQ(server_.Output().find(secret), std::string::npos);
    }

    // Scores and accounts survive a restart of the service.
    server_.Stop();
    StartServer();
    // The 1.0 does not replace alice's stored 1234, so she ranks second behind carol's 5000. The
    // next call shows that her password survived as well.
    EXPECT_EQ(Submit("alice", "secret-a", 1.0), 2);
    EXPECT_EQ(Submit("alice", "wrong", 1.0), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostIncorrectPassword);
}

TEST_F(SkyroostClientTest, TrustTextFromTheTrustFileSetting) {
    StartServer();
    std::string cfg = vtxtest::ReadFile(g_ConfigPath);
    std::string withTrust = root_ + "/trust.cfg";
    ASSERT_TRUE(vtxtest::WriteFile(withTrust, cfg + "online_trust_file " + g_certs->caPem + "\n"));
    snprintf(g_ConfigPath, sizeof g_ConfigPath, "%s", withTrust.c_str());
    std::string trust = SkyroostReadTrustText();
    EXPECT_EQ(trust, g_certs->caText);
    // SetUp has already set the same CA text, so it is replaced by the text read from the file
    // before the upload that proves it usable.
    skyroost_set_encryption(trust.c_str(), "");
    EXPECT_EQ(Submit("mia", "pw", 3.0), 1);

    ASSERT_TRUE(vtxtest::WriteFile(withTrust, cfg + "online_trust_file " + root_ + "/none.pem\n"));
    // The settings file was rewritten under the same path, so the cached copy must be dropped or
    // the old trust file would still be found. A trust file that does not exist reads as empty
    // text.
    ProfileCacheFree();
    EXPECT_EQ(SkyroostReadTrustText(), "");
}

TEST_F(SkyroostClientTest, UploadsOnlyABetterScore) {
    StartServer();
    ASSERT_EQ(Submit("dave", "pw", 1000.0), 1);
    // The cases build on each other, starting from a stored 1000. Mode 0 uploads only a higher
    // score, so 1001 is stored. Mode 1 uploads only a lower one: 1002 is refused and 1000.5 is
    // stored. Mode 7 then refuses the equal 1000.5 and takes the higher 1400.
    struct Case {
        double score;
        int mode;
        bool uploads;
    } cases[] = {{999.0, 0, false}, {1000.0, 0, false}, {1001.0, 0, true}, {1002.0, 1, false},
                 {1000.5, 1, true}, {1000.5, 7, false}, {1400.0, 7, true}};
    for (const Case& c : cases) {
        // The server's output only grows, so remembering its length isolates what this case added.
        // The rank cannot tell the cases apart: dave is the only player and is always first.
        size_t before = server_.Output().size();
        EXPECT_EQ(Submit("dave", "pw", c.score, c.mode), 1) << c.score;
        std::string added = server_.Output().substr(before);
        EXPECT_EQ(added.find("score dave") != std::string::npos, c.uploads)
            << c.score << " mode " << c.mode << ": " << added;
    }
    ScoreStore store;
    std::string why;
    ASSERT_TRUE(store.Open(root_ + "/data", &why)) << why;
    EXPECT_EQ(store.Score("Vortaxe", "Score", "dave").score, 1400.0);
}

TEST_F(SkyroostClientTest, ErrorsBeforeAnyConnection) {
    Configure(1, 2); // nothing listens there; none of these may get that far
    // The fields are checked in the order game, name, password, and each has its own code. Null
    // and empty count alike for game and password.
    struct Case {
        const char *game, *name, *password;
        int error;
    } cases[] = {{"", "n", "p", kSkyroostServerUnknown},
                 {nullptr, "n", "p", kSkyroostServerUnknown},
                 {"Vortaxe", "", "p", kSkyroostInvalidUsername},
                 {"Vortaxe", "n", "", kSkyroostIncorrectPassword},
                 {"Vortaxe", "n", nullptr, kSkyroostIncorrectPassword},
                 {"Vortaxe", "serveronly", "", kSkyroostIncorrectPassword}};
    for (const Case& c : cases) {
        EXPECT_EQ(skyroost_connect(c.game, c.name, c.password, nullptr, nullptr), -1);
        EXPECT_EQ(skyroost_take_error(), c.error) << (c.name ? c.name : "(null)");
    }
    // The last code was taken in the loop, so a second read gives none.
    EXPECT_EQ(skyroost_take_error(), kSkyroostNoError);
    // Valid arguments do reach the dead port and give a different code, which shows that the cases
    // above were refused before a connection was tried.
    EXPECT_EQ(skyroost_connect("Vortaxe", "n", "p", nullptr, nullptr), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostConnectionFailed);
}

TEST_F(SkyroostClientTest, LobbyRefusalsGiveTheirCodes) {
    struct Case {
        std::vector<std::string> options;
        const char* game;
        int error;
    } cases[] = {{{}, "Elsewhere", kSkyroostServerUnknown},
                 {{"--lobby-version", "2.0"}, "Vortaxe", kSkyroostBadLobbyVersion},
                 {{"--max-users", "0"}, "Vortaxe", kSkyroostLobbyFull},
                 {{"--closed"}, "Vortaxe", kSkyroostLobbyClosed}};
    // Each case needs a server started with its own options, so the one before must be stopped
    // first. The missing login line shows that the refusal came before the player was logged in.
    for (const Case& c : cases) {
        StartServer(c.options);
        EXPECT_EQ(skyroost_submit_score(c.game, "erin", "pw", "Score", 10.0, 0), -1);
        EXPECT_EQ(skyroost_take_error(), c.error) << c.options.size();
        EXPECT_EQ(server_.Output().find("login erin"), std::string::npos);
        server_.Stop();
    }
}

// The service's guards refuse a login with a reason the player reads: the
// texts of the bundle, the wait filled in.
TEST_F(SkyroostClientTest, GuardRefusalsReachThePlayerAsTheirTexts) {
    // skyroost_error_text takes its wording from the loaded bundle, so the bundle must be in place
    // before the texts are compared.
    ASSERT_EQ(LoadExternalStrings((vtxtest::SourceDir() + "/data/defs/text_en.txt").c_str()), 0);
    // Opens a bare lobby connection without logging in, so that a block can hold a place at the
    // server while Submit tries to get in.
    auto connectFrom127 = [this](vtxtest::ScoreClient& c) {
        return c.Connect(server_.LobbyPort(), g_certs->caText, "127.0.0.1", 10000);
    };
    {
        // Another connection from this address has not logged in yet.
        StartServer({"--per-address", "1"});
        vtxtest::ScoreClient waiting;
        ASSERT_TRUE(connectFrom127(waiting));
        EXPECT_EQ(Submit("judy", "pw", 10.0), -1);
        EXPECT_STREQ(skyroost_error_text(skyroost_take_error()),
                     "Too many connections from your address, try again later");
        waiting.Close();
        server_.Stop();
    }
    {
        // Every connection the service holds is a player's.
        StartServer({"--max-connections", "1"});
        vtxtest::ScoreClient player;
        ASSERT_TRUE(connectFrom127(player));
        // Here the one place is held by a player who has logged in, and the refusal reads as a
        // full lobby; in the block above the connection was still waiting to log in.
        ASSERT_EQ(player.Login("kim", "pw", 10000).kind, kTetherFrameLoginOk);
        EXPECT_EQ(Submit("judy", "pw", 10.0), -1);
        EXPECT_STREQ(skyroost_error_text(skyroost_take_error()), "Lobby Full");
        server_.Stop();
    }
    {
        StartServer({"--guess-free", "1", "--guess-delay", "30000"});
        // The first submission creates the account with its password. The wrong guess after it is
        // answered as an ordinary wrong password but starts the delay, so the third call is
        // refused although its password is right.
        EXPECT_EQ(Submit("judy", "pw", 10.0), 1);
        // Taken before the guess is sent, so the measured time is never shorter than what the
        // server counted. That makes 30 minus it a sure lower bound: with 0.4 s measured the wait
        // must be at least 29.6, which in whole seconds is 30.
        const auto guessed = std::chrono::steady_clock::now();
        EXPECT_EQ(Submit("judy", "guess", 10.0), -1);
        EXPECT_STREQ(skyroost_error_text(skyroost_take_error()), "Incorrect Password");
        EXPECT_EQ(Submit("judy", "pw", 10.0), -1);
        const double since =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - guessed).count();
        EXPECT_EQ(skyroost_take_error(), kSkyroostTooManyWrongPasswords);
        // The 30 s delay less what passed since the guess that set it, rounded up.
        int wait = SkyroostRetrySeconds();
        EXPECT_GE(wait, 30.0 - since) << since << " s";
        EXPECT_LE(wait, 30);
        EXPECT_EQ(std::string(skyroost_error_text(kSkyroostTooManyWrongPasswords)),
                  "Too many wrong passwords, try again in " + std::to_string(wait) + " s");
        server_.Stop();
    }
    // The bundle is global, so it is released here and later tests start without it.
    FreeExternalStrings();
}

TEST_F(SkyroostClientTest, SecondConnectionAndNameInUse) {
    StartServer();
    ASSERT_EQ(skyroost_connect("Vortaxe", "frank", "pw", nullptr, nullptr), 0);
    int first = skyroost_my_id();
    // The refusal must leave the first connection untouched, which the unchanged id confirms.
    EXPECT_EQ(skyroost_connect("Vortaxe", "grace", "pw", nullptr, nullptr), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostAlreadyConnected);
    EXPECT_EQ(skyroost_connected(), 1);
    EXPECT_EQ(skyroost_my_id(), first);

    // frank is still logged in through the first connection.
    tether_lobbyclient* held = g_SkyroostClient;
    // Hiding the open connection makes the client believe it has none, so Submit opens a second
    // one and the server, not the client, has to refuse the name.
    g_SkyroostClient = nullptr;
    EXPECT_EQ(Submit("frank", "pw", 5.0), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostUserConnected);
    // The pointer must be put back before skyroost_disconnect, or the first connection would stay
    // open and frank would remain logged in.
    g_SkyroostClient = held;
    skyroost_disconnect();
    EXPECT_EQ(Submit("frank", "pw", 5.0), 1);
}

TEST_F(SkyroostClientTest, CertificateMustNameTheHost) {
    // The directory (127.0.0.1) is in the certificate, the lobby's name is not.
    StartServer({"--lobby-host", "localhost"}, "iponly");
    EXPECT_EQ(Submit("heidi", "pw", 10.0), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostConnectionFailed);
    server_.Stop();
    StartServer({}, "other");
    EXPECT_EQ(Submit("heidi", "pw", 10.0), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostConnectionFailed);
    EXPECT_EQ(server_.Output().find("login"), std::string::npos) << server_.Output();

    // A trust text that is not the CA's.
    server_.Stop();
    StartServer();
    // The server now has a matching certificate again; only the trust text is wrong, being a
    // server's certificate in place of the CA's.
    skyroost_set_encryption(vtxtest::ReadFile(g_certs->Cert("other")).c_str(), "");
    EXPECT_EQ(Submit("heidi", "pw", 10.0), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostConnectionFailed);
    EXPECT_EQ(server_.Output().find("login"), std::string::npos) << server_.Output();
}

// A service that logs everybody in and then follows a script.
class FakeService {
public:
    enum Script {
        kDirectoryAnswer, // answers the directory with `answer`
        kDirectorySilent, // never answers the directory
        kSilentAfterLogin,
        kCloseOnFirstRequest,
        kCloseOnRank, // answers scores, ends the connection at the rank request
    };
    // An empty answer stands for the service's own lobby, whose port is known only after Start has
    // opened it.
    FakeService(Script script, const std::string& answer = "") : script_(script), answer_(answer) {}
    ~FakeService() { Stop(); }

    bool Start() {
        std::string why;
        if (!creds_.Load(g_certs->Cert("loopback"), g_certs->Key("loopback"), &why))
            return false;
        // Port 0 lets the system pick a free port, which is returned through the pointer. If
        // either listener fails, the other is closed later by Stop.
        dirFd_ = TetherListen("127.0.0.1", 0, &dirPort_, &why);
        lobbyFd_ = TetherListen("127.0.0.1", 0, &lobbyPort_, &why);
        if (dirFd_ < 0 || lobbyFd_ < 0)
            return false;
        if (answer_.empty())
            answer_ = "127.0.0.1:" + std::to_string(lobbyPort_);
        // The thread starts last because it reads the descriptors, credentials and answer without
        // a lock; none of them may change until it is joined.
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    void Stop() {
        // The thread must have ended before the listeners are closed, since it polls them. A
        // second call does no harm: the thread is no longer joinable and the descriptors are -1.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int fd : {dirFd_, lobbyFd_})
            if (fd >= 0)
                close(fd);
        dirFd_ = lobbyFd_ = -1;
    }
    int DirectoryPort() const { return dirPort_; }
    // Counted by the service thread and read by the test, hence atomic.
    std::atomic<int> requests{0};

private:
    void Run() {
        // The flag beside each link is true for a lobby connection and false for a directory one.
        std::vector<std::pair<std::unique_ptr<TetherLink>, bool>> links;
        // A limit of 60 s ends the thread even if Stop is never reached.
        int64_t end = TetherNowMs() + 60000;
        while (!stop_ && TetherNowMs() < end) {
            // Rebuilt each round because links come and go. The two listeners stay in front, so
            // index 1 below means the lobby.
            std::vector<struct pollfd> fds = {{dirFd_, POLLIN, 0}, {lobbyFd_, POLLIN, 0}};
            for (auto& l : links)
                fds.push_back({l.first->Fd(), POLLIN, 0});
            // The 20 ms limit lets the loop notice stop_ while nothing arrives. The links are
            // served after each wait, whether or not poll reported them.
            poll(fds.data(), fds.size(), 20);
            for (int i = 0; i < 2; ++i)
                if (fds[i].revents)
                    if (auto l = TetherLink::Accept(fds[i].fd, creds_))
                        links.emplace_back(std::move(l), i == 1);
            for (auto& l : links)
                Serve(*l.first, l.second);
            // Erasing moves the next link into position i, so the index advances only when a link
            // is kept. The casts to void give both branches of the conditional the same type.
            for (size_t i = 0; i < links.size();)
                links[i].first->Fd() < 0 ? (void)links.erase(links.begin() + i) : (void)++i;
        }
    }
    void Serve(TetherLink& link, bool lobby) {
        link.Pump();
        TetherFrame f;
        // One Pump may bring in several frames, so they are taken until none is left. The login
        // branch accepts whatever name and password it is given.
        while (link.Ready() && link.Next(f)) {
            if (!lobby) {
                if (script_ != kDirectorySilent)
                    link.Send(kTetherFrameData, answer_, 2000);
            } else if (f.kind == kTetherFrameLogin) {
                TetherRecord ok;
                ok.id = 7;
                link.Send(kTetherFrameLoginOk, TetherEncodeRecord(ok), 2000);
            } else if (f.kind == kTetherFrameUser && f.payload.size() >= 8) {
                // Counted before the script decides, so a request that is ignored or answered by
                // closing still shows in the total.
                ++requests;
                // The message type is the first 32-bit number of the payload; the size check above
                // keeps this read inside it.
                uint32_t type =
                    TetherGetU32(reinterpret_cast<const unsigned char*>(f.payload.data()));
                if (script_ == kSilentAfterLogin)
                    continue;
                if (script_ == kCloseOnFirstRequest || (script_ == kCloseOnRank && type == 4)) {
                    // Run drops the closed link after this round; returning at once avoids reading
                    // frames from it.
                    link.Close();
                    return;
                }
                if (type == 3 || type == 1) {
                    // The reply reports a score of 0.000, so a submitted 10.0 counts as better and
                    // the client goes on to upload it and ask for the rank.
                    std::string p;
                    TetherPutU32(p, 3);
                    TetherPutU32(p, 0);
                    TetherPutU32(p, 5);
                    TetherRecord r;
                    r.strings = {p + "Score" + "0.000"};
                    link.Send(kTetherFrameUser, TetherEncodeRecord(r), 2000);
                }
            }
        }
    }

    Script script_;
    std::string answer_;
    TetherServerCredentials creds_;
    int dirFd_ = -1, lobbyFd_ = -1, dirPort_ = 0, lobbyPort_ = 0;
    // Set by the test's thread and read by the service's.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(SkyroostClientTest, DirectoryAnswersThatAreNotAHostAndPort) {
    for (std::string answer : std::vector<std::string>{
             "no-colon", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:12a", ":5123",
             "127.0.0.1:+5123", std::string(260, 'h') + ":5123"}) {
        // A new service for each answer; its destructor joins the thread and closes the ports at
        // the end of the round.
        FakeService fake(FakeService::kDirectoryAnswer, answer);
        ASSERT_TRUE(fake.Start());
        Configure(fake.DirectoryPort(), 5);
        EXPECT_EQ(Submit("ivan", "pw", 1.0), -1) << answer;
        EXPECT_EQ(skyroost_take_error(), kSkyroostServerUnknown) << answer;
    }
}

// Calls the splitting function directly and needs no server or certificates. Cutting at the last
// colon keeps an IPv6 host whole: fe80::1:2:5123 gives fe80::1:2 and port 5123. Ports run from 1
// to 65535 in plain digits, and a host may have at most 252 characters.
TEST(SkyroostDirectoryAnswer, SplitsAtTheLastColon) {
    struct Case {
        std::string answer, host;
        int port; // 0: refused
    } cases[] = {{"scores.example:5123", "scores.example", 5123},
                 {"fe80::1:2:5123", "fe80::1:2", 5123},
                 {"h:1", "h", 1},
                 {"h:65535", "h", 65535},
                 {"h:65536", "", 0},
                 {"h:0", "", 0},
                 {"h:", "", 0},
                 {":80", "", 0},
                 {"h:-1", "", 0},
                 {"h: 80", "", 0},
                 {"h:0080", "h", 80},
                 {"nocolon", "", 0},
                 {std::string(252, 'h') + ":123", std::string(252, 'h'), 123},
                 {std::string(253, 'h') + ":123", "", 0}};
    for (const Case& c : cases) {
        std::string host = "unset";
        int port = -1;
        bool ok = SkyroostSplitDirectoryAnswer(c.answer, host, port);
        EXPECT_EQ(ok, c.port != 0) << c.answer;
        // The outputs are compared only after success; what a refusal leaves in them is not
        // tested.
        if (ok && c.port) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST_F(SkyroostClientTest, RankWaitThatEndsGivesRankZero) {
    FakeService fake(FakeService::kCloseOnRank);
    ASSERT_TRUE(fake.Start());
    Configure(fake.DirectoryPort(), 5);
    // The score had already been uploaded when the connection ended, so the result is 0 without an
    // error and not -1.
    EXPECT_EQ(Submit("judy", "pw", 10.0), 0);
    EXPECT_EQ(skyroost_take_error(), kSkyroostNoError);
    EXPECT_EQ(fake.requests.load(), 3); // score, upload, rank
}

TEST_F(SkyroostClientTest, SilenceAndLossEndWithConnectionFailed) {
    // A silent directory is never asked for a lobby, so no user message arrives. The other two
    // scripts let the login through and fail at the first score request.
    struct Case {
        FakeService::Script script;
        int requests; // user messages the service saw
    } cases[] = {{FakeService::kDirectorySilent, 0},
                 {FakeService::kSilentAfterLogin, 1},
                 {FakeService::kCloseOnFirstRequest, 1}};
    for (const Case& c : cases) {
        FakeService fake(c.script);
        ASSERT_TRUE(fake.Start());
        Configure(fake.DirectoryPort(), 2);
        // A wait that ignored online_timeout would not end (the test's
        // timeout stops it).
        EXPECT_EQ(Submit("kim", "pw", 10.0), -1) << c.script;
        EXPECT_EQ(skyroost_take_error(), kSkyroostConnectionFailed) << c.script;
        EXPECT_EQ(fake.requests.load(), c.requests);
        EXPECT_EQ(skyroost_connected(), 0);
    }
}

TEST_F(SkyroostClientTest, ServerKilledMidWait) {
    StartServer({}, "loopback", 3);
    ASSERT_EQ(skyroost_connect("Vortaxe", "leo", "pw", nullptr, nullptr), 0);
    server_.Kill();
    auto start = std::chrono::steady_clock::now();
    skyroost_request_score(0, "Score");
    skyroost_event* e = nullptr;
    // The loop takes and frees events until the client notices the loss. The 10 s limit, well
    // above the configured 3 s, turns a missed loss into a failed check and not an endless wait.
    while (skyroost_connected() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        if ((e = skyroost_next_event()))
            skyroost_free_event(e);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(skyroost_connected(), 0);
    skyroost_disconnect();
    // A submission against the dead service fails the same way.
    EXPECT_EQ(Submit("leo", "pw", 1.0), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostConnectionFailed);
}

// Without the TLS library the Save fails as a lost connection does, and the
// log says why. Runs in a fresh copy of this program, where nothing has
// loaded the library yet.
std::string g_platformErrors;

TEST_F(SkyroostClientTest, WithoutGnuTlsTheSaveFailsAndSaysWhy) {
    // The parent has no variable set: it starts the copy, checks its result and returns. The copy
    // has it set and runs the part below.
    if (!getenv("VTX_SKYROOST_TLS_CHILD")) {
        char self[4096];
        // readlink adds no terminator, so one byte is kept free for it.
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        self[n] = '\0';
        vtxtest::ProcessResult r = vtxtest::RunProcess(
            {self, "--gtest_filter=SkyroostClientTest.WithoutGnuTlsTheSaveFailsAndSaysWhy"},
            {"VTX_SKYROOST_TLS_CHILD=1"}, "", 120);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // The exit status is not enough, because a filter that matches no test also ends with
        // success.
        EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
        return;
    }
    // The replacement name matters only if the library has not been loaded yet, which is why this
    // part needs a fresh process.
    ASSERT_FALSE(tfp_gnutls_loaded());
    tfp_gnutls_set_library("libgnutls-missing.so.30");
    PlatformLogHooks saved = g_PlatformLogHooks;
    // The hook is given a lambda without captures, so the lines are collected in a global string.
    g_PlatformLogHooks.error = [](const char* line) {
        g_platformErrors += std::string(line) + "\n";
    };
    StartServer();
    EXPECT_EQ(Submit("erin", "pw", 5.0), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostConnectionFailed);
    EXPECT_EQ(Submit("erin", "pw", 5.0), -1); // tried once, refused at once after
    g_PlatformLogHooks = saved;
    EXPECT_FALSE(tfp_gnutls_loaded());
    EXPECT_NE(g_platformErrors.find("TLS: cannot load libgnutls-missing.so.30"), std::string::npos)
        << g_platformErrors;
    // Two failed submissions but one logged line: the load is not tried or reported a second time.
    EXPECT_EQ(std::count(g_platformErrors.begin(), g_platformErrors.end(), '\n'), 1)
        << g_platformErrors;
    EXPECT_EQ(server_.Output().find("login erin"), std::string::npos);
}

TEST_F(SkyroostClientTest, ServerOnlyConnection) {
    StartServer();
    // This call takes no name or password; the client makes up both, with a name that begins with
    // serveronly.
    ASSERT_EQ(skyroost_connect_server("Vortaxe", nullptr, nullptr), 0);
    EXPECT_EQ(skyroost_connected(), 1);
    size_t at = server_.Output().find("login serveronly");
    EXPECT_NE(at, std::string::npos) << server_.Output();
    skyroost_disconnect();
    // Each connection logs in under a new name with a new password.
    ASSERT_EQ(skyroost_connect_server("Vortaxe", nullptr, nullptr), 0);
    skyroost_disconnect();
    std::vector<std::string> names;
    std::string out = server_.Output();
    // Collects the generated names from the server's log. The 6 is the length of "login ", so each
    // name runs from there to the next space.
    for (size_t at = out.find("login serveronly"); at != std::string::npos;
         at = out.find("login serveronly", at + 1))
        names.push_back(out.substr(at + 6, out.find(' ', at + 6) - at - 6));
    ASSERT_EQ(names.size(), 2u) << out;
    EXPECT_NE(names[0], names[1]);
    ScoreStore store;
    std::string why;
    ASSERT_TRUE(store.Open(root_ + "/data", &why)) << why;
    for (const auto& name : names)
        EXPECT_TRUE(store.FindAccount(name).exists) << name;
}

} // namespace

// The name file. Each case runs in a child copy of this program whose user
// database (nss_wrapper) gives a throw-away home, so the real home is never
// touched; the parent prepares the home and checks the files afterwards.
namespace {

bool InNameChild() {
    return getenv("VTX_SKYROOST_CHILD") != nullptr;
}

// Gives an empty string if the link cannot be read.
std::string SelfExe() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// What the child's user database says about the current user: an entry with the fake home, no
// entry at all, or an entry whose home field is empty.
enum class UserEntry { kHome, kNone, kEmptyHome };

struct NameCase {
    const char* test;
    UserEntry entry;
    std::string before; // name.conf before the run; empty: none
};

// Runs SkyroostNameChild.<test> in a child; the home's path is returned.
void RunNameChild(const NameCase& c, std::string& home, std::string& elsewhere) {
    home = vtxtest::MakeFakeHome("skyroost_name");
    // The path is not created here, so if it exists after the run, the client followed HOME to it.
    elsewhere = vtxtest::MakeTempDir("skyroost_elsewhere") + "/home";
    std::vector<std::string> env = vtxtest::FakeUserEnv(home);
    // Overwrites the user database for two of the kinds, which must happen before the child starts
    // and reads it.
    std::string passwd = home + ".passwd";
    if (c.entry == UserEntry::kNone)
        vtxtest::WriteFile(passwd, "someone:x:54321:54321::/nonexistent:/bin/sh\n");
    else if (c.entry == UserEntry::kEmptyHome)
        vtxtest::WriteFile(passwd, "vtxtest:x:" + std::to_string(getuid()) + ":" +
                                       std::to_string(getgid()) + "::" + ":/bin/sh\n");
    // HOME counts only when the user database has no entry.
    env.push_back("HOME=" + (c.entry == UserEntry::kNone ? home : elsewhere));
    env.push_back("VTX_SKYROOST_CHILD=1");
    env.push_back("VTX_SKYROOST_HOME=" + home);
    // An earlier run is imitated by putting the name file in place beforehand. With an empty text
    // not even the directory is made, so the client has to create it.
    if (!c.before.empty()) {
        mkdir((home + "/.skyroost").c_str(), 0700);
        ASSERT_TRUE(vtxtest::WriteFile(home + "/.skyroost/name.conf", c.before));
    }
    vtxtest::ProcessResult r = vtxtest::RunProcess(
        {SelfExe(), std::string("--gtest_filter=SkyroostNameChild.") + c.test}, env, home, 60);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

void RemoveNameDirs(const std::string& home, const std::string& elsewhere) {
    // Both paths end in a component inside a temporary directory, so the parent directory is
    // removed. That also takes the passwd file that lies beside the home.
    vtxtest::RemoveTree(home.substr(0, home.rfind('/')));
    vtxtest::RemoveTree(elsewhere.substr(0, elsewhere.rfind('/')));
}

// The child refuses to run unless the user database gives the fake home.
std::string ChildHome() {
    // Accepts three situations, one for each UserEntry kind: the entry names the fake home, the
    // entry has no home, or there is no entry and HOME is the fake one. Otherwise the result is
    // empty and the child's first check stops it before a name is read or written.
    const char* h = getenv("VTX_SKYROOST_HOME");
    struct passwd* pw = getpwuid(geteuid());
    std::string home = h ? h : "";
    bool fake = !home.empty() && ((pw && home == pw->pw_dir) || (pw && !pw->pw_dir[0]) ||
                                  (!pw && home == getenv("HOME")));
    return fake ? home : "";
}

TEST(SkyroostNameFile, WrittenAndRead) {
    std::string home, elsewhere;
    RunNameChild({"WriteThenRead", UserEntry::kHome, ""}, home, elsewhere);
    struct stat st;
    ASSERT_EQ(stat((home + "/.skyroost").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The child's last call set 200 characters, of which 159 are kept; the parent checks here that
    // the file holds the same cut text.
    EXPECT_EQ(vtxtest::ReadFile(home + "/.skyroost/name.conf"), std::string(159, 'x'));
    // HOME pointed there, but the user's entry takes precedence.
    EXPECT_FALSE(vtxtest::FileExists(elsewhere));
    RemoveNameDirs(home, elsewhere);
}

TEST(SkyroostNameFile, ReadFromAnEarlierRun) {
    // Only the first line counts, without its CR or LF, and reading keeps at most 127 characters,
    // fewer than the 159 kept when a name is set.
    struct Case {
        std::string before, name;
    } cases[] = {{"ace\r\nsecond\n", "ace"},
                 {"ace", "ace"},
                 {"\n", ""},
                 {std::string(200, 'y'), std::string(127, 'y')}};
    for (const Case& c : cases) {
        std::string home, elsewhere;
        // The expected name travels to the child in the environment, and is removed afterwards so
        // that it does not reach later children.
        setenv("VTX_SKYROOST_EXPECT", c.name.c_str(), 1);
        RunNameChild({"ReadsExpected", UserEntry::kHome, c.before}, home, elsewhere);
        unsetenv("VTX_SKYROOST_EXPECT");
        RemoveNameDirs(home, elsewhere);
    }
}

TEST(SkyroostNameFile, HomeOnlyWithoutAUserEntry) {
    std::string home, elsewhere;
    RunNameChild({"WriteThenRead", UserEntry::kNone, ""}, home, elsewhere);
    EXPECT_EQ(vtxtest::ReadFile(home + "/.skyroost/name.conf"), std::string(159, 'x'));
    RemoveNameDirs(home, elsewhere);
    // An entry with an empty home does not fall back to HOME: nothing may appear in either place.
    RunNameChild({"NoHomeNoName", UserEntry::kEmptyHome, ""}, home, elsewhere);
    EXPECT_FALSE(vtxtest::FileExists(home + "/.skyroost"));
    EXPECT_FALSE(vtxtest::FileExists(elsewhere));
    RemoveNameDirs(home, elsewhere);
}

void WriteThenReadBody() {
    ASSERT_FALSE(ChildHome().empty()) << "not the throw-away home; not touching it";
    ASSERT_NE(skyroost_get_name(), nullptr);
    // No file exists yet, so the name is empty but not null; null is the answer when there is no
    // home, as in NoHomeNoNameBody.
    EXPECT_STREQ(skyroost_get_name(), "");
    EXPECT_EQ(skyroost_set_name("pilot one"), 0);
    EXPECT_EQ(vtxtest::ReadFile(ChildHome() + "/.skyroost/name.conf"), "pilot one");
    EXPECT_STREQ(skyroost_get_name(), "pilot one");
    // This must stay the last name set, because the parent looks for it in the file after the
    // child has ended.
    EXPECT_EQ(skyroost_set_name(std::string(200, 'x').c_str()), 0);
    EXPECT_EQ(std::string(skyroost_get_name()), std::string(159, 'x'));
}

void ReadsExpectedBody() {
    ASSERT_FALSE(ChildHome().empty()) << "not the throw-away home; not touching it";
    const char* want = getenv("VTX_SKYROOST_EXPECT");
    ASSERT_NE(skyroost_get_name(), nullptr);
    EXPECT_EQ(std::string(skyroost_get_name()), want ? want : "");
}

void NoHomeNoNameBody() {
    ASSERT_FALSE(ChildHome().empty()) << "not the throw-away home; not touching it";
    EXPECT_EQ(skyroost_get_name(), nullptr);
    // Setting a name reports success even with nowhere to store it, and the name read back is
    // still null.
    EXPECT_EQ(skyroost_set_name("someone"), 0);
    EXPECT_EQ(skyroost_name_file("someone", 1), nullptr);
    EXPECT_EQ(skyroost_get_name(), nullptr);
}

// The child halves are registered only inside the child, so that the
// ordinary test list holds just the parents.
class NameChildTest : public ::testing::Test {
public:
    // Wraps a plain function as a test, so that the child bodies can be registered at run time
    // without the TEST macro.
    explicit NameChildTest(void (*body)()) : body_(body) {}
    void TestBody() override { body_(); }

private:
    void (*body_)();
};

// The initialiser runs before main, and so before the tests are run, which is when GoogleTest has
// to know them. The value itself only gives the lambda a reason to run.
const bool kNameChildrenRegistered = [] {
    struct {
        const char* name;
        void (*body)();
    } children[] = {{"WriteThenRead", WriteThenReadBody},
                    {"ReadsExpected", ReadsExpectedBody},
                    {"NoHomeNoName", NoHomeNoNameBody}};
    // Each factory captures its entry by value because the array is gone once the initialiser
    // returns, while GoogleTest calls the factory later and deletes the test object it gets.
    if (InNameChild())
        for (const auto& c : children)
            ::testing::RegisterTest(
                "SkyroostNameChild", c.name, nullptr, nullptr, __FILE__, __LINE__,
                [c]() -> ::testing::Test* { return new NameChildTest(c.body); });
    return true;
}();

} // namespace
