/*
 * Tests reading and writing of "key value" settings files, plus a few small text and path helpers.
 * A read loads the file into a cache that holds one path at a time, and a write puts a new file in
 * place and drops that cache. Because the cache outlives a single test, the fixture frees it at
 * both ends, and Put frees it before changing the file. Files that cannot be used are reported
 * through the global log hooks, which some tests swap for a collector and then restore.
 */
#include "platform/platform_log.h"
#include "platform/profile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "tests/support/test_env.h"

using namespace vtxtest;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir("profile");
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/game.cfg";
        ProfileCacheFree();
    }
    void TearDown() override {
        ProfileCacheFree();
        RemoveTree(dir_);
    }
    void Put(const std::string& text) {
        ProfileCacheFree();
        ASSERT_TRUE(WriteFile(path_, text));
    }
    // Lists the test directory without the two dot entries, so a temporary file left behind by a
    // write shows up as an extra name. The order is that of readdir, so callers compare a single
    // name or just the count.
    std::vector<std::string> DirEntries() const {
        std::vector<std::string> out;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }
    std::string dir_, path_;
};

// Keys match without regard to case, section headings are passed over, and the last line with a
// value wins: "volume 80" then "VOLUME 60" gives "60" for "Volume".
TEST_F(ProfileTest, ReadsTheLastMatchingLineOfAKey) {
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        int size;
        const char* want;
        int count;
    };
    // The count is the number of characters stored, without the terminator: a size of 4 cuts
    // "12345678" to "123" and returns 3. A key with no value is not a match and does not hide an
    // earlier one, so "Volume 80" followed by a bare "Volume" still gives "80". A null section or
    // key gives the default even though the key is in the file.
    const Case cases[] = {
        {"volume 80\nVOLUME 60\n", "AUDIO", "Volume", 64, "60", 2},
        {"[AUDIO]\nVolume 80\n[VIDEO]\nVolume 60\n", "AUDIO", "Volume", 64, "60", 2},
        {"  Volume \t  a b c  \t\r\nx 1", "S", "volume", 64, "a b c", 5},
        {"Volume\nVolume   \nother 5\n", "S", "Volume", 64, "dflt", 4},
        {"Volume 12345678\n", "S", "Volume", 4, "123", 3},
        {"Volume 80\nVolume\n", "S", "Volume", 64, "80", 2},
        {"VolumeX 3\nXVolume 4\n", "S", "Volume", 64, "dflt", 4},
        {"Volume 80\n", nullptr, "Volume", 64, "dflt", 4},
        {"Volume 80\n", "S", nullptr, 64, "dflt", 4},
        {"a 1\nlast 7", "S", "last", 64, "7", 1},
        {"", "S", "last", 64, "dflt", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Put(c.file);
        char buf[64];
        memset(buf, 'Z', sizeof buf);
        int n = GetPrivateProfileString(c.section, c.key, "dflt", buf, c.size, path_.c_str());
        EXPECT_STREQ(buf, c.want);
        EXPECT_EQ(n, c.count);
    }
}

TEST_F(ProfileTest, MissingOrOversizedFileGivesTheDefault) {
    char buf[16];
    EXPECT_EQ(GetPrivateProfileString("S", "k", "def", buf, sizeof buf, (dir_ + "/none").c_str()),
              3);
    EXPECT_STREQ(buf, "def");
    // A null default acts as an empty string: the buffer is terminated and the count is 0.
    EXPECT_EQ(GetPrivateProfileString("S", "k", nullptr, buf, sizeof buf, (dir_ + "/none").c_str()),
              0);
    EXPECT_STREQ(buf, "");

    // The cap is inclusive. With one byte more the load returns 0 and the read falls back to 42;
    // at exactly the cap the same first line gives 1.
    std::string big = "k 1\n";
    big.resize(PROFILE_MAX_FILE_SIZE + 1, '#');
    Put(big);
    EXPECT_EQ(ProfileCacheLoad(path_.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 42, path_.c_str()), 42);
    big.resize(PROFILE_MAX_FILE_SIZE);
    Put(big);
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 42, path_.c_str()), 1);
}

std::vector<std::string> g_errorLines;

void KeepError(const char* line) {
    g_errorLines.push_back(line);
}

