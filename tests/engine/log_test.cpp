/*
 * Checks where the log functions send a message: to the log file, to the in-game console's line
 * list, to stderr, and into the error count and last-error text. A test starts the log on a path
 * in a fresh temporary folder, makes a few calls, then compares the text that came out. The
 * functions work on globals, so the fixture resets the console pointer, the stderr flag and the
 * level around the tests. The error count is not reset, so tests take its value first and check
 * the difference.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include <ctype.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tools/console.h"

namespace {

// The line breaks are dropped, and a final one adds no empty entry: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string l;
    while (std::getline(in, l))
        lines.push_back(l);
    return lines;
}

// Copies the console's linked list from the head on. A null text becomes "<null>", so it can't
// pass for an empty line, and a console without a list gives an empty result.
std::vector<std::string> ConsoleLines(const CConsole& console) {
    std::vector<std::string> out;
    if (!console.lines)
        return out;
    for (CPZString* s = console.lines->head; s; s = s->next)
        out.push_back(s->text ? s->text : "<null>");
    return out;
}

class LogTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = vtxtest::MakeTempDir("log");
        path_ = dir_ + "/game.log";
        g_Console = nullptr;
        g_LogToStderr = false;
    }
    // The consoles are locals of the test bodies, so the global pointer must not outlive a test.
    // The level is cleared by hand because StopLog leaves it alone when the file could not be
    // opened.
    void TearDown() override {
        g_Console = nullptr;
        g_LogToStderr = false;
        g_LogLevel = 0;
        vtxtest::RemoveTree(dir_);
    }
    std::string dir_;
    std::string path_;
};

TEST_F(LogTest, FileHoldsBannerLinesAndClosingCount) {
    // Taken before StartLog because starting a log does not restart the count; the closing line is
    // expected to show this value plus the two errors below.
    int errorsBefore = GetLogErrorCount();
    ASSERT_EQ(StartLog(path_.c_str(), 2), 1);
    EXPECT_EQ(g_LogLevel, 2);
    EXPECT_STREQ(GetLogFilePath(), path_.c_str());

    testing::internal::CaptureStderr();
    Log("Loaded %i external texts from file '%s'", 3, "data/defs/text_en.txt");
    LogSection("Init %s", "GFX");
    LogError("Unable to load '%s'", "x.bmp");
    // The full stop is added even after a message's own line break, so this one call fills two
    // lines of the file: "- ends with a line break" and ".".
    Log("%s", "ends with a line break\n");
    const char* empty = "";
    Log(empty);
    LogError("second");
    std::string err = testing::internal::GetCapturedStderr();
    StopLog();
    EXPECT_EQ(g_LogLevel, 0);

    EXPECT_EQ(err, "! Unable to load 'x.bmp' !\n! second !\n");
    EXPECT_STREQ(g_LastError, "second");

    // Read only after StopLog, which writes the closing lines, a blank one first.
    std::vector<std::string> lines = SplitLines(vtxtest::ReadFile(path_));
    std::vector<std::string> want = {
        "----------===================   GAME LOG FILE   =====================---------",
        "- Logging enabled to file \"" + path_ + "\".",
        "<time>",
        "",
        "- Loaded 3 external texts from file 'data/defs/text_en.txt'.",
        "",
        "[Init GFX]",
        "! Unable to load 'x.bmp' !",
        "- ends with a line break",
        ".",
        "! second !",
        "",
        "- Logging stopped.",
        "- Error(s): " + std::to_string(errorsBefore + 2),
    };
    // Stops the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(lines.size(), want.size()) << vtxtest::ReadFile(path_);
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == "<time>") {
            // ctime's 24-character form, e.g. "Thu Jan  1 00:00:00 1970"
            const std::string prefix = "- Time/Date: ";
            ASSERT_EQ(lines[i].compare(0, prefix.size(), prefix), 0) << lines[i];
            std::string stamp = lines[i].substr(prefix.size());
            // Must hold before the fixed positions up to stamp[23] are read.
            ASSERT_EQ(stamp.size(), 24u) << stamp;
            EXPECT_TRUE(isupper(stamp[0]) && stamp[3] == ' ' && stamp[7] == ' ' &&
                        stamp[10] == ' ' && stamp[13] == ':' && stamp[16] == ':' &&
                        stamp[19] == ' ' && isdigit(stamp[23]))
                << stamp;
        } else {
            EXPECT_EQ(lines[i], want[i]) << "line " << i;
        }
    }
}

TEST_F(LogTest, RoutingFollowsLevelConsoleAndStderrFlag) {
    enum Kind { INFO, SECTION, ERR };
    struct Case {
        const char* name;
        int level;
        bool console;
        bool toStderr;
        bool unwritable;
        Kind kind;
        const char* inFile;    // appended to the file
        const char* onConsole; // one console line, or null for none
        const char* onStderr;
    };
    // The rows show these rules: the file needs level 2, the console level 1. Info and section
    // lines reach stderr only with the flag set, a console present and a level of at least 1,
    // while errors get there without flag or console. If the file can't be opened at level 2, the
    // message appears nowhere, though an error is still counted and kept as the last one.
    const Case cases[] = {
        {"info off", 0, true, true, false, INFO, "", nullptr, ""},
        {"section off", 0, true, true, false, SECTION, "", nullptr, ""},
        {"error off still on stderr", 0, true, true, false, ERR, "", nullptr, "! m 1 !\n"},
        {"info level 1 with console and --stderr", 1, true, true, false, INFO, "", "- m 1.",
         "- m 1.\n"},
        {"info --stderr without console", 1, false, true, false, INFO, "", nullptr, ""},
        {"info level 1 without --stderr", 1, true, false, false, INFO, "", "- m 1.", ""},
        {"section level 1", 1, true, true, false, SECTION, "", "[m 1]", "[m 1]\n"},
        {"error level 1", 1, true, false, false, ERR, "", "! m 1 !", "! m 1 !\n"},
        {"info level 2", 2, true, false, false, INFO, "- m 1.\n", "- m 1.", ""},
        {"section level 2", 2, false, false, false, SECTION, "\n[m 1]\n", nullptr, ""},
        {"error level 2 no console", 2, false, false, false, ERR, "! m 1 !\n", nullptr,
         "! m 1 !\n"},
        {"error level 2 with console", 2, true, false, false, ERR, "! m 1 !\n", "! m 1 !",
         "! m 1 !\n"},
        {"info unwritable file", 2, true, true, true, INFO, "", nullptr, ""},
        {"section unwritable file", 2, true, true, true, SECTION, "", nullptr, ""},
        {"error unwritable file", 2, true, true, true, ERR, "", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.unwritable ? dir_ + "/missing/dir/game.log" : path_;
        // Removes the previous case's file, so that inFile can be compared with the whole content.
        vtxtest::RemoveTree(path_);
        // Starting at level 1 writes no banner and succeeds even with an unopenable path. The
        // case's level is then set directly, which avoids the line SetLogLevel would log.
        ASSERT_EQ(StartLog(path.c_str(), 1), 1);
        CConsole console;
        console.maxLines = 100;
        g_Console = c.console ? &console : nullptr;
        g_LogToStderr = c.toStderr;
        g_LogLevel = c.level;
        console.lines = nullptr;
        int errorsBefore = GetLogErrorCount();
        // A marker that only an error may replace; info and section calls must leave it in place.
        SetLastError("before");

        testing::internal::CaptureStderr();
        if (c.kind == INFO)
            Log("m %i", 1);
        else if (c.kind == SECTION)
            LogSection("m %i", 1);
        else
            LogError("m %i", 1);
        std::string err = testing::internal::GetCapturedStderr();
        // Detached before the console goes out of scope at the end of this pass.
        g_Console = nullptr;

        EXPECT_EQ(err, c.onStderr);
        std::string file = vtxtest::FileExists(path_) ? vtxtest::ReadFile(path_) : "";
        EXPECT_EQ(file, c.inFile);
        std::vector<std::string> shown = ConsoleLines(console);
        if (c.onConsole) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.onConsole);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        if (c.kind == ERR) {
            EXPECT_EQ(GetLogErrorCount(), errorsBefore + 1);
            EXPECT_STREQ(g_LastError, "m 1");
        } else {
            EXPECT_EQ(GetLogErrorCount(), errorsBefore);
            EXPECT_STREQ(g_LastError, "before");
        }
    }
}

TEST_F(LogTest, ConsoleGetsLinesAsTextAndLongMessagesAreCut) {
    ASSERT_EQ(StartLog(path_.c_str(), 2), 1);
    // The banner holds the current time, so it is read back here instead of being spelled out
    // below.
    std::string banner = vtxtest::ReadFile(path_);
    CConsole console;
    console.maxLines = 100;
    g_Console = &console;
    const char* empty = "";
    // The argument's own percent signs must come out as text; formatting the finished message a
    // second time would make "%s" and "%n" use arguments that don't exist.
    Log("100%% of %s", "%d%s%n");
    Log(empty);
    std::string longText(300, 'x');
    Log("%s", longText.c_str());
    LogSection("%s", longText.c_str());
    testing::internal::CaptureStderr();
    LogError("%s", longText.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    g_Console = nullptr;

    // The message is cut before its marks are added: 255 characters for info and errors, 199 for
    // sections. An info line in the file is thus 2 + 255 + 1 = 258 characters long.
    const std::string info = "- " + std::string(255, 'x') + ".";
    const std::string section = "[" + std::string(199, 'x') + "]";
    const std::string error = "! " + std::string(255, 'x') + " !";
    EXPECT_EQ(vtxtest::ReadFile(path_),
              banner + "- 100% of %d%s%n.\n" + info + "\n\n" + section + "\n" + error + "\n");
    EXPECT_EQ(err, error + "\n");
    EXPECT_EQ(std::string(g_LastError), std::string(255, 'x'));

    // The console keeps at most 255 characters of a line.
    std::vector<std::string> shown = ConsoleLines(console);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], "- 100% of %d%s%n.");
    EXPECT_EQ(shown[1], "");
    // The console's limit counts the marks too, so "- " leaves room for 253 of the x's and the
    // full stop is lost. The section line, at 201 characters, fits whole.
    EXPECT_EQ(shown[2], info.substr(0, 255));
    EXPECT_EQ(shown[3], section);
    EXPECT_EQ(shown[4], error.substr(0, 255));
}

TEST_F(LogTest, LevelChangesAndStartFailure) {
    // Without a path the level cannot be raised.
    ASSERT_EQ(StartLog("", 1), 1);
    EXPECT_EQ(g_LogLevel, 0);
    SetLogLevel(2);
    EXPECT_EQ(g_LogLevel, 0);

    // At level 1 the "Log level" line reaches the console but not the file.
    ASSERT_EQ(StartLog(path_.c_str(), 2), 1);
    CConsole console;
    console.maxLines = 100;
    g_Console = &console;
    SetLogLevel(3);
    g_Console = nullptr;
    EXPECT_EQ(g_LogLevel, 3);
    ASSERT_EQ(ConsoleLines(console), std::vector<std::string>{"- Log level = 3."});
    EXPECT_EQ(vtxtest::ReadFile(path_).find("Log level"), std::string::npos);

    int errorsBefore = GetLogErrorCount();
    std::string bad = dir_ + "/no/such/dir/game.log";
    testing::internal::CaptureStderr();
    // Level 2 makes StartLog open the file, so here the bad path does fail. The failure shows only
    // in the return value and the last-error text: the count, stderr and the earlier level 3 stay
    // as they were.
    EXPECT_EQ(StartLog(bad.c_str(), 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_LogLevel, 3);
    EXPECT_EQ(GetLogErrorCount(), errorsBefore);
    EXPECT_EQ(std::string(g_LastError), "Unable to open log file \"" + bad + "\"");

    // StopLog on an unopenable file keeps the level.
    StopLog();
    EXPECT_EQ(g_LogLevel, 3);
}

} // namespace
