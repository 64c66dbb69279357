#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/file_kinds.h"
#include "tests/support/test_env.h"

using namespace vtxtest;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir("atomic");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        chmod(dir_.c_str(), 0700);
        RemoveTree(dir_);
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    out.push_back(e->d_name);
            closedir(d);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string dir_;
};

TEST_F(AtomicFileTest, ReplacesContentsAndKeepsMode) {
    std::string path = dir_ + "/a.txt";
    ASSERT_TRUE(WriteFile(path, "old contents that are longer\n"));
    chmod(path.c_str(), 0640);
    std::string err;
    ASSERT_TRUE(tfp_write_file_atomic(path.c_str(), std::string("new\n"), &err)) << err;
    EXPECT_EQ(ReadFile(path), "new\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.txt"});
}

TEST_F(AtomicFileTest, CreatesNewFileAndWritesEmptyData) {
    std::string path = dir_ + "/new.bin";
    std::string data("a\0b", 3);
    ASSERT_TRUE(tfp_write_file_atomic(path.c_str(), data));
    EXPECT_EQ(ReadFile(path), data);
    ASSERT_TRUE(tfp_write_file_atomic(path.c_str(), std::string()));
    EXPECT_EQ(ReadFile(path), "");
}

TEST_F(AtomicFileTest, FollowsLinkAndReplacesItsTarget) {
    std::string real = dir_ + "/real.cfg";
    std::string link = dir_ + "/link.cfg";
    ASSERT_TRUE(WriteFile(real, "x\n"));
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(tfp_write_file_atomic(link.c_str(), std::string("y\n")));
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(real), "y\n");
}

// A name that is, or links to, anything but a regular file is refused with
// its kind as the reason and stays exactly what it was; nothing is left
// beside it, and a FIFO is never waited on.
TEST_F(AtomicFileTest, OnlyARegularFileOrTheOneALinkNamesIsReplaced) {
    for (const FileKind& k : UnusualFileKinds()) {
        const std::string path = dir_ + "/target";
        ASSERT_TRUE(k.make(path)) << k.what << ": " << strerror(errno);
        const std::string before = DescribePath(path);
        const std::string beforeTarget = DescribePath(path + ".target");
        const std::vector<std::string> entries = Entries();
        std::string err;
        EXPECT_FALSE(tfp_write_file_atomic(path.c_str(), std::string("new\n"), &err)) << k.what;
        EXPECT_EQ(err, k.said) << k.what;
        EXPECT_EQ(DescribePath(path), before) << k.what;
        EXPECT_EQ(DescribePath(path + ".target"), beforeTarget) << k.what;
        EXPECT_EQ(Entries(), entries) << k.what;
        RemoveTree(path + ".target");
        RemoveTree(path);
    }
}

// A link that names nothing is replaced by the file beside its own name;
// the place it named stays empty.
TEST_F(AtomicFileTest, ALinkToNothingIsReplacedByTheFile) {
    const std::string link = dir_ + "/dangling.cfg";
    const std::string named = dir_ + "/gone/nowhere.cfg";
    ASSERT_EQ(symlink(named.c_str(), link.c_str()), 0);
    std::string err;
    ASSERT_TRUE(tfp_write_file_atomic(link.c_str(), std::string("y\n"), &err)) << err;
    EXPECT_EQ(DescribePath(link), "regular 2 bytes");
    EXPECT_EQ(ReadFile(link), "y\n");
    EXPECT_EQ(DescribePath(named), "nothing");
}