// A settings file that is there but cannot be used: every read gives the
// default without waiting, one error line says why, and a write-back leaves
// the file as it was without another line.
TEST_F(ProfileTest, AnUnusableSettingsFileIsOneErrorLine) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        const char* said;
    };
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the test.
    const Case cases[] = {
        {"over the size cap",
         [](const std::string& p) {
             std::string big = "k 1\n";
             big.resize(PROFILE_MAX_FILE_SIZE + 1, '#');
             WriteFile(p, big);
         },
         "not read: it is over 10485760 bytes long"},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "it is a FIFO"},
        {"a directory", [](const std::string& p) { mkdir(p.c_str(), 0700); }, "it is a directory"},
        {"a link to a FIFO",
         [](const std::string& p) {
             mkfifo((p + ".fifo").c_str(), 0600);
             symlink((p + ".fifo").c_str(), p.c_str());
         },
         "it is a FIFO"},
    };
    const PlatformLogHooks saved = g_PlatformLogHooks;
    g_PlatformLogHooks.error = KeepError;
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir_ + "/cfg" + std::to_string(n++);
        c.make(path);
        g_errorLines.clear();
        // Each case starts uncached, so its first read has to look at the file and report it.
        ProfileCacheFree();
        // Three reads and a write are four chances to complain, so a single line means the failure
        // is remembered. The write returns 0 here, unlike the EOF of a write that was tried and
        // failed.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(GetPrivateProfileInt("S", "k", 42, path.c_str()), 42) << c.what;
        EXPECT_EQ(WritePrivateProfileString("S", "k", "7", path.c_str()), 0) << c.what;
        ASSERT_EQ(g_errorLines.size(), 1u) << c.what;
        EXPECT_NE(g_errorLines[0].find(path), std::string::npos) << g_errorLines[0];
        EXPECT_NE(g_errorLines[0].find(c.said), std::string::npos) << g_errorLines[0];
        // stat follows links, so the link case looks at the FIFO behind it. Anything but a regular
        // file within the cap means that the write did not replace what was there.
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode) && st.st_size <= PROFILE_MAX_FILE_SIZE) << c.what;
    }
    g_PlatformLogHooks = saved;
}

// A file at the reader's cap that a write would push past it is kept as it
// was, with one error line however many writes follow; a write that fits
// again goes through.
TEST_F(ProfileTest, AWriteNeverPassesTheReadersCap) {
    std::string atCap = "volume 80\nname x\n";
    atCap.resize(PROFILE_MAX_FILE_SIZE, '#');
    Put(atCap);
    const PlatformLogHooks saved = g_PlatformLogHooks;
    g_PlatformLogHooks.error = KeepError;
    g_errorLines.clear();
    // Two of these writes would append a line. The middle one replaces "volume 80" by "volume
    // 100", a single byte longer, which is already enough to pass the cap.
    EXPECT_EQ(WritePrivateProfileString("S", "fullscreen", "1", path_.c_str()), EOF);
    EXPECT_EQ(WritePrivateProfileString("S", "volume", "100", path_.c_str()), EOF);
    EXPECT_EQ(WritePrivateProfileString("S", "gamma", "3", path_.c_str()), EOF);
    // The hooks go back before the first ASSERT, since a failed ASSERT leaves the test at once.
    g_PlatformLogHooks = saved;
    ASSERT_EQ(g_errorLines.size(), 1u);
    EXPECT_NE(g_errorLines[0].find(path_), std::string::npos) << g_errorLines[0];
    EXPECT_NE(g_errorLines[0].find("over 10485760 bytes"), std::string::npos) << g_errorLines[0];
    EXPECT_EQ(ReadFile(path_), atCap);
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"game.cfg"});
    EXPECT_EQ(GetPrivateProfileInt("S", "volume", 0, path_.c_str()), 80);

    // The same length: written, and read back.
    EXPECT_EQ(WritePrivateProfileString("S", "volume", "70", path_.c_str()), 0);
    EXPECT_EQ(ReadFile(path_).size(), atCap.size());
    EXPECT_EQ(GetPrivateProfileInt("S", "volume", 0, path_.c_str()), 70);
}

