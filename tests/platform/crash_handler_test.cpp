/*
 * Checks crash reports from both ends. Child runs of the probe program die by a signal and are
 * judged by exit status, stderr and the report file, while the in-process tests write reports into
 * a temporary file or call the start-up reporter directly. ExpectStackDump is the shared check for
 * the dump that closes a report, and each test first pins the exact text in front of it. The
 * report texts and g_LogPath are process-wide, so the order of setting and writing matters.
 */
#include "platform/crash_handler.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>

#include "platform/platform_init.h"
#include "platform/tfp_utils.h"
#include "tests/support/test_env.h"

using namespace vtxtest;

namespace {

const std::string kNote =
    std::string("This is a BUG, please report it to ") + TFP_SUPPORT_URL + "\n";
// The probe sets neither a version nor a build target, so both print as "(null)".
const std::string kHeader = "vort (null), built for (null)\n";

// The stack dump of a report: "Stack dump:\n{\n", tab-led frame lines, "}\n\n".
void ExpectStackDump(const std::string& text, size_t from, bool wantProbeFrame) {
    // Takes the first dump at or after from, so callers pass the end of the text they have already
    // matched.
    size_t open = text.find("Stack dump:\n{\n", from);
    ASSERT_NE(open, std::string::npos) << text;
    size_t close = text.find("}\n\n", open);
    ASSERT_NE(close, std::string::npos) << text;
    // 14 is the length of "Stack dump:\n{\n", so frames holds just the lines between the braces,
    // the last newline included.
    std::string frames = text.substr(open + 14, close - open - 14);
    ASSERT_FALSE(frames.empty());
    size_t lines = 0;
    for (size_t p = 0; p < frames.size(); ++lines) {
        EXPECT_EQ(frames[p], '\t') << frames;
        size_t nl = frames.find('\n', p);
        // Must stop here: npos + 1 wraps to 0 and the loop would start over without end.
        ASSERT_NE(nl, std::string::npos);
        p = nl + 1;
    }
    EXPECT_LE(lines, 64u);
    if (wantProbeFrame) {
        EXPECT_NE(frames.find("vtx_probe_crash_here"), std::string::npos) << frames;
        // The report writer and the handler are left out.
        EXPECT_EQ(frames.find("tfp_crash_handler"), std::string::npos) << frames;
    }
}

struct CrashCase {
    const char* mode;
    // 128 plus the signal number, for example 128 + 11 = 139 for SIGSEGV.
    int status;
    const char* signalLine;
};

} // namespace

TEST(CrashHandler, ReportsToUserDirAndStderrAndEndsWithSignalStatus) {
    // "segv" raises the signal, while "fault" makes a real bad write; both must end alike.
    const CrashCase cases[] = {
        {"segv", 139, "Segmentation Fault: Going down hard...\n\n"},
        {"fault", 139, "Segmentation Fault: Going down hard...\n\n"},
        {"abort", 134, "SIGABRT caught: Going down hard...\n\n"},
        {"fpe", 136, "SIGFPE caught: Going down hard...\n\n"},
        {"quit", 131, "SIGQUIT caught: Going down hard...\n\n"},
    };
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.mode);
        std::string home = MakeFakeHome("crash_home");
        ASSERT_FALSE(home.empty());
        ProcessResult r = RunProcess({CRASH_PROBE_PATH, c.mode}, FakeUserEnv(home), home, 30);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, c.status) << r.err;
        // The probe prints this only if the crashing call returns.
        EXPECT_EQ(r.err.find("still running"), std::string::npos);

        std::string file = ReadFile(home + "/.tfp/vort/backtrace.txt");
        EXPECT_EQ(file.compare(0, kHeader.size() + kNote.size(), kHeader + kNote), 0) << file;
        // The signal line belongs to stderr alone; in the file the note follows the header
        // directly.
        EXPECT_EQ(file.find(c.signalLine), std::string::npos) << file;
        ExpectStackDump(file, 0, true);

        // Fatal on mismatch, because substr below throws when stderr is shorter than the header.
        ASSERT_EQ(r.err.compare(0, kHeader.size(), kHeader), 0) << r.err;
        std::string afterHeader = r.err.substr(kHeader.size());
        std::string lead = std::string(c.signalLine) + kNote;
        EXPECT_EQ(afterHeader.compare(0, lead.size(), lead), 0) << r.err;
        ExpectStackDump(r.err, kHeader.size() + lead.size(), true);
        // Removes the parent of home, not just home itself.
        RemoveTree(home.substr(0, home.rfind('/')));
    }
}

