// The music commands of triggers over the real audio interface on OpenAL
// Soft's null backend: a music command replaces the stream, a music volume
// without a fade sets the channel at once, one with a fade starts from the
// channel's volume.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/sound.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"
#include "platform/bass.h"
#include "platform/profile.h"
#include "tests/platform/bass_test_util.h"
#include "tests/support/test_env.h"

namespace {

// Runs during static initialisation, before any test body, because OpenAL Soft reads these
// variables when it starts up. The null driver lets the mixer run on a machine without sound
// hardware, and /dev/null as the configuration keeps a user's own settings out.
const bool kNullAudio = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    return true;
}();

class TriggerMusic : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kNullAudio);
        dir = vtxtest::MakeTempDir("trigger_music");
        ASSERT_EQ(1, StartLog((dir + "/game.log").c_str(), 2));
        ASSERT_TRUE(vtxtest::WriteFile(dir + "/game.cfg", "sound 1\nVolume 60, 70\n"));
        ProfileCacheFree();
        lstrcpyn(g_IniPath, (dir + "/game.cfg").c_str(), sizeof g_IniPath);
        ASSERT_EQ(0, InitSound());
        ASSERT_TRUE(g_SoundOn);
        // Music streams are read from "data/" under the working directory.
        ASSERT_EQ(0, mkdir((dir + "/data").c_str(), 0700));
        ASSERT_EQ(0, mkdir((dir + "/data/music").c_str(), 0700));
        ASSERT_TRUE(bass_test::MakeOgg(dir + "/data/music/tune.ogg", 44100, 2, 0.5));
        char cwd[4096];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
        oldCwd = cwd;
        ASSERT_EQ(0, chdir(dir.c_str()));
        // Each trigger takes one path: PLAY opens a stream, NOW has speed -1 and so sets 30 at
        // once, FADE has speed 25 and so only sets up a move towards 90.
        ASSERT_TRUE(vtxtest::WriteFile(dir + "/t.txt",
                                       "[trigger = PLAY]\n<music = MUSIC\\tune.ogg>\n"
                                       "[trigger = NOW]\n<music_volume = 30>\nspeed = -1\n"
                                       "[trigger = FADE]\n<music_volume = 90>\nspeed = 25\n"));
        ASSERT_EQ(LoadTriggers((dir + "/t.txt").c_str()), 0);
    }

    void TearDown() override {
        // oldCwd is still empty if an assertion stopped SetUp before the directory change, since
        // TearDown runs even then. Going back comes before RemoveTree, so the process is not left
        // standing in a deleted directory.
        if (!oldCwd.empty()) {
            EXPECT_EQ(0, chdir(oldCwd.c_str()));
        }
        FreeTriggers();
        SoundShutdown();
        BASS_Free();
        StopLog();
        ProfileCacheFree();
        vtxtest::RemoveTree(dir);
    }

    static int Run(const char* name) {
        return ExecuteTrigger(g_Triggers->GetAt(FindTriggerByName(name)), 0, 0, -1);
    }

    static int ChannelVolume() {
        // Stays -1 if the call writes nothing, which cannot be mistaken for an expected volume.
        int volume = -1;
        BASS_ChannelGetAttributes(g_MusicStream, nullptr, &volume, nullptr);
        return volume;
    }

    std::string dir;
    std::string oldCwd;
};

TEST_F(TriggerMusic, PlayThenSetAndFadeTheVolume) {
    ASSERT_EQ(g_MusicStream, 0u);
    ASSERT_EQ(Run("PLAY"), 1);
    ASSERT_NE(g_MusicStream, 0u);

    // Acts as a fade still in progress, so the 0 read afterwards shows that an immediate volume
    // cancels it.
    g_MusicFade.speed = 40;
    ASSERT_EQ(Run("NOW"), 1);
    EXPECT_EQ(g_MusicFade.speed, 0);
    EXPECT_EQ(ChannelVolume(), 30);

    // A start value that differs from the channel's, so 30 can only appear below if the fade reads
    // back the volume NOW has set.
    g_MusicFade.current = 0.0f;
    ASSERT_EQ(Run("FADE"), 1);
    EXPECT_EQ(g_MusicFade.current, 30.0f); // read back from the channel
    EXPECT_EQ(g_MusicFade.target, 90);
    EXPECT_EQ(g_MusicFade.speed, 25);
}

} // namespace
