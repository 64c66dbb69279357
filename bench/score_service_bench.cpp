// 200 clients of the score service at once, each logging in (the first run
// of a name makes its account) and submitting as the game's Save does:
// stored score, upload, rank. Reports the median and 99th percentile of a
// client's whole exchange. Runs vtxscores (built beside the benchmark) on
// loopback; the clients come from as many loopback addresses as the
// argument says (one: a household or campus behind one address).
// BM_LoginWhileGuessed: a player's logins from her usual address, one after
// the other, while 100 loops guess her password without pause from as many
// loopback addresses as the argument says (0: nobody guesses); each
// iteration is one login there and one on a second service nobody guesses
// at (control_*: what the guessers' load on the machine alone costs), so
// --benchmark_min_time=120 runs two minutes. With own_accounts 1 the guesser
// first logs in rightly with an account of its own from each of its
// addresses. Reports her login's median and slowest times and how the
// guesses were answered; a refused login of hers is an error.
// BM_RoundTripBesideHostileClients: the good client's whole Save (login,
// stored score, upload, rank) from 127.0.0.1 beside hostile clients: none
// (0), a full table of 4096 connections that never log in (1), 12 clients
// that never read their answers (2); control_*: the same on a service
// nobody attacks, in turn.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "platform/tether_frame.h"
#include "tests/support/score_client.h"
#include "tests/support/score_server.h"
#include "tests/support/test_env.h"

namespace {

constexpr int kClients = 200;

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void BM_LoginAndSubmit200(benchmark::State& state) {
    const int addresses = static_cast<int>(state.range(0));
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
    std::string dir = vtxtest::MakeTempDir("score_service_bench");
    vtxtest::TestCertificates certs;
    vtxtest::ScoreServer server;
    if (!certs.Make(dir) || !certs.MakeServer("srv", {"localhost"}, {"127.0.0.1"}) ||
        !server.Start(certs.Cert("srv"), certs.Key("srv"), dir + "/data")) {
        state.SkipWithError("the score service did not start");
        vtxtest::RemoveTree(dir);
        return;
    }
    std::vector<double> all;
    int succeeded = 0, rounds = 0;
    for (auto _ : state) {
        std::vector<double> ms(kClients, 0.0);
        std::vector<char> ok(kClients, 0);
        std::mutex lock;
        std::condition_variable go;
        bool started = false;
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&, i] {
                int a = i % addresses;
                std::string source =
                    "127.0." + std::to_string(1 + a / 250) + "." + std::to_string(1 + a % 250);
                {
                    std::unique_lock<std::mutex> g(lock);
                    go.wait(g, [&] { return started; });
                }
                ok[i] = vtxtest::ScoreRoundTrip(server.DirectoryPort(), server.LobbyPort(),
                                                certs.caText, source, "pilot" + std::to_string(i),
                                                "pw" + std::to_string(i), 1000.0 + rounds * 10 + i,
                                                30000, ms[i]);
            });
        {
            std::lock_guard<std::mutex> g(lock);
            started = true;
        }
        go.notify_all();
        for (auto& t : clients)
            t.join();
        ++rounds;
        for (int i = 0; i < kClients; ++i)
            if (ok[i]) {
                ++succeeded;
                all.push_back(ms[i]);
            }
    }
    server.Stop();
    vtxtest::RemoveTree(dir);
    if (succeeded == 0) {
        state.SkipWithError("no client succeeded");
        return;
    }
    state.counters["clients"] = static_cast<double>(kClients * rounds);
    state.counters["succeeded"] = succeeded;
    state.counters["p50_ms"] = Percentile(all, 0.50);
    state.counters["p99_ms"] = Percentile(all, 0.99);
    state.counters["max_ms"] = Percentile(all, 1.0);
}

constexpr int kGuessLoops = 100;

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A service with the player's account, made from her usual address, and
// her timed logins there.
struct PlayersService {
    vtxtest::ScoreServer server;
    std::string trust;
    int logouts = 0;