TEST(CrashHandler, UnwritableReportFileStillReportsOnStderr) {
    std::string home = MakeFakeHome("crash_home");
    ASSERT_FALSE(home.empty());
    ASSERT_EQ(mkdir((home + "/.tfp").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home + "/.tfp/vort").c_str(), 0700), 0);
    // A directory in the report's place cannot be opened for writing.
    ASSERT_EQ(mkdir((home + "/.tfp/vort/backtrace.txt").c_str(), 0700), 0);
    ProcessResult r = RunProcess({CRASH_PROBE_PATH, "segv"}, FakeUserEnv(home), home, 30);
    EXPECT_EQ(r.status, 139);
    EXPECT_NE(r.err.find("Segmentation Fault: Going down hard...\n\n"), std::string::npos) << r.err;
    ExpectStackDump(r.err, 0, true);
    RemoveTree(home.substr(0, home.rfind('/')));
}

TEST(CrashHandler, ReportCarriesTextsMessageAndFrames) {
    ASSERT_TRUE(tfp_set_app_name("Probe"));
    ASSERT_TRUE(tfp_set_app_version("9.1"));
    ASSERT_TRUE(tfp_set_build_target("linux-x86_64"));
    ASSERT_TRUE(tfp_set_report_note("Tell us.\n"));
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fputs("before\n", f); // buffered text must stay in front of the report
    tfp_write_crash_report(f, "Boom\n");
    // A null message adds no line, so this report goes from header straight to note.
    tfp_write_crash_report(f, nullptr);
    rewind(f);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);
    const std::string first = "before\nProbe 9.1, built for linux-x86_64\nBoom\nTell us.\n";
    ASSERT_EQ(text.compare(0, first.size(), first), 0) << text;
    ExpectStackDump(text, first.size(), false);
    // Cannot match the first report, which has "Boom" between header and note.
    size_t second = text.find("Probe 9.1, built for linux-x86_64\nTell us.\nStack dump:\n{\n");
    EXPECT_NE(second, std::string::npos) << text;
    tfp_utils_cleanup();
}

TEST(CrashHandler, BannerAndDumpOfTheStartupReporter) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    PrintCrashBanner(f, 11);
    PrintStackDump(f);
    rewind(f);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);
    const std::string banner = "\nVortaxe 1.222 opal (Linux version) by Hollowmere\n";
    ASSERT_EQ(text.compare(0, banner.size(), banner), 0) << text;
    ExpectStackDump(text, banner.size(), false);
}

TEST(CrashHandler, StartupReporterAppendsToTheLogAndAborts) {
    std::string dir = MakeTempDir("crash_log");
    ASSERT_FALSE(dir.empty());
    const std::string log = dir + "/game.log";
    ASSERT_TRUE(WriteFile(log, "earlier line\n"));
    // The statement runs in a child process, so the abort and the changed g_LogPath stay there,
    // while the log on disk remains for the parent to read. The handler is given SIGSEGV, yet the
    // process must die by SIGABRT.
    EXPECT_EXIT(
        {
            snprintf(g_LogPath, sizeof g_LogPath, "%s", log.c_str());
            CrashSignalHandler(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGABRT),
        "Signal 11 caught.\nThis is a BUG, please report it to\n");
    std::string text = ReadFile(log);
    // The earlier line must survive, which shows that the reporter appends rather than truncates.
    const std::string head = "earlier line\n\nVortaxe 1.222 opal (Linux version) by Hollowmere\n";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    ExpectStackDump(text, head.size(), false);
    RemoveTree(dir);
}
