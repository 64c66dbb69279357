// End-to-end runs of the real vortaxe binary as a new user on a fresh machine.
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Yields the permission bits, or -1 when the path cannot be examined. No real mode is -1, so a
// comparison with 0700 also fails for a missing path.
int ModeOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -1;
    // The mask drops the file type bits: a directory with st_mode 040700 gives 0700.
    return st.st_mode & 07777;
}

// False covers both a missing path and one that is something other than a directory.
bool IsDir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The expected help text is compared whole, so a change in wording or spacing must be made here
// too. The prog argument has to be the same string that Run passes as argv[0].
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
        base_ = vtxtest::MakeTempDir("vortaxe");
        home_ = base_ + "/home";
        data_ = base_ + "/gamedata";
        // SetUp creates home_ but not this directory, so its presence and mode after a run come
        // from the program.
        user_ = home_ + "/.tfp/vort";
        ASSERT_EQ(mkdir(home_.c_str(), 0755), 0);
        ASSERT_EQ(system(("mkdir -p '" + data_ + "/data/music'").c_str()), 0);
        vtxtest::WriteFile(data_ + "/data/vtx.dat", "");
        vtxtest::WriteFile(data_ + "/data/music/krvtx - drumvortex.ogg", "");
    }
    void TearDown() override { vtxtest::RemoveTree(base_); }

    // Starts the binary with the given arguments and returns its result, even after a timeout,
    // which is recorded as a non-fatal failure. A caller's env replaces the default rather than
    // adding to it, so the empty DISPLAY is gone unless passed again.
    vtxtest::ProcessResult Run(const std::vector<std::string>& args,
                               std::vector<std::string> env = {"DISPLAY="}) {
        std::vector<std::string> argv = {VORTAXE_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        for (const std::string& e : vtxtest::FakeUserEnv(home_))
            env.push_back(e);
        for (const std::string& e : vtxtest::NullAudioEnv())
            env.push_back(e);
        // Each test sets dataEnv_ before its first Run; left empty, the variable is not passed at
        // all.
        if (!dataEnv_.empty())
            env.push_back("VORT_DATA=" + dataEnv_);
        vtxtest::ProcessResult r = vtxtest::RunProcess(argv, env, base_, 60);
        EXPECT_FALSE(r.timedOut);
        return r;
    }

    std::string base_, home_, data_, user_;
    std::string dataEnv_ = "";
};

TEST_F(Vortaxe, VersionAndHelp) {
    dataEnv_ = data_;
    // The upper-case spelling shows that long options match regardless of case. The last row shows
    // that -v does not end option handling: the version line comes first, then the whole help
    // text.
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
        // Both texts are expected on stderr, with stdout left empty.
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
    vtxtest::ProcessResult r = Run({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ModeOf(user_), 0700);
    EXPECT_EQ(vtxtest::ReadFile(user_ + "/Data.ini"), "data_file = " + data_ + "/data/vtx.dat");
    EXPECT_TRUE(vtxtest::FileExists(user_ + "/game.cfg"));
    EXPECT_EQ(vtxtest::ReadFile(user_ + "/game.cfg"), "");
    EXPECT_EQ(ModeOf(user_ + "/saves"), 0700);
    EXPECT_EQ(ModeOf(user_ + "/screenshots"), 0700);
    // The best list is absent after the first start and present after the second, so both checks
    // depend on this order of runs in one home.
    EXPECT_FALSE(vtxtest::FileExists(user_ + "/saves/best.txt"));

    // The exact comparison after the second run proves that old content is replaced, not appended
    // to.
    vtxtest::WriteFile(user_ + "/Data.ini", "stale\nlines\n");
    r = Run({"-w", "-s"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(vtxtest::ReadFile(user_ + "/Data.ini"), "data_file = " + data_ + "/data/vtx.dat");
    EXPECT_TRUE(vtxtest::FileExists(user_ + "/saves/best.txt"));
}

TEST_F(Vortaxe, FailuresAndIgnoredOptions) {
    dataEnv_ = base_ + "/no-data-here";
    vtxtest::ProcessResult r = Run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: The data directory for the game could not be located\n");

    dataEnv_ = data_;
    // --withgl stands last, so nothing follows it to serve as its library.
    r = Run({"-f", "--withgl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Missing argument to option '--withgl'"), std::string::npos) << r.err;

    // An unknown option only warns: the run goes on and exits with 0.
    r = Run({"--bogus", "-w"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Unrecognized option '--bogus' - ignoring\n"), std::string::npos) << r.err;
    EXPECT_TRUE(IsDir(user_ + "/saves"));
}

TEST_F(Vortaxe, StartsUnderXvfbThroughTheGlProbe) {
    dataEnv_ = data_;
    vtxtest::XvfbServer xvfb;
    // Without a server the test stops here, before the game is started.
    ASSERT_TRUE(xvfb.Start());
    vtxtest::ProcessResult r = Run({"-w"}, xvfb.Env());
    EXPECT_EQ(r.status, 0) << r.err;
    // Xlib's default error handler begins its report with this text.
    EXPECT_EQ(r.err.find("X Error"), std::string::npos) << r.err;
    EXPECT_TRUE(IsDir(user_ + "/screenshots"));
}

} // namespace
