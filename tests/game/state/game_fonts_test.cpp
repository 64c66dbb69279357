// The five game fonts: loaded in index order from the data folder, font 4
// additive, a missing font failing the load, and their release.
#include "game/state/game_fonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/bitmap_font.h"
#include "engine/log.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_env.h"

namespace {

// Font pictures become GL textures: the fonts load with a screen open.
class GameFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtxtest::GlWindow::StartServer(640, 480); }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen("Width 320\nHeight 200\nWindowed 1\n"));
        dir_ = vtxtest::MakeTempDir("gamefonts");
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(system(("mkdir -p '" + dir_ + "/data' && cp -r '" + vtxtest::SourceDir() +
                          "/data/fonts' '" + dir_ + "/data/fonts'")
                             .c_str()),
                  0);
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        ReleaseGameFonts();
        EXPECT_EQ(chdir(cwd_), 0);
        vtxtest::RemoveTree(dir_);
        window_.End();
    }

    vtxtest::GlWindow window_{"game fonts"};
    std::string dir_;
    char cwd_[4096] = "";
};

TEST_F(GameFonts, FiveFontsLoadAndFourIsAdditive) {
    ASSERT_EQ(LoadGameFonts(), 0) << g_LastError;
    for (int i = 0; i < kGameFontCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(g_Fonts[i], nullptr);
        EXPECT_NE(g_Fonts[i]->texture, nullptr);
        EXPECT_EQ(g_Fonts[i]->additive, i == 4);
    }
    // The HUD's font 2 is the big one.
    EXPECT_GT(g_Fonts[kFontBig]->cellH, g_Fonts[kFontSmall]->cellH);

    // Loading again replaces the fonts.
    ASSERT_EQ(LoadGameFonts(), 0);
    EXPECT_TRUE(g_Fonts[kFontMessage]->additive);

    ReleaseGameFonts();
    for (CPZBitmapFont* font : g_Fonts)
        EXPECT_EQ(font, nullptr);
    ReleaseGameFonts();
}

TEST_F(GameFonts, AMissingFontFailsAndKeepsTheEarlierOnes) {
    ASSERT_EQ(remove((dir_ + "/data/fonts/font_shop.txt").c_str()), 0);
    EXPECT_EQ(LoadGameFonts(), PZ_FAIL);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(g_Fonts[i], nullptr);
        EXPECT_NE(g_Fonts[i]->texture, nullptr);
    }
    EXPECT_EQ(g_Fonts[kFontMessage], nullptr);
    EXPECT_NE(std::string(g_LastError).find("font_shop.txt"), std::string::npos) << g_LastError;
}

} // namespace
