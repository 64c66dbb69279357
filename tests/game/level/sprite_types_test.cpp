// Sprite files: the sheet keys in file order, collision rectangles, shared
// names, and each message of the reader with its line.
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ini_file.h"
#include "engine/pz_array.h"
#include "engine/sprite.h"
#include "game/actors/sprite_types.h"
#include "platform/tfp_gl.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/test_env.h"

namespace {

using deftest::FileError;
using deftest::LineError;

void FakeTextureNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

std::string Sprites(const std::string& name) {
    return "tests/fixtures/level/" + name;
}

class SpriteTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
        glGenTextures = FakeTextureNames;
    }
    void TearDown() override {
        FreeSpriteTypes();
        glGenTextures = nullptr;
    }
    deftest::GameLog log_;
};

TEST_F(SpriteTypesTest, KeysApplyInFileOrder) {
    ASSERT_EQ(LoadSpriteTypes(Sprites("sprites_keys.txt").c_str()), 0) << log_.Text();
    ASSERT_EQ(g_SpriteTypes->count, 5);

    // crect and rotation_center before frames are undone by frames.
    const CPZSprite& early = *g_SpriteTypes->items[0];
    EXPECT_STREQ(early.name, "EARLY_CRECTS");
    EXPECT_EQ(early.frameCount, 4);
    EXPECT_EQ(early.collCount, 1);
    EXPECT_EQ(early.collRects[0].left, 0);
    EXPECT_EQ(early.collRects[0].top, 0);
    EXPECT_EQ(early.collRects[0].right, 16);
    EXPECT_EQ(early.collRects[0].bottom, 16);
    EXPECT_EQ(early.hotX, 8);
    EXPECT_EQ(early.hotY, 8);

    // Corners are sorted; crect.2 alone makes the count 3.
    const CPZSprite& corners = *g_SpriteTypes->items[1];
    EXPECT_EQ(corners.collRects[0].left, 0);
    EXPECT_EQ(corners.collRects[0].top, 5);
    EXPECT_EQ(corners.collRects[0].right, 10);
    EXPECT_EQ(corners.collRects[0].bottom, 20);
    EXPECT_EQ(corners.collRects[2].left, 1);
    EXPECT_EQ(corners.collRects[2].bottom, 4);
    EXPECT_EQ(corners.collCount, 3);
    EXPECT_FLOAT_EQ(corners.frameTimeMin, 0.05f);
    EXPECT_FLOAT_EQ(corners.frameTimeMax, 0.25f);
    EXPECT_EQ(corners.blendMode, 1);
    EXPECT_EQ(corners.hotX, 3);
    EXPECT_EQ(corners.hotY, 4);

    // A second sheet of the same name is appended; look-ups find the first.
    const CPZSprite& again = *g_SpriteTypes->items[2];
    EXPECT_STREQ(again.name, "CORNERS");
    EXPECT_EQ(again.frameCount, 2); // frames_wh = 2 of 4 x 1
    EXPECT_EQ(again.frameW, 16);
    EXPECT_EQ(again.collCount, 0); // crect.0 of zeros: never collides
    EXPECT_EQ(FindSpriteTypeByName("corners"), g_SpriteTypes->items[1]);

    // A second frames key loads again and replaces frames, rectangle 0, count and hot spot.
    const CPZSprite& twice = *g_SpriteTypes->items[3];
    EXPECT_EQ(twice.frameCount, 2);
    EXPECT_EQ(twice.frameW, 32);
    EXPECT_EQ(twice.collCount, 1);
    EXPECT_EQ(twice.collRects[0].left, 0);
    EXPECT_EQ(twice.hotX, 16);

    // A name too long for the member keeps its first 47 characters.
    EXPECT_EQ(std::string(g_SpriteTypes->items[4]->name),
              std::string("A_NAME_OF_FIFTY_CHARACTERS_THAT_DOES_NOT_FIT_XXXXX").substr(0, 47));
    EXPECT_EQ(log_.ErrorLines(), 0);
}