TEST_F(AtomicFileTest, FailuresKeepTheOldFileAndLeaveNoTemporary) {
    std::string path = dir_ + "/keep.txt";
    ASSERT_TRUE(WriteFile(path, "keep me\n"));
    if (geteuid() != 0) {
        // A directory without write permission refuses the temporary file.
        chmod(dir_.c_str(), 0500);
        std::string err;
        EXPECT_FALSE(tfp_write_file_atomic(path.c_str(), std::string("lost\n"), &err));
        EXPECT_FALSE(err.empty());
        chmod(dir_.c_str(), 0700);
        EXPECT_EQ(ReadFile(path), "keep me\n");
    }
    // A target that is a directory cannot be replaced by a file.
    std::string sub = dir_ + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    std::string err;
    EXPECT_FALSE(tfp_write_file_atomic(sub.c_str(), std::string("x"), &err));
    EXPECT_FALSE(err.empty());
    // A missing directory fails without creating anything.
    EXPECT_FALSE(tfp_write_file_atomic((dir_ + "/none/x.txt").c_str(), std::string("x")));
    EXPECT_FALSE(tfp_write_file_atomic(nullptr, std::string("x")));
    auto names = Entries();
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(ReadFile(path), "keep me\n");
}

TEST_F(AtomicFileTest, ShortWriteUnderFileSizeLimitKeepsTheOldFile) {
    std::string path = dir_ + "/limit.txt";
    ASSERT_TRUE(WriteFile(path, "old\n"));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {100, 100};
        setrlimit(RLIMIT_FSIZE, &rl);
        std::string big(1000, 'z');
        _exit(tfp_write_file_atomic(path.c_str(), big) ? 0 : 7);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(ReadFile(path), "old\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"limit.txt"});
}

// Temporary files a killed writer left are removed before the next write of
// the same target; one that a live writer holds, other targets', what is no
// regular file and every name the writer does not give its temporaries (a
// player's own "save_3.sav.backup") stay.
TEST_F(AtomicFileTest, TheNextWriteRemovesStaleTemporariesOfItsTargetOnly) {
    const std::string path = dir_ + "/save_3.sav";
    ASSERT_TRUE(WriteFile(path, "old\n"));
    const std::vector<std::string> stale = {"save_3.sav.vtx-tmp-Ab12Cd",
                                            "save_3.sav.vtx-tmp-zzzzzz"};
    const std::vector<std::string> kept = {
        // The player's own files beside the save.
        "save_3.sav.backup", "save_3.sav.before", "save_3.sav.copy01", "save_3.sav.Ab12Cd",
        "save_3.sav~", "save_3.sav.vtx-tmp-", "other.txt",
        // Almost the writer's names.
        "save_3.sav.vtx-tmp-Ab12C", "save_3.sav.vtx-tmp-Ab-2Cd", "save_3.sav.vtx-tmp-Ab12Cde",
        "save_3.sav.vtx-tmpAb12Cd", "save_4.sav.vtx-tmp-Ab12Cd", "xsave_3.sav.vtx-tmp-Ab12Cd",
        // Held by a live writer.
        "save_3.sav.vtx-tmp-HELD00"};
    for (const std::string& name : stale)
        ASSERT_TRUE(WriteFile(dir_ + "/" + name, "left\n"));
    for (const std::string& name : kept)
        ASSERT_TRUE(WriteFile(dir_ + "/" + name, "mine\n"));
    ASSERT_EQ(mkdir((dir_ + "/save_3.sav.vtx-tmp-dir000").c_str(), 0700), 0);
    // A FIFO of a temporary's name is no temporary, and looking at it does not wait.
    ASSERT_EQ(mkfifo((dir_ + "/save_3.sav.vtx-tmp-fifo00").c_str(), 0600), 0);

    // A child holds the lock on one, as a writer in the middle of its write does.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = open((dir_ + "/save_3.sav.vtx-tmp-HELD00").c_str(), O_RDONLY);
        flock(fd, LOCK_EX);
        ssize_t n = write(ready[1], "x", 1);
        (void)n;
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    std::string err;
    ASSERT_TRUE(tfp_write_file_atomic(path.c_str(), std::string("new\n"), &err)) << err;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    std::vector<std::string> want = kept;
    want.push_back("save_3.sav");
    want.push_back("save_3.sav.vtx-tmp-dir000");
    want.push_back("save_3.sav.vtx-tmp-fifo00");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Entries(), want);
    for (const std::string& name : kept)
        EXPECT_EQ(ReadFile(dir_ + "/" + name), "mine\n") << name;
    EXPECT_EQ(ReadFile(path), "new\n");

    // Once its holder is gone, the next write takes it too.
    ASSERT_TRUE(tfp_write_file_atomic(path.c_str(), std::string("newer\n"), &err)) << err;
    EXPECT_FALSE(FileExists(dir_ + "/save_3.sav.vtx-tmp-HELD00"));
    EXPECT_EQ(ReadFile(path), "newer\n");
}

