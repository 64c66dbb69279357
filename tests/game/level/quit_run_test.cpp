// The quit keys, the signals, typing into the console and a display that
// cannot be opened, end to end on the real vortaxe: each key is pressed once
// (xdotool key: down and up within a few milliseconds, shorter than a slow
// frame) and its effect waited for with a deadline. The repeated starts of a
// case run side by side, each on its own X server.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStarts = 10;
// Starts at once: each game draws with Mesa's software GL on its own server.
constexpr int kSideBySide = 5;
// From the key press or the signal to the game's end: its window closed and
// its log's last line written. What the process does after that (the
// sanitizers' exit scans) is not the game's and is not timed. The time is
// reported, not asserted: the waits for the end stop only a hang, and a
// loaded machine (five games side by side on software GL) may take long.

enum class Scene { kIntro, kTitle, kMission };

const char* SceneName(Scene s) {
    return s == Scene::kIntro ? "intro" : s == Scene::kTitle ? "title" : "mission";
}

vtxtest::GameRunOptions Options(Scene scene) {
    vtxtest::GameRunOptions o;
    o.program = VORTAXE_BINARY;
    o.width = 1024;
    o.height = 768;
    o.runSeconds = 400;
    // Software GL with one drawing thread: five games side by side do not
    // take every core of a shared machine.
    o.env = {"LP_NUM_THREADS=1"};
    // The intro movie is in the checkout's data, not in the packed archive.
    o.data =
        scene == Scene::kIntro ? vtxtest::GameData::kSourceTree : vtxtest::GameData::kArchiveCopy;
    return o;
}

std::string Config(Scene scene) {
    std::string cfg = "[MISC]\nstartup_wait 0\n";
    if (scene == Scene::kMission)
        cfg += "[DEBUG]\nstart_level DATA\\LEVEL\\RIDGE\\lvl.txt\n";
    return cfg + "[VIDEO]\nwindowed 1\nGrab_Input 0\n";
}

// Starts the game and waits for the scene: the intro playing, or the main
// loop of the title or the mission. The log position past the scene's line,
// npos when it did not come.
size_t StartInScene(vtxtest::GameRun& run, Scene scene) {
    if (!run.Ready() || !run.Config(Config(scene)) || !run.Start({"-s"}, 300))
        return std::string::npos;
    return run.WaitLog(scene == Scene::kIntro ? "' playing" : "[Main loop]", 0, 300);
}

