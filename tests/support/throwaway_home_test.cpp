// Every test program moves into a throw-away user before its tests run: an
// account whose home holds an online name and settings, as a player's would,
// changes no result, and nothing is written into that home.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "frontend/skyroost_client.h"
#include "platform/profile.h"
#include "platform/tfp_utils.h"
#include "tests/support/test_env.h"

using namespace vtxtest;

namespace {

constexpr char kAccountVar[] = "VTX_ACCOUNT_HOME";
constexpr char kDataVar[] = "VTX_ACCOUNT_DATA";

int AcceptAny(const char*) {
    return 1;
}

// Every path below dir with its contents and modification time.
void Snapshot(const std::string& dir, std::map<std::string, std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        out[path] = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                    (S_ISDIR(st.st_mode) ? "/" : ":" + ReadFile(path));
        if (S_ISDIR(st.st_mode))
            Snapshot(path, out);
    }
    closedir(d);
}

// A home as a player leaves it: an online name and a settings file.
std::string PlantAccountHome() {
    const std::string home = MakeFakeHome("account");
    mkdir((home + "/.skyroost").c_str(), 0700);
    WriteFile(home + "/.skyroost/name.conf", "pennova\n");
    mkdir((home + "/.tfp").c_str(), 0700);
    mkdir((home + "/.tfp/vort").c_str(), 0700);
    WriteFile(home + "/.tfp/vort/game.cfg", "[MISC]\nlast_save=7\nstartup_wait=9\n");
    return home;
}

std::string SelfExe() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? std::string(self, static_cast<size_t>(n)) : "";
}

} // namespace

// Runs in a child started with the account's user (below): what the game's
// code finds of the home.
TEST(SeenFromTheAccount, NothingOfTheAccountsHome) {
    const char* account = getenv(kAccountVar);
    if (!account || !*account)
        GTEST_SKIP() << "runs inside ThrowawayHome.AnAccountsFilesChangeNoResultAndStayUntouched";
    const struct passwd* pw = getpwuid(geteuid());
    ASSERT_TRUE(pw);
    EXPECT_STRNE(pw->pw_dir, account);
    EXPECT_STRNE(getenv("HOME"), account);
    EXPECT_STRNE(tfp_get_home_dir(), account);
    const char* name = skyroost_name_file(nullptr, 0);
    EXPECT_TRUE(!name || !*name) << name;
    ASSERT_EQ(tfp_utils_init("throwaway_home_test", "vort", "vort", kDataVar, AcceptAny), 1);
    const std::string settings = std::string(tfp_get_user_dir()) + "/game.cfg";
    EXPECT_EQ(settings.rfind(account, 0), std::string::npos) << settings;
    EXPECT_EQ(GetPrivateProfileInt("MISC", "last_save", 0, settings.c_str()), 0);
    tfp_utils_cleanup();
}

TEST(ThrowawayHome, AnAccountsFilesChangeNoResultAndStayUntouched) {
    const std::string account = PlantAccountHome();
    std::map<std::string, std::string> before, after;
    Snapshot(account, before);
    ASSERT_EQ(before.size(), 5u);
    std::vector<std::string> env = AccountUserEnv(account);
    env.push_back(std::string(kAccountVar) + "=" + account);
    env.push_back(std::string(kDataVar) + "=" + MakeTempDir("account_data"));
    const std::string cwd = MakeTempDir("account_cwd");
    ProcessResult self =
        RunProcess({SelfExe(), "--gtest_filter=SeenFromTheAccount.*"}, env, cwd, 120);
    EXPECT_EQ(self.status, 0) << self.out << self.err;
    EXPECT_NE(self.out.find("[  PASSED  ] 1 test"), std::string::npos) << self.out;

    // The menu's constructor reads the online name: its field starts empty.
    const std::string menuTests = BinaryDir() + "/tests/menu_widgets_test";
    ASSERT_TRUE(FileExists(menuTests)) << menuTests;
    ProcessResult menu =
        RunProcess({menuTests, "--gtest_filter=MenuWidgets.OnlineFieldsTakeKeysOnlyUnderTheCursor"},
                   env, account, 120);
    EXPECT_EQ(menu.status, 0) << menu.out << menu.err;
    EXPECT_NE(menu.out.find("[  PASSED  ] 1 test"), std::string::npos) << menu.out;

    Snapshot(account, after);
    EXPECT_EQ(after, before);
}

// A test program's child started in a home the support made keeps it.
TEST(ThrowawayHome, AHomeTheSupportMadeIsKept) {
    const std::string home = MakeFakeHome("kept");
    ProcessResult r =
        RunProcess({SelfExe(), "--gtest_filter=ThrowawayHome.ProgramsRunInTheSupportsHome"},
                   FakeUserEnv(home), home, 60);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("home=" + home + "\n"), std::string::npos) << r.out;
}

TEST(ThrowawayHome, ProgramsRunInTheSupportsHome) {
    const char* marked = getenv(kSupportHomeVar);
    ASSERT_TRUE(marked && *marked);
    const struct passwd* pw = getpwuid(geteuid());
    ASSERT_TRUE(pw);
    EXPECT_STREQ(pw->pw_dir, marked);
    EXPECT_STREQ(getenv("HOME"), marked);
    printf("home=%s\n", marked);
}