TEST_F(SpriteTypesTest, EachMessageFailsWithItsTextAndLine) {
    struct Case {
        const char* fixture;
        std::string message;
        int line; // 0: a file error
        int sheetsLeft;
    };
    const Case cases[] = {
        {"sprites_no_bitmap.txt", "Undefined 'bitmap' key before 'frames' key", 2, 1},
        {"sprites_bad_bitmap.txt",
         "Unable to load bitmap 'tests/fixtures/level/no_such_picture.bmp' (2, 16x16)", 3, 1},
        {"sprites_crect_number.txt", "Wrong crect number. crect.4 <> [0 - 3]", 4, 1},
        {"sprites_no_frames.txt", "[Sprite = A] has no frames", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        EXPECT_EQ(LoadSpriteTypes(Sprites(c.fixture).c_str()), PZ_FAIL);
        const std::string expected = c.line > 0 ? LineError("LoadSpriteTypes", c.message, c.line)
                                                : FileError("LoadSpriteTypes", c.message);
        EXPECT_TRUE(log_.Has(expected + Sprites(c.fixture) + "' !")) << log_.Text();
        ASSERT_NE(g_SpriteTypes, nullptr);
        EXPECT_EQ(g_SpriteTypes->count, c.sheetsLeft);
        FreeSpriteTypes();
    }
    EXPECT_EQ(LoadSpriteTypes("tests/fixtures/level/no_such_file.txt"), PZ_FAIL);
    EXPECT_TRUE(log_.Has("! LoadSpriteTypes: Unable to open file "
                         "'tests/fixtures/level/no_such_file.txt' !"));
    EXPECT_EQ(g_SpriteTypes, nullptr);
}

// A picture name that leaves the data is refused at its bitmap line, though
// the picture is opened only at the frames line: the load fails there and
// nothing is read, even where the name leads to a real picture.
TEST_F(SpriteTypesTest, PictureNamesThatLeaveTheDataAreRefusedAtTheirLine) {
    const std::string dir = vtxtest::MakeTempDir("sprite_names");
    const std::string file = dir + "/names_s.txt";
    const std::string absolute = std::string(VTX_SOURCE_DIR) + "/tests/fixtures/tiles/tiles.bmp";
    struct Name {
        std::string name;
        const char* why;
    };
    const Name names[] = {
        {absolute, "it is an absolute name"},
        {"../../tests/fixtures/tiles/tiles.bmp", "it climbs out of its directory"},
        {"tests\\..\\..\\x.bmp", "it climbs out of its directory"},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.name);
        ASSERT_TRUE(vtxtest::WriteFile(file, "[sprite = A]\nbitmap = " + n.name +
                                                 "\nframes = 4, 16, 16\n"));
        EXPECT_EQ(LoadSpriteTypes(file.c_str()), PZ_FAIL);
        EXPECT_TRUE(log_.Has("LoadSpriteTypes: File name '" + n.name + "' of key bitmap refused: " +
                             n.why + " at line 2 in file '" + file + "'"))
            << log_.Text();
        ASSERT_NE(g_SpriteTypes, nullptr);
        ASSERT_EQ(g_SpriteTypes->count, 1);
        EXPECT_EQ(g_SpriteTypes->items[0]->texture, nullptr);
        FreeSpriteTypes();
    }
    vtxtest::RemoveTree(dir);
}

// The sheet's number keys held to their rows' ranges with one line; a
// rectangle's sorted corners keep the sum of an edge pair.
TEST_F(SpriteTypesTest, KeysHeldToTheirRanges) {
    const int span = kIniSpanLimit;
    auto s = [] { return g_SpriteTypes->items[0]; };
    const std::vector<deftest::HeldKey> rows = {
        {"crect.1 = {}, 0, 0, 0", "crect", -span, span,
         [&] { return s()->collRects[1].left + s()->collRects[1].right; }},
        {"anim_delay = {}, 0", "anim_delay", -span, span,
         [&] { return std::llround(s()->frameTimeMin * 1000.0); }},
        {"rotation_center = 0, {}", "rotation_center", -span, span, [&] { return s()->hotY; }},
        {"blend_mode = {}", "blend_mode", -span, span, [&] { return s()->blendMode; }},
    };
    deftest::ExpectKeysHeldToTheirRanges(
        log_, "LoadSpriteTypes",
        "[sprite = S]\nbitmap = tests/fixtures/tiles/tiles.bmp\nframes = 4, 16, 16\n", rows,
        [](const std::string& path) { return LoadSpriteTypes(path.c_str()); }, FreeSpriteTypes);
}

TEST_F(SpriteTypesTest, LaterFilesAddToTheTableAndItsFrameCheckCoversAll) {
    ASSERT_EQ(LoadSpriteTypes("DATA\\LEVEL\\COMMON\\common_s.txt"), 0) << log_.Text();
    const int common = g_SpriteTypes->count;
    ASSERT_EQ(LoadSpriteTypes(Sprites("sprites_keys.txt").c_str()), 0);
    EXPECT_EQ(g_SpriteTypes->count, common + 5);
    EXPECT_EQ(FindSpriteTypeByName("MUZZLE_FLASH"), g_SpriteTypes->items[0]);
    // A sheet left without frames by a failed file fails the next file too.
    EXPECT_EQ(LoadSpriteTypes(Sprites("sprites_no_bitmap.txt").c_str()), PZ_FAIL);
    EXPECT_EQ(LoadSpriteTypes("DATA\\LEVEL\\SAMPLE\\sample_s.txt"), PZ_FAIL);
    EXPECT_TRUE(log_.Has(FileError("LoadSpriteTypes", "[Sprite = A] has no frames") +
                         "DATA\\LEVEL\\SAMPLE\\sample_s.txt' !"));
}

} // namespace
