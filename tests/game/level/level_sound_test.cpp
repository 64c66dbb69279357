// The level file's sound keys with the sound system on (OpenAL Soft's null
// backend) and off: level sounds, ambient sounds, music, and what FreeLevel
// gives back, also after the sound system was shut down.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/pz_array.h"
#include "engine/sound.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_start.h"
#include "platform/bass.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "platform/tfp_gl.h"
#include "platform/tfp_utils.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/level_service_doubles.h"
#include "tests/support/tile_service_doubles.h"

namespace {

using deftest::LineError;

// The initializer runs before main, so both variables are set before the suite opens an audio
// device. The value true carries nothing itself; SetUpTestSuite asserts it so that the constant
// has a use.
const bool kNullAudio = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    return true;
}();

// Takes the place of the GL entry point, so a level can load without a GL context. The static
// counter runs on across calls and tests: names start at 1 and do not restart, and 0, which GL
// reserves, is not handed out at the start.
void FakeTextureNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// The bool parameter is the sound switch. It reaches the engine only through the game.cfg that
// SetUp writes, and the tests read it again to pick what they expect.
class LevelSoundTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kNullAudio);
        ASSERT_EQ(1, bass_enum_devices());
    }
    static void TearDownTestSuite() { BASS_Free(); }
    void SetUp() override {
        ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
        glGenTextures = FakeTextureNames;
        dir_ = vtxtest::MakeTempDir("levelsound");
        vtxtest::LevelServices().Reset();
        vtxtest::TileServices().Reset();
        ASSERT_TRUE(vtxtest::WriteFile(dir_ + "/game.cfg", GetParam() ? "sound 1\n" : "sound 0\n"));
        // Cached settings are dropped and the path is changed before InitSound, so that each case
        // sees its own game.cfg and not the one of the case before.
        ProfileCacheFree();
        lstrcpyn(g_IniPath, (dir_ + "/game.cfg").c_str(), sizeof(g_IniPath));
        g_OptNoSound = 0;
        g_OptSound = 0;
        // With sound off InitSound returns 1, which is an expected result here and not a failed
        // setup; the sound definitions must still load with 0 after it.
        ASSERT_EQ(InitSound(), GetParam() ? 0 : 1);
        ASSERT_EQ(LoadSounds(SOUND_GLOBAL_FILE), 0);
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0);
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
        good_ = vtxtest::ReadFile("tests/fixtures/level/good.txt");
    }
    // A test may already have shut the sound system down and freed the level, as the first one
    // does, so both calls have to stand being repeated.
    void TearDown() override {
        FreeLevel();
        SoundShutdown();
        FreeLevelMenuData();
        FreeShopItemTypes();
        FreeHeroModels();
        FreeExternalStrings();
        ProfileCacheFree();
        glGenTextures = nullptr;
        vtxtest::RemoveTree(dir_);
    }
    std::string Level(const std::string& lines) {
        const std::string path = dir_ + "/lvl.txt";
        EXPECT_TRUE(vtxtest::WriteFile(path, lines + good_));
        return path;
    }
    // Level sounds follow the global ones in the same array, so the surplus over the global count
    // is the level's share: one local_sound key gives 1. Without an array it is 0.
    int LevelSounds() const { return g_Sounds ? g_Sounds->count - g_GlobalSoundCount : 0; }

    deftest::GameLog log_;
    std::string dir_;
    std::string good_;
};

