// 200 clients of the score service at once, each logging in (the first run
// of a name makes its account) and submitting as the game's Save does:
// stored score, upload, rank. Reports the median and 99th percentile of a
// client's whole exchange. Runs vtxscores (built beside the benchmark) on
// loopback; the clients come from as many loopback addresses as the
// argument says (one: a household or campus behind one address).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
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

} // namespace

BENCHMARK(BM_LoginAndSubmit200)
    ->ArgName("addresses")
    ->Arg(1)
    ->Arg(20)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

VTX_BENCHMARK_MAIN()
