// `cmake --install` of the build into a throw-away prefix: the installed
// vortaxe, started from PATH in an empty working directory without VORT_DATA,
// finds its data where it was installed.
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Install, TheInstalledGameFindsItsDataFromPath) {
    const std::string base = vtxtest::MakeTempDir("install");
    ASSERT_FALSE(base.empty());
    const std::string prefix = base + "/prefix", cwd = base + "/empty";
    vtxtest::ProcessResult r = vtxtest::RunProcess(
        {CMAKE_COMMAND, "--install", VTX_BUILD_DIR, "--prefix", prefix}, {}, "", 120);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(vtxtest::FileExists(prefix + "/games/vort/data/vtx.dat"));
    EXPECT_TRUE(vtxtest::FileExists(prefix + "/games/vort/data/music/krvtx - drumvortex.ogg"));
    EXPECT_TRUE(vtxtest::FileExists(prefix + "/games/vort/vtx.bmp"));
    ASSERT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", cwd}).status, 0);

    // By name from PATH, then with the link's path: both lead to the game's folder.
    for (const std::string& prog : {std::string("vortaxe"), prefix + "/bin/vortaxe"}) {
        SCOPED_TRACE(prog);
        r = vtxtest::RunProcess({"/usr/bin/env", "-u", "VORT_DATA",
                                 "PATH=" + prefix + "/bin:/usr/bin:/bin", prog, "--version"},
                                {}, cwd, 60);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE((r.out + r.err).find("Vortaxe 1.222 opal"), std::string::npos) << r.out << r.err;
    }

    // Without its data the same binary says so.
    ASSERT_EQ(vtxtest::RunProcess({"/bin/rm", "-r", prefix + "/games/vort/data"}).status, 0);
    r = vtxtest::RunProcess({"/usr/bin/env", "-u", "VORT_DATA", prefix + "/bin/vortaxe", "-v"}, {},
                            cwd, 60);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("The data directory for the game could not be located"), std::string::npos)
        << r.err;
    vtxtest::RemoveTree(base);
}

} // namespace