// The game's process: the program running in the run's working directory.
pid_t GamePid(const vtxtest::GameRun& run) {
    char want[4096];
    const ssize_t n = readlink(VORTAXE_BINARY, want, sizeof want - 1);
    const std::string exe = n > 0 ? std::string(want, static_cast<size_t>(n)) : VORTAXE_BINARY;
    DIR* proc = opendir("/proc");
    if (!proc)
        return -1;
    pid_t found = -1;
    while (dirent* d = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(atoi(d->d_name));
        if (pid <= 0)
            continue;
        char buf[4096];
        const std::string base = "/proc/" + std::string(d->d_name);
        ssize_t m = readlink((base + "/cwd").c_str(), buf, sizeof buf - 1);
        if (m <= 0 || std::string(buf, static_cast<size_t>(m)) != run.Work())
            continue;
        m = readlink((base + "/exe").c_str(), buf, sizeof buf - 1);
        const std::string e = m > 0 ? std::string(buf, static_cast<size_t>(m)) : "";
        if (e.size() >= 8 && e.compare(e.size() - 8, 8, "/vortaxe") == 0) {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
}

// What one start came to.
struct Outcome {
    bool ok = false;
    std::string why;
    double seconds = -1.0;
};

std::string Why(const std::string& what, vtxtest::GameRun& run) {
    const std::string log = run.Log();
    return what + "\n--- log tail ---\n" + log.substr(log.size() > 2000 ? log.size() - 2000 : 0) +
           "\n--- stderr ---\n" + run.Result().err;
}

// Ends the run with one action (a key or a signal) and times the exit.
Outcome EndOnce(vtxtest::GameRun& run, const std::function<void()>& act) {
    Outcome out;
    const size_t mark = run.LogMark();
    act(); // returns once the key went down and up, or the signal was sent
    const Clock::time_point t0 = Clock::now();
    const bool ended = run.WaitLog("- Logging stopped.", mark, 60) != std::string::npos;
    out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const int code = run.WaitExit(60);
    if (!ended) {
        out.why = Why("the log was not closed", run);
        return out;
    }
    if (code != 0) {
        out.why = Why("exit code " + std::to_string(code), run);
        return out;
    }
    if (!run.Logged("- Exit code: 0.")) {
        out.why = Why("no usual shut-down in the log", run);
        return out;
    }
    if (!run.SanitizerClean()) {
        out.why = Why("sanitizer report", run);
        return out;
    }
    out.ok = true;
    return out;
}

// Runs the starts side by side, kSideBySide at a time, and reports each.
void RunStarts(const std::string& name, const std::function<Outcome(int)>& start) {
    std::vector<Outcome> outcomes;
    for (int first = 0; first < kStarts; first += kSideBySide) {
        std::vector<std::future<Outcome>> runs;
        for (int i = first; i < kStarts && i < first + kSideBySide; ++i)
            runs.push_back(std::async(std::launch::async, start, i));
        for (auto& r : runs)
            outcomes.push_back(r.get());
    }
    int good = 0;
    double slowest = 0.0;
    for (int i = 0; i < kStarts; ++i) {
        const Outcome& o = outcomes[i];
        good += o.ok;
        slowest = std::max(slowest, o.seconds);
        EXPECT_TRUE(o.ok) << name << ", start " << i << ": " << o.why;
    }
    EXPECT_EQ(good, kStarts) << name;
    printf("%s: %d of %d, slowest end %.2f s\n", name.c_str(), good, kStarts, slowest);
}

class QuitRun : public ::testing::TestWithParam<Scene> {};

TEST_P(QuitRun, OneF10EndsTheGame) {
    const Scene scene = GetParam();
    RunStarts(std::string("F10 in the ") + SceneName(scene), [scene](int i) {
        vtxtest::GameRun run("quit_run_test/" + std::string(SceneName(scene)) + std::to_string(i),
                             Options(scene));
        Outcome out;
        if (StartInScene(run, scene) == std::string::npos) {
            out.why = Why("the scene did not come", run);
            return out;
        }
        return EndOnce(run, [&] {
            run.Xdo({"windowfocus", "--sync", run.Window(), "key", "F10"});
        });
    });
}

INSTANTIATE_TEST_SUITE_P(Scenes, QuitRun,
                         ::testing::Values(Scene::kIntro, Scene::kTitle, Scene::kMission),
                         [](const ::testing::TestParamInfo<Scene>& p) {
                             return std::string(SceneName(p.param));
                         });

// SIGINT while the intro plays (start-up has not finished) and SIGTERM in a
// mission end the game by the usual shut-down.
TEST(QuitSignal, OneSignalEndsTheGame) {
    struct Case {
        Scene scene;
        int signal;
    };
    const Case cases[] = {{Scene::kIntro, SIGINT}, {Scene::kMission, SIGTERM}};
    std::vector<std::future<Outcome>> runs;
    for (const Case& c : cases) {
        runs.push_back(std::async(std::launch::async, [c]() {
            vtxtest::GameRun run("quit_run_test/signal_" + std::string(SceneName(c.scene)),
                                 Options(c.scene));
            Outcome out;
            if (StartInScene(run, c.scene) == std::string::npos) {
                out.why = Why("the scene did not come", run);
                return out;
            }
            const pid_t pid = GamePid(run);
            if (pid <= 0) {
                out.why = "the game's process was not found";
                return out;
            }
            return EndOnce(run, [&] { kill(pid, c.signal); });
        }));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Outcome o = runs[i].get();
        EXPECT_TRUE(o.ok) << SceneName(cases[i].scene) << ": " << o.why;
    }
}

// "help" typed at 20 keys a second into the console that was just opened
// arrives whole: the game logs each command line it runs.
TEST(ConsoleRun, TypedLineArrivesWhole) {
    RunStarts("console", [](int i) {
        vtxtest::GameRun run("quit_run_test/console" + std::to_string(i), Options(Scene::kTitle));
        Outcome out;
        size_t at = StartInScene(run, Scene::kTitle);
        if (at == std::string::npos) {
            out.why = Why("the title did not come", run);
            return out;
        }
        run.Xdo({"windowfocus", "--sync", run.Window(), "key", "grave"});
        at = run.WaitLog("Console opened", at, 60);
        if (at == std::string::npos) {
            out.why = Why("the console did not open", run);
            return out;
        }
        run.Xdo({"type", "--delay", "50", "help"});
        run.Xdo({"key", "Return"});
        const size_t line = run.WaitLog("Console command: ", at, 60);
        if (line == std::string::npos) {
            out.why = Why("no command ran", run);
            return out;
        }
        const std::string log = run.Log();
        // The log ends each line with a full stop.
        const std::string typed = log.substr(line, log.find('\n', line) - line);
        if (typed != "help.") {
            out.why = Why("the console ran \"" + typed + "\"", run);
            return out;
        }
        run.Xdo({"key", "F10"});
        if (run.WaitExit(60) != 0) {
            out.why = Why("no clean end", run);
            return out;
        }
        out.ok = true;
        return out;
    });
}

// A display that names no server: start-up ends with the display's
// exit code, the log says SDL's reason and the display, and the terminal
// gets nothing but the game's own lines (no text-mode video driver).
TEST(DisplayRun, NoServerEndsAtOnceAndSaysWhy) {
    vtxtest::GameRunOptions o = Options(Scene::kTitle);
    o.window = false;
    o.env = {"DISPLAY=:4711"};
    vtxtest::GameRun run("quit_run_test", o);
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Start({"-s"}));
    const int code = run.WaitExit(60);
    EXPECT_EQ(code, 1) << run.Result().err;
    const std::string log = run.Log();
    EXPECT_NE(log.find("! SDL init failed. !\n! SDL's reason: No available video device; Couldn't "
                       "open X11 display"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("(display \":4711\")"), std::string::npos) << log;
    EXPECT_NE(log.find("- Exit code: 1."), std::string::npos) << log;
    // Every line on the terminal is the fatal box's own, which carries the
    // same reason, or a line of the game's log.
    const std::string terminal = run.Result().out + run.Result().err;
    EXPECT_EQ(terminal.find('\x1b'), std::string::npos) << terminal;
    size_t start = 0;
    int lines = 0;
    while (start < terminal.size()) {
        size_t end = terminal.find('\n', start);
        if (end == std::string::npos)
            end = terminal.size();
        const std::string line = terminal.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        ++lines;
        const bool box = line.rfind("Application fatal error!: ", 0) == 0 &&
                         line.find("(display \":4711\")") != std::string::npos;
        EXPECT_TRUE(box || log.find(line) != std::string::npos) << "not the game's: " << line;
    }
    EXPECT_GE(lines, 1) << "the fatal box's text, with no display to show it on";
}

} // namespace

namespace {

// The editor's mode on a home without a saved game in slot 0: start-up
// fails, and the log line and the box say that the mode needs that save.
TEST(EditorModeRun, WithoutSlotZeroSaysWhatItNeeds) {
    vtxtest::GameRun run("quit_run_test", Options(Scene::kTitle));
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Config("[MISC]\nstartup_wait 0\n[DEBUG]\nmaster_of_universe 1\n"
                           "[VIDEO]\nwindowed 1\nGrab_Input 0\n"));
    ASSERT_TRUE(run.Start({"-s"})) << run.Log();
    EXPECT_TRUE(run.CloseErrorBox()) << run.Log();
    EXPECT_EQ(run.WaitExit(), 555 & 0xff) << run.Result().err;
    const std::string log = run.Log();
    const std::string why = "The level editor's mode (DEBUG master_of_universe 1) needs a saved "
                            "game in slot 0 (saves/save_0.sav in the user directory)";
    EXPECT_NE(log.find("! " + why), std::string::npos) << log;
    EXPECT_NE(log.find("- Last error (555): - " + why), std::string::npos) << log;
}

} // namespace
