// How the real vortaxe meets damaged and unusual files at start-up: a packed
// archive with a flipped bit, settings and saves that are not regular files,
// and signals while the fatal-error box waits.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/file_kinds.h"
#include "tests/support/game_run.h"

namespace {

vtxtest::GameRunOptions Options() {
    vtxtest::GameRunOptions o;
    o.program = VORTAXE_BINARY;
    o.env = {"LP_NUM_THREADS=1"};
    o.runSeconds = 120;
    return o;
}

// SIGTERM to the game while it runs; false when it has ended.
bool Terminate(vtxtest::GameRun& run) {
    return run.Signal(SIGTERM);
}

const char kConfig[] = "[MISC]\nstartup_wait 0\n[VIDEO]\nwindowed 1\nGrab_Input 0\n";

// One flipped bit in the middle of the archive's blocks: the archive is
// refused by name with the reason, and start-up ends on the first file that
// the loose files do not hold, blaming the archive.
TEST(ArchiveRun, AFlippedBitRefusesTheArchiveByName) {
    vtxtest::GameRun run("files_run_test", Options());
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Config(kConfig));
    const std::string archive = run.Data() + "/data/vtx.dat";
    std::string bytes = vtxtest::ReadFile(archive);
    ASSERT_GT(bytes.size(), 100000u);
    bytes[bytes.size() / 2] ^= 0x10;
    ASSERT_TRUE(vtxtest::WriteFile(archive, bytes));
    run.Start({"-s"}, 0);
    const std::string refused = "Data file '" + archive + "' refused: block ";
    EXPECT_NE(run.WaitLog(refused), std::string::npos) << run.Log();
    EXPECT_NE(run.WaitLog("does not match its check value"), std::string::npos) << run.Log();
    run.CloseErrorBox(30);
    EXPECT_GT(run.WaitExit(), 0);
    // Refused once at the open, and named again as the cause of the end.
    const std::string log = run.Log();
    const std::string line = "! InitDataFiles: " + refused;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once: " << log;
    const std::string cause = "- Last error (101): - " + refused;
    const size_t last = log.find(cause);
    EXPECT_NE(last, std::string::npos) << log;
    EXPECT_EQ(log.find(refused, log.find(line) + line.size()), last + cause.size() - refused.size())
        << log;
}

// How a file that is not a regular one is made at a path.
struct Unusual {
    const char* what;
    const char* said;
    bool (*make)(const std::string& path);
};

