// The score service on loopback under hostile clients: what they do must not
// keep a good client (at 127.0.0.1) from being served. The tests assert what
// the load of the machine cannot change: that she is answered, what was
// closed and what was kept, the order in which the service took things up;
// a wait ends only at a generous timeout that stops a hang (a service that
// waits on a hostile client waits for a login deadline set longer than that
// timeout, or for ever). How long she takes is the benchmark's
// (bench/score_service_bench.cpp). Attackers come from other loopback
// addresses so that the per-address cap leaves the good client be.
#include "vtxscores/score_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/score_client.h"
#include "tests/support/score_server.h"
#include "tests/support/test_env.h"
#include "vtxscores/score_store.h"

namespace {

constexpr int kTimeoutMs = 20000;

std::string Loopback(int n) {
    return "127.0.0." + std::to_string(2 + n % 249);
}

// A plain TCP connection from source to 127.0.0.1:port that sends nothing.
int RawConnect(const std::string& source, int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &a.sin_addr);
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

// Whether the server closed fd within timeoutMs.
bool ClosedWithin(int fd, int timeoutMs) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return false;
    char b;
    return recv(fd, &b, 1, MSG_DONTWAIT) <= 0;
}

// Whether the server ended the TLS link within timeoutMs.
bool LinkClosedWithin(TetherLink* link, int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!link->Closed() && std::chrono::steady_clock::now() < until) {
        struct pollfd p = {link->Fd(), POLLIN, 0};
        poll(&p, 1, 20);
        link->Pump();
    }
    return link->Closed();
}

class ScoreServiceTest : public ::testing::Test {
public: // the attacks of the table below reach the server and the logins
    static void SetUpTestSuite() {
        struct rlimit rl;
        getrlimit(RLIMIT_NOFILE, &rl);
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
        certDir_ = vtxtest::MakeTempDir("score_service_certs");
        certs_ = new vtxtest::TestCertificates;
        ASSERT_TRUE(certs_->Make(certDir_));
        ASSERT_TRUE(certs_->MakeServer("srv", {"localhost"}, {"127.0.0.1"}));
    }
    static void TearDownTestSuite() {
        delete certs_;
        certs_ = nullptr;
        vtxtest::RemoveTree(certDir_);
    }
    void SetUp() override {
        ASSERT_TRUE(certs_);
        root_ = vtxtest::MakeTempDir("score_service");
    }
    void TearDown() override {
        server_.Stop();
        vtxtest::RemoveTree(root_);
    }
    void StartServer(const std::vector<std::string>& extra = {}) {
        ASSERT_TRUE(server_.Start(certs_->Cert("srv"), certs_->Key("srv"), root_ + "/data", extra))
            << server_.Output();
    }
    // The good client's whole Save: directory, login, stored score, upload, rank.
    double RoundTrip() { return RoundTripOn(server_); }
    double RoundTripOn(vtxtest::ScoreServer& server) {
        double ms = 0;
        bool ok = vtxtest::ScoreRoundTrip(server.DirectoryPort(), server.LobbyPort(),
                                          certs_->caText, "127.0.0.1", "good", "good-pw",
                                          static_cast<double>(++round_), kTimeoutMs, ms);
        EXPECT_TRUE(ok) << "round trip " << round_ << " after " << ms << " ms";
        return ms;
    }
    int Login(vtxtest::ScoreClient& c, const std::string& source, const std::string& name,
              const std::string& password) {
        if (!c.Connect(server_.LobbyPort(), certs_->caText, source, kTimeoutMs))
            return -1;
        auto a = c.Login(name, password, kTimeoutMs);
        return a.kind == kTetherFrameLoginOk ? 0 : static_cast<int>(a.kind);
    }

    static std::string certDir_;
    static vtxtest::TestCertificates* certs_;
    std::string root_;
    vtxtest::ScoreServer server_;
    int round_ = 0;
};

std::string ScoreServiceTest::certDir_;
vtxtest::TestCertificates* ScoreServiceTest::certs_ = nullptr;

// An attack that runs on threads of its own until stop is set; ready tells
// when it is in full swing.
struct Attack {
    const char* name;
    std::vector<std::string> serverOptions;
    std::function<void(ScoreServiceTest&, std::atomic<bool>& stop, std::atomic<int>& progress,
                       std::vector<std::thread>& threads, std::vector<int>& fds)>
        start;
    int readyProgress;
};

