/*
 * Checks the platform start-up from the outside and two of its helpers from the inside. The
 * fixture builds a temporary home and data directory, runs the driver program against them, and
 * the tests compare the key=value lines it prints, its stderr and the files it leaves behind. Each
 * run is a new process, so globals set by one start cannot leak into the next, while files under
 * the home do persist between runs of the same test. The helper tests call their functions
 * directly in the test process and manage their own temporary directories.
 */
#include "platform/platform_init.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// False for a missing path as well as for a plain file, so one check covers both existence and
// kind.
bool IsDir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A throw-away user with a fresh home and a data directory holding the two
// files start-up looks for.
class StartUp : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still call TearDown, so the
    // temporary tree is removed either way.
    void SetUp() override {
        base_ = vtxtest::MakeTempDir("pinit");
        home_ = base_ + "/home";
        data_ = base_ + "/gamedata";
        ASSERT_EQ(mkdir(home_.c_str(), 0755), 0);
        ASSERT_EQ(system(("mkdir -p '" + data_ + "/data/music'").c_str()), 0);
        vtxtest::WriteFile(data_ + "/data/vtx.dat", "");
        vtxtest::WriteFile(data_ + "/data/music/krvtx - drumvortex.ogg", "");
    }
    void TearDown() override { vtxtest::RemoveTree(base_); }

    // Starts the driver with home_ as it stands at the time of the call, so a test can move the
    // user's home by assigning home_ before calling. Data is found through VORT_DATA, which is why
    // no test has to pass a directory, and DISPLAY is emptied so that the run does not depend on
    // the desktop of whoever runs the tests.
    vtxtest::ProcessResult Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {PLATFORM_INIT_DRIVER};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = vtxtest::FakeUserEnv(home_);
        for (const std::string& e : vtxtest::NullAudioEnv())
            env.push_back(e);
        env.push_back("VORT_DATA=" + data_);
        env.push_back("DISPLAY=");
        return vtxtest::RunProcess(argv, env, base_, 60);
    }

    std::string base_, home_, data_;
};

TEST_F(StartUp, CommandLineOptions) {
    // The rows also pin how options interact. In "-g -w" the "-w" is taken as the value of "-g",
    // so windowed stays 0; when the library is given twice the last one, "/b", wins. An unknown
    // option is only reported and "-f" after it still counts, but a missing value gives -1 even
    // when "-h" came earlier.
    struct Case {
        std::vector<std::string> args;
        std::string result;
        std::string flags; // windowed fullscreen nosound sound stderr
        std::string withgl;
        std::string errHas; // "" for nothing to look for
    } cases[] = {
        {{}, "1", "00000", "(none)", ""},
        {{"-w", "-f", "-s", "+s", "--stderr"}, "1", "11111", "(none)", ""},
        {{"--WINDOWED", "--FULLSCREEN", "+S", "--NoSound", "-W"}, "1", "11110", "(none)", ""},
        {{"-g", "-w"}, "1", "00000", "-w", ""},
        {{"--withgl", "/a", "-g", "/b"}, "1", "00000", "/b", ""},
        {{"-x", "-f"}, "1", "01000", "(none)", "Unrecognized option '-x' - ignoring\n"},
        {{"-h", "--withgl"}, "-1", "00000", "(none)", "Missing argument to option '--withgl'"},
        {{"--home"}, "-1", "00000", "(none)", "Missing argument to option '--home'"},
        {{"--home", "/elsewhere", "-v"}, "0", "00000", "(none)", "Vortaxe 1.222 opal\n"},
        {{"--home", ""}, "-1", "00000", "(none)", "Missing vtx home path option"},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.args)
            name += "[" + a + "]";
        vtxtest::ProcessResult r = Run(c.args);
        ASSERT_FALSE(r.timedOut) << name;
        auto kv = vtxtest::ParseKeyValueLines(r.out);
        EXPECT_EQ(kv["result"], c.result) << name << r.err;
        std::string flags =
            kv["windowed"] + kv["fullscreen"] + kv["nosound"] + kv["sound"] + kv["stderr"];
        EXPECT_EQ(flags, c.flags) << name;
        // A start that ends early is judged by its result, flags and stderr alone; the withgl
        // column of those rows is not compared.
        if (c.result == "1") {
            EXPECT_EQ(kv["withgl"], c.withgl) << name;
        }
        if (!c.errHas.empty())
            EXPECT_NE(r.err.find(c.errHas), std::string::npos) << name << ": " << r.err;
        else
            EXPECT_EQ(r.err.find("Unrecognized"), std::string::npos) << name << ": " << r.err;
    }
}

