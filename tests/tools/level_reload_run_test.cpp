// F9 on the real game over the first mission: with every file intact, and
// with files saved as an editor may save them (no line end after the last
// line, a long comment line), the level starts and the level data reload
// succeeds and play goes on; with a map, trigger, path, behaviour, shot or
// explosion file damaged (a bad line, cut inside a line where the cut shows,
// emptied) in the user directory after the level has started (the copy
// shadows the archive's), F9 names the file (and line) and the game ends
// through the shut-down with code 321; so does a starter file cut in its
// last starter. A trigger file whose behaviour, or an
// explosion file whose trigger, names nothing fails F9 the same way. A
// starter file cut inside its last line says so in the log at the level's
// start.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"

#ifndef VORTAXE_BINARY
#error "VORTAXE_BINARY names the game program"
#endif

namespace {

constexpr int kExitReloadFailed = 321;

// text with line inserted before its line number at (1 for the first).
std::string InsertLine(const std::string& text, int at, const std::string& line) {
    size_t pos = 0;
    for (int n = 1; n < at && pos != std::string::npos; ++n)
        pos = text.find('\n', pos) + 1;
    return text.substr(0, pos) + line + "\n" + text.substr(pos);
}

// The same with the first line that begins with prefix made 300 characters long.
std::string LongLineAt(const std::string& text, const std::string& prefix, int* line) {
    const size_t at = text.find("\n" + prefix) + 1;
    const size_t end = text.find('\n', at);
    *line = 1;
    for (size_t i = 0; i < at; ++i)
        *line += text[i] == '\n';
    return text.substr(0, end) + std::string(300 - (end - at), ' ') + text.substr(end);
}

TEST(LevelReloadRun, F9ReloadsIntactDataAndEndsTheGameOnADamagedFile) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.runSeconds = 800;
    vtxtest::GameRun game("level_reload_run_test", options);
    ASSERT_TRUE(game.Ready());
    const std::string level = "start_level DATA\\LEVEL\\RIDGE\\lvl.txt\n";
    const std::string window = "windowed 1\nGrab_Input 0\n";
    // Each start writes a new log; the position past its level start.
    auto start = [&]() -> size_t {
        EXPECT_TRUE(game.Start()) << game.Log();
        return game.WaitLog("- Level started.", 0, 120);
    };