    bool Start(const vtxtest::TestCertificates& certs, const std::string& data) {
        trust = certs.caText;
        return server.Start(certs.Cert("srv"), certs.Key("srv"), data) &&
               Login("127.0.0.1", "ada-pw").kind == kTetherFrameLoginOk &&
               server.WaitForOutput("logout ada\n", 30000) && ++logouts;
    }
    vtxtest::ScoreClient::Answer Login(const std::string& source, const std::string& password) {
        vtxtest::ScoreClient c;
        if (!c.Connect(server.LobbyPort(), trust, source, 30000))
            return vtxtest::ScoreClient::Answer();
        return c.Login("ada", password, 30000);
    }
    // Her login's time; false when it was refused. Returns once the service
    // saw the login end, so that the next one is not refused as a second.
    bool TimedLogin(std::vector<double>& ms) {
        auto start = std::chrono::steady_clock::now();
        bool in = Login("127.0.0.1", "ada-pw").kind == kTetherFrameLoginOk;
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (!in)
            return false;
        auto by = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Count(server.Output(), "logout ada\n") <= logouts &&
               std::chrono::steady_clock::now() < by)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++logouts;
        return true;
    }
};

void BM_LoginWhileGuessed(benchmark::State& state) {
    const int addresses = static_cast<int>(state.range(0));
    const bool ownAccounts = state.range(1) != 0;
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
    std::string dir = vtxtest::MakeTempDir("score_guess_bench");
    vtxtest::TestCertificates certs;
    // The guessed service, and one nobody guesses at: her logins there, taken
    // in turn, show what the guessers' load on the machine alone costs.
    PlayersService guessed, control;
    if (!certs.Make(dir) || !certs.MakeServer("srv", {"localhost"}, {"127.0.0.1"}) ||
        !guessed.Start(certs, dir + "/data") || !control.Start(certs, dir + "/control")) {
        state.SkipWithError("the score service did not start");
        vtxtest::RemoveTree(dir);
        return;
    }
    auto guesser = [](int a) {
        return "127.1." + std::to_string(a / 250) + "." + std::to_string(1 + a % 250);
    };
    for (int a = 0; ownAccounts && a < addresses; ++a) {
        vtxtest::ScoreClient c;
        if (!c.Connect(guessed.server.LobbyPort(), certs.caText, guesser(a), 30000) ||
            c.Login("own" + std::to_string(a), "own-pw", 30000).kind != kTetherFrameLoginOk) {
            state.SkipWithError("the guesser's own account did not log in");
            vtxtest::RemoveTree(dir);
            return;
        }
    }
    std::atomic<bool> stop{false};
    std::atomic<long> checked{0}, shut{0};
    std::vector<std::thread> loops;
    for (int i = 0; addresses > 0 && i < kGuessLoops; ++i)
        loops.emplace_back([&, i] {
            for (int n = 0; !stop; ++n) {
                int a = (i + n * kGuessLoops) % addresses;
                std::string source = guesser(a);
                vtxtest::ScoreClient::Answer ans =
                    guessed.Login(source, "guess" + std::to_string(n));
                if (ans.kind == kTetherFrameLobbyError && ans.code == 4)
                    ++checked;
                else if (ans.kind == kTetherFrameLobbyError && ans.code == 7)
                    ++shut;
            }
        });
    // The guesses have shut her account before she is timed.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loops.empty() && shut == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<double> ms, controlMs;
    int refused = 0;
    for (auto _ : state) {
        control.TimedLogin(controlMs);
        if (!guessed.TimedLogin(ms))
            ++refused;
    }
    stop = true;
    for (auto& t : loops)
        t.join();
    guessed.server.Stop();
    control.server.Stop();
    vtxtest::RemoveTree(dir);
    if (addresses > 0 && shut == 0) {
        state.SkipWithError("the guesses never shut the account");
        return;
    }
    state.counters["logins"] = static_cast<double>(ms.size());
    state.counters["refused"] = refused;
    state.counters["guesses_checked"] = static_cast<double>(checked);
    state.counters["guesses_shut_out"] = static_cast<double>(shut);
    state.counters["p50_ms"] = Percentile(ms, 0.50);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = Percentile(ms, 1.0);
    state.counters["control_p50_ms"] = Percentile(controlMs, 0.50);
    state.counters["control_p99_ms"] = Percentile(controlMs, 0.99);
    if (refused > 0)
        state.SkipWithError("a login of hers was refused");
}