TEST_F(StartUp, PathGlobalsAndTheirFiles) {
    vtxtest::ProcessResult r = Run({});
    auto kv = vtxtest::ParseKeyValueLines(r.out);
    ASSERT_EQ(kv["result"], "1") << r.err;
    std::string user = home_ + "/.tfp/vort";
    EXPECT_EQ(kv["config"], user + "/game.cfg");
    EXPECT_EQ(kv["saves"], user + "/saves");
    EXPECT_EQ(kv["screenshots"], user + "/screenshots");
    EXPECT_EQ(kv["log"], user + "/game.log");
    EXPECT_TRUE(IsDir(user + "/saves"));
    // The first start creates the saves directory but not yet the record file, so this must be
    // checked before the second run below.
    EXPECT_FALSE(vtxtest::FileExists(user + "/saves/best.txt"));

    // A kept settings file stays as it is; the record file appears on the second start.
    vtxtest::WriteFile(user + "/game.cfg", "Volume 70\n");
    r = Run({"-w"});
    EXPECT_EQ(vtxtest::ParseKeyValueLines(r.out)["result"], "1") << r.err;
    EXPECT_EQ(vtxtest::ReadFile(user + "/game.cfg"), "Volume 70\n");
    EXPECT_TRUE(vtxtest::FileExists(user + "/saves/best.txt"));
    EXPECT_EQ(vtxtest::ReadFile(user + "/saves/best.txt"), "");
}

// --home needs a value that is not empty, and changes nothing else: "Data.ini"
// names the data directory start-up found, the per-user paths stay, and the
// named folder is neither read nor written, whether it holds data or not.
TEST_F(StartUp, HomeOptionIsCheckedThenUnused) {
    const std::string other = base_ + "/otherdata";
    ASSERT_EQ(system(("mkdir -p '" + other + "/data/music'").c_str()), 0);
    vtxtest::WriteFile(other + "/data/vtx.dat", "");
    vtxtest::WriteFile(other + "/data/music/krvtx - drumvortex.ogg", "");
    const std::string user = home_ + "/.tfp/vort";
    ASSERT_EQ(system(("mkdir -p '" + user + "'").c_str()), 0);
    const std::string dataIni = "data_file = " + data_ + "/data/vtx.dat";
    // Covers a folder that holds valid data, one that does not exist and a relative name; all
    // three must give the same outcome.
    for (const std::string& home : {other, base_ + "/missing", std::string("relative")}) {
        SCOPED_TRACE(home);
        // Put back before each run, so that a match afterwards proves this very start rewrote the
        // file and not an earlier round of the loop.
        vtxtest::WriteFile(user + "/Data.ini", "stale");
        vtxtest::ProcessResult r = Run({"--home", home});
        auto kv = vtxtest::ParseKeyValueLines(r.out);
        EXPECT_EQ(kv["result"], "1") << r.err;
        EXPECT_EQ(vtxtest::ReadFile(user + "/Data.ini"), dataIni);
        EXPECT_EQ(kv["config"], user + "/game.cfg");
        EXPECT_EQ(kv["saves"], user + "/saves");
        EXPECT_EQ(kv["log"], user + "/game.log");
        EXPECT_FALSE(vtxtest::FileExists(base_ + "/missing"));
        EXPECT_FALSE(vtxtest::FileExists(base_ + "/relative"));
    }
    // Nothing appeared in the other data folder.
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(other))
        entries.push_back(e.path().string().substr(other.size()));
    // Directory iteration has no specified order, so the entries are sorted before being compared
    // with the sorted list.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries,
              (std::vector<std::string>{"/data", "/data/music",
                                        "/data/music/krvtx - drumvortex.ogg", "/data/vtx.dat"}));
}

// A "Data.ini" that cannot be written does not stop start-up, and what stands
// in its place stays.
TEST_F(StartUp, DataIniThatCannotBeWrittenLeavesStartUpGoingOn) {
    const std::string user = home_ + "/.tfp/vort";
    // A directory standing at the file's path cannot be opened for writing, whatever the user's
    // permissions, and having a child it cannot be replaced by a simple remove or rename either.
    ASSERT_EQ(system(("mkdir -p '" + user + "/Data.ini/inside'").c_str()), 0);
    vtxtest::ProcessResult r = Run({});
    EXPECT_EQ(vtxtest::ParseKeyValueLines(r.out)["result"], "1") << r.err;
    EXPECT_TRUE(IsDir(user + "/Data.ini/inside"));
    EXPECT_TRUE(IsDir(user + "/saves"));
}