    // The autosave that master_of_universe loads: slot 0, from a first run.
    ASSERT_TRUE(game.Config("startup_wait 0\n" + window + level));
    ASSERT_NE(start(), std::string::npos) << game.Log();
    ASSERT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90))
        << game.Log();
    ASSERT_EQ(game.WaitExit(), 0) << game.Result().err;
    ASSERT_TRUE(game.Config("[MISC]\nstartup_wait 0\n" + window + level +
                            "[DEBUG]\nmaster_of_universe 1\n"));

    // Every file intact: the reload succeeds, the game plays on and quits with 0.
    size_t from = start();
    ASSERT_NE(from, std::string::npos) << game.Log();
    EXPECT_TRUE(game.Press("F9", [&] { return game.Logged("- Level data reloaded", from); }))
        << game.Log().substr(from);
    EXPECT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90));
    EXPECT_EQ(game.WaitExit(), 0) << game.Log().substr(from);
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;

    // Saved by an editor before the start: the path and trigger files without
    // the line end of their last line, the behaviour file with a comment line
    // of 300 characters. The level starts and reloads on them, and each read
    // of the two says so once, naming the file and its last line.
    {
        const struct {
            const char* name;
            const char* source;
            const char* caller; // of the information line; null: none
        } saved[] = {
            {"DATA\\LEVEL\\CAMPAIGN\\campaign_p.txt", "data/level/campaign/campaign_p.txt",
             "LoadPaths"},
            {"DATA\\LEVEL\\RIDGE\\ridge_t.txt", "data/level/ridge/ridge_t.txt", "LoadTriggers"},
            {"DATA\\LEVEL\\CAMPAIGN\\campaign_b.txt", "data/level/campaign/campaign_b.txt",
             nullptr},
        };
        std::vector<std::string> copies, warnings;
        for (const auto& f : saved) {
            const std::string text = vtxtest::ReadFile(vtxtest::SourceDir() + "/" + f.source);
            ASSERT_FALSE(text.empty());
            ASSERT_EQ(text.back(), '\n');
            int lines = 0;
            for (char c : text)
                lines += c == '\n';
            const std::string copy = f.caller ? text.substr(0, text.size() - 1)
                                              : InsertLine(text, 7, std::string(300, '/'));
            copies.push_back(game.PutFile(game.User(), f.source, copy));
            ASSERT_FALSE(copies.back().empty());
            if (f.caller)
                warnings.push_back(std::string(f.caller) +
                                   ": no line end at the end of the file at line " +
                                   std::to_string(lines) + " in file '" + f.name + "'");
        }
        // Lines in the log from position from on that hold text.
        auto count = [&](const std::string& text, size_t from) {
            const std::string log = game.Log();
            int n = 0;
            for (size_t at = log.find(text, from); at != std::string::npos;
                 at = log.find(text, at + 1))
                ++n;
            return n;
        };
        from = start();
        ASSERT_NE(from, std::string::npos) << game.Log();
        for (const std::string& w : warnings)
            EXPECT_EQ(count(w, 0), 1) << w << "\n" << game.Log();
        EXPECT_EQ(count("no line end", 0), 2) << game.Log();
        EXPECT_TRUE(game.Press("F9", [&] { return game.Logged("- Level data reloaded", from); }))
            << game.Log().substr(from);
        for (const std::string& w : warnings)
            EXPECT_EQ(count(w, from), 1) << w << "\n" << game.Log().substr(from);
        EXPECT_FALSE(game.Logged("File cut off", 0));
        EXPECT_FALSE(game.Logged("Line length overflow", 0));
        EXPECT_TRUE(game.Press(
            "F10", [&] { return !game.Running(); }, 90));
        EXPECT_EQ(game.WaitExit(), 0) << game.Log().substr(from);
        EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
        for (const std::string& copy : copies)
            ASSERT_EQ(unlink(copy.c_str()), 0);
    }

    struct Damage {
        const char* name;   // as the level files name it
        const char* source; // its text in the source tree
        const char* what;
    };
    const Damage damages[] = {
        {"DATA\\LEVEL\\RIDGE\\main_map.txt", "data/level/ridge/main_map.txt", "cut in half"},
        {"DATA\\LEVEL\\RIDGE\\ridge_t.txt", "data/level/ridge/ridge_t.txt", "a long section line"},
        {"DATA\\LEVEL\\CAMPAIGN\\campaign_p.txt", "data/level/campaign/campaign_p.txt", "a NUL"},
        {"DATA\\LEVEL\\CAMPAIGN\\campaign_b.txt", "data/level/campaign/campaign_b.txt",
         "a long key line"},
        {"DATA\\LEVEL\\CAMPAIGN\\campaign_sh.txt", "data/level/campaign/campaign_sh.txt", "a NUL"},
        {"DATA\\LEVEL\\CAMPAIGN\\campaign_x.txt", "data/level/campaign/campaign_x.txt",
         "a long key line"},
        {"DATA\\LEVEL\\CAMPAIGN\\campaign_p.txt", "data/level/campaign/campaign_p.txt",
         "cut inside a number"},
        {"DATA\\LEVEL\\RIDGE\\ridge_t.txt", "data/level/ridge/ridge_t.txt", "emptied"},
        {"DATA\\LEVEL\\RIDGE\\ridge_st.txt", "data/level/ridge/ridge_st.txt",
         "cut in its last starter"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(std::string(d.name) + ": " + d.what);
        const std::string text = vtxtest::ReadFile(vtxtest::SourceDir() + "/" + d.source);
        ASSERT_FALSE(text.empty());
        int line = 0;
        std::string damaged, message;
        const std::string what = d.what;
        if (what == "cut in half") {
            damaged = text.substr(0, text.size() / 2);
            message = "Map data cut off after";
        } else if (what == "a long section line") {
            damaged = LongLineAt(text, "[trigger = WAVE_A]", &line);
            message = "Line length overflow at line " + std::to_string(line);
        } else if (what == "cut inside a number") {
            // Inside the first number of a node: the node is short of its numbers.
            const size_t at = text.find("node = -1000, 0, 16000\n");
            ASSERT_NE(at, std::string::npos);
            damaged = text.substr(0, at + 10);
            line = 1;
            for (size_t i = 0; i < at; ++i)
                line += text[i] == '\n';
            message = "LoadPaths: Wrong param count in key 'node'. 1 <> 2 or 3 at line " +
                      std::to_string(line);
        } else if (what == "cut in its last starter") {
            // "t.MISSION_END = 9120, ": one number, no line end.
            const size_t at = text.rfind(", 0\n");
            ASSERT_EQ(at + 4, text.size());
            damaged = text.substr(0, at + 2);
            message = "! Wrong param count (< 2 or > 3) in starter T.MISSION_END !";
        } else if (what == "emptied") {
            damaged = "";
            message = "LoadTriggers: No [Trigger = NAME] record";
        } else if (what == "a NUL") {
            line = 6;
            damaged = InsertLine(text, line, std::string("node = 1\0 2", 11));
            message = "Unreadable byte (NUL) in line at line 6";
        } else {
            line = 7;
            damaged = InsertLine(text, line, "key = " + std::string(294, '/'));
            message = "Line length overflow at line 7";
        }
        // The level starts on the archive's copy; the damaged one comes after.
        from = start();
        ASSERT_NE(from, std::string::npos) << game.Log();
        const std::string copy = game.PutFile(game.User(), d.source, damaged);
        ASSERT_FALSE(copy.empty());
        // The cut map's line names its cells before the line and file; the
        // starter's line names neither.
        const std::string named =
            what == "cut in its last starter"
                ? message
                : std::string(what == "cut in half" ? "" : message) + " in file '" + d.name + "'";
        EXPECT_TRUE(game.Press("F9", [&] {
            return game.Logged(message, from) && game.Logged(named, from);
        })) << game.Log().substr(from);
        EXPECT_TRUE(game.CloseErrorBox(60)) << "no fatal-error box";
        // The process status keeps the code's low byte.
        EXPECT_EQ(game.WaitExit(), kExitReloadFailed & 0xFF) << game.Log().substr(from);
        EXPECT_TRUE(game.Logged("Exit code: 321", from)) << game.Log().substr(from);
        EXPECT_FALSE(game.Logged("- Level data reloaded", from));
        EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
        ASSERT_EQ(unlink(copy.c_str()), 0);
    }
}

