// End-to-end runs of the real vortaxe binary as a new user on a fresh machine:
// the options that end before the game, the first and second start on the
// bundled data under a private Xvfb (quit with F10 at the title), failures.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/platform_init.h"
#include "tests/support/game_run.h"

namespace {

int ModeOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return st.st_mode & 07777;
}

bool IsDir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Usage(const std::string& prog) {
    return "\n"
           "Vortaxe 1.222 opal (Linux version) by Hollowmere\n"
           "https://www.hollowmere.example/\n"
           "\n"
           "Published by Tallowfen Publishing\n"
           "https://www.tallowfen.example/\n"
           "Support: https://support.tallowfen.example/\n"
           "         e-mail: support@tallowfen.example\n"
           "\n"
           "Usage: " +
           prog +
           " [options]\n"
           "     [-h | --help]         Display this help message\n"
           "     [-v | --version]      Display the game version\n"
           "     [-w | --windowed]     Run the game windowed\n"
           "     [-f | --fullscreen]   Run the game fullscreen\n"
           "     [-s | --nosound]      Do not access the sound card\n"
           "     [+s | --sound]        Enable sound\n"
           "     [-g | --withgl] [x]   Use [x] instead of /usr/lib/libGL.so.1 for OpenGL\n";
}

class Vortaxe : public ::testing::Test {
protected:
    void SetUp() override {
        vtxtest::GameRunOptions o;
        o.program = VORTAXE_BINARY;
        o.args = {};
        o.data = vtxtest::GameData::kNone; // VORT_DATA is dataEnv_, when set
        game_.reset(new vtxtest::GameRun("main_test", o));
        ASSERT_TRUE(game_->Ready());
        base_ = game_->Base();
        user_ = game_->User();
        // The bundled data, as the play command gives it.
        data_ = vtxtest::SourceDir();
    }
    void TearDown() override { game_.reset(); }

    void Use(bool window) {
        game_->Options().window = window;
        game_->Options().env.clear();
        if (!dataEnv_.empty())
            game_->Options().env.push_back("VORT_DATA=" + dataEnv_);
    }
    // A run that ends before any window.
    vtxtest::ProcessResult Run(const std::vector<std::string>& args) {
        Use(false);
        EXPECT_TRUE(game_->Start(args.empty() ? std::vector<std::string>{} : args, 0));
        EXPECT_NE(game_->WaitExit(60), -1);
        return game_->Result();
    }
    // A run of the game under the private Xvfb, quit with one F10 once its
    // main loop runs.
    vtxtest::ProcessResult Play(const std::vector<std::string>& args) {
        Use(true);
        EXPECT_TRUE(game_->Start(args)) << Log();
        EXPECT_NE(game_->WaitLog("[Main loop]", 0, 90), std::string::npos) << Log();
        EXPECT_TRUE(game_->Press(
            "F10", [this]() { return !game_->Running(); }, 90))
            << Log();
        EXPECT_NE(game_->WaitExit(60), -1);
        return game_->Result();
    }
    std::string Log() const { return game_->Log(); }

    std::unique_ptr<vtxtest::GameRun> game_;
    std::string base_, data_, user_;
    std::string dataEnv_ = "";
};

TEST_F(Vortaxe, VersionAndHelp) {
    dataEnv_ = data_;
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-v"}, "Vortaxe 1.222 opal\n"},
        {{"--VERSION"}, "Vortaxe 1.222 opal\n"},
        {{"-h"}, Usage(VORTAXE_BINARY)},
        {{"-v", "--help"}, "Vortaxe 1.222 opal\n" + Usage(VORTAXE_BINARY)},
    };
    for (const Case& c : cases) {
        vtxtest::ProcessResult r = Run(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.out, "");
    }
    // Help and version still set up the user directory and "Data.ini", nothing more.
    EXPECT_EQ(vtxtest::ReadFile(user_ + "/Data.ini"), "data_file = " + data_ + "/data/vtx.dat");
    EXPECT_FALSE(IsDir(user_ + "/saves"));
    EXPECT_FALSE(IsDir(user_ + "/screenshots"));
}

TEST_F(Vortaxe, FirstAndSecondStart) {
    dataEnv_ = data_;
    vtxtest::ProcessResult r = Play({"-s"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("X Error"), std::string::npos) << r.err;
    EXPECT_EQ(ModeOf(user_), 0700);
    EXPECT_EQ(vtxtest::ReadFile(user_ + "/Data.ini"), "data_file = " + data_ + "/data/vtx.dat");
    EXPECT_EQ(ModeOf(user_ + "/saves"), 0700);
    EXPECT_EQ(ModeOf(user_ + "/screenshots"), 0700);
    EXPECT_FALSE(vtxtest::FileExists(user_ + "/saves/best.txt"));
    std::string log = Log();
    EXPECT_NE(log.find("- Level file 'DATA\\LEVEL\\TITLE\\lvl.txt' loaded.\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("- Exit code: 0.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n!"), std::string::npos) << log;
    // The options are written at the end; F10 at the title saves no game.
    EXPECT_NE(vtxtest::ReadFile(user_ + "/game.cfg").find("blood_disabled 0\n"), std::string::npos);
    EXPECT_FALSE(vtxtest::FileExists(user_ + "/saves/save_0.sav"));

    vtxtest::WriteFile(user_ + "/Data.ini", "stale\nlines\n");
    r = Play({"-w", "-s"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(vtxtest::ReadFile(user_ + "/Data.ini"), "data_file = " + data_ + "/data/vtx.dat");
    EXPECT_TRUE(vtxtest::FileExists(user_ + "/saves/best.txt"));
}

// A crash of the running game leaves its report with the game's name, version
// and build target in the header, in the user directory and on stderr.
TEST_F(Vortaxe, ACrashReportNamesTheGameItsVersionAndBuild) {
    dataEnv_ = data_;
    Use(true);
    ASSERT_TRUE(game_->Start({"-s"})) << Log();
    ASSERT_NE(game_->WaitLog("[Main loop]", 0, 90), std::string::npos) << Log();
    ASSERT_TRUE(game_->Signal(SIGQUIT)) << Log();
    ASSERT_NE(game_->WaitExit(60), -1);
    const vtxtest::ProcessResult& r = game_->Result();
    EXPECT_EQ(r.status, 128 + SIGQUIT) << r.err;
    const std::string header =
        std::string("Vortaxe 1.222 opal, built for ") + VTX_BUILD_TARGET + "\n";
    const std::string report = vtxtest::ReadFile(user_ + "/backtrace.txt");
    EXPECT_EQ(report.compare(0, header.size(), header), 0) << report;
    EXPECT_NE(r.err.find(header + "SIGQUIT caught: Going down hard...\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(report.find("(null)"), std::string::npos) << report;
}

TEST_F(Vortaxe, FailuresAndIgnoredOptions) {
    dataEnv_ = base_ + "/no-data-here";
    vtxtest::ProcessResult r = Run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: The data directory for the game could not be located\n"),
              std::string::npos)
        << r.err;

    dataEnv_ = data_;
    r = Run({"-f", "--withgl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Missing argument to option '--withgl'"), std::string::npos) << r.err;

    r = Play({"--bogus", "-w", "-s"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Unrecognized option '--bogus' - ignoring\n"), std::string::npos) << r.err;
    EXPECT_NE(Log().find("- Exit code: 0.\n"), std::string::npos) << Log();
}

} // namespace