// A per-user path that does not fit the 1023-character globals is refused:
// a cut path would name another file ("game.c", "screen/").
TEST_F(StartUp, OverlongPathsAreRefused) {
    // Kept apart because home_ is reassigned in the loop; building on home_ itself would nest each
    // case inside the one before.
    const std::string top = home_;
    // The longest path is the screenshots one: "/.tfp/vort" adds 10 characters and "/screenshots"
    // 12, so a home of 1001 gives exactly 1023 and 1002 gives 1024. At 1002 the settings path
    // would still fit with 1021, yet all are refused together. At 1006 a cut settings path would
    // end in "game.c", and at 1300 the home alone is over the limit.
    struct Case {
        size_t homeLen;
        bool fits;
    } cases[] = {{1001, true}, {1002, false}, {1006, false}, {1300, false}};
    for (const Case& c : cases) {
        std::string deep = top + "/" + std::to_string(c.homeLen);
        // Pads the path to exactly homeLen with components of at most 200 characters, which stays
        // under the usual 255 limit for one file name.
        while (deep.size() < c.homeLen) {
            size_t rem = c.homeLen - deep.size();
            size_t seg = std::min<size_t>(200, rem - 1);
            // A single character left over would only have room for a "/" with no name after it.
            // Taking one off this segment leaves two: with rem at 202, seg drops from 200 to 199
            // and the next round adds "/d".
            if (rem - 1 - seg == 1)
                --seg;
            deep += "/" + std::string(seg, 'd');
        }
        ASSERT_EQ(deep.size(), c.homeLen);
        ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
        home_ = deep;
        vtxtest::ProcessResult r = Run({});
        auto kv = vtxtest::ParseKeyValueLines(r.out);
        const std::string user = deep + "/.tfp/vort";
        SCOPED_TRACE(c.homeLen);
        if (c.fits) {
            EXPECT_EQ(kv["result"], "1") << r.err;
            EXPECT_EQ(kv["screenshots"], user + "/screenshots");
            EXPECT_TRUE(IsDir(user + "/screenshots"));
            continue;
        }
        EXPECT_EQ(kv["result"], "-1");
        EXPECT_NE(r.err.find("The user directory path is too long"), std::string::npos) << r.err;
        EXPECT_EQ(kv["config"], "");
        EXPECT_EQ(kv["log"], "");
        // Holds both cut and complete names, since a refused start must leave none of them behind,
        // not even those whose own path would have fitted.
        for (const char* stray : {"game.c", "game.cf", "game.cfg", "screen", "screens", "saves"})
            EXPECT_FALSE(vtxtest::FileExists(user + "/" + stray)) << stray;
    }
}

TEST(StartUpHelpers, IsDataDirectory) {
    std::string dir = vtxtest::MakeTempDir("isdata");
    // Both directories exist in every case and only the files vary, so a 0 comes from the missing
    // file; the archive and the music track are both required.
    struct Case {
        bool archive, music;
        int want;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}, {false, false, 0}};
    int n = 0;
    for (const Case& c : cases) {
        std::string d = dir + "/c" + std::to_string(n++);
        ASSERT_EQ(system(("mkdir -p '" + d + "/data/music'").c_str()), 0);
        if (c.archive)
            vtxtest::WriteFile(d + "/data/vtx.dat", "x");
        if (c.music)
            vtxtest::WriteFile(d + "/data/music/krvtx - drumvortex.ogg", "x");
        EXPECT_EQ(IsDataDirectory(d.c_str()), c.want) << d;
    }
    EXPECT_EQ(IsDataDirectory((dir + "/missing").c_str()), 0);
    vtxtest::RemoveTree(dir);
}

TEST(StartUpHelpers, MakeDirectoryPath) {
    std::string dir = vtxtest::MakeTempDir("mkpath");
    vtxtest::WriteFile(dir + "/file", "x");
    // The order matters: the second row repeats the first to show that an existing path still
    // counts as success. A trailing slash is accepted, and a plain file in the middle of the path
    // gives 0, whether one or two levels are wanted below it.
    struct Case {
        std::string path;
        int want;
        std::string mustExist;
    } cases[] = {
        {dir + "/a/b/c", 1, dir + "/a/b/c"}, {dir + "/a/b/c", 1, dir + "/a/b/c"},
        {dir + "/x/y/", 1, dir + "/x/y"},    {dir + "/file/sub", 0, ""},
        {dir + "/file/sub/deeper", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeDirectoryPath(c.path.c_str()), c.want) << c.path;
        if (!c.mustExist.empty()) {
            EXPECT_TRUE(IsDir(c.mustExist)) << c.path;
        }
    }
    vtxtest::RemoveTree(dir);
}

} // namespace