TEST_F(ScoreServiceTest, HostileClientsDoNotKeepAGoodClientOut) {
    Attack attacks[] = {
        {"clients that never read their answers",
         {},
         [](ScoreServiceTest& t, std::atomic<bool>& stop, std::atomic<int>& progress,
            std::vector<std::thread>& threads, std::vector<int>&) {
             for (int i = 0; i < 12; ++i)
                 threads.emplace_back([&t, &stop, &progress, i] {
                     bool lobby = i % 2 == 1;
                     std::string source = Loopback(10 + i);
                     std::string name = "reader" + std::to_string(i);
                     std::string request;
                     TetherPutU32(request, 4);
                     TetherPutU32(request, 0);
                     request += "Score";
                     while (!stop) {
                         vtxtest::ScoreClient c;
                         if (lobby ? t.Login(c, source, name, "pw") != 0
                                   : !c.Connect(t.server_.DirectoryPort(), t.certs_->caText, source,
                                                kTimeoutMs))
                             continue;
                         int fd = c.Link()->Fd();
                         int small = 4096;
                         setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
                         // Sends until the server gives up on it; never reads.
                         while (!stop && (lobby ? c.SendFrame(kTetherFrameUser, request, 200)
                                                : c.SendFrame(kTetherFrameData,
                                                              std::string("Vortaxe\0", 8), 200)))
                             ;
                         if (!stop)
                             ++progress; // dropped by the server
                     }
                 });
         },
         3},
        {"1000 idle connections",
         {"--login-deadline", "60000"}, // longer than a round trip's timeout
         [](ScoreServiceTest& t, std::atomic<bool>&, std::atomic<int>& progress,
            std::vector<std::thread>&, std::vector<int>& fds) {
             for (int i = 0; i < 1000; ++i) {
                 int fd = RawConnect(Loopback(i),
                                     i % 2 ? t.server_.LobbyPort() : t.server_.DirectoryPort());
                 if (fd >= 0) {
                     fds.push_back(fd);
                     ++progress;
                 }
             }
         },
         1000},
        {"a flood of wrong passwords",
         {},
         [](ScoreServiceTest& t, std::atomic<bool>& stop, std::atomic<int>& progress,
            std::vector<std::thread>& threads, std::vector<int>&) {
             // At another account: guesses at the good client's own shut it.
             {
                 vtxtest::ScoreClient owner;
                 t.Login(owner, "127.0.0.1", "victim", "victim-pw");
             }
             for (int i = 0; i < 16; ++i)
                 threads.emplace_back([&t, &stop, &progress, i] {
                     while (!stop) {
                         vtxtest::ScoreClient c;
                         if (t.Login(c, Loopback(100 + i), "victim", "wrong") ==
                             kTetherFrameLobbyError)
                             ++progress;
                     }
                 });
         },
         48},
    };
    for (Attack& attack : attacks) {
        SCOPED_TRACE(attack.name);
        StartServer(attack.serverOptions);
        RoundTrip(); // makes the account
        std::atomic<bool> stop{false};
        std::atomic<int> progress{0};
        std::vector<std::thread> threads;
        std::vector<int> fds;
        attack.start(*this, stop, progress, threads, fds);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (progress < attack.readyProgress && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_GE(progress, attack.readyProgress);
        // Served during the attack: each round trip is answered.
        for (int i = 0; i < 5; ++i)
            RoundTrip();
        stop = true;
        for (auto& th : threads)
            th.join();
        // Every idle connection is still held: the table had room for them all.
        int open = 0;
        for (int fd : fds)
            open += !ClosedWithin(fd, 0);
        EXPECT_EQ(open, static_cast<int>(fds.size()));
        for (int fd : fds)
            close(fd);
        server_.Stop();
    }
}

TEST_F(ScoreServiceTest, ConnectionsAreCappedPerAddressAndWithoutLoginDropped) {
    // The deadline (5 s) is the service's own; the waits for its closes end
    // only at a timeout that stops a hang.
    StartServer({"--per-address", "4"});
    std::vector<int> held;
    for (int i = 0; i < 4; ++i)
        held.push_back(RawConnect("127.0.0.7", server_.LobbyPort()));
    // The fifth from the same address is told why at its login.
    vtxtest::ScoreClient refused;
    ASSERT_TRUE(refused.Connect(server_.LobbyPort(), certs_->caText, "127.0.0.7", kTimeoutMs));
    vtxtest::ScoreClient::Answer a = refused.Login("dave", "pw", kTimeoutMs);
    EXPECT_EQ(a.kind, kTetherFrameLobbyError);
    EXPECT_EQ(a.code, kLobbyTooManyConnections);
    EXPECT_TRUE(LinkClosedWithin(refused.Link(), kTimeoutMs));
    // Another address is not affected, and a login within the deadline holds.
    vtxtest::ScoreClient good;
    ASSERT_EQ(Login(good, "127.0.0.8", "carol", "pw"), 0);
    // The four that never logged in are closed by the deadline.
    for (int fd : held) {
        EXPECT_TRUE(ClosedWithin(fd, kTimeoutMs));
        close(fd);
    }
    // So are TLS links that stop before the login.
    vtxtest::ScoreClient quiet;
    ASSERT_TRUE(quiet.Connect(server_.LobbyPort(), certs_->caText, "127.0.0.9", kTimeoutMs));
    EXPECT_TRUE(LinkClosedWithin(quiet.Link(), kTimeoutMs));
    double stored = 0;
    EXPECT_TRUE(good.StoredScore("Score", stored, kTimeoutMs)); // logged in: kept
}

TEST_F(ScoreServiceTest, AClientThatDoesNotReadIsDropped) {
    StartServer();
    vtxtest::ScoreClient c;
    ASSERT_EQ(Login(c, "127.0.0.20", "slow", "pw"), 0);
    int small = 4096;
    setsockopt(c.Link()->Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string request;
    TetherPutU32(request, 4);
    TetherPutU32(request, 0);
    request += "Score";
    int sent = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sent < 200000 && std::chrono::steady_clock::now() < until &&
           c.SendFrame(kTetherFrameUser, request, 2000))
        ++sent;
    // The answers it left unread filled what the service holds for it.
    EXPECT_GT(sent, 1000);
    EXPECT_LT(sent, 200000);
    EXPECT_TRUE(server_.WaitForOutput("logout slow", 10000)) << server_.Output();
}

// 200 wrong passwords at one account, from one address and from 50: past
// the free ones each checked guess waits for the doubling delay after the
// last, the others are refused with the time left and no hash; the right
// password gets in once the delay is over, another account at once.
TEST_F(ScoreServiceTest, WrongPasswordsAreSlowedBeforeTheyAreChecked) {
    constexpr int kFree = 3, kDelayMs = 200, kMaxDelayMs = 800, kGuesses = 200;
    struct Case {
        const char* name;
        int addresses;
    } cases[] = {{"one address", 1}, {"50 addresses", 50}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartServer({"--guess-free", std::to_string(kFree), "--guess-delay",
                     std::to_string(kDelayMs), "--guess-max-delay", std::to_string(kMaxDelayMs),
                     "--address-guess-free", "100000", "--hash-threads", "2"});
        std::string base = "127.0." + std::to_string(10 + run++) + ".";
        auto source = [&](int i) { return base + std::to_string(1 + i % c.addresses); };
        {
            vtxtest::ScoreClient victim, other;
            ASSERT_EQ(Login(victim, "127.0.0.1", "victim", "right-pw"), 0);
            ASSERT_EQ(Login(other, "127.0.0.1", "other", "other-pw"), 0);
        }
        struct Guess {
            int64_t sent, answered;
            vtxtest::ScoreClient::Answer answer;
        };
        std::vector<Guess> guesses;
        auto start = TetherNowMs();
        for (int i = 0; i < kGuesses; ++i) {
            vtxtest::ScoreClient g;
            ASSERT_TRUE(g.Connect(server_.LobbyPort(), certs_->caText, source(i), kTimeoutMs));
            Guess r;
            r.sent = TetherNowMs();
            r.answer = g.Login("victim", "guess" + std::to_string(i), kTimeoutMs);
            r.answered = TetherNowMs();
            ASSERT_EQ(r.answer.kind, kTetherFrameLobbyError) << i;
            guesses.push_back(r);
        }
        int64_t elapsed = TetherNowMs() - start;
        // Checked guesses were answered "wrong password"; each past the free
        // ones came at least the delay after the one checked before it was sent.
        int checked = 0;
        const Guess* last = nullptr;
        for (size_t i = 0; i < guesses.size(); ++i) {
            const Guess& g = guesses[i];
            if (g.answer.code == kLobbyTooManyGuesses) {
                EXPECT_GE(checked, kFree) << i;
                EXPECT_EQ(g.answer.word, 1u) << i; // under a second left, rounded up
                continue;
            }
            ASSERT_EQ(g.answer.code, kLobbyWrongPassword) << i;
            if (checked >= kFree) {
                int64_t delay =
                    std::min<int64_t>(kMaxDelayMs, int64_t{kDelayMs} << (checked - kFree));
                EXPECT_GE(g.answered - last->sent, delay - 1) << "guess " << i;
            }
            ++checked;
            last = &g;
        }
        EXPECT_GE(checked, kFree);
        // Without the guard every guess would have been checked.
        EXPECT_LE(checked, kFree + 1 + elapsed / kDelayMs) << elapsed << " ms";
        EXPECT_LT(checked, kGuesses / 2);
        // Another account, from the guessing addresses, is not held up.
        vtxtest::ScoreClient other;
        EXPECT_EQ(Login(other, source(0), "other", "other-pw"), 0);
        // The right password gets in once the time it is told has passed.
        bool in = false;
        for (int attempt = 0; attempt < 10 && !in; ++attempt) {
            vtxtest::ScoreClient v;
            ASSERT_TRUE(v.Connect(server_.LobbyPort(), certs_->caText, source(1), kTimeoutMs));
            vtxtest::ScoreClient::Answer a = v.Login("victim", "right-pw", kTimeoutMs);
            in = a.kind == kTetherFrameLoginOk;
            if (!in) {
                ASSERT_EQ(a.code, kLobbyTooManyGuesses);
                std::this_thread::sleep_for(std::chrono::seconds(a.word));
            }
        }
        EXPECT_TRUE(in);
        server_.Stop();
    }
}

// Wrong passwords from one address at many accounts shut the address, but
// not for a player who logged in from it before.
TEST_F(ScoreServiceTest, AnAddressGuessingManyAccountsIsSlowed) {
    StartServer({"--address-guess-free", "4", "--guess-delay", "30000"});
    const std::string nat = "127.0.0.40";
    for (int i = 0; i < 6; ++i) {
        vtxtest::ScoreClient c;
        ASSERT_EQ(Login(c, "127.0.0.1", "acct" + std::to_string(i), "right"), 0);
    }
    {
        vtxtest::ScoreClient known;
        ASSERT_EQ(Login(known, nat, "neighbour", "n-pw"), 0);
    }
    int64_t lastSent = 0;
    for (int i = 0; i < 4; ++i) {
        vtxtest::ScoreClient c;
        lastSent = TetherNowMs();
        EXPECT_EQ(Login(c, nat, "acct" + std::to_string(i), "wrong"), kTetherFrameLobbyError);
    }
    vtxtest::ScoreClient shut;
    ASSERT_TRUE(shut.Connect(server_.LobbyPort(), certs_->caText, nat, kTimeoutMs));
    vtxtest::ScoreClient::Answer a = shut.Login("acct5", "right", kTimeoutMs);
    int64_t since = TetherNowMs() - lastSent;
    EXPECT_EQ(a.kind, kTetherFrameLobbyError);
    EXPECT_EQ(a.code, kLobbyTooManyGuesses);
    // The 30 s delay less what passed since the guess that set it, rounded up.
    EXPECT_GE(int64_t{a.word} * 1000, 30000 - since) << since << " ms";
    EXPECT_LE(a.word, 30u);
    vtxtest::ScoreClient neighbour, elsewhere;
    EXPECT_EQ(Login(neighbour, nat, "neighbour", "n-pw"), 0);
    EXPECT_EQ(Login(elsewhere, "127.0.0.41", "acct5", "right"), 0);
}

// A stranger guessing a player's password without pause, from one address
// and from 100, keeps her account shut for strangers: past the free guesses
// each checked one waits for the doubling delay after the last, which her
// own logins do not reset. She logs in from the address she logged in from
// before every time, at once.
TEST_F(ScoreServiceTest, GuessesAtAPlayersAccountDoNotKeepHerOutWhereSheLoggedInBefore) {
    constexpr int kFree = 3, kDelayMs = 100, kLoops = 20, kRunMs = 3000, kLogins = 7;
    struct Case {
        const char* name;
        int addresses;
    } cases[] = {{"one address", 1}, {"100 addresses", 100}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartServer({"--guess-free", std::to_string(kFree), "--guess-delay",
                     std::to_string(kDelayMs), "--guess-max-delay", "60000", "--hash-threads",
                     "2"});
        {
            vtxtest::ScoreClient owner;
            ASSERT_EQ(Login(owner, "127.0.0.1", "ada", "ada-pw"), 0);
        }
        ASSERT_TRUE(server_.WaitForOutput("logout ada", kTimeoutMs));
        std::string base = "127.0." + std::to_string(60 + run++) + ".";
        std::atomic<bool> stop{false};
        std::atomic<int> checked{0}, refused{0}, other{0};
        std::vector<std::thread> loops;
        int64_t guessing = TetherNowMs();
        for (int i = 0; i < kLoops; ++i)
            loops.emplace_back([&, i] {
                for (int n = 0; !stop; ++n) {
                    int a = (i + n * kLoops) % c.addresses;
                    vtxtest::ScoreClient g;
                    if (!g.Connect(server_.LobbyPort(), certs_->caText,
                                   base + std::to_string(1 + a), kTimeoutMs))
                        continue;
                    vtxtest::ScoreClient::Answer ans = g.Login("ada", "guess", kTimeoutMs);
                    if (ans.kind == kTetherFrameLobbyError && ans.code == kLobbyWrongPassword)
                        ++checked;
                    else if (ans.kind == kTetherFrameLobbyError && ans.code == kLobbyTooManyGuesses)
                        ++refused;
                    else if (!stop && !(ans.kind == kTetherFrameLoginFail && ans.code == 10))
                        ++other; // 10: she is logged in
                }
            });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (refused == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GT(refused, 0) << "the account was never shut";
        int64_t start = TetherNowMs();
        int logins = 0;
        std::vector<int> failed;
        // At least kLogins of hers, over at least kRunMs of guessing.
        while (logins < kLogins || TetherNowMs() - start < kRunMs) {
            vtxtest::ScoreClient owner;
            if (Login(owner, "127.0.0.1", "ada", "ada-pw") != 0)
                failed.push_back(logins);
            ++logins;
            owner.Close();
            // The next login waits until the service saw this one end.
            std::string logout = "logout ada\n";
            auto count = [&] {
                std::string out = server_.Output();
                int n = 0;
                for (size_t at = out.find(logout); at != std::string::npos;
                     at = out.find(logout, at + 1))
                    ++n;
                return n;
            };
            auto by = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (count() < logins + 1 - static_cast<int>(failed.size()) &&
                   std::chrono::steady_clock::now() < by)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        stop = true;
        for (auto& t : loops)
            t.join();
        int64_t elapsed = TetherNowMs() - guessing;
        EXPECT_TRUE(failed.empty())
            << failed.size() << " of " << logins << " logins refused, the first #" << failed[0];
        EXPECT_EQ(other, 0);
        // The lock held for the strangers throughout: the k-th checked guess
        // past the free ones came (2^k - 1) delays after the lock began. Were
        // her logins to clear the account's count, each would give the
        // strangers the free guesses again.
        EXPECT_GT(refused, checked);
        EXPECT_LE(checked, kFree + 2 + std::log2(1.0 + static_cast<double>(elapsed) / kDelayMs))
            << elapsed << " ms";
        server_.Stop();
    }
}

TEST_F(ScoreServiceTest, TwoHundredPlayersBehindOneAddressAllLogInAndSubmit) {
    constexpr int kPlayers = 200;
    StartServer();
    std::vector<char> ok(kPlayers, 0);
    std::vector<std::thread> players;
    for (int i = 0; i < kPlayers; ++i)
        players.emplace_back([&, i] {
            double ms = 0;
            ok[i] = vtxtest::ScoreRoundTrip(
                server_.DirectoryPort(), server_.LobbyPort(), certs_->caText, "127.0.0.50",
                "home" + std::to_string(i), "pw" + std::to_string(i), 100.0 + i, 60000, ms);
        });
    for (auto& t : players)
        t.join();
    EXPECT_EQ(std::count(ok.begin(), ok.end(), 1), kPlayers);
}

// The names known at an address are kept with the accounts: after a
// restart of the service, a stranger's guesses at a player's account keep
// her out only where she has not logged in before.
TEST_F(ScoreServiceTest, AKnownPlayerGetsInAfterARestartWhileHerAccountIsGuessed) {
    const std::vector<std::string> options = {"--guess-free", "3", "--guess-delay", "600000"};
    StartServer(options);
    {
        vtxtest::ScoreClient ada;
        ASSERT_EQ(Login(ada, "127.0.0.1", "ada", "ada-pw"), 0);
    }
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart == 0 ? "the first restart" : "the second");
        server_.Stop();
        StartServer(options);
        for (int i = 0; i < 3; ++i) {
            vtxtest::ScoreClient g;
            ASSERT_EQ(Login(g, "127.0.81." + std::to_string(1 + i), "ada", "guess"),
                      kTetherFrameLobbyError);
        }
        vtxtest::ScoreClient elsewhere;
        ASSERT_TRUE(
            elsewhere.Connect(server_.LobbyPort(), certs_->caText, "127.0.81.9", kTimeoutMs));
        vtxtest::ScoreClient::Answer shut = elsewhere.Login("ada", "ada-pw", kTimeoutMs);
        EXPECT_EQ(shut.kind, kTetherFrameLobbyError);
        EXPECT_EQ(shut.code, kLobbyTooManyGuesses);
        vtxtest::ScoreClient home;
        EXPECT_EQ(Login(home, "127.0.0.1", "ada", "ada-pw"), 0);
    }
}

// A guesser that first logs in rightly with an account of its own from each
// address it guesses from: its guesses, there in the same turn as a player's
// login from where she logged in before, are not taken up ahead of hers.
// The service is paused while every login is sent (the guesses first), so
// that the order in which it takes them up is its own; one hashing thread
// answers them in that order.
TEST_F(ScoreServiceTest, AGuessersOwnAccountsDoNotPutItsGuessesAheadOfAKnownPlayer) {
    constexpr int kGuessers = 40;
    StartServer(
        {"--guess-free", "100000", "--address-guess-free", "100000", "--hash-threads", "1"});
    auto source = [](int i) { return "127.0.90." + std::to_string(1 + i); };
    {
        vtxtest::ScoreClient ada, victim;
        ASSERT_EQ(Login(ada, "127.0.0.1", "ada", "ada-pw"), 0);
        ASSERT_EQ(Login(victim, "127.0.0.2", "victim", "victim-pw"), 0);
    }
    for (int i = 0; i < kGuessers; ++i) {
        vtxtest::ScoreClient own, guess;
        ASSERT_EQ(Login(own, source(i), "guesser" + std::to_string(i), "pw"), 0) << i;
        ASSERT_EQ(Login(guess, source(i), "victim", "guess"), kTetherFrameLobbyError) << i;
    }
    std::vector<vtxtest::ScoreClient> guesses(kGuessers);
    for (int i = 0; i < kGuessers; ++i) {
        ASSERT_TRUE(guesses[i].Connect(server_.LobbyPort(), certs_->caText, source(i), kTimeoutMs));
        ASSERT_TRUE(guesses[i].Delivered(kTimeoutMs));
    }
    vtxtest::ScoreClient ada;
    ASSERT_TRUE(ada.Connect(server_.LobbyPort(), certs_->caText, "127.0.0.1", kTimeoutMs));
    // A login after them, answered: the service took up the ends of their
    // handshakes, which came first, and is quiet when it is paused.
    {
        vtxtest::ScoreClient later;
        ASSERT_EQ(Login(later, "127.0.0.3", "later", "pw"), 0);
    }
    size_t from = server_.Output().size();
    server_.Pause();
    for (auto& g : guesses) {
        ASSERT_TRUE(g.SendLogin("victim", "guess", kTimeoutMs));
        ASSERT_TRUE(g.Delivered(kTimeoutMs));
    }
    ASSERT_TRUE(ada.SendLogin("ada", "ada-pw", kTimeoutMs));
    ASSERT_TRUE(ada.Delivered(kTimeoutMs));
    server_.Resume();
    EXPECT_EQ(ada.LoginAnswer(kTimeoutMs).kind, kTetherFrameLoginOk);
    for (auto& g : guesses)
        EXPECT_EQ(g.LoginAnswer(kTimeoutMs).code, kLobbyWrongPassword);
    std::string out = server_.Output().substr(from);
    size_t hers = out.find("login ada id"), guess = out.find("login refused (lobby error 4)");
    ASSERT_NE(hers, std::string::npos) << out;
    ASSERT_NE(guess, std::string::npos) << out;
    EXPECT_LT(hers, guess) << out;
}

// A full table of connections that never log in: a new client takes the
// place of the oldest of them and is served; the newest are still held.
// (How long her round trip takes beside them is the benchmark's.)
TEST_F(ScoreServiceTest, SilentConnectionsMakeRoomForAGoodClient) {
    constexpr int kSilent = 4096;
    StartServer({"--login-deadline", "600000"});
    RoundTrip(); // makes the account
    std::vector<int> fds;
    for (int i = 0; i < kSilent; ++i) {
        int k = i % 300;
        std::string source =
            "127.0." + std::to_string(20 + k / 250) + "." + std::to_string(1 + k % 250);
        int fd = RawConnect(source, server_.LobbyPort());
        ASSERT_GE(fd, 0) << i;
        fds.push_back(fd);
    }
    // The round trip's first connection took the place of the oldest.
    RoundTrip();
    EXPECT_TRUE(ClosedWithin(fds[0], kTimeoutMs));
    for (int i = kSilent - 8; i < kSilent; ++i)
        EXPECT_FALSE(ClosedWithin(fds[i], 0)) << i;
    for (int fd : fds)
        close(fd);
}

// Every score the service acknowledged is in its store after it is killed
// (SIGKILL) a hundred times while clients submit.
TEST_F(ScoreServiceTest, KillsLoseNoAcknowledgedScore) {
    constexpr int kKills = 100, kClients = 4;
    std::vector<double> acked(kClients, -1.0);
    std::vector<std::vector<double>> unacked(kClients); // sent after the last acknowledged

    std::mt19937 random(12345);
    int totalAcks = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        StartServer({"--hash-threads", "4"});
        std::atomic<int> acks{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> clients;
        std::mutex lock;
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&, i] {
                vtxtest::ScoreClient c;
                if (Login(c, Loopback(200 + i), "killed" + std::to_string(i), "pw") != 0)
                    return;
                for (int n = 0; !stop; ++n) {
                    double v = kill * 100000.0 + n;
                    {
                        std::lock_guard<std::mutex> g(lock);
                        unacked[i].push_back(v);
                    }
                    if (!c.SetScore("Score", v, 5000))
                        return;
                    std::lock_guard<std::mutex> g(lock);
                    acked[i] = v;
                    unacked[i].clear();
                    ++acks;
                }
            });
        int wanted = 1 + static_cast<int>(random() % 20);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (acks < wanted && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        server_.Kill();
        stop = true;
        for (auto& t : clients)
            t.join();
        totalAcks += acks;
    }
    EXPECT_GE(totalAcks, kKills);
    ScoreStore store;
    std::string why;
    ASSERT_TRUE(store.Open(root_ + "/data", &why)) << why;
    for (int i = 0; i < kClients; ++i) {
        ScoreStore::Stored s = store.Score("Vortaxe", "Score", "killed" + std::to_string(i));
        ASSERT_GE(acked[i], 0.0) << i;
        ASSERT_TRUE(s.has) << i;
        // The last acknowledged score, or one sent after it.
        bool later = std::find(unacked[i].begin(), unacked[i].end(), s.score) != unacked[i].end();
        EXPECT_TRUE(s.score == acked[i] || later)
            << "client " << i << ": stored " << s.score << ", acknowledged " << acked[i];
    }
}

} // namespace