// A value that is there but does not start with a number counts as 0; the default of 42 is for a
// missing key. Numbers that are too large stop at the top of a 32-bit int, so 99999999999 gives
// 2147483647.
TEST_F(ProfileTest, IntegersParseTheLeadingNumber) {
    struct Case {
        const char* value;
        int want;
    };
    const Case cases[] = {{"12abc", 12}, {"abc", 0}, {"-7", -7},
                          {"+15 x", 15}, {"007", 7}, {"99999999999", 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Put(std::string("n ") + c.value + "\n");
        EXPECT_EQ(GetPrivateProfileInt("S", "n", 42, path_.c_str()), c.want);
    }
    Put("other 1\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "n", 42, path_.c_str()), 42);
}

// The cache does not look at the disk again for the path it holds, so "second" stays hidden at
// first. Reading other.cfg pushes that path out, and the next read of it loads the new text.
TEST_F(ProfileTest, CacheServesOnePathUntilDroppedOrReplaced) {
    Put("k first\n");
    char buf[32];
    GetPrivateProfileString("S", "k", "", buf, sizeof buf, path_.c_str());
    EXPECT_STREQ(buf, "first");
    ASSERT_TRUE(WriteFile(path_, "k second\n")); // behind the cache's back
    GetPrivateProfileString("S", "k", "", buf, sizeof buf, path_.c_str());
    EXPECT_STREQ(buf, "first");
    std::string other = dir_ + "/other.cfg";
    ASSERT_TRUE(WriteFile(other, "k other\n"));
    GetPrivateProfileString("S", "k", "", buf, sizeof buf, other.c_str());
    EXPECT_STREQ(buf, "other");
    GetPrivateProfileString("S", "k", "", buf, sizeof buf, path_.c_str());
    EXPECT_STREQ(buf, "second");
}

TEST_F(ProfileTest, WriteReplacesEveryMatchOrAppends) {
    struct Case {
        const char* before;
        const char* key;
        const char* value;
        const char* after;
    };
    // Matching lines are rewritten with the caller's spelling of the key, under both headings when
    // it occurs twice. A bare "Volume" is no match, so the new line is appended after it. A last
    // line without a newline gets one, so "a 1" becomes "a 1\nVolume 70\n"; otherwise the appended
    // key would run into it.
    const Case cases[] = {
        {"volume 80\nother 1\n", "Volume", "70", "Volume 70\nother 1\n"},
        {"Volume 1\n[VIDEO]\nVOLUME 2\n", "Volume", "3", "Volume 3\n[VIDEO]\nVolume 3\n"},
        {"Volume\n", "Volume", "80", "Volume\nVolume 80\n"},
        {"a\t1\n  b   2  \r\n# note\n\n", "c", "3", "a 1\n  b   2  \r\n# note\n\nc 3\n"},
        {"a 1", "Volume", "70", "a 1\nVolume 70\n"},
        {"a 1\nb 2", "b", "5", "a 1\nb 5\n"},
        {"", "k", "v", "k v\n"},
        {"\n", "k", "v", "\nk v\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Put(c.before);
        EXPECT_EQ(WritePrivateProfileString("S", c.key, c.value, path_.c_str()), 0);
        EXPECT_EQ(ReadFile(path_), c.after);
    }
}

// A zero byte is an ordinary byte of its line: both calls see every line
// after it, and a rewrite keeps every byte of the lines it does not change.
TEST_F(ProfileTest, ZeroBytesAreKeptAndLinesAfterThemCount) {
    // The explicit length of 26 is needed because a string built from the literal alone would end
    // at the zero byte, after 4 characters.
    Put(std::string("a 1\n\0junk\nVolume 5\nkeep 1\n", 26));
    EXPECT_EQ(GetPrivateProfileInt("S", "Volume", -1, path_.c_str()), 5);
    EXPECT_EQ(WritePrivateProfileString("S", "Volume", "6", path_.c_str()), 0);
    EXPECT_EQ(ReadFile(path_), std::string("a 1\n\0junk\nVolume 6\nkeep 1\n", 26));

    // Positions divisible by 97 become a newline when odd and a zero byte when even. The last
    // index, 99999, is not one of them, so the text ends in 'x' and the write has to add a newline
    // before "k v".
    std::string big(100000, 'x');
    for (size_t i = 0; i < big.size(); i += 97)
        big[i] = i % 2 ? '\n' : '\0';
    Put(big);
    EXPECT_EQ(WritePrivateProfileString("S", "k", "v", path_.c_str()), 0);
    EXPECT_EQ(ReadFile(path_), big + "\nk v\n");
}

// A new inode number, together with the untouched text behind the old handle, shows that the file
// was replaced and not written over. The permission bits 0640 have to be carried over to the new
// file.
TEST_F(ProfileTest, WriteRenamesANewFileIntoPlace) {
    Put("a 1\nb 2\n");
    ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
    struct stat before, after;
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    FILE* old = fopen(path_.c_str(), "rb");
    ASSERT_NE(old, nullptr);
    char buf[32];
    // Fills the cache with the old value, so the read at the end would return "2" if the write
    // left the cache alone.
    GetPrivateProfileString("S", "b", "", buf, sizeof buf, path_.c_str());
    ASSERT_EQ(WritePrivateProfileString("S", "b", "3", path_.c_str()), 0);
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    // The old file was never emptied: a reader holding it still sees it whole.
    char old_text[32] = {};
    EXPECT_EQ(fread(old_text, 1, sizeof old_text - 1, old), 8u);
    EXPECT_STREQ(old_text, "a 1\nb 2\n");
    fclose(old);
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"game.cfg"});
    // The write dropped the cache: the new value is read back from disk.
    GetPrivateProfileString("S", "b", "", buf, sizeof buf, path_.c_str());
    EXPECT_STREQ(buf, "3");
}

TEST_F(ProfileTest, WriteThroughALinkKeepsTheLink) {
    std::string real = dir_ + "/real.cfg";
    ASSERT_TRUE(WriteFile(real, "a 1\n"));
    // The target is relative, so it has to be resolved from the link's own directory. Renaming
    // onto the link's path would put a regular file in its place, so the new text has to go to
    // real.cfg.
    ASSERT_EQ(symlink("real.cfg", path_.c_str()), 0);
    ASSERT_EQ(WritePrivateProfileString("S", "a", "2", path_.c_str()), 0);
    char link[64] = {};
    EXPECT_GT(readlink(path_.c_str(), link, sizeof link - 1), 0);
    EXPECT_STREQ(link, "real.cfg");
    EXPECT_EQ(ReadFile(real), "a 2\n");
    EXPECT_EQ(DirEntries().size(), 2u);
}

TEST_F(ProfileTest, WriteToAMissingFileLogsAndCreatesNothing) {
    std::string log = dir_ + "/game.log";
    ASSERT_EQ(StartLog(log.c_str(), 2), 1);
    std::string missing = dir_ + "/missing.cfg";
    WritePrivateProfileString("S", "Volume", "80", missing.c_str());
    StopLog();
    EXPECT_FALSE(FileExists(missing));
    std::string want =
        "Can't save 'Volume' config value because the file '" + missing + "' was not found.";
    EXPECT_NE(ReadFile(log).find(want), std::string::npos) << ReadFile(log);
}

// A settings file that cannot be written is an error line, counted in the
// log's closing error count; the file keeps its old text. The child may
// write files of at most 4 KB, so the settings file of 8 KB fails.
TEST_F(ProfileTest, AWriteThatFailsIsAnErrorLine) {
    const std::string cfg = dir_ + "/game.cfg";
    ASSERT_TRUE(WriteFile(cfg, "Volume 10\n"));
    const std::string log = dir_ + "/game.log";
    const int errorsBefore = GetLogErrorCount();
    // The size limit applies to a whole process and a lowered hard limit cannot normally be raised
    // again, so it is set in a child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Passing the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored, the write fails with EFBIG instead, the "File too large" of the expected line.
        signal(SIGXFSZ, SIG_IGN);
        StartLog(log.c_str(), 2);
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(8192, 'v');
        const int result = WritePrivateProfileString("S", "Volume", big.c_str(), cfg.c_str());
        WritePrivateProfileString("S", "Volume", "80", (dir_ + "/missing.cfg").c_str());
        WritePrivateProfileString("S", "Volume", "80", dir_.c_str()); // there, not readable
        StopLog();
        // _exit skips the exit handlers and the stdio buffers copied from the parent. The status
        // carries the result: 0 when the write returned EOF.
        _exit(result == EOF ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("! Can't save 'Volume' config value into the file '" + cfg +
                        "' (File too large). !"),
              std::string::npos)
        << text;
    // A missing file is only information; one that is no regular file is one error line.
    EXPECT_NE(text.find("- Can't save 'Volume' config value because the file '" + dir_ +
                        "/missing.cfg' was not found."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("! File '" + dir_ + "' not opened: it is a directory !"), std::string::npos)
        << text;
    // The child goes on from the parent's count and adds two, for the failed write and the
    // directory; the missing file adds nothing.
    EXPECT_NE(text.find("- Error(s): " + std::to_string(errorsBefore + 2) + "\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(ReadFile(cfg), "Volume 10\n");
}

// lstrcpyn stores at most size - 1 characters and a terminator, and returns how many characters it
// stored; a null source counts as empty. Bytes after the terminator stay as they were, which the
// 'Z' filler shows.
TEST(TextShims, BoundedCopyAndFormat) {
    struct CopyCase {
        const char* src;
        int size;
        const char* want;
        int count;
    };
    const CopyCase copies[] = {
        {"abcdef", 4, "abc", 3}, {"abc", 4, "abc", 3}, {"abc", 1, "", 0},
        {"", 8, "", 0},          {nullptr, 8, "", 0},
    };
    for (const CopyCase& c : copies) {
        char buf[8];
        memset(buf, 'Z', sizeof buf);
        EXPECT_EQ(lstrcpyn(buf, c.src, c.size), c.count);
        EXPECT_STREQ(buf, c.want);
        for (int i = c.count + 1; i < 8; ++i)
            EXPECT_EQ(buf[i], 'Z') << "wrote past the text at " << i;
    }
    // With a size of 0 there is no room even for a terminator, so nothing is written.
    char guard[4] = {'Z', 'Z', 'Z', 'Z'};
    EXPECT_EQ(lstrcpyn(guard, "abc", 0), 0);
    EXPECT_EQ(guard[0], 'Z');
    EXPECT_EQ(lstrcpyn(nullptr, "abc", 4), 0);

    struct FormatCase {
        int size;
        const char* want;
    };
    // This _snprintf keeps at most size - 2 characters, one fewer than lstrcpyn: 8 gives the 6 of
    // "abcdef", 21 gives 19, and the full 20 letters need 22. The return value is the untruncated
    // length, 20, whatever was stored.
    const FormatCase formats[] = {
        {8, "abcdef"}, {2, ""}, {1, ""}, {21, "abcdefghijklmnopqrs"}, {22, "abcdefghijklmnopqrst"}};
    for (const FormatCase& c : formats) {
        SCOPED_TRACE(c.size);
        char buf[32];
        memset(buf, 'Z', sizeof buf);
        EXPECT_EQ(_snprintf(buf, c.size, "%s", "abcdefghijklmnopqrst"), 20);
        EXPECT_STREQ(buf, c.want);
        EXPECT_EQ(buf[strlen(c.want) + 1], 'Z') << "wrote past the text";
    }
    char untouched[2] = {'Z', 'Z'};
    // A size of 0 or a null buffer stores nothing but still returns the length of the formatted
    // text.
    EXPECT_EQ(_snprintf(untouched, 0, "%s", "abc"), 3);
    EXPECT_EQ(untouched[0], 'Z');
    EXPECT_EQ(_snprintf(nullptr, 8, "%s", "abc"), 3);
}

TEST(TextShims, SmallStandIns) {
    char path[] = "DATA\\DEFS\\Hero.txt";
    ConvertPathSeparators(path);
    EXPECT_STREQ(path, "DATA/DEFS/Hero.txt");
    ConvertPathSeparators(nullptr);

    char buf[8] = "xyz";
    EXPECT_EQ(GetKeyNameText(65, buf, sizeof buf), buf);
    EXPECT_STREQ(buf, "");
    char cwd[8] = "xyz";
    // The working directory is reported as ".", with length 1, and not as a full path.
    EXPECT_EQ(GetCurrentDirectory(sizeof cwd, cwd), 1);
    EXPECT_STREQ(cwd, ".");

    std::string dir = MakeTempDir("regular");
    ASSERT_TRUE(WriteFile(dir + "/f", "x"));
    // A directory, a missing name and null give 0 alike, so 0 does not tell the caller that the
    // name is free.
    EXPECT_EQ(IsRegularFile((dir + "/f").c_str()), 1);
    EXPECT_EQ(IsRegularFile(dir.c_str()), 0);
    EXPECT_EQ(IsRegularFile((dir + "/none").c_str()), 0);
    EXPECT_EQ(IsRegularFile(nullptr), 0);
    RemoveTree(dir);
}

} // namespace