// The autosave that master_of_universe loads (slot 0, from a first run),
// then the settings of the developer runs on the ridge.
void StartDeveloperRuns(vtxtest::GameRun& game, const std::string& settings) {
    const std::string level = "start_level DATA\\LEVEL\\RIDGE\\lvl.txt\n";
    ASSERT_TRUE(game.Config("startup_wait 0\n" + settings + level));
    ASSERT_TRUE(game.Start()) << game.Log();
    ASSERT_NE(game.WaitLog("- Level started.", 0, 120), std::string::npos) << game.Log();
    ASSERT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90))
        << game.Log();
    ASSERT_EQ(game.WaitExit(), 0) << game.Result().err;
    ASSERT_TRUE(game.Config("[MISC]\nstartup_wait 0\n" + settings + level +
                            "[DEBUG]\nmaster_of_universe 1\n"));
}

// A name that links to nothing, in a file shadowed in the user directory
// after the level has started: F9 logs the name's line and "Unable to after
// reload initialize", and the game ends through the shut-down with 321.
TEST(LevelReloadRun, F9EndsTheGameOnANameThatLinksToNothing) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.runSeconds = 400;
    vtxtest::GameRun game("level_reload_run_test_link", options);
    ASSERT_TRUE(game.Ready());
    ASSERT_NO_FATAL_FAILURE(StartDeveloperRuns(game, "windowed 1\nGrab_Input 0\n"));
    const struct {
        const char* source;
        const char* given;
        const char* broken;
        const char* message;
    } names[] = {
        {"data/level/ridge/ridge_t.txt", "behavior = DRONE_WAVE", "behavior = NO_SUCH_BEHAVIOR",
         "! Unable to set key behavior = NO_SUCH_BEHAVIOR in [Trigger = WAVE_A] !"},
        {"data/level/campaign/campaign_x.txt", "trigger.SECRET_FOUND", "trigger.NO_SUCH_TRIGGER",
         "! LoadLevel: Unable to set trigger = NO_SUCH_TRIGGER for [explosion = EXPL_POD] in "
         "file 'DATA\\LEVEL\\RIDGE\\lvl.txt' !"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.broken);
        std::string text = vtxtest::ReadFile(vtxtest::SourceDir() + "/" + n.source);
        const size_t at = text.find(n.given);
        ASSERT_NE(at, std::string::npos) << n.source;
        text.replace(at, strlen(n.given), n.broken);
        ASSERT_TRUE(game.Start()) << game.Log();
        const size_t from = game.WaitLog("- Level started.", 0, 120);
        ASSERT_NE(from, std::string::npos) << game.Log();
        const std::string copy = game.PutFile(game.User(), n.source, text);
        ASSERT_FALSE(copy.empty());
        EXPECT_TRUE(game.Press("F9", [&] {
            return game.Logged(n.message, from) &&
                   game.Logged("! Unable to after reload initialize !", from);
        })) << game.Log().substr(from);
        EXPECT_TRUE(game.CloseErrorBox(60)) << "no fatal-error box";
        EXPECT_EQ(game.WaitExit(), kExitReloadFailed & 0xFF) << game.Log().substr(from);
        EXPECT_TRUE(game.Logged("Exit code: 321", from)) << game.Log().substr(from);
        EXPECT_FALSE(game.Logged("- Level data reloaded", from));
        EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
        ASSERT_EQ(unlink(copy.c_str()), 0);
    }
}