TEST_P(LevelSoundTest, LevelAndAmbientSoundsAndMusic) {
    const bool on = GetParam();
    // Slot 1 is left out on purpose, to show that an ambient slot without a key stays at -1
    // between two that are set.
    const std::string keys = "local_sound.SAMPLE_BOOM = DATA\\SOUNDS\\explo.wav\n"
                             "ambient_sound.0 = SAMPLE_BOOM\nambient_sound.2 = PICKUP\n"
                             "music = MUSIC\\krvtx - drumvortex.ogg\n";
    ASSERT_EQ(LoadLevel(Level(keys).c_str()), 0) << log_.Text();
    EXPECT_EQ(LevelSounds(), on ? 1 : 0);
    EXPECT_EQ(g_AmbientSounds[0], on ? FindSound("SAMPLE_BOOM") : -1);
    EXPECT_EQ(g_AmbientSounds[1], -1);
    EXPECT_EQ(g_AmbientSounds[2], on ? FindSound("PICKUP") : -1);
    if (on)
        EXPECT_NE(g_MusicStream, 0u);
    else
        EXPECT_EQ(g_MusicStream, 0u);

    // The next load gives the level sounds and the music back first.
    ASSERT_EQ(LoadLevel(Level("").c_str()), 0) << log_.Text();
    EXPECT_EQ(LevelSounds(), 0);
    EXPECT_EQ(g_MusicStream, 0u);
    EXPECT_EQ(g_AmbientSounds[0], -1);

    // Two music keys: the second fails while the first stream is open.
    const std::string twice = "music = MUSIC\\krvtx - drumvortex.ogg\n"
                              "music = MUSIC\\krvtx - drumvortex.ogg\n";
    const std::string path = Level(twice);
    // With sound off no stream is ever open, so the second music key passes unnoticed and the load
    // succeeds.
    EXPECT_EQ(LoadLevel(path.c_str()), on ? PZ_FAIL : 0);
    // Compared with the switch, not just expected true: with sound off the message must be absent.
    EXPECT_EQ(log_.Has(LineError("LoadLevel", "Music key already defined", 2) + path + "' !"), on);

    // Shut-down order: the sound system goes first, then the level.
    SoundShutdown();
    FreeLevel();
    EXPECT_EQ(g_MusicStream, 0u);
    EXPECT_EQ(LevelSounds(), 0);
}

// The level's start plays its music looped, unless the settings turn level
// music off, and then no later resume starts it; with the sound system off
// it does nothing.
TEST_P(LevelSoundTest, StartLevelSoundsPlaysTheMusic) {
    const bool on = GetParam();
    for (bool levelMusic : {true, false}) {
        SCOPED_TRACE(levelMusic ? "level music on" : "level music off");
        g_LevelMusic = levelMusic;
        const std::string keys =
            "ambient_sound.0 = PICKUP\nmusic = MUSIC\\krvtx - drumvortex.ogg\n";
        ASSERT_EQ(LoadLevel(Level(keys).c_str()), 0) << log_.Text();
        if (on) {
            // Loading opens the stream without playing it, so the state checked after
            // StartLevelSounds is that call's doing.
            EXPECT_EQ(BASS_ChannelIsActive(g_MusicStream), BASS_STATE_STOPPED);
        }
        StartLevelSounds();
        if (on) {
            EXPECT_EQ(BASS_ChannelIsActive(g_MusicStream),
                      levelMusic ? BASS_STATE_PLAYING : BASS_STATE_STOPPED);
            // The menu's pause and resume leave music that is off silent.
            BASS_Pause();
            BASS_Start();
            EXPECT_EQ(BASS_ChannelIsActive(g_MusicStream),
                      levelMusic ? BASS_STATE_PLAYING : BASS_STATE_STOPPED);
        } else {
            EXPECT_EQ(g_MusicStream, 0u);
        }
        EXPECT_EQ(log_.ErrorLines(), 0) << log_.Text();
    }
    // The setting is a global that outlives the test, and the last pass left it false.
    g_LevelMusic = true;
}

// The messages that only a working sound system can give.
class LevelSoundMessages : public LevelSoundTest {};

TEST_P(LevelSoundMessages, FailTheLoadWithTheirLine) {
    struct Case {
        std::string lines;
        std::string message;
        int line;
    };
    const Case cases[] = {
        {"local_sound.NOWHERE = DATA\\SOUNDS\\no_such.wav\n", "Unable to load local sound.NOWHERE",
         1},
        {"local_sound.EXPLO = DATA\\SOUNDS\\explo.wav\n", "Unable to load local sound.EXPLO", 1},
        {"ambient_sound.1 = NOT_A_SOUND\n", "Unable to set ambient_sound.1 = NOT_A_SOUND", 1},
        {"ambient_sound.0 = LATE\nlocal_sound.LATE = DATA\\SOUNDS\\explo.wav\n",
         "Unable to set ambient_sound.0 = LATE", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string path = Level(c.lines);
        EXPECT_EQ(LoadLevel(path.c_str()), PZ_FAIL);
        // The log gathers the messages of all cases, but each names its own key, so an earlier
        // case cannot satisfy a later check.
        EXPECT_TRUE(log_.Has(LineError("LoadLevel", c.message, c.line) + path + "' !"))
            << log_.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(SoundOnAndOff, LevelSoundTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SoundOn" : "SoundOff";
                         });
// Only true is given: the derived class exists so that these cases can leave out the sound-off
// run, where such keys do not fail a load.
INSTANTIATE_TEST_SUITE_P(SoundOn, LevelSoundMessages, ::testing::Values(true));

} // namespace
