/*
 * Tests the search for shared libraries: version ordering, ELF class checks, loader configuration
 * files and the order of the places searched. Most tests build small trees of fake libraries in a
 * temporary folder and make the search treat that folder as the file system root. Root, class and
 * LD_LIBRARY_PATH belong to the whole process, so the fixture sets them before each test and puts
 * them back afterwards. The last test leaves the fixture out and searches the real system.
 */
#include "platform/tfp_library.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A usable library of the program's class, one with the class byte flipped
// to 32-bit, and a file that is not a library at all.
enum Kind { Good, WrongClass, Junk };

// Creates the parent folders and writes a copy of the prebuilt fake library, altered to suit the
// kind. The assertions leave only this function, so a caller carries on after a failure here.
void Place(const std::string& path, Kind kind) {
    size_t slash = path.rfind('/');
    std::string dir = path.substr(0, slash);
    std::string cmd = "mkdir -p '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::string data = vtxtest::ReadFile(VTX_FAKE_LIBRARY);
    // An ELF file starts with 16 identification bytes, so this also guarantees that byte 4 exists.
    ASSERT_GT(data.size(), 16u);
    // Byte 4 of an ELF file is its class: 1 for 32-bit, 2 for 64-bit. The rest stays intact, so
    // only a check of the class can turn this file down.
    if (kind == WrongClass)
        data[4] = 1;
    if (kind == Junk)
        data = "not a shared library\n";
    ASSERT_TRUE(vtxtest::WriteFile(path, data));
}

// Building a std::string from a null pointer is undefined, so a search without result becomes a
// text that can be compared and printed.
std::string Str(const char* s) {
    return s ? s : "(null)";
}

class LibrarySearch : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = vtxtest::MakeTempDir("libsearch");
        // Fixing the class at 64-bit makes the results independent of how the test program itself
        // was built.
        tfp_library_set_class(2);
        tfp_library_set_root(root_.c_str());
        const char* old = getenv("LD_LIBRARY_PATH");
        // Kept apart from the text, because a variable that is set but empty must come back as
        // empty, not as unset.
        hadPath_ = old != nullptr;
        oldPath_ = old ? old : "";
        unsetenv("LD_LIBRARY_PATH");
    }
    void TearDown() override {
        // Null and 0 end the overrides, so tests that run later in this process don't search a
        // folder that is about to be deleted.
        tfp_library_set_root(nullptr);
        tfp_library_set_class(0);
        if (hadPath_)
            setenv("LD_LIBRARY_PATH", oldPath_.c_str(), 1);
        vtxtest::RemoveTree(root_);
    }
    std::string root_;
    bool hadPath_ = false;
    std::string oldPath_;
};