const Unusual kUnusual[] = {
    {"a FIFO", "it is a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
    {"a directory", "it is a directory",
     [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
    {"a link to a FIFO", "it is a FIFO",
     [](const std::string& p) {
         return mkfifo((p + ".fifo").c_str(), 0600) == 0 &&
                symlink((p + ".fifo").c_str(), p.c_str()) == 0;
     }},
};

bool MakeUserDir(const vtxtest::GameRun& run) {
    return run.Config("") && unlink(run.UserFile("game.cfg").c_str()) == 0;
}

// SIGTERM while the fatal-error box waits: the game ends with the fatal
// error's code (a box that held on would wait for a click: the wait for the
// end stops only a hang).
void EndBoxWithSigterm(vtxtest::GameRun& run, int code) {
    ASSERT_FALSE(run.FindWindow("^Application fatal error!$", 60).empty()) << run.Log();
    ASSERT_TRUE(Terminate(run));
    EXPECT_EQ(run.WaitExit(60), code & 0xff) << run.Log();
}

// game.cfg that is no regular file: one line names it, and start-up goes on
// on the defaults as far as the game's window.
TEST(UnusualFilesRun, SettingsThatAreNoRegularFileAreSkippedWithALine) {
    for (const Unusual& u : kUnusual) {
        vtxtest::GameRunOptions o = Options();
        o.args = {"-s", "-w"};
        vtxtest::GameRun run("files_run_test", o);
        ASSERT_TRUE(run.Ready());
        ASSERT_TRUE(MakeUserDir(run));
        const std::string cfg = run.UserFile("game.cfg");
        ASSERT_TRUE(u.make(cfg)) << u.what;
        // An open that waited on the file (a FIFO without a writer) would not
        // end: the wait for the line stops only a hang.
        run.Start({}, 0);
        EXPECT_NE(run.WaitLog("File '" + cfg + "' not opened: " + u.said, 0, 60), std::string::npos)
            << u.what << "\n"
            << run.Log();
        EXPECT_FALSE(run.FindWindow("^Vortaxe", 120).empty()) << u.what << "\n" << run.Log();
        ASSERT_TRUE(Terminate(run));
        EXPECT_GE(run.WaitExit(60), 0) << u.what;
    }
}

// Slot 0 that is no regular file, read at start-up in the editor's mode:
// one line names it, start-up fails with the mode's code, and SIGTERM ends
// the fatal-error box.
TEST(UnusualFilesRun, ASaveSlotThatIsNoRegularFileIsRefusedWithALine) {
    for (const Unusual& u : kUnusual) {
        vtxtest::GameRun run("files_run_test", Options());
        ASSERT_TRUE(run.Ready());
        ASSERT_TRUE(run.Config(std::string(kConfig) + "[DEBUG]\nmaster_of_universe 1\n"));
        ASSERT_TRUE(run.PutFile(run.User(), "saves/keep", "").size() > 0);
        const std::string save = run.SavePath(0);
        ASSERT_TRUE(u.make(save)) << u.what;
        run.Start({"-s"}, 0);
        EXPECT_NE(run.WaitLog("File '" + save + "' not opened: " + u.said, 0, 60),
                  std::string::npos)
            << u.what << "\n"
            << run.Log();
        EndBoxWithSigterm(run, 555);
    }
}

// A video driver that does not exist: the fatal-error box, ended by SIGTERM.
TEST(UnusualFilesRun, SigtermEndsTheFatalErrorBox) {
    vtxtest::GameRunOptions o = Options();
    o.env.push_back("SDL_VIDEODRIVER=bogus");
    vtxtest::GameRun run("files_run_test", o);
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Config(kConfig));
    run.Start({"-s"}, 0);
    EndBoxWithSigterm(run, 1);
}

// game.cfg over its size cap: one error line when start-up reads it, and
// nothing more about it when the shut-down would write the options back.
TEST(UnusualFilesRun, SettingsOverTheirCapAreOneLineAtStartUp) {
    vtxtest::GameRunOptions o = Options();
    o.args = {"-s", "-w"};
    vtxtest::GameRun run("files_run_test", o);
    ASSERT_TRUE(run.Ready());
    std::string big = kConfig;
    big.resize(10485760 + 1, '#');
    ASSERT_TRUE(run.Config(big));
    run.Start({}, 0);
    const std::string said = "Settings file '" + run.UserFile("game.cfg") + "' not read";
    EXPECT_NE(run.WaitLog(said, 0, 30), std::string::npos) << run.Log();
    EXPECT_FALSE(run.FindWindow("^Vortaxe", 120).empty()) << run.Log();
    ASSERT_TRUE(Terminate(run));
    EXPECT_EQ(run.WaitExit(60), 0) << run.Log();
    const std::string log = run.Log();
    EXPECT_EQ(log.find(said), log.rfind(said)) << log;
    EXPECT_EQ(log.find("Can't save"), std::string::npos) << log;
    EXPECT_EQ(vtxtest::ReadFile(run.UserFile("game.cfg")).size(), big.size());
}

// Data.ini, which every start writes, as each kind of file that is no
// regular one (made in the test's own folder): the write is refused with one
// line naming the file, start-up reads the archive it found in the data
// directory instead, with one line in the log, and goes on into the title's
// level; after the game has quit the name is exactly what it was (on the
// unchanged writer a node here, never a system one, would be replaced).
TEST(UnusualFilesRun, AStartLeavesADataIniThatIsNoRegularFileAsItWasAndGoesOn) {
    for (const vtxtest::FileKind& k : vtxtest::UnusualFileKinds()) {
        SCOPED_TRACE(k.what);
        vtxtest::GameRunOptions o = Options();
        o.args = {"-s", "-w"};
        vtxtest::GameRun run("files_run_test", o);
        ASSERT_TRUE(run.Ready());
        ASSERT_TRUE(run.Config(kConfig));
        const std::string ini = run.UserFile("Data.ini");
        ASSERT_TRUE(k.make(ini));
        const std::string before = vtxtest::DescribePath(ini);
        const std::string beforeTarget = vtxtest::DescribePath(ini + ".target");
        run.Start({}, 0);
        const std::string archive = run.Data() + "/data/vtx.dat";
        const std::string used = "InitDataFiles: '" + ini + "' not read: " + k.said +
                                 "; the data file '" + archive + "' is used";
        EXPECT_NE(run.WaitLog(used, 0, 60), std::string::npos) << run.Log();
        EXPECT_NE(run.WaitLog("- Data file '" + archive + "' opened.", 0, 60), std::string::npos)
            << run.Log();
        // The main loop runs the title's level.
        const size_t loop = run.WaitLog("[Main loop]", 0, 120);
        EXPECT_NE(loop, std::string::npos) << run.Log();
        EXPECT_NE(run.WaitLog("- Level started.", 0, 60), std::string::npos) << run.Log();
        Terminate(run);
        EXPECT_EQ(run.WaitExit(60), 0) << run.Log();
        const std::string log = run.Log();
        EXPECT_EQ(log.find(used), log.rfind(used)) << log;
        EXPECT_EQ(log.find("Data.ini' not opened"), std::string::npos) << log;
        const std::string said = "Unable to write file '" + ini + "' (" + k.said + ")";
        const std::string err = run.Result().err;
        EXPECT_NE(err.find(said), std::string::npos) << err;
        EXPECT_EQ(err.find(said), err.rfind(said)) << err;
        EXPECT_EQ(vtxtest::DescribePath(ini), before);
        EXPECT_EQ(vtxtest::DescribePath(ini + ".target"), beforeTarget);
    }
}

// A FIFO as the online name file, read when the menu starts: one line names
// it, and start-up goes on to the game's window without waiting on it.
TEST(UnusualFilesRun, ANameFileThatIsAFifoIsOneLineAndNoWait) {
    vtxtest::GameRunOptions o = Options();
    o.args = {"-s", "-w"};
    vtxtest::GameRun run("files_run_test", o);
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Config(kConfig));
    const std::string dir = run.Home() + "/.skyroost";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string name = dir + "/name.conf";
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    run.Start({}, 0);
    const std::string said = "File '" + name + "' not opened: it is a FIFO";
    EXPECT_NE(run.WaitLog(said, 0, 120), std::string::npos) << run.Log();
    EXPECT_FALSE(run.FindWindow("^Vortaxe", 120).empty()) << run.Log();
    ASSERT_TRUE(Terminate(run));
    EXPECT_EQ(run.WaitExit(60), 0) << run.Log();
    EXPECT_EQ(vtxtest::DescribePath(name), "FIFO");
}

// F11 once with the first screenshot's name a FIFO: the screenshot is
// refused with one line naming it, the game goes on and quits as asked.
TEST(UnusualFilesRun, AScreenshotOntoAFifoIsOneLineAndNoWait) {
    vtxtest::GameRunOptions o = Options();
    o.args = {"-s", "-w"};
    vtxtest::GameRun run("files_run_test", o);
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Config(kConfig));
    const std::string dir = run.UserFile("screenshots");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string shot = dir + "/sshot_0000.tga";
    ASSERT_EQ(mkfifo(shot.c_str(), 0600), 0);
    run.Start({}, 0);
    ASSERT_FALSE(run.FindWindow("^Vortaxe", 120).empty()) << run.Log();
    ASSERT_NE(run.WaitLog("Menu page '", 0, 120), std::string::npos) << run.Log();
    run.Tap("F11");
    const std::string said = "Unable to write file " + shot + " (it is a FIFO)";
    EXPECT_NE(run.WaitLog(said, 0, 30), std::string::npos) << run.Log();
    ASSERT_TRUE(Terminate(run));
    EXPECT_EQ(run.WaitExit(60), 0) << run.Log();
    const std::string log = run.Log();
    EXPECT_EQ(log.find(said), log.rfind(said)) << log;
    EXPECT_EQ(vtxtest::DescribePath(shot), "FIFO");
}

} // namespace