// A plain TCP connection from source to 127.0.0.1:port that sends nothing.
int RawConnect(const std::string& source, int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in from = {}, to = {};
    from.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

void BM_RoundTripBesideHostileClients(benchmark::State& state) {
    const int attack = static_cast<int>(state.range(0));
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
    std::string dir = vtxtest::MakeTempDir("score_hostile_bench");
    vtxtest::TestCertificates certs;
    vtxtest::ScoreServer attacked, control;
    const std::vector<std::string> options = {"--login-deadline", "600000"};
    if (!certs.Make(dir) || !certs.MakeServer("srv", {"localhost"}, {"127.0.0.1"}) ||
        !attacked.Start(certs.Cert("srv"), certs.Key("srv"), dir + "/data", options) ||
        !control.Start(certs.Cert("srv"), certs.Key("srv"), dir + "/control", options)) {
        state.SkipWithError("the score service did not start");
        vtxtest::RemoveTree(dir);
        return;
    }
    int round = 0;
    auto roundTrip = [&](vtxtest::ScoreServer& server, std::vector<double>* ms) {
        double took = 0;
        bool ok = vtxtest::ScoreRoundTrip(server.DirectoryPort(), server.LobbyPort(), certs.caText,
                                          "127.0.0.1", "good", "good-pw",
                                          static_cast<double>(++round), 30000, took);
        if (ms)
            ms->push_back(took);
        return ok;
    };
    bool ok = roundTrip(attacked, nullptr) && roundTrip(control, nullptr); // the accounts
    std::vector<int> fds;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    if (attack == 1) {
        for (int i = 0; i < 4096; ++i) {
            int k = i % 300;
            int fd = RawConnect("127.0." + std::to_string(20 + k / 250) + "." +
                                    std::to_string(1 + k % 250),
                                attacked.LobbyPort());
            if (fd >= 0)
                fds.push_back(fd);
        }
    } else if (attack == 2) {
        for (int i = 0; i < 12; ++i)
            threads.emplace_back([&, i] {
                std::string request;
                TetherPutU32(request, 4);
                TetherPutU32(request, 0);
                request += "Score";
                while (!stop) {
                    vtxtest::ScoreClient c;
                    if (!c.Connect(attacked.LobbyPort(), certs.caText,
                                   "127.0.2." + std::to_string(1 + i), 30000) ||
                        c.Login("reader" + std::to_string(i), "pw", 30000).kind !=
                            kTetherFrameLoginOk)
                        continue;
                    int small = 4096;
                    setsockopt(c.Link()->Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
                    while (!stop && c.SendFrame(kTetherFrameUser, request, 200))
                        ;
                }
            });
    }
    std::vector<double> ms, controlMs;
    int failed = 0;
    for (auto _ : state) {
        roundTrip(control, &controlMs);
        if (!roundTrip(attacked, &ms))
            ++failed;
    }
    stop = true;
    for (auto& t : threads)
        t.join();
    for (int fd : fds)
        close(fd);
    attacked.Stop();
    control.Stop();
    vtxtest::RemoveTree(dir);
    if (!ok) {
        state.SkipWithError("the good client's first round trip failed");
        return;
    }
    state.counters["round_trips"] = static_cast<double>(ms.size());
    state.counters["failed"] = failed;
    state.counters["silent_connections"] = static_cast<double>(fds.size());
    state.counters["p50_ms"] = Percentile(ms, 0.50);
    state.counters["max_ms"] = Percentile(ms, 1.0);
    state.counters["control_p50_ms"] = Percentile(controlMs, 0.50);
    state.counters["control_max_ms"] = Percentile(controlMs, 1.0);
    if (failed > 0)
        state.SkipWithError("a round trip of the good client failed");
}

} // namespace

BENCHMARK(BM_LoginAndSubmit200)
    ->ArgName("addresses")
    ->Arg(1)
    ->Arg(20)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_LoginWhileGuessed)
    ->ArgNames({"guessing_addresses", "own_accounts"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_RoundTripBesideHostileClients)
    ->ArgName("attack")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

VTX_BENCHMARK_MAIN()