// Version parts compare as numbers, from left to right: 1.10 comes before 1.2.3 because 10 is more
// than 2, and 10 before 9, which plain text order would reverse. When one version continues
// another, the longer comes first, so 1.2.3 precedes 1.2.
TEST(LibraryVersions, SortHighestVersionFirst) {
    struct Case {
        std::vector<std::string> in;
        std::vector<std::string> want;
    } cases[] = {
        {{"/l/libGL.so.1", "/l/libGL.so.2", "/l/libGL.so.1.2"},
         {"/l/libGL.so.2", "/l/libGL.so.1.2", "/l/libGL.so.1"}},
        {{"/l/libGL.so.1.2.3", "/l/libGL.so.1.10", "/l/libGL.so.1.2"},
         {"/l/libGL.so.1.10", "/l/libGL.so.1.2.3", "/l/libGL.so.1.2"}},
        {{"/l/libGL.so.9", "/l/libGL.so.10"}, {"/l/libGL.so.10", "/l/libGL.so.9"}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> v;
        for (const std::string& s : c.in)
            v.push_back(s.c_str());
        // The comparison takes pointers to the elements, as qsort passes them, hence the
        // addresses. A negative result puts the first one earlier.
        std::stable_sort(v.begin(), v.end(), [](const char* a, const char* b) {
            return tfp_compare_library_versions(&a, &b) < 0;
        });
        std::vector<std::string> got(v.begin(), v.end());
        EXPECT_EQ(got, c.want);
    }
    // A path without a slash compares as equal. Names without a version number sort behind a
    // versioned one, whether they end in ".so" or lack it.
    const char* noSlash = "libGL.so.1";
    const char* other = "/l/libGL.so.2";
    EXPECT_EQ(tfp_compare_library_versions(&noSlash, &other), 0);
    const char* bare = "/l/libGL.so";
    EXPECT_GT(tfp_compare_library_versions(&bare, &other), 0);
    const char* shortB = "/l/libGL";
    EXPECT_LT(tfp_compare_library_versions(&other, &shortB), 0);
}

TEST_F(LibrarySearch, ElfClassOfFiles) {
    Place(root_ + "/good.so", Good);
    Place(root_ + "/wrong.so", WrongClass);
    // Three bytes are too few to reach the class byte, so this file must give -1, the same answer
    // as a missing one.
    ASSERT_TRUE(vtxtest::WriteFile(root_ + "/short", "abc"));
    EXPECT_EQ(tfp_get_elf_class((root_ + "/good.so").c_str()), 2);
    EXPECT_EQ(tfp_get_elf_class((root_ + "/wrong.so").c_str()), 1);
    EXPECT_EQ(tfp_get_elf_class((root_ + "/short").c_str()), -1);
    EXPECT_EQ(tfp_get_elf_class((root_ + "/missing").c_str()), -1);
}

TEST_F(LibrarySearch, DirectoryCandidatesAndVersionedVariants) {
    // The bare name wins over any version beside it. Otherwise the highest version that passes the
    // class check is taken: with 1, 1.2 and a junk 2 the answer is 1.2. "libGLU.so.1" must not
    // match a search for "GL", though it starts with the same letters.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Kind>> files;
        std::string want; // relative to the directory; "" for none
    } cases[] = {
        {"only versioned", {{"libGL.so.1.2", Good}}, "libGL.so.1.2"},
        {"bare name wins", {{"libGL.so", Good}, {"libGL.so.3", Good}}, "libGL.so"},
        {"highest usable version",
         {{"libGL.so.1", Good}, {"libGL.so.1.2", Good}, {"libGL.so.2", Junk}},
         "libGL.so.1.2"},
        {"wrong class passed over",
         {{"libGL.so.2", WrongClass}, {"libGL.so.1", Good}},
         "libGL.so.1"},
        {"nothing usable", {{"libGL.so.1", WrongClass}, {"libGL.so.2", Junk}}, ""},
        {"other library only", {{"libGLU.so.1", Good}}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder for each case keeps files of earlier cases out of the search.
        std::string dir = root_ + "/case" + std::to_string(n++);
        for (const auto& f : c.files)
            Place(dir + "/" + f.first, f.second);
        const char* got = tfp_find_library(0, dir.c_str(), "GL", 1);
        EXPECT_EQ(Str(got), c.want.empty() ? "(null)" : dir + "/" + c.want) << c.name;
    }
}

TEST_F(LibrarySearch, ProgramClassDecides) {
    std::string dir = root_ + "/lib";
    Place(dir + "/libGL.so.1", Good);
    // The file stays the same and only the wanted class changes. The second search must succeed,
    // so the earlier miss may not be remembered.
    tfp_library_set_class(1);
    EXPECT_EQ(tfp_find_library(0, dir.c_str(), "GL", 1), nullptr);
    tfp_library_set_class(2);
    EXPECT_EQ(Str(tfp_find_library(0, dir.c_str(), "GL", 1)), dir + "/libGL.so.1");
}

TEST_F(LibrarySearch, LoaderConfigurationFiles) {
    std::string libs = root_ + "/libs";
    Place(libs + "/libGL.so.1", Good);
    std::string want = libs + "/libGL.so.1";
    std::string conf = root_ + "/conf";
    ASSERT_EQ(system(("mkdir -p '" + conf + "/sub/deeper'").c_str()), 0);
    // Relative includes start from the folder of the file that holds them. In the nested case
    // c4/a.conf names sub/b.conf, whose "deeper/c.conf" then means c4/sub/deeper/c.conf. A tab may
    // follow "include" and a trailing carriage return is dropped, but a directory line with
    // leading spaces is not used. A file that includes itself must end without a result instead of
    // running forever.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // path under conf, content
        bool found;
    } cases[] = {
        {"directory line", {{"a.conf", "/nowhere\n" + libs + "\n"}}, true},
        {"crlf line", {{"a.conf", libs + "\r\n"}}, true},
        {"relative include",
         {{"a.conf", "include sub/*.conf\n"}, {"sub/x.conf", libs + "\n"}},
         true},
        {"absolute include",
         {{"a.conf", "include " + conf + "/sub/*.conf\n"}, {"sub/x.conf", libs + "\n"}},
         true},
        {"nested include",
         {{"a.conf", "include\tsub/b.conf\n"},
          {"sub/b.conf", "include deeper/c.conf\n"},
          {"sub/deeper/c.conf", "# comment\n\n" + libs + "\n"}},
         true},
        {"blank and comment lines", {{"a.conf", "  " + libs + "\n#" + libs + "\n"}}, false},
        {"self include stops", {{"a.conf", "include a.conf\n"}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string dir = conf + "/c" + std::to_string(n++);
        ASSERT_EQ(system(("mkdir -p '" + dir + "/sub/deeper'").c_str()), 0);
        for (auto f : c.files) {
            // The replacement turns conf/sub into, say, conf/c3/sub, which no longer contains the
            // searched text, so the loop below comes to an end.
            std::string text = f.second;
            // Absolute patterns in the table point at this case's folder.
            for (size_t p; (p = text.find(conf + "/sub")) != std::string::npos;)
                text.replace(p, conf.size(), dir);
            ASSERT_TRUE(vtxtest::WriteFile(dir + "/" + f.first, text));
        }
        const char* got = tfp_search_ld_conf((dir + "/a.conf").c_str(), "libGL.so.1", 0);
        EXPECT_EQ(Str(got), c.found ? want : "(null)") << c.name;
    }
}

TEST_F(LibrarySearch, IncludeDepthLimit) {
    std::string libs = root_ + "/libs";
    Place(libs + "/libGL.so.1", Good);
    // Chains where the directory line sits in the file at the given depth.
    for (int depth : {10, 11}) {
        std::string dir = root_ + "/chain" + std::to_string(depth);
        ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
        // Files 0 to depth-1 each include the next, and file number depth holds the directory. At
        // depth 10 the search follows ten includes and finds it; the eleventh is one too many and
        // gives null.
        for (int i = 0; i < depth; ++i)
            vtxtest::WriteFile(dir + "/" + std::to_string(i) + ".conf",
                               "include " + std::to_string(i + 1) + ".conf\n");
        vtxtest::WriteFile(dir + "/" + std::to_string(depth) + ".conf", libs + "\n");
        const char* got = tfp_search_ld_conf((dir + "/0.conf").c_str(), "libGL.so.1", 0);
        EXPECT_EQ(Str(got), depth <= 10 ? libs + "/libGL.so.1" : "(null)") << depth;
    }
}

TEST_F(LibrarySearch, SystemSearchOrder) {
    std::string envDir = root_ + "/env";
    std::string confDir = root_ + "/confdir";
    // LD_LIBRARY_PATH comes first, then the loader configuration, then the fixed directories.
    // Among the fixed ones all versioned names are tried before the bare name, so
    // /lib32/libGL.so.1 beats /usr/lib/libGL.so.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Kind>> files; // under the root
        bool useEnv;
        std::string conf; // text of <root>/etc/ld.so.conf
        std::string want; // under the root
    } cases[] = {
        {"LD_LIBRARY_PATH first",
         {{"/env/libGL.so", Good}, {"/usr/lib/libGL.so.1", Good}},
         true,
         "",
         "/env/libGL.so"},
        {"configuration before fixed dirs",
         {{"/confdir/libGL.so.1", Good}, {"/usr/lib/libGL.so.1", Good}},
         false,
         "include ld.so.conf.d/*.conf\n",
         "/confdir/libGL.so.1"},
        {"wrong class in /usr/lib",
         {{"/usr/lib/libGL.so.1", WrongClass}, {"/usr/lib32/libGL.so.1", Good}},
         false,
         "",
         "/usr/lib32/libGL.so.1"},
        {"versioned before bare",
         {{"/lib32/libGL.so.1", Good}, {"/usr/lib/libGL.so", Good}},
         false,
         "",
         "/lib32/libGL.so.1"},
        {"bare name last", {{"/lib/libGL.so", Good}}, false, "", "/lib/libGL.so"},
#if defined(__x86_64__) && !defined(__ILP32__)
        {"multiarch directory",
         {{"/usr/lib/x86_64-linux-gnu/libGL.so.1", Good}},
         false,
         "",
         "/usr/lib/x86_64-linux-gnu/libGL.so.1"},
#endif
        {"nothing", {}, false, "", ""},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty root, because a library left by the previous one could be
        // found first.
        vtxtest::RemoveTree(root_);
        ASSERT_EQ(system(("mkdir -p '" + root_ + "/etc/ld.so.conf.d'").c_str()), 0);
        // This folder is named for every case but counts only when the case's ld.so.conf includes
        // it. Like the LD_LIBRARY_PATH entry it already contains the temporary root, since only
        // the fixed directories get the root put before them.
        vtxtest::WriteFile(root_ + "/etc/ld.so.conf.d/x.conf", confDir + "\n");
        vtxtest::WriteFile(root_ + "/etc/ld.so.conf", c.conf);
        for (const auto& f : c.files)
            Place(root_ + f.first, f.second);
        // The missing folder and the empty entry between the colons must both be passed over to
        // reach the real one.
        if (c.useEnv)
            setenv("LD_LIBRARY_PATH", ("/nonexistent::" + envDir).c_str(), 1);
        else
            unsetenv("LD_LIBRARY_PATH");
        const char* got = tfp_find_library(0, nullptr, "GL", 1);
        EXPECT_EQ(Str(got), c.want.empty() ? "(null)" : root_ + c.want) << c.name;
    }
}

TEST_F(LibrarySearch, LoadByNameUsesTheLoader) {
    // In this mode the answer is the name the dynamic loader accepted, not a path: "m" with 6
    // gives "libm.so.6". The temporary root holds no such file, so it plays no part.
    EXPECT_EQ(Str(tfp_find_library(1, nullptr, "m", 6)), "libm.so.6");
    EXPECT_EQ(tfp_find_library(1, nullptr, "vtx_no_such_library", 1), nullptr);
}

// Needs a 64-bit GL library installed. The exact path differs between systems, so only the file
// name is checked.
TEST(LibrarySearchRealSystem, FindsTheInstalledGlLibrary) {
    tfp_library_set_class(2);
    const char* got = tfp_find_library(0, nullptr, "GL", 1);
    tfp_library_set_class(0);
    ASSERT_NE(got, nullptr);
    EXPECT_NE(std::string(got).find("libGL.so"), std::string::npos) << got;
}

} // namespace