// The ridge's starter file cut inside the name of its last line
// ("t.MISSION_END = 8360, 0" read as "t.MISSION_E") in the user directory:
// the level starts, and the log says the file ended without a line end,
// naming the file and the line.
TEST(LevelReloadRun, ACutStarterFileSaysSoAtTheLevelStart) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.runSeconds = 200;
    vtxtest::GameRun game("level_reload_run_test_starters", options);
    ASSERT_TRUE(game.Ready());
    const char* source = "data/level/ridge/ridge_st.txt";
    const std::string text = vtxtest::ReadFile(vtxtest::SourceDir() + "/" + source);
    const size_t at = text.rfind("t.MISSION_END = ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(text.find('\n', at), text.size() - 1) << "the file's last line";
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    ASSERT_FALSE(game.PutFile(game.User(), source, text.substr(0, at + 11)).empty());
    ASSERT_TRUE(game.Config("startup_wait 0\nwindowed 1\nGrab_Input 0\n"
                            "start_level DATA\\LEVEL\\RIDGE\\lvl.txt\n"));
    ASSERT_TRUE(game.Start()) << game.Log();
    ASSERT_NE(game.WaitLog("- Level started.", 0, 120), std::string::npos) << game.Log();
    const std::string line = "- LoadStarter: no line end at the end of the file at line " +
                             std::to_string(lines) + " in file 'DATA\\LEVEL\\RIDGE\\ridge_st.txt'.";
    EXPECT_TRUE(game.Logged(line)) << line << "\n" << game.Log();
    EXPECT_TRUE(game.Press(
        "F10", [&] { return !game.Running(); }, 90));
    EXPECT_EQ(game.WaitExit(), 0) << game.Log();
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
}

} // namespace
