// The main loop's frame with its pacing on Mesa's software GL in a private
// Xvfb, sound off: 600 frames of RunMainLoopFrame with the console up, and
// the CPU they take (all threads), the interval between frame starts and the
// CPU-seconds per 10 s of wall time, with no level loaded; again with the
// console and overlay gone, so that a frame is a clear and a swap. Then the probe
// (the game's own main) idle at the title level for 10 s of wall time, and
// the CPU-seconds it took.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_window.h"
#include "engine/bitmap_font.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "game/state/game_fonts.h"
#include "shell/main_loop.h"
#include "tests/support/game_run.h"
#include "tests/support/test_env.h"
#include "tools/console.h"

namespace {

constexpr int kFrames = 600;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u); // every thread of the process
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Scene {
    bool ok = false;
    std::unique_ptr<CPZBitmapFont> font;

    Scene() {
        if (!vtxbench::OpenBenchWindow(
                "main loop bench",
                "Grab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\nhistory_0 stats\n")) {
            fprintf(stderr, "main_loop_bench: the screen did not open\n");
            return;
        }
        g_Input = new CPZInput();
        g_Input->Enable(true, true, false);
        if (chdir(VTX_SOURCE_DIR) != 0)
            return;
        font.reset(new CPZBitmapFont());
        g_Console = new CConsole();
        if (font->Load("data/fonts/font_sml.txt") != 0 || g_Console->Init(font.get()) != 0) {
            fprintf(stderr, "main_loop_bench: no console\n");
            return;
        }
        g_Fonts[kFontSmall] = font.get();
        for (int i = 0; i < 40; i++)
            g_Console->Print("~ line %i of the console", i);
        g_Console->Toggle();
        g_ShowFps = 1;
        ok = true;
    }

    ~Scene() {
        g_Fonts[kFontSmall] = nullptr;
        delete g_Console;
        g_Console = nullptr;
        font.reset();
        delete g_Input;
        g_Input = nullptr;
    }
};

Scene* g_scene = nullptr;

// kFrames paced frames of the main loop; the counters of the whole run.
void RunPacedFrames(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        std::vector<double> starts;
        starts.reserve(kFrames);
        const double cpu0 = CpuSeconds();
        const Clock::time_point wall0 = Clock::now();
        CFramePacer pacer;
        int frames = 0;
        for (int i = 0; i < kFrames; i++) {
            starts.push_back(std::chrono::duration<double>(Clock::now() - wall0).count());
            if (RunMainLoopFrame() != 0)
                break;
            ++frames;
            pacer.Wait();
        }
        state.counters["frames"] = frames;
        if (frames == 0)
            state.SkipWithError("no frame ran");
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        const double cpu = CpuSeconds() - cpu0;
        std::vector<double> intervals;
        for (size_t i = 1; i < starts.size(); i++)
            intervals.push_back((starts[i] - starts[i - 1]) * 1000.0);
        double mean = 0.0;
        for (double v : intervals)
            mean += v;
        mean /= intervals.empty() ? 1 : intervals.size();
        std::sort(intervals.begin(), intervals.end());
        const double p99 = intervals.empty() ? 0.0 : intervals[intervals.size() * 99 / 100];
        state.counters["cpu_ms_per_frame"] = cpu * 1000.0 / kFrames;
        state.counters["interval_mean_ms"] = mean;
        state.counters["interval_p99_ms"] = p99;
        state.counters["cpu_s_per_10s_wall"] = cpu / wall * 10.0;
    }
}

void BM_PacedFrames(benchmark::State& state) {
    if (!g_scene || !g_scene->ok) {
        state.SkipWithError("no GL screen");
        return;
    }
    RunPacedFrames(state);
}

BENCHMARK(BM_PacedFrames)->Unit(benchmark::kSecond)->Iterations(1);

// The same frames with the console and the overlay gone: a clear and a buffer
// swap each, what the driver costs a frame before anything is drawn.
void BM_PacedEmptyFrames(benchmark::State& state) {
    if (!g_scene || !g_scene->ok) {
        state.SkipWithError("no GL screen");
        return;
    }
    g_Console->Toggle();
    g_ShowFps = 0;
    RunPacedFrames(state);
    g_ShowFps = 1;
    g_Console->Toggle();
}

BENCHMARK(BM_PacedEmptyFrames)->Unit(benchmark::kSecond)->Iterations(1);

// utime + stime of a process in seconds, -1 when unreadable.
double ProcessCpuSeconds(pid_t pid) {
    const std::string stat = vtxtest::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    // Fields after the name: state is field 3; utime and stime are 14 and 15.
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < stat.size() && fields.size() < 13) {
        const size_t space = stat.find(' ', at);
        fields.push_back(stat.substr(at, space - at));
        at = space == std::string::npos ? stat.size() : space + 1;
    }
    if (fields.size() < 13)
        return -1.0;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (strtod(fields[11].c_str(), nullptr) + strtod(fields[12].c_str(), nullptr)) / ticks;
}

void BM_ProbeIdle(benchmark::State& state) {
    vtxtest::GameRunOptions options;
    options.program = std::string(VTX_BINARY_DIR) + "/vortaxe_probe";
    options.data = vtxtest::GameData::kSourceTree;
    if (access(options.program.c_str(), X_OK) != 0) {
        state.SkipWithError("no vortaxe_probe");
        return;
    }
    for (auto _ : state) {
        vtxtest::GameRun game("main_loop_bench", options);
        if (!game.Ready() || !game.Config("startup_wait 0\n") || !game.Start() ||
            game.WaitLog("[Main loop]", 0, 180) == std::string::npos) {
            state.SkipWithError("the probe's main loop did not start");
            return;
        }
        const double cpu0 = ProcessCpuSeconds(game.Pid());
        sleep(10);
        const double cpu1 = ProcessCpuSeconds(game.Pid());
        state.counters["probe_idle_cpu_s_per_10s"] = cpu1 - cpu0;
        if (cpu1 - cpu0 <= 0.0)
            state.SkipWithError("the probe used no CPU: it ran no frame");
    }
}

BENCHMARK(BM_ProbeIdle)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_scene = new Scene();
    const int status = vtxbench::RunBenchmarks();
    delete g_scene;
    benchmark::Shutdown();
    vtxbench::CloseBenchWindow();
    return status;
}
