// Opening the shared OpenAL device: the probe child, its crash and hang
// fallbacks, reference counting, and that the user's home and environment
// stay as they were. Each case runs the probe helper as a throw-away user.
#include "platform/openal_device.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

std::map<std::string, std::string> ParseOutput(const std::string& out) {
    std::map<std::string, std::string> values;
    std::istringstream in(out);
    std::string token;
    while (in >> token) {
        const size_t eq = token.find('=');
        if (eq != std::string::npos)
            values[token.substr(0, eq)] = token.substr(eq + 1);
    }
    return values;
}

void ListTree(const std::string& root, const std::string& rel, std::set<std::string>* out) {
    DIR* d = opendir((root + rel).c_str());
    if (!d)
        return;
    while (struct dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        out->insert(rel + name);
        ListTree(root, rel + name + "/", out);
    }
    closedir(d);
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::map<std::string, std::string> homeFiles;
    std::map<std::string, std::string> expect;
};

class OpenAlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = vtxtest::MakeTempDir("openal_device");
        data_ = root_ + "/data";
        mkdir(data_.c_str(), 0700);
        mkdir((data_ + "/conf").c_str(), 0700);
        ASSERT_TRUE(vtxtest::WriteFile(data_ + "/conf/alsoftrc", "[general]\ndrivers=null\n"));
        ASSERT_TRUE(vtxtest::WriteFile(data_ + "/conf/openalrc", "[general]\ndrivers=null\n"));
    }
    void TearDown() override { vtxtest::RemoveTree(root_); }

    void Run(const Case& c) {
        SCOPED_TRACE(c.name);
        const std::string home = root_ + "/home_" + c.name;
        mkdir(home.c_str(), 0700);
        ASSERT_TRUE(vtxtest::WriteFile(home + "/.keep", ""));
        for (const auto& f : c.homeFiles)
            ASSERT_TRUE(vtxtest::WriteFile(home + "/" + f.first, f.second));
        std::vector<std::string> env = vtxtest::FakeUserEnv(home);
        for (const std::string& e : vtxtest::NullAudioEnv())
            env.push_back(e);
        env.push_back("VTXPROBE_DATA=" + data_);
        for (const std::string& e : c.env)
            env.push_back(e);
        std::vector<std::string> argv = {OPENAL_PROBE_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        vtxtest::ProcessResult r = vtxtest::RunProcess(argv, env, root_, 30);
        ASSERT_FALSE(r.timedOut);
        ASSERT_EQ(0, r.status) << r.out << r.err;
        std::map<std::string, std::string> got = ParseOutput(r.out);
        for (const auto& e : c.expect)
            EXPECT_EQ(e.second, got[e.first]) << e.first << "\n" << r.out;
        if (!c.expect.count("ld")) {
            const char* ld = getenv("LD_LIBRARY_PATH");
            EXPECT_EQ(ld ? ld : "(unset)", got["ld"]) << "the library path is left alone";
        }

        // Nothing was added to the home directory, and what was there is unchanged.
        std::set<std::string> entries;
        ListTree(home, "/", &entries);
        std::set<std::string> expected = {"/.keep"};
        for (const auto& f : c.homeFiles) {
            expected.insert("/" + f.first);
            EXPECT_EQ(f.second, vtxtest::ReadFile(home + "/" + f.first)) << f.first;
        }
        for (auto it = entries.begin(); it != entries.end();) {
            // The porting utilities' own user directory, when they were set up.
            if (it->rfind("/.tfp", 0) == 0)
                it = entries.erase(it);
            else
                ++it;
        }
        EXPECT_EQ(expected, entries);
    }

    std::string root_, data_;
};

TEST_F(OpenAlDeviceTest, ProbeOutcomesDecideLaterOpens) {
    const Case cases[] = {
        {"ok",
         {"ok"},
         {},
         {},
         {{"open", "1"}, {"probe", "1"}, {"current", "1"}, {"reopen", "1"}, {"probe_after", "1"}}},
        // The fallback's own probe passes: it opens in the process.
        {"crash_once",
         {"crash_once"},
         {},
         {},
         {{"open", "1"}, {"probe", "0"}, {"reopen", "1"}, {"probe_after", "0"}}},
        // Every probe crashes: nothing is opened in the process, the game is silent.
        {"crash",
         {"crash"},
         {},
         {},
         {{"open", "0"}, {"probe", "0"}, {"current", "0"}, {"reopen", "0"}}},
        // The crash handler of the porting utilities would end the child
        // normally; the probe child must die of the signal instead.
        {"crash_handler",
         {"crash_once", "init"},
         {},
         {},
         {{"open", "1"}, {"probe", "0"}, {"conf", "/dev/null"}}},
        {"crash_handler_always", {"crash", "init"}, {}, {}, {{"open", "0"}, {"probe", "0"}}},
        {"hang", {"hang"}, {}, {}, {{"open", "0"}, {"probe", "0"}}},
    };
    for (const Case& c : cases)
        Run(c);
}

// When every probe crashed the game goes on without sound: the audio
// interface refuses to start and says so in the log.
TEST_F(OpenAlDeviceTest, CrashedProbesLeaveTheGameSilentWithALogLine) {
    const std::string log = root_ + "/game.log";
    Run({"crash_bass",
         {"crash"},
         {"VTXPROBE_LOG=" + log},
         {},
         {{"open", "0"}, {"bass_init", "0"}}});
    // The line names the device and OpenAL's reason.
    const std::string text = vtxtest::ReadFile(log);
    const size_t at = text.find("OpenAL warning: BASS_Init( 1 ) - can't open the OpenAL device \"");
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find("), using nosound", at), std::string::npos) << text;
}

TEST_F(OpenAlDeviceTest, FailedOpensRestoreTheEnvironmentAndLeaveHomeAlone) {
    const Case cases[] = {
        // Every configuration retry runs (data files and the old-style home
        // file exist) and none helps against a driver that does not exist.
        {"bad_driver",
         {"ok", "init"},
         {"ALSOFT_DRIVERS=nosuchdriver"},
         {{".openalrc", "[general]\n"}},
         {{"open", "0"}, {"probe", "1"}, {"conf", "/dev/null"}}},
        {"bad_driver_unset_conf",
         {"ok", "init"},
         {"ALSOFT_DRIVERS=nosuchdriver", "ALSOFT_CONF="},
         {},
         {{"open", "0"}, {"conf", ""}}},
        // A user's own configuration is never replaced or removed.
        {"user_conf",
         {"ok", "init"},
         {"ALSOFT_DRIVERS=nosuchdriver"},
         {{".alsoftrc", "# mine\n"}},
         {{"open", "0"}}},
        {"library_path",
         {"crash_once", "init"},
         {"LD_LIBRARY_PATH=/nonexistent/lib"},
         {},
         {{"open", "1"}, {"ld", "/nonexistent/lib"}}},
    };
    for (const Case& c : cases)
        Run(c);
}

TEST_F(OpenAlDeviceTest, ReferencesAreCounted) {
    Run({"refcount",
         {"refcount"},
         {},
         {},
         {{"open", "1"},
          {"second", "1"},
          {"close1", "1"},
          {"open_after1", "1"},
          {"close2", "1"},
          {"open_after2", "0"},
          {"device", "0"},
          {"close3", "0"}}});
}

} // namespace
