/*
 * Takes the window fixture through one full round: begin, open, two screenshots, end, and end
 * again. The steps build on each other: the screen needs the directory made by Begin, and the
 * screenshot numbers count on from 0. The suite starts the server once, while the window object
 * belongs to the single test.
 */
#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/game_config.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "tests/support/test_env.h"

extern "C" int __lsan_is_turned_off();

namespace {

class GlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtxtest::GlWindow::StartServer(640, 480); }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }

    vtxtest::GlWindow window_{"Vortaxe window fixture"};
};

TEST_F(GlWindowTest, OpensTheScreenWithItsSettingsAndReadsScreenshots) {
    EXPECT_EQ(__lsan_is_turned_off(), 1); // a window program goes without the exit scan
    ASSERT_NO_FATAL_FAILURE(window_.Begin());
    const std::string dir = window_.Dir();
    EXPECT_EQ(dir, vtxtest::BinaryDir() + "/test-artifacts/gl_window_test/"
                                          "OpensTheScreenWithItsSettingsAndReadsScreenshots");
    ASSERT_TRUE(g_WindowCaption);
    EXPECT_STREQ(g_WindowCaption->text, "Vortaxe window fixture");
    ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
        "Width 320\nHeight 200\nWindowed 1\nClear_Backbuf 1\nbgr_color 0,255,0\n", true));
    EXPECT_EQ(std::string(g_IniPath), dir + "/game.cfg");
    ASSERT_TRUE(g_Screen);
    EXPECT_EQ(g_Screen->width, 320);
    EXPECT_EQ(g_Screen->height, 200);
    // Nothing is drawn after the frame begins, so the shot holds just the clear colour.
    g_Screen->BeginFrame();
    vtxtest::Screenshot first = window_.Shot(0);
    ASSERT_EQ(first.w, 320);
    ASSERT_EQ(first.h, 200);
    // Two opposite corners and the centre; 319,199 is the last pixel of a 320 x 200 picture.
    for (const auto& p : {std::pair<int, int>{0, 0}, {319, 199}, {160, 100}}) {
        // Green sits in bits 8 to 15, so the colour 0,255,0 gives about 0x00ff00 in the low 24
        // bits.
        const uint32_t c = first.At(p.first, p.second); // the clear colour, within a step
        EXPECT_LE((c >> 16) & 0xff, 1u) << p.first << "," << p.second;
        EXPECT_GE((c >> 8) & 0xff, 254u) << p.first << "," << p.second;
        EXPECT_LE(c & 0xff, 1u) << p.first << "," << p.second;
    }
    vtxtest::Screenshot second;
    window_.Shot(1, second);
    EXPECT_EQ(second.w, 320);
    EXPECT_NE(window_.Log().find("Video mode 320 * 200 (windowed)"), std::string::npos)
        << window_.Log();

    window_.End();
    EXPECT_EQ(g_Screen, nullptr);
    EXPECT_EQ(g_WindowCaption, nullptr);
    // End removes the directory only while the test has no failure, so a failed check further up
    // makes this one fail too.
    EXPECT_FALSE(vtxtest::FileExists(dir)); // a passing test leaves nothing behind
    window_.End();                          // a second end does nothing
}

} // namespace