// A writer killed in the middle of its write (here by the file size limit)
// leaves its temporary beside the target; the next write of the target
// removes it, and only it.
TEST_F(AtomicFileTest, TheTemporaryAKilledWriterLeftGoesAtTheNextWrite) {
    const std::string path = dir_ + "/game.cfg";
    ASSERT_TRUE(WriteFile(path, "old\n"));
    ASSERT_TRUE(WriteFile(dir_ + "/game.cfg.backup", "mine\n"));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        struct rlimit rl = {100, 100};
        setrlimit(RLIMIT_FSIZE, &rl);
        tfp_write_file_atomic(path.c_str(), std::string(1000, 'z'));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed";
    ASSERT_EQ(WTERMSIG(status), SIGXFSZ);
    std::vector<std::string> left;
    for (const std::string& name : Entries())
        if (name != "game.cfg" && name != "game.cfg.backup")
            left.push_back(name);
    ASSERT_EQ(left.size(), 1u) << "the killed writer left no temporary";
    EXPECT_EQ(ReadFile(path), "old\n");

    std::string err;
    ASSERT_TRUE(tfp_write_file_atomic(path.c_str(), std::string("new\n"), &err)) << err;
    EXPECT_EQ(Entries(), (std::vector<std::string>{"game.cfg", "game.cfg.backup"}));
    EXPECT_EQ(ReadFile(path), "new\n");
    EXPECT_EQ(ReadFile(dir_ + "/game.cfg.backup"), "mine\n");
}

// Through a link, the file the link names is replaced, and nothing beside it
// in its own folder is removed: neither the player's files nor even a stale
// temporary of the writer's name. In the link's own folder nothing of the
// link's target's name is looked for either.
TEST_F(AtomicFileTest, ThroughALinkNothingBesideItsTargetIsRemoved) {
    const std::string user = dir_ + "/user", elsewhere = dir_ + "/elsewhere";
    ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_TRUE(WriteFile(elsewhere + "/real.cfg", "old\n"));
    const std::vector<std::string> beside = {"real.cfg.backup", "real.cfg.before",
                                             "real.cfg.vtx-tmp-Ab12Cd", "game.cfg.vtx-tmp-Ab12Cd"};
    for (const std::string& name : beside)
        ASSERT_TRUE(WriteFile(elsewhere + "/" + name, "mine\n"));
    ASSERT_EQ(symlink((elsewhere + "/real.cfg").c_str(), (user + "/game.cfg").c_str()), 0);
    ASSERT_TRUE(WriteFile(user + "/game.cfg.backup", "mine\n"));
    ASSERT_TRUE(WriteFile(user + "/real.cfg.vtx-tmp-Ab12Cd", "mine\n"));

    std::string err;
    for (int write = 0; write < 2; ++write)
        ASSERT_TRUE(tfp_write_file_atomic((user + "/game.cfg").c_str(), std::string("new\n"), &err))
            << err;
    EXPECT_EQ(ReadFile(elsewhere + "/real.cfg"), "new\n");
    struct stat st;
    ASSERT_EQ(lstat((user + "/game.cfg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself was replaced";
    for (const std::string& name : beside)
        EXPECT_EQ(ReadFile(elsewhere + "/" + name), "mine\n") << name;
    EXPECT_EQ(ReadFile(user + "/game.cfg.backup"), "mine\n");
    EXPECT_EQ(ReadFile(user + "/real.cfg.vtx-tmp-Ab12Cd"), "mine\n");
    // The two writes left nothing of their own behind.
    DIR* d = opendir(elsewhere.c_str());
    ASSERT_NE(d, nullptr);
    int entries = 0;
    while (dirent* e = readdir(d))
        entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, static_cast<int>(beside.size()) + 1);
}

} // namespace
