/*
 * Checks how the porting layer finds, opens, copies, lists and makes files, and how it locates its
 * directories at start-up. A FAKE_HOME_TEST has two halves: the parent makes temporary directories
 * and starts this program again with a filter, and the child builds a FakeHome, which initialises
 * the layer before the body runs. The halves are linked only by environment variables, the exit
 * status and the child's output. The setter and forwarder tests run directly in this process, the
 * latter comparing each tfp_ call with its standard counterpart. The last test starts a separate
 * probe in varied surroundings and reads the key=value lines it prints.
 */
#include "platform/tfp_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/platform_log.h"
#include "tests/support/file_kinds.h"
#include "tests/support/test_env.h"

using namespace vtxtest;

// Everything that needs tfp_utils_init runs in a child copy of this program
// whose user (through nss_wrapper) has a throw-away home, so the real home is
// never touched. A parent test TfpUtils.X runs TfpInFakeHome.X in such a child.

namespace {

// Only the first character is looked at; RunInFakeHome sets the variable to "1".
bool InChild() {
    const char* c = getenv("VTX_TFP_CHILD");
    return c && *c == '1';
}

// The child is started in another working directory, so a relative argv[0] would not do. readlink
// writes no terminator, hence the string is built from the returned length; a failure gives an
// empty string.
std::string SelfExe() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Given a null buffer, realpath allocates the result, which is freed here. A path that does not
// exist gives an empty string, and free accepts the null.
std::string Real(const std::string& p) {
    char* r = realpath(p.c_str(), nullptr);
    std::string s = r ? r : "";
    free(r);
    return s;
}

// Sorted because readdir has no fixed order. A directory that cannot be opened gives the same
// empty list as an empty one, so a test that needs the directory to exist must show that
// separately.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// stat follows links, so a link to a directory counts as one.
bool IsDir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakePath(const std::string& path) {
    // The search starts at 1 to pass over the leading slash: "/a/b/c" makes "/a", then "/a/b", and
    // the last call makes the whole. Results are ignored, since some of the parts usually exist
    // already.
    for (size_t p = path.find('/', 1); p != std::string::npos; p = path.find('/', p + 1))
        mkdir(path.substr(0, p).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

void PutFile(const std::string& path, const std::string& text) {
    // The path must contain a slash; everything before the last one is made as a directory.
    MakePath(path.substr(0, path.rfind('/')));
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but goes on.
    ASSERT_TRUE(WriteFile(path, text)) << path;
}

// Reads from the current position to the end and leaves the stream open for the caller to close.
std::string ReadStream(FILE* f) {
    std::string s;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

std::string ReadFd(int fd) {
    std::string s;
    char buf[256];
    ssize_t n;
    // Stops at the end of the file and on an error alike, so a failed read shows as missing text.
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    return s;
}

// Passed to tfp_utils_init as its check of a data directory, so the temporary one needs no game
// files in it.
int AcceptAny(const char*) {
    return 1;
}

// State of a child: the directories the parent made, set up as the game does.
struct FakeHome {
    // The user directory is home + "/.tfp/vort"; data and home come from the parent.
    std::string home, data, user;
    bool ready = false;

    FakeHome() {
        home = getenv("VTX_TFP_HOME") ? getenv("VTX_TFP_HOME") : "";
        data = getenv("VTX_TFP_DATA") ? getenv("VTX_TFP_DATA") : "";
        struct passwd* pw = getpwuid(geteuid());
        // This must come before tfp_utils_init. If the password entry does not name the fake home,
        // initialising could create directories in the real one, so the child fails with nothing
        // touched.
        if (home.empty() || data.empty() || !pw || home != pw->pw_dir) {
            ADD_FAILURE() << "the user database does not give the fake home; not touching it";
            return;
        }
        EXPECT_EQ(tfp_utils_init("tfp_utils_test", "vort", "vort", "VTX_TFP_DATA", AcceptAny), 1);
        user = home + "/.tfp/vort";
        // The getters may give null, and comparing a std::string with a null pointer is undefined,
        // so each pointer is tested before it is compared.
        ready = tfp_get_user_dir() && user == tfp_get_user_dir() && tfp_get_data_dir() &&
                data == tfp_get_data_dir();
        EXPECT_TRUE(ready);
    }
};

void RunInFakeHome(const std::string& test) {
    std::string home = MakeFakeHome("tfp_home");
    std::string data = MakeTempDir("tfp_data");
    // The bodies write files by relative name and check that the working directory stays clean, so
    // each child gets an empty one.
    std::string cwd = MakeTempDir("tfp_cwd");
    ASSERT_FALSE(home.empty() || data.empty() || cwd.empty());
    std::vector<std::string> env = FakeUserEnv(home);
    // HOME points elsewhere: the user directory must come from the user database.
    env.push_back("HOME=" + cwd + "/not-the-home");
    env.push_back("VTX_TFP_CHILD=1");
    env.push_back("VTX_TFP_HOME=" + home);
    env.push_back("VTX_TFP_DATA=" + data);
    // The filter names exactly one test. The ordinary TfpUtils tests are also compiled into the
    // child, and running them there would start children without end.
    ProcessResult r = RunProcess({SelfExe(), "--gtest_filter=TfpInFakeHome." + test}, env, cwd, 60);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // gtest also exits with 0 when a filter matches nothing, so a child that ran no test would
    // look like success without this.
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    EXPECT_FALSE(IsDir(cwd + "/not-the-home"));
    // Removes the directory above the home as well. The EXPECT checks before it do not return, so
    // the clean-up also follows a failed child.
    RemoveTree(home.substr(0, home.rfind('/')));
    RemoveTree(data);
    RemoveTree(cwd);
}

} // namespace

namespace {

// The child half of a fake-home test; registered only inside the child, so
// that the ordinary test list holds just the parent half.
class FakeHomeTest : public ::testing::Test {
public:
    explicit FakeHomeTest(void (*body)(const FakeHome&)) : body_(body) {}
    // The FakeHome is made here and not in the constructor's caller, so that initialising happens
    // while the test runs and its failures are counted. If it is not ready it has already recorded
    // one, and skipping the body hides nothing.
    void TestBody() override {
        FakeHome f;
        if (f.ready)
            body_(f);
    }

private:
    void (*body_)(const FakeHome&);
};

// Called while static objects are initialised, before main, so the test is known by the time gtest
// selects what to run. The returned value only gives the static constant something to hold.
bool RegisterInChild(const char* name, void (*body)(const FakeHome&), int line) {
    if (InChild())
        ::testing::RegisterTest("TfpInFakeHome", name, nullptr, nullptr, __FILE__, line,
                                [body]() -> ::testing::Test* { return new FakeHomeTest(body); });
    return true;
}

} // namespace

// For a name Foo this declares FooBody, defines the test TfpUtils.Foo that starts the child,
// registers FooBody as TfpInFakeHome.Foo when already in a child, and ends with the head of
// FooBody, to which the braces after the macro belong. The body sees the directories as f.
#define FAKE_HOME_TEST(name)                                                                       \
    void name##Body(const FakeHome& f);                                                            \
    TEST(TfpUtils, name) {                                                                         \
        RunInFakeHome(#name);                                                                      \
    }                                                                                              \
    static const bool name##Registered = RegisterInChild(#name, name##Body, __LINE__);             \
    void name##Body(const FakeHome& f)

FAKE_HOME_TEST(UserDirComesFromTheUserDatabase) {
    EXPECT_EQ(std::string(tfp_get_home_dir()), f.home);
    struct stat st;
    ASSERT_EQ(stat((f.home + "/.tfp").c_str(), &st), 0);
    // Both levels must be closed to other users, not just the inner one.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(f.user.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

FAKE_HOME_TEST(ReadsSearchUserThenDataThenHereWithMending) {
    PutFile(f.data + "/data/defs/hero.txt", "data-hero");
    PutFile(f.data + "/Readme.TXT", "data-readme");
    PutFile(f.data + "/shared.txt", "data-shared");
    PutFile(f.user + "/shared.txt", "user-shared");
    PutFile(f.user + "/saves/slot.sav", "user-slot");
    // The working directory is the last place searched, so this file is found only because neither
    // of the other two has it.
    ASSERT_TRUE(WriteFile("cwdonly.txt", "here"));
    struct Case {
        std::string name;
        const char* want; // null: nothing opens
    };
    // A name is tried as written and then in lower case. That is why "Readme.TXT" opens but
    // "README.TXT" does not: its lowered form "readme.txt" is not on the disk. Where both
    // directories hold a file, as with shared.txt, the user's is read.
    std::vector<Case> cases = {
        {"DATA\\DEFS\\Hero.txt", "data-hero"},
        {"data/defs/hero.txt", "data-hero"},
        {"Readme.TXT", "data-readme"},
        {"README.TXT", nullptr},
        {"shared.txt", "user-shared"},
        {"SHARED.TXT", "user-shared"},
        {"Saves\\Slot.sav", "user-slot"},
        {"CwdOnly.TXT", "here"},
        {"missing.txt", nullptr},
        {f.data + "/Readme.TXT", "data-readme"},
        {f.data + "/nope.txt", nullptr},
    };
    // Mending lowers the whole absolute name, directories included. The case is usable only if the
    // temporary path has no upper-case letters; otherwise the lowered name would point to a
    // directory that does not exist.
    if (Real(f.data) == f.data && f.data == [&] {
            std::string l = f.data;
            for (char& c : l)
                c = static_cast<char>(tolower(c));
            return l;
        }())
        cases.push_back({f.data + "/DATA/DEFS/HERO.TXT", "data-hero"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* fp = tfp_fopen(c.name.c_str(), "r");
        if (!c.want) {
            EXPECT_EQ(fp, nullptr);
        } else {
            ASSERT_NE(fp, nullptr);
            EXPECT_EQ(ReadStream(fp), c.want);
            fclose(fp);
        }
        // The descriptor open must agree with the stream open for each name except the absolute
        // one in upper case, which only tfp_fopen mends.
        int fd = tfp_open(c.name.c_str(), O_RDONLY);
        if (!c.want) {
            EXPECT_EQ(fd, -1);
        } else if (c.name.find("/DATA/") == std::string::npos) {
            ASSERT_GE(fd, 0);
            EXPECT_EQ(ReadFd(fd), c.want);
            close(fd);
        } else if (fd >= 0) {
            close(fd); // an absolute descriptor open does not mend case
            ADD_FAILURE() << "opened through lower-case mending";
        }
    }
}

FAKE_HOME_TEST(ReadsStayInsideTheirDirectoriesAndOpenOnlyRegularFiles) {
    PutFile(f.data + "/data/x.txt", "data-x");
    PutFile(f.home + "/outside.txt", "outside");
    struct Case {
        const char* name;
        const char* fault; // of tfp_given_name_fault; null: a name that stays inside
        bool opens;
    };
    // A name is refused as soon as it goes above its start, whatever follows. In
    // "a/../../outside.txt" the depth goes 1, 0, -1, so it climbs out, while "data\.\x.txt" never
    // drops below 0.
    const Case cases[] = {
        {"data/x.txt", nullptr, true},
        {"data\\.\\x.txt", nullptr, true},
        {"/abs/file", "it is an absolute name", false},
        {"\\abs\\file", "it is an absolute name", false},
        {"../outside.txt", "it climbs out of its directory", false},
        {"..\\..\\outside.txt", "it climbs out of its directory", false},
        {"DATA\\..\\..\\x", "it climbs out of its directory", false},
        {"a/../../outside.txt", "it climbs out of its directory", false},
        {"data/../../.tfp/vort/x", "it climbs out of its directory", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* fault = tfp_given_name_fault(c.name);
        // A null is turned into an empty string on both sides, so "no fault" can be compared like
        // any text.
        EXPECT_EQ(fault ? std::string(fault) : "", c.fault ? c.fault : "");
        if (c.name[0] == '/' || c.name[0] == '\\')
            continue; // absolute names are the game's own paths to the porting layer
        FILE* fp = tfp_fopen(c.name, "r");
        EXPECT_EQ(fp != nullptr, c.opens);
        if (fp)
            fclose(fp);
        const int fd = tfp_open(c.name, O_RDONLY);
        EXPECT_EQ(fd >= 0, c.opens);
        if (fd >= 0)
            close(fd);
    }

    // What is there but is no regular file opens neither by name nor as a
    // path, and does not wait on a FIFO's writer.
    ASSERT_EQ(mkfifo((f.user + "/fifo.cfg").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((f.user + "/dir.cfg").c_str(), 0700), 0);
    ASSERT_EQ(symlink((f.user + "/fifo.cfg").c_str(), (f.user + "/link.cfg").c_str()), 0);
    // A regular file of the same name in the data directory. If the FIFO in the user directory
    // were merely skipped, this one would open and the expectation of null below would fail.
    PutFile(f.data + "/fifo.cfg", "shipped");
    // The link leads to the FIFO, so a look at the link alone would not be enough. /dev/zero
    // brings in a device under an absolute name.
    for (const char* name : {"fifo.cfg", "dir.cfg", "link.cfg", "/dev/zero"}) {
        SCOPED_TRACE(name);
        for (const char* mode : {"r", "r+", "a"}) {
            EXPECT_EQ(tfp_fopen(name, mode), nullptr) << mode;
            const std::string path = name[0] == '/' ? name : f.user + "/" + name;
            EXPECT_EQ(tfp_fopen_regular(path.c_str(), mode), nullptr) << mode;
        }
    }
    struct stat st;
    // The refused opens must also have left the directory in place.
    EXPECT_EQ(stat((f.user + "/dir.cfg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // A regular file is truncated by "w" only once known to be one.
    PutFile(f.user + "/plain.cfg", "old");
    FILE* w = tfp_fopen_regular((f.user + "/plain.cfg").c_str(), "w");
    ASSERT_NE(w, nullptr);
    fputs("new", w);
    fclose(w);
    EXPECT_EQ(ReadFile(f.user + "/plain.cfg"), "new");
}

FAKE_HOME_TEST(CopyOnWriteCopiesShippedFilesIntoTheUserDir) {
    struct Case {
        const char* dataName; // shipped copy, holding "shipped"
        const char* openName;
        const char* mode; // stdio mode, or null for the descriptor case
        int flags;
        const char* userName; // where the result must be
        const char* want;
    };
    // Each write is "+new" on top of a file holding "shipped". Appending gives "shipped+new"; "r+"
    // starts at byte 0 and replaces four of the seven bytes, leaving "+newped"; "w" and O_TRUNC
    // leave just "+new". Names in other spellings end up in lower case in the user directory.
    const Case cases[] = {
        {"saves/a.sav", "saves\\a.sav", "a", 0, "saves/a.sav", "shipped+new"},
        {"saves/b.sav", "saves/b.sav", "r+", 0, "saves/b.sav", "+newped"},
        {"saves/c.sav", "saves/c.sav", "w", 0, "saves/c.sav", "+new"},
        {"saves/d.sav", "SAVES\\D.SAV", "a", 0, "saves/d.sav", "shipped+new"},
        {"e.cfg", "e.cfg", nullptr, O_WRONLY | O_APPEND, "e.cfg", "shipped+new"},
        {"f.cfg", "f.cfg", nullptr, O_WRONLY | O_CREAT | O_TRUNC, "f.cfg", "+new"},
        {"deep/g.cfg", "deep/g.cfg", nullptr, O_RDWR | O_APPEND, "deep/g.cfg", "shipped+new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openName);
        PutFile(f.data + "/" + c.dataName, "shipped");
        if (c.mode) {
            FILE* fp = tfp_fopen(c.openName, c.mode);
            ASSERT_NE(fp, nullptr);
            fputs("+new", fp);
            fclose(fp);
        } else {
            // The 0644 counts only where the flags contain O_CREAT. Two of the cases lack it and
            // still must succeed, because the shipped file is copied first.
            int fd = tfp_open(c.openName, c.flags, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, "+new", 4), 4);
            close(fd);
        }
        EXPECT_EQ(ReadFile(f.user + "/" + c.userName), c.want);
        // Whatever happened to the copy, the shipped file must be unchanged.
        EXPECT_EQ(ReadFile(f.data + "/" + c.dataName), "shipped");
    }
    // A second open under another spelling keeps the player's copy.
    FILE* fp = tfp_fopen("Saves/D.sav", "a");
    ASSERT_NE(fp, nullptr);
    fputs("+more", fp);
    fclose(fp);
    // A fresh copy of the shipped file would have lost the earlier "+new" and given
    // "shipped+more".
    EXPECT_EQ(ReadFile(f.user + "/saves/d.sav"), "shipped+new+more");
    // The names also show that the other spelling did not create a fifth file.
    EXPECT_EQ(Entries(f.user + "/saves"),
              (std::vector<std::string>{"a.sav", "b.sav", "c.sav", "d.sav"}));
}

FAKE_HOME_TEST(FailedCopyLeavesNoFileBehind) {
    // A directory opens for reading but every read of it fails.
    MakePath(f.data + "/saves/broken.sav");
    MakePath(f.data + "/broken.cfg");
    // Both modes need the old contents, so each has to try the copy and fail on it.
    EXPECT_EQ(tfp_fopen("saves/broken.sav", "a"), nullptr);
    EXPECT_EQ(tfp_fopen("saves/broken.sav", "r+"), nullptr);
    EXPECT_EQ(tfp_open("broken.cfg", O_WRONLY | O_APPEND), -1);
    EXPECT_EQ(Entries(f.user + "/saves"), std::vector<std::string>{});
    // Shows that saves itself was made and may stay. With the check before it, this means that
    // saves exists and is empty, with no partial file in it.
    EXPECT_EQ(Entries(f.user), (std::vector<std::string>{"saves"}));
}

FAKE_HOME_TEST(WritesNeverLandOutsideTheUserDir) {
    // A new name with no match anywhere is made in lower case, its missing parents included.
    FILE* fp = tfp_fopen("NewDir\\Deep\\Out.txt", "w");
    ASSERT_NE(fp, nullptr);
    fputs("x", fp);
    fclose(fp);
    EXPECT_EQ(ReadFile(f.user + "/newdir/deep/out.txt"), "x");
    int fd = tfp_open("plain.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(FileExists(f.user + "/plain.txt"));
    // Relative names that climb out of the user directory are refused.
    PutFile(f.user + "/saves/keep.txt", "k");
    // From home/.tfp/vort the first name would reach home/escape.txt, the second
    // home/.tfp/escape.txt and the third home/escape.txt again. These are the two places looked at
    // below.
    EXPECT_EQ(tfp_fopen("..\\..\\escape.txt", "w"), nullptr);
    EXPECT_EQ(tfp_fopen("saves/../../escape.txt", "a"), nullptr);
    EXPECT_EQ(tfp_open("saves/../../../escape.txt", O_WRONLY | O_CREAT, 0600), -1);
    EXPECT_FALSE(FileExists(f.home + "/.tfp/escape.txt"));
    EXPECT_FALSE(FileExists(f.home + "/escape.txt"));
    // A ".." is no reason to refuse by itself: this name goes down one level and back, and stays
    // inside.
    fp = tfp_fopen("saves/../inside.txt", "w");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    EXPECT_TRUE(FileExists(f.user + "/inside.txt"));
    // Creating modes never fall back to a lower-cased absolute path.
    std::string absent = f.home + "/Absent/x.txt";
    // Only the lower-case directory exists. Falling back to the lowered name would therefore
    // succeed and leave x.txt here.
    MakePath(f.home + "/absent");
    EXPECT_EQ(tfp_fopen(absent.c_str(), "w"), nullptr);
    EXPECT_EQ(Entries(f.home + "/absent"), std::vector<std::string>{});
    // None of the writes above may have gone to the data directory or to the working directory.
    EXPECT_EQ(Entries(f.data), std::vector<std::string>{});
    EXPECT_EQ(Entries("."), std::vector<std::string>{});
}

// The log hook is a plain function pointer with no room for context, so what it receives has to be
// kept in a global.
std::vector<std::string> g_refusals;

void KeepRefusal(const char* line) {
    // Stored as a string of its own, so the entry does not depend on the text behind the pointer
    // afterwards.
    g_refusals.push_back(line);
}

// Write opens take a regular file or the one a link names: anything else,
// by name or through a link, is one error line naming the file and stays
// what it was (never waited on, never emptied). A link that names nothing
// has its target made, as before.
FAKE_HOME_TEST(WriteOpensTakeOnlyRegularFilesOrTheirLinks) {
    const PlatformLogHooks saved = g_PlatformLogHooks;
    g_PlatformLogHooks.error = KeepRefusal;
    const std::string path = f.user + "/x.cfg";
    for (const FileKind& k : UnusualFileKinds()) {
        ASSERT_TRUE(k.make(path)) << k.what;
        // The state of the path and of what a link leads to is noted now and compared after all
        // the opens, which shows that none of them emptied, replaced or created anything.
        const std::string before = DescribePath(path);
        const std::string beforeTarget = DescribePath(path + ".target");
        for (const char* mode : {"w", "a", "r+", "w+"}) {
            // The short name and the full path must be refused in the same words, with the message
            // giving the full path for both.
            for (const std::string& name : {std::string("x.cfg"), path}) {
                SCOPED_TRACE(std::string(k.what) + ", " + name + ", mode " + mode);
                g_refusals.clear();
                EXPECT_EQ(tfp_fopen(name.c_str(), mode), nullptr);
                // Cleared before each open, so this counts the lines of one call: a silent refusal
                // fails as much as a double report.
                ASSERT_EQ(g_refusals.size(), 1u);
                EXPECT_EQ(g_refusals[0], "File '" + path + "' not opened: " + k.said);
            }
        }
        for (int flags : {O_WRONLY | O_CREAT | O_TRUNC, O_RDWR, O_WRONLY | O_APPEND}) {
            SCOPED_TRACE(std::string(k.what) + ", tfp_open " + std::to_string(flags));
            g_refusals.clear();
            EXPECT_EQ(tfp_open("x.cfg", flags, 0600), -1);
            EXPECT_EQ(tfp_open(path.c_str(), flags, 0600), -1);
            // Two opens came before this, one by name and one by path, so two lines are due.
            ASSERT_EQ(g_refusals.size(), 2u);
            EXPECT_EQ(g_refusals[0], "File '" + path + "' not opened: " + k.said);
        }
        EXPECT_EQ(DescribePath(path), before) << k.what;
        EXPECT_EQ(DescribePath(path + ".target"), beforeTarget) << k.what;
        // Both are removed so that the next kind can be made at the same path.
        RemoveTree(path + ".target");
        RemoveTree(path);
    }
    g_PlatformLogHooks = saved;

    // A regular file and a link to one are written, the link kept.
    const std::string real = f.user + "/real.cfg";
    PutFile(real, "old");
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    // Each round writes the name it opened as the text, so the contents show which write arrived.
    // The second one goes through the link and leaves "x.cfg", the 5 bytes expected below.
    for (const char* name : {"real.cfg", "x.cfg"}) {
        FILE* w = tfp_fopen(name, "w");
        ASSERT_NE(w, nullptr) << name;
        fputs(name, w);
        fclose(w);
        EXPECT_EQ(ReadFile(real), name);
    }
    EXPECT_EQ(DescribePath(path), "link to " + real + " (regular 5 bytes)");
    ASSERT_EQ(unlink(path.c_str()), 0);
    const std::string named = f.user + "/made.cfg";
    // Nothing exists at made.cfg yet; opening the link for writing has to create it and leave the
    // link as it is.
    ASSERT_EQ(symlink(named.c_str(), path.c_str()), 0);
    FILE* w = tfp_fopen("x.cfg", "w");
    ASSERT_NE(w, nullptr);
    fclose(w);
    EXPECT_EQ(DescribePath(path), "link to " + named + " (regular 0 bytes)");
}

FAKE_HOME_TEST(FindPathFollowsTheModeBits) {
    PutFile(f.data + "/shipped.txt", "d");
    PutFile(f.user + "/mine.txt", "u");
    ASSERT_TRUE(WriteFile("here.txt", "h"));
    struct Case {
        std::string name;
        int mode;
        const char* want; // null: no path
    };
    const std::string U = f.user + "/", D = f.data + "/";
    // Mode 0 searches the user directory, the data directory and the working directory. Bit 2
    // leaves out the shipped file, and bit 1 gives a path in the user directory even if nothing is
    // there. Bit 1 alone keeps the spelling of a new name; with 4 and 8 added, it comes back in
    // lower case.
    const Case cases[] = {
        {"saves/best.txt", 3, "U:saves/best.txt"},
        {"shipped.txt", 0, "D:shipped.txt"},
        {"shipped.txt", 2, nullptr},
        {"shipped.txt", 1, "U:shipped.txt"},
        {"mine.txt", 2, "U:mine.txt"},
        {"MINE.TXT", 0, "U:mine.txt"},
        {"Shipped.TXT", 0, "D:shipped.txt"},
        {"here.txt", 0, "here.txt"},
        {"missing.txt", 0, nullptr},
        {"New2\\File.TXT", 1, "U:New2/File.TXT"},
        {"New\\Sub\\File.TXT", 1 | 4 | 8, "U:new/sub/file.txt"},
        {D + "shipped.txt", 0, "D:shipped.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " mode " + std::to_string(c.mode));
        const char* got = tfp_find_path(c.name.c_str(), c.mode);
        if (!c.want) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        std::string want = c.want;
        // The table cannot hold the temporary paths, so a prefix stands for them: "U:mine.txt"
        // becomes the user directory plus "/mine.txt". Without a prefix the text is compared as it
        // is.
        if (want.compare(0, 2, "U:") == 0)
            want = U + want.substr(2);
        else if (want.compare(0, 2, "D:") == 0)
            want = D + want.substr(2);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::string(got), want);
    }
    // A missing absolute name: its lower-case form when it has upper-case
    // letters (the temporary directory may), else itself under bit 1.
    const std::string absent = D + "absent.txt";
    // Whether the random part of the temporary path has capitals differs from run to run, so the
    // expected answer is worked out from the actual name.
    const bool upper = std::any_of(absent.begin(), absent.end(), ::isupper);
    std::string lowered = absent;
    for (char& ch : lowered)
        ch = static_cast<char>(tolower(ch));
    const char* got0 = tfp_find_path(absent.c_str(), 0);
    EXPECT_EQ(got0 ? std::string(got0) : "(null)", upper ? lowered : "(null)");
    const char* got1 = tfp_find_path(absent.c_str(), 1);
    EXPECT_EQ(got1 ? std::string(got1) : "(null)", upper ? lowered : absent);
    // Asking for a path makes its directories only with the extra bits: new/sub came from mode 13,
    // while mode 1 left New2 unmade.
    EXPECT_TRUE(IsDir(U + "new/sub"));
    EXPECT_FALSE(IsDir(U + "New2"));
}

FAKE_HOME_TEST(GlobListsUserMatchesBeforeDataMatches) {
    PutFile(f.data + "/lv/a1.map", "");
    PutFile(f.data + "/lv/a2.map", "");
    PutFile(f.user + "/lv/a3.map", "");
    PutFile(f.user + "/lv/a1.map", "");
    // a1.map is in both directories and is listed twice, the user's first. Within a directory the
    // names are sorted, so the list is a1, a3 from the user and then a1, a2 from the data.
    const std::vector<std::string> both = {f.user + "/lv/a1.map", f.user + "/lv/a3.map",
                                           f.data + "/lv/a1.map", f.data + "/lv/a2.map"};
    struct Case {
        std::string pattern;
        int result;
        std::vector<std::string> want;
    };
    // Relative patterns are searched in both directories, with backslashes and capitals mended. An
    // absolute one lists only what it names itself.
    const Case cases[] = {
        {"lv\\a*.map", 0, both},
        {"LV/A*.MAP", 0, both},
        {"lv/a2*", 0, {f.data + "/lv/a2.map"}},
        {f.data + "/lv/a2*", 0, {f.data + "/lv/a2.map"}},
        {"lv/none*", GLOB_NOMATCH, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        glob_t g;
        // With no match the list may be left as it was, so it starts as a null pointer and a count
        // of 0, which make an empty vector.
        memset(&g, 0, sizeof g);
        EXPECT_EQ(tfp_glob(c.pattern.c_str(), 0, nullptr, &g), c.result);
        std::vector<std::string> got(g.gl_pathv, g.gl_pathv + g.gl_pathc);
        EXPECT_EQ(got, c.want);
        globfree(&g);
    }
}

FAKE_HOME_TEST(MkdirMakesParentsAndRefusesExisting) {
    const std::string abs = f.home + "/abs/p/q";
    struct Case {
        const char* path;
        int result;
        std::string made;
    };
    // The order matters: the second "a/b/c" fails because the first made it, and the directory
    // must still be there afterwards. Relative paths go under the user directory, an absolute path
    // is used as given, and an empty or null one is refused.
    const Case cases[] = {
        {"a/b/c", 0, f.user + "/a/b/c"},
        {"a/b/c", -1, f.user + "/a/b/c"},
        {"x\\y", 0, f.user + "/x/y"},
        {"", -1, ""},
        {nullptr, -1, ""},
        {abs.c_str(), 0, abs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(tfp_mkdir_p(c.path, 0700), c.result);
        // An empty entry means that no directory is expected, so there is nothing to look for.
        if (!c.made.empty()) {
            EXPECT_TRUE(IsDir(c.made));
        }
    }
}

TEST(TfpUtils, SettersKeepCopiesAndCleanupClearsThem) {
    using Setter = const char* (*)(const char*);
    using Getter = const char* (*)();
    // Each setter is paired with its getter, so all five fields go through the same steps. None of
    // this needs tfp_utils_init, so no child is started.
    const std::pair<Setter, Getter> fields[] = {
        {tfp_set_app_name, tfp_get_app_name},         {tfp_set_app_version, tfp_get_app_version},
        {tfp_set_build_target, tfp_get_build_target}, {tfp_set_report_note, tfp_get_report_note},
        {tfp_set_crash_text, tfp_get_crash_text},
    };
    for (const auto& fg : fields) {
        char text[] = "first";
        const char* copy = fg.first(text);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, text);
        // Changing the caller's buffer after the call would show through the getter if only the
        // pointer had been kept.
        text[0] = 'X';
        EXPECT_STREQ(fg.second(), "first");
        EXPECT_STREQ(fg.first("second"), "second");
        EXPECT_STREQ(fg.second(), "second");
    }
    // Run after all five fields are set, so that the nulls below are the work of the clean-up and
    // not the state at the start.
    tfp_utils_cleanup();
    for (const auto& fg : fields)
        EXPECT_EQ(fg.second(), nullptr);
    EXPECT_EQ(tfp_get_user_dir(), nullptr);
    EXPECT_EQ(tfp_get_data_dir(), nullptr);
    EXPECT_STREQ(tfp_get_error_text(), "No error\n");
}

namespace {

// The stdio and descriptor calls a forwarder case goes through: the porting
// layer's forwarders or the standard functions themselves.
struct FileCalls {
    FILE* (*fdopen)(int, const char*);
    FILE* (*freopen)(const char*, const char*, FILE*);
    int (*fclose)(FILE*);
    size_t (*fread)(void*, size_t, size_t, FILE*);
    size_t (*fwrite)(const void*, size_t, size_t, FILE*);
    long (*ftell)(FILE*);
    void (*rewind)(FILE*);
    int (*fgetpos)(FILE*, fpos_t*);
    int (*fsetpos)(FILE*, const fpos_t*);
    int (*fflush)(FILE*);
    void (*clearerr)(FILE*);
    int (*feof)(FILE*);
    int (*ferror)(FILE*);
    int (*fileno)(FILE*);
    ssize_t (*read)(int, void*, size_t);
    ssize_t (*write)(int, const void*, size_t);
    int (*close)(int);
};

// The entries are matched to the fields of FileCalls by position. Several share a type, such as
// feof, ferror and fileno, so two swapped entries would compile; keep the order the same in the
// struct and in both tables.
const FileCalls kForwarders = {
    tfp_fdopen, tfp_freopen, tfp_fclose,  tfp_fread,  tfp_fwrite,   tfp_ftell,
    tfp_rewind, tfp_fgetpos, tfp_fsetpos, tfp_fflush, tfp_clearerr, tfp_feof,
    tfp_ferror, tfp_fileno,  tfp_read,    tfp_write,  tfp_close,
};
const FileCalls kStandard = {
    ::fdopen, ::freopen,  ::fclose, ::fread,  ::fwrite, ::ftell, ::rewind, ::fgetpos, ::fsetpos,
    ::fflush, ::clearerr, ::feof,   ::ferror, ::fileno, ::read,  ::write,  ::close,
};

// Gives the count and the bytes as one text, such as "3:abc". The buffer limits a request to 64
// bytes, and asking for 20 from a file of ten gives "10:abcdefghij".
std::string Take(const FileCalls& io, FILE* f, size_t n) {
    char buf[64] = {};
    size_t got = io.fread(buf, 1, std::min(n, sizeof buf), f);
    return std::to_string(got) + ":" + std::string(buf, got);
}

// Each case runs on a file holding "abcdefghij" (other: "other") and
// returns what the calls answered and what the file then holds.
struct ForwarderCase {
    const char* name;
    // The lambdas below capture nothing, so they convert to this plain pointer; what they need
    // must come through the parameters.
    std::string (*run)(const FileCalls& io, const std::string& path, const std::string& other);
    const char* expected;
};

const ForwarderCase kForwarderCases[] = {
    {"fdopen wraps a descriptor",
     [](const FileCalls& io, const std::string& path, const std::string&) {
         // The stream takes over the descriptor, so closing the stream closes both.
         FILE* f = io.fdopen(open(path.c_str(), O_RDONLY), "r");
         std::string r = f ? Take(io, f, 3) : "null";
         if (f)
             io.fclose(f);
         // -1 is no open descriptor, so the call must answer null and not a stream that fails
         // later.
         return r + " " + (io.fdopen(-1, "r") ? "opened" : "null");
     },
     "3:abc null"},
    {"freopen moves a stream to another file",
     [](const FileCalls& io, const std::string& path, const std::string& other) {
         FILE* f = fopen(other.c_str(), "r");
         // freopen closes the old file even when it fails, so f takes the result and the first
         // stream is not closed separately.
         f = io.freopen(path.c_str(), "r", f);
         std::string r = f ? Take(io, f, 3) : "null";
         if (f)
             io.fclose(f);
         return r;
     },
     "3:abc"},
    {"rewind goes back to the start",
     [](const FileCalls& io, const std::string& path, const std::string&) {
         FILE* f = fopen(path.c_str(), "r");
         std::string r = Take(io, f, 4);
         io.rewind(f);
         r += " " + std::to_string(io.ftell(f));
         r += " " + Take(io, f, 3);
         io.fclose(f);
         return r;
     },
     "4:abcd 0 3:abc"},
    {"fgetpos and fsetpos return to a place",
     [](const FileCalls& io, const std::string& path, const std::string&) {
         FILE* f = fopen(path.c_str(), "r");
         fpos_t pos;
         std::string r = Take(io, f, 2);
         r += " " + std::to_string(io.fgetpos(f, &pos));
         r += " " + Take(io, f, 3);
         // Goes back to offset 2, saved after "ab", so the same three bytes "cde" are read a
         // second time.
         r += " " + std::to_string(io.fsetpos(f, &pos));
         r += " " + Take(io, f, 3);
         io.fclose(f);
         return r;
     },
     "2:ab 0 3:cde 0 3:cde"},
    {"fflush writes buffered bytes",
     [](const FileCalls& io, const std::string& path, const std::string&) {
         FILE* f = fopen(path.c_str(), "r+");
         io.fwrite("XY", 1, 2, f);
         // Two bytes written to a disk file stay in the stream's buffer, so the file still reads
         // as before. Only the flush makes the change visible to a second reader.
         std::string before = ReadFile(path);
         int flushed = io.fflush(f);
         std::string r = before + " " + std::to_string(flushed) + " " + ReadFile(path);
         io.fclose(f);
         return r;
     },
     "abcdefghij 0 XYcdefghij"},
    {"feof and clearerr at the end",
     [](const FileCalls& io, const std::string& path, const std::string&) {
         FILE* f = fopen(path.c_str(), "r");
         std::string r = std::to_string(io.feof(f) != 0);
         // Asks for more than the ten bytes there are. The end mark is set only when a read runs
         // into the end; asking for exactly ten would leave it unset.
         r += " " + Take(io, f, 20);
         r += " " + std::to_string(io.feof(f) != 0);
         io.clearerr(f);
         r += " " + std::to_string(io.feof(f) != 0);
         io.fclose(f);
         return r;
     },
     "0 10:abcdefghij 1 0"},
    {"ferror after writing to a read stream",
     [](const FileCalls& io, const std::string& path, const std::string&) {
         FILE* f = fopen(path.c_str(), "r");
         std::string r = std::to_string(io.ferror(f) != 0);
         // The stream is open for reading only, so nothing is written, the count is 0 and the
         // error mark is set until clearerr removes it.
         r += " " + std::to_string(io.fwrite("Q", 1, 1, f));
         r += " " + std::to_string(io.ferror(f) != 0);
         io.clearerr(f);
         r += " " + std::to_string(io.ferror(f) != 0);
         io.fclose(f);
         return r + " " + ReadFile(path);
     },
     "0 0 1 0 abcdefghij"},
    {"fileno gives the stream's descriptor",
     [](const FileCalls& io, const std::string& path, const std::string&) {
         FILE* f = fopen(path.c_str(), "r");
         char buf[4] = {};
         // Nothing has been read through the stream yet, so its buffer has not moved the
         // descriptor and this read starts at byte 0.
         ssize_t n = read(io.fileno(f), buf, 3);
         std::string r = std::to_string(n) + ":" + std::string(buf, n > 0 ? size_t(n) : 0);
         io.fclose(f);
         return r;
     },
     "3:abc"},
    {"read, write and close a descriptor",
     [](const FileCalls& io, const std::string& path, const std::string&) {
         // Reading and writing share the descriptor's offset: after three bytes are read, the "Z"
         // replaces the fourth, "d", and the file ends as "abcZefghij".
         int fd = open(path.c_str(), O_RDWR);
         char buf[4] = {};
         std::string r = std::to_string(io.read(fd, buf, 3));
         // Three bytes go into a zeroed buffer of four, so the last one ends the string.
         r += std::string(":") + buf;
         r += " " + std::to_string(io.write(fd, "Z", 1));
         r += " " + std::to_string(io.close(fd));
         // The descriptor is already closed, so this close and the read after it must both answer
         // -1. No file may be opened in between, as it could get the same number.
         r += " " + std::to_string(io.close(fd));
         r += " " + std::to_string(io.read(fd, buf, 1));
         return r + " " + ReadFile(path);
     },
     "3:abc 1 0 -1 -1 abcZefghij"},
};

} // namespace

// Each forwarder answers as the standard function does, with the same effect.
TEST(TfpUtils, FileForwardersDoWhatTheStandardCallsDo) {
    const std::string dir = MakeTempDir("forwarders");
    ASSERT_FALSE(dir.empty());
    for (const ForwarderCase& c : kForwarderCases) {
        std::string got[2];
        const FileCalls* calls[2] = {&kForwarders, &kStandard};
        // Each set of calls gets files of its own, freshly written, because some cases change them
        // and the second run would otherwise start from the first one's result.
        for (int i = 0; i < 2; ++i) {
            const std::string path = dir + "/file" + std::to_string(i);
            const std::string other = dir + "/other" + std::to_string(i);
            ASSERT_TRUE(WriteFile(path, "abcdefghij"));
            ASSERT_TRUE(WriteFile(other, "other"));
            got[i] = c.run(*calls[i], path, other);
        }
        EXPECT_EQ(got[0], c.expected) << c.name;
        // Compared with the standard calls as well as with the written text, so an expectation
        // that is wrong for the platform is told apart from a forwarder that differs.
        EXPECT_EQ(got[0], got[1]) << c.name;
    }
    RemoveTree(dir);
}

namespace {

struct InitRun {
    std::map<std::string, std::string> info;
    ProcessResult r;
};

// Runs the probe in "info" mode as a fake user and reads its key=value lines.
InitRun RunProbe(const std::vector<std::string>& argv, const std::string& home,
                 const std::string& cwd, const std::vector<std::string>& env) {
    InitRun run;
    std::vector<std::string> e = FakeUserEnv(home);
    // Comes before the case's own entries, so a case that names a directory follows it with a
    // later setting. Cases that add nothing run with the variable set but empty.
    e.push_back("VORT_DATA=");
    e.insert(e.end(), env.begin(), env.end());
    run.r = RunProcess(argv, e, cwd, 30);
    size_t p = 0;
    while (p < run.r.out.size()) {
        size_t nl = run.r.out.find('\n', p);
        std::string line =
            run.r.out.substr(p, nl == std::string::npos ? std::string::npos : nl - p);
        // Splits at the first "=", so a value may contain more of them; a line without one is
        // skipped. A last line without a newline is still read, and a repeated key keeps its last
        // value.
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            run.info[line.substr(0, eq)] = line.substr(eq + 1);
        if (nl == std::string::npos)
            break;
        p = nl + 1;
    }
    return run;
}

} // namespace

TEST(TfpUtils, InitFindsTheDataDirectoryInOrder) {
    std::string root = MakeTempDir("tfp_init");
    ASSERT_FALSE(root.empty());
    // The probe reports resolved paths, so the expected ones must be built from a root without
    // links.
    root = Real(root);
    const std::string home = root + "/home", good = root + "/good", bad = root + "/bad",
                      prog = root + "/prog", plain = root + "/plain";
    for (const std::string& d : {home, good, bad, prog, plain})
        MakePath(d);
    // data/vtx.dat marks a usable data directory. Only good and prog get one; bad and plain exist
    // but do not qualify.
    PutFile(good + "/data/vtx.dat", "");
    PutFile(prog + "/data/vtx.dat", "");
    // A copy, not a link: the program's directory is that of its real path.
    ASSERT_TRUE(WriteFile(prog + "/vtx_probe", ReadFile(CRASH_PROBE_PATH)));
    // The copy was written as ordinary data, so it has to be made executable.
    ASSERT_EQ(chmod((prog + "/vtx_probe").c_str(), 0755), 0);
    const std::string probe = CRASH_PROBE_PATH;
    const std::string noData = "The data directory for the game could not be located\n";

    struct Case {
        const char* what;
        std::vector<std::string> argv;
        std::string cwd;
        std::vector<std::string> env;
        const char* result;
        std::string data;
        std::string exe;
    };
    // Together the cases fix the order: the variable first, then the program's directory, then the
    // current one. A variable that is set but names a bad place ends the search, even though the
    // program's directory and the current one would both do. In the PATH case the program is
    // started by its bare name, and bad comes first in the path without holding it.
    const Case cases[] = {
        {"variable names it",
         {probe, "info"},
         plain,
         {"VORT_DATA=" + good},
         "1",
         good,
         Real(probe)},
        {"variable rejected beats a valid program dir",
         {prog + "/vtx_probe", "info"},
         good,
         {"VORT_DATA=" + bad},
         "0",
         "(none)",
         prog + "/vtx_probe"},
        {"empty variable is ignored",
         {prog + "/vtx_probe", "info"},
         plain,
         {},
         "1",
         prog,
         prog + "/vtx_probe"},
        {"program found through PATH",
         {"/usr/bin/env", "PATH=" + bad + ":" + prog, "vtx_probe", "info"},
         plain,
         {},
         "1",
         prog,
         prog + "/vtx_probe"},
        {"current directory after the program's", {probe, "info"}, good, {}, "1", ".", Real(probe)},
        {"nothing holds the data", {probe, "info"}, plain, {}, "0", "(none)", Real(probe)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitRun run = RunProbe(c.argv, home, c.cwd, c.env);
        // The probe exits with 0 even when no data was found; that outcome is in its result line.
        ASSERT_EQ(run.r.status, 0) << run.r.err;
        EXPECT_EQ(run.info["result"], c.result) << run.r.out;
        EXPECT_EQ(run.info["data"], c.data) << run.r.out;
        EXPECT_EQ(run.info["exe"], c.exe) << run.r.out;
        EXPECT_EQ(run.info["class"], sizeof(void*) == 8 ? "2" : "1");
        EXPECT_EQ(run.info["user"], home + "/.tfp/vort");
        // The layer's messages end with a newline, which the line reader has already taken off, so
        // it is cut from the expected text too.
        std::string errorLine =
            std::string(c.result) == "1" ? "No error" : noData.substr(0, noData.size() - 1);
        EXPECT_EQ(run.info["error"], errorLine);
    }
    // The user directory is expected even from the runs that found no data.
    EXPECT_TRUE(IsDir(home + "/.tfp/vort"));
    RemoveTree(root);
}
