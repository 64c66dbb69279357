/*
 * Checks that GL is loaded at run time, mostly by starting a separate probe program and comparing
 * the key=value lines it prints. Each scenario changes only the probe's arguments and environment:
 * no display, a virtual X display, loading through SDL, or a given library file or folder. The
 * video memory and library option tests call the code in this process instead, so what they set
 * stays set until it is put back.
 */
#include "platform/tfp_gl.h"

#include "platform/tfp_library.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The checks here don't stop the caller, so a map comes back even after a failed run. A key the
// probe did not print then reads as empty text through operator[] and fails its own comparison.
std::map<std::string, std::string> RunProbe(const std::vector<std::string>& args,
                                            const std::vector<std::string>& env) {
    std::vector<std::string> argv = {GL_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    vtxtest::ProcessResult r = vtxtest::RunProcess(argv, env, "", 60);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.err;
    auto kv = vtxtest::ParseKeyValueLines(r.out);
    EXPECT_EQ(kv["unloaded"], "1") << "the probe did not run to its end:\n" << r.out << r.err;
    return kv;
}

// The number must follow the marker after exactly one space and carry a K unit: "8192 KB" gives
// 8192, "512 MB" gives 0. The first marker decides, so the MB figure in "Memory: 12 MB, VideoRAM:
// 4096 kByte" gives 0 although a usable one follows.
TEST(VideoRam, LogLineMarkers) {
    struct Case {
        const char* line;
        int kb;
    } cases[] = {
        {"(--) RADEON(0): Memory: 262144 kBytes", 262144},
        {"(--) NV(0): VideoRAM: 65536 kByte", 65536},
        {"(--) I810(0): VideoRam: 8192 KB", 8192},
        {"(II) Detected total video RAM=16384K, something", 16384},
        {"(--) X(0): Memory: 512 MB", 0},
        {"Memory:  1024 kBytes", 0},
        {"Memory: kBytes", 0},
        {"Memory: 12 MB, VideoRAM: 4096 kByte", 0},
        {"VideoRAM: 4096 kBytes", 4096},
        {"no marker here", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tfp_video_ram_from_line(c.line), c.kb) << c.line;
}

TEST(VideoRam, WithoutServerLogIsZeroEveryTime) {
    // With a log present the answer would depend on the machine's graphics card.
    if (access("/var/log/Xorg.0.log", F_OK) == 0 || access("/var/log/XFree86.0.log", F_OK) == 0)
        GTEST_SKIP() << "this machine has an X server log";
    EXPECT_EQ(tfp_detect_video_ram(), 0);
    EXPECT_EQ(tfp_detect_video_ram(), 0);
}

TEST(GlLoader, LibraryOptionKeepsACopy) {
    std::string path = "/some/dir";
    tfp_gl_set_library(path.c_str());
    // Had the loader kept the caller's pointer, this change would show in the next comparison.
    path = "changed";
    EXPECT_STREQ(tfp_gl_get_library(), "/some/dir");
    tfp_gl_set_library("/other");
    EXPECT_STREQ(tfp_gl_get_library(), "/other");
    tfp_gl_set_library(nullptr);
    EXPECT_EQ(tfp_gl_get_library(), nullptr);
    EXPECT_FALSE(tfp_gl_has_extension("GL_EXT_abgr")); // nothing probed yet
    EXPECT_EQ(tfp_gl_get_sdl_state(), 0);
}

TEST(GlLoader, ResolvesWithoutDisplayAndSurvivesTheFailedProbe) {
    // Empty display variables keep the probe away from the desktop the tests may run on. Entry
    // points come from the library alone, so they must still resolve.
    auto kv = RunProbe({}, {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(kv["handle"], "1");
    EXPECT_EQ(kv["second_same"], "1");
    EXPECT_EQ(kv["glBegin"], "1");
    EXPECT_EQ(kv["glXCreateContext"], "1");
    EXPECT_EQ(kv["glBindFramebufferEXT"], "1");
    EXPECT_EQ(kv["gluErrorString"], "1");
    EXPECT_EQ(kv["glu_text"], "out of memory");
    EXPECT_EQ(kv["renderer"], "(none)");
    EXPECT_EQ(kv["has_first"], "0");
    EXPECT_EQ(kv["resolve"], "0") << "the table holds the calls, but the probe found no display";
}

TEST(GlLoader, ProbesTheCapabilitiesUnderXvfb) {
    vtxtest::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Start());
    auto kv = RunProbe({}, xvfb.Env());
    EXPECT_EQ(kv["handle"], "1");
    EXPECT_NE(kv["renderer"], "(none)");
    EXPECT_FALSE(kv["renderer"].empty());
    EXPECT_NE(kv["vendor"], "(none)");
    EXPECT_FALSE(kv["vendor"].empty());
    EXPECT_EQ(kv["has_first"], "1");
    EXPECT_EQ(kv["has_prefix"], "0");
    // Zero is allowed, as a software renderer may offer neither feature. The exact values depend
    // on the driver.
    EXPECT_GE(std::stoi(kv["samples"]), 0);
    EXPECT_GE(std::stoi(kv["anisotropy"]), 0);
    EXPECT_EQ(kv["resolve"], "1");
}

TEST(GlLoader, ThroughSdl) {
    // Naming the x11 driver stops SDL from picking one that needs no display, so its video start
    // has to fail here.
    auto kv = RunProbe({"--sdl"}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"});
    EXPECT_EQ(kv["sdl_video"], "0");
    EXPECT_EQ(kv["sdl_state"], "-1");
    EXPECT_EQ(kv["sdl_again"], "-1");
    EXPECT_EQ(kv["glBegin"], "0");

    vtxtest::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Start());
    kv = RunProbe({"--sdl"}, xvfb.Env());
    EXPECT_EQ(kv["sdl_video"], "1");
    EXPECT_EQ(kv["sdl_state"], "1");
    EXPECT_EQ(kv["sdl_again"], "1");
    EXPECT_EQ(kv["glBegin"], "1");
    EXPECT_NE(kv["renderer"], "(none)");
}

TEST(GlLoader, WithGlOptionFileOrDirectory) {
    tfp_library_set_class(2);
    std::string gl =
        tfp_find_library(0, nullptr, "GL", 1) ? tfp_find_library(0, nullptr, "GL", 1) : "";
    std::string glu =
        tfp_find_library(0, nullptr, "GLU", 1) ? tfp_find_library(0, nullptr, "GLU", 1) : "";
    // The class is put back before the assertions, since a failing one leaves the test at once.
    tfp_library_set_class(0);
    ASSERT_FALSE(gl.empty());
    ASSERT_FALSE(glu.empty());

    std::string root = vtxtest::MakeTempDir("withgl");
    std::string both = root + "/lib";
    std::string onlyGl = root + "/onlygl";
    std::string empty = root + "/empty";
    ASSERT_EQ(system(("mkdir -p '" + both + "' '" + onlyGl + "' '" + empty + "'").c_str()), 0);
    // Links to the installed libraries give folders that hold exactly the chosen names, yet still
    // load real code.
    ASSERT_EQ(symlink(gl.c_str(), (both + "/libGL.so.1").c_str()), 0);
    ASSERT_EQ(symlink(glu.c_str(), (both + "/libGLU.so.1").c_str()), 0);
    ASSERT_EQ(symlink(gl.c_str(), (onlyGl + "/libGL.so.1").c_str()), 0);

    // GLU is expected only where it lies beside the chosen GL: the folder with GL alone gives "0"
    // for it, even though the system has one.
    struct Case {
        std::string option;
        const char* handle;
        const char* glu;
    } cases[] = {
        {both + "/libGL.so.1", "1", "1"},
        {both, "1", "1"},
        {onlyGl + "/libGL.so.1", "1", "0"},
        {onlyGl, "1", "0"},
        {empty, "0", "0"},
        {empty + "/libGL.so.1", "0", "0"},
    };
    for (const Case& c : cases) {
        auto kv = RunProbe({c.option}, {"DISPLAY=", "WAYLAND_DISPLAY="});
        EXPECT_EQ(kv["handle"], c.handle) << c.option;
        EXPECT_EQ(kv["glBegin"], c.handle) << c.option;
        EXPECT_EQ(kv["gluErrorString"], c.glu) << c.option;
    }
    vtxtest::RemoveTree(root);
}

} // namespace
