// The sound manager over the real audio interface on OpenAL Soft's null
// backend: settings, the sound table from plain files and from a packed
// archive, play by index with position pan, music and its fades, and the
// off-switch.
#include "engine/sound.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <AL/al.h>

#include <cctype>
#include <sstream>
#include <string>

#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"
#include "platform/bass.h"
#include "platform/bass_channel.h"
#include "platform/bass_tables.h"
#include "platform/openal_device.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "tests/platform/bass_test_util.h"
#include "tests/support/test_env.h"
#include "tools/level_editor.h"

namespace {

// The variables are set while globals are initialised, so they are in place before main runs and
// before a case can open a device. The last argument of 1 overrides values already in the
// environment, so a developer's own OpenAL setup cannot change the results.
const bool kNullAudio = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    return true;
}();

// Gives each case its own temporary directory, log, settings file and samples, and makes that
// directory the working directory. Only the screen is shared, and it lives for one suite.
// SoundMusicTest inherits the static set-up too, so it gets its own enumeration and screen.
class SoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kNullAudio);
        ASSERT_EQ(1, bass_enum_devices());
        g_Screen = new CPZScreen();
        // The position pan is worked out from this width: with 800, the centre lies at x 400.
        g_Screen->width = 800;
        g_Screen->height = 600;
    }
    static void TearDownTestSuite() {
        BASS_Free();
        delete g_Screen;
        g_Screen = nullptr;
    }
    void SetUp() override {
        dir_ = vtxtest::MakeTempDir("sound");
        // Lists name their samples relative to the working directory.
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        // Must follow the creation of dir_ and come before any list is loaded, since names such as
        // a.wav resolve against the working directory.
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        ASSERT_EQ(1, StartLog((dir_ + "/game.log").c_str(), 2));
        // These globals outlive a case. The off-switch test leaves both options at 1 and the fade
        // test leaves a frame time of 0.1, so every case starts by resetting them.
        g_OptNoSound = 0;
        g_OptSound = 0;
        g_TimeScale = 1.0f;
        g_Screen->frameTime = 0.0f;
        WriteSettings("sound 1\nVolume 60, 70\n");
        const std::string wav = bass_test::MakeWav(22050, 1, 0.5, 440, 0.5);
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            ASSERT_TRUE(vtxtest::WriteFile(dir_ + "/" + name, wav));
        // A file that exists but holds no bytes, for the entry that loads yet plays nothing.
        ASSERT_TRUE(vtxtest::WriteFile(dir_ + "/empty.wav", ""));
    }
    void TearDown() override {
        // Sound goes down while the log is still open, so its closing messages have somewhere to
        // go. The working directory is restored before the tree that contains it is removed.
        SoundShutdown();
        StopLog();
        ProfileCacheFree();
        EXPECT_EQ(chdir(cwd_), 0);
        vtxtest::RemoveTree(dir_);
    }

    // Each call rewrites the same path, so the cached profile is dropped to make the next read see
    // the new text. Callers must call InitSound or SetSoundByIni afterwards for the settings to
    // take effect.
    void WriteSettings(const std::string& text) {
        const std::string path = dir_ + "/game.cfg";
        ASSERT_TRUE(vtxtest::WriteFile(path, text));
        ProfileCacheFree();
        lstrcpyn(g_IniPath, path.c_str(), sizeof(g_IniPath));
    }
    // Reads the whole log again on each call, so a search covers everything logged since SetUp,
    // not just the latest step.
    std::string LogText() const { return vtxtest::ReadFile(dir_ + "/game.log"); }
    // Replaces the list left by an earlier call. It uses EXPECT_TRUE because a fatal ASSERT cannot
    // be used in a function that returns a value.
    std::string WriteList(const std::string& lines) {
        const std::string path = dir_ + "/sound_full.txt";
        EXPECT_TRUE(vtxtest::WriteFile(path, lines));
        return path;
    }
    // Two of the five lines lack the sound prefix and are skipped, which leaves SHOT at index 0,
    // Explo at 1 and quiet at 2. The mixed case of the prefix is deliberate input: it has to be
    // accepted either way.
    std::string ThreeSounds() {
        return WriteList("sound.SHOT = a.wav\nnot a key line\nfont = x.txt\nSound.Explo = "
                         "b.wav\nsound.quiet = empty.wav\n");
    }
    static int PanOf(uint32_t channel) {
        // No case expects -999, so a read that fills in nothing shows up as a mismatch instead of
        // passing for a centred pan of 0.
        int pan = -999;
        BASS_ChannelGetAttributes(channel, nullptr, nullptr, &pan);
        return pan;
    }

    std::string dir_;
    char cwd_[4096] = "";
};

// First in the file: no earlier case has opened the device yet.
TEST_F(SoundTest, SoundOffMakesEveryCallANoOpAndNeverOpensTheDevice) {
    // Taken before the first InitSound and compared after each row; an attempt to open the device
    // would show as a changed state.
    const int probe = tfp_al_get_probe_state();
    // Sound is refused by the setting alone, by g_OptNoSound against a setting of 1, and by
    // g_OptNoSound even when g_OptSound asks for sound.
    struct Case {
        const char* settings;
        uint8_t optNoSound, optSound;
    } cases[] = {
        {"sound 0\n", 0, 0},
        {"sound 1\n", 1, 0},
        {"sound 0\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        g_OptNoSound = c.optNoSound;
        g_OptSound = c.optSound;
        // InitSound has three results in these tests: 1 when sound is switched off, 0 when the
        // device opened, and PZ_FAIL when opening failed. Off therefore does not count as an
        // error.
        EXPECT_EQ(1, InitSound());
        EXPECT_FALSE(g_SoundOn);
        EXPECT_EQ(0, LoadSounds(ThreeSounds().c_str()));
        EXPECT_EQ(nullptr, g_Sounds);
        EXPECT_EQ(-1, FindSound("SHOT"));
        EXPECT_EQ(0u, PlaySound(0, false, 0, 100));
        EXPECT_EQ(0u, PlaySoundAt(0, 10.0f, true, 100));
        EXPECT_EQ(0, AddSound((dir_ + "/a.wav").c_str(), "LEVEL"));
        EXPECT_EQ(0u, SoundStreamLoad("music/tune.ogg"));
        EXPECT_EQ(0, MusicPlay("music/tune.ogg", true));
        // With sound off this reports 1, unlike a load that fails with sound on, which gives 0 in
        // the music test below.
        EXPECT_EQ(1, MusicLoad("music/tune.mod"));
        // No call here returned 0x10000; it merely fills the place of a channel handle.
        EXPECT_EQ(0, SoundStreamPlay(0x10000, true));
        EXPECT_EQ(0, SoundSetChannelVolume(0x10000, 50));
        EXPECT_EQ(0, SoundChangeChannelVolume(0x10000, 5));
        EXPECT_EQ(0, SoundStopChannel(0x10000));
        EXPECT_EQ(0, SoundPauseChannel(0x10000));
        EXPECT_EQ(0u, SoundIsActive(0x10000));
        EXPECT_EQ(-1, SoundGetPosition(0x10000));
        EXPECT_EQ(0u, SoundGetStreamVolumeConfig());
        // These calls return nothing, so the check is that they can run, shutdown included, with
        // no device and no table.
        SoundUpdateFrequencies();
        SoundUpdate(true);
        SoundFreeLevelSounds();
        SoundShutdown();
        EXPECT_EQ(0, tfp_al_is_open());
        EXPECT_EQ(probe, tfp_al_get_probe_state()) << "no open was tried";
    }
    EXPECT_EQ(std::string::npos, LogText().find("Sound system initialized"));
}

TEST_F(SoundTest, InitSoundTakesTheAudioSettings) {
    int devices = 0;
    // The description is null past the last device, which ends the count. Two are needed below:
    // number 0, the nosound entry, and at least one that can be opened.
    while (BASS_GetDeviceDescription(devices))
        ++devices;
    ASSERT_GE(devices, 2);
    // An out-of-range device number is brought back into range: with two devices 99 becomes 1, and
    // -7 becomes -1. Device 0 stays as it is and makes InitSound fail.
    struct Case {
        std::string settings;
        int result;
        std::string logged;
    } cases[] = {
        {"sound 1\nSoundDevice 99\n", 0, "BASS_Init( " + std::to_string(devices - 1) + " )"},
        {"SoundDevice -7\nFreq 11025\n", 0, "BASS_Init( -1 )"},
        {"sound 0\nSoundDevice 1\n", 1, "Init Sound"},
        {"SoundDevice 0\n", PZ_FAIL,
         "! Sound system failed (3): No sound !\n- The OpenAL warning above gives the reason.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        // The option is left at 0 only in the row that expects sound to stay off, so that sound 0
        // decides there.
        g_OptSound = c.result == 1 ? 0 : 1;
        EXPECT_EQ(c.result, InitSound());
        EXPECT_EQ(c.result == 0, g_SoundOn);
        EXPECT_NE(std::string::npos, LogText().find(c.logged)) << LogText();
        // Closes the device so that the next row opens it afresh with its own settings.
        SoundShutdown();
    }
    EXPECT_NE(std::string::npos, LogText().find("Sound Device (0): nosound"));
    EXPECT_NE(std::string::npos, LogText().find("Sound_Freq = 11025"));
}

TEST_F(SoundTest, VolumeSettingNeedsExactlyTwoNumbers) {
    // One or three values leave both volumes alone. Two values are accepted even if one is not a
    // number: loud reads as 0, which silences effects while music gets 20. The expected gain is
    // the effect volume over 100, so 40 gives 0.40.
    struct Case {
        const char* settings;
        int sfx, music;
        float gain; // of an effect played at volume 100
    } cases[] = {
        {"Volume 40, 50\nNoMusic 1\nLevel_Music 0\n", 40, 50, 0.40f},
        {"Volume 30\t,\n", -1, -1, 1.0f},
        {"Volume 1, 2, 3\n", -1, -1, 1.0f},
        {"Volume loud, 20\n", 0, 20, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        // -1 is no valid volume, so a refused setting can be told from one that stored a value.
        g_SfxVolume = -1;
        g_MusicVolume = -1;
        // Puts the effect volume back to full, so a row whose setting is refused expects 1.0 and
        // not the level set by the row before.
        BASS_SetConfig(BASS_CONFIG_SAMPLE_VOLUME, 100);
        ASSERT_EQ(0, InitSound());
        EXPECT_EQ(c.sfx, g_SfxVolume);
        EXPECT_EQ(c.music, g_MusicVolume);
        ASSERT_EQ(0, LoadSounds(ThreeSounds().c_str()));
        uint32_t channel = PlaySound(0, false, 0, 100);
        ASSERT_NE(0u, channel);
        ALfloat gain = -1;
        // The gain is read from the OpenAL source itself, which shows that the setting reaches the
        // output and not just g_SfxVolume.
        alGetSourcef(bass_lookup_channel(channel)->source, AL_GAIN, &gain);
        EXPECT_NEAR(c.gain, gain, 1e-4);
        SoundShutdown();
    }
    EXPECT_NE(std::string::npos,
              LogText().find("SetSoundByIni: Wrong param count (<>2) in 'Volume' key !"));
    WriteSettings("Volume 40, 50\nNoMusic 1\nLevel_Music 0\n");
    // Called directly, without opening the device. Besides the flags it sets the fade target to
    // the music volume, here 50.
    ASSERT_EQ(1, SetSoundByIni());
    EXPECT_EQ(1, g_NoMusic);
    EXPECT_FALSE(g_LevelMusic);
    EXPECT_EQ(50, g_MusicFade.target);
}

TEST_F(SoundTest, TableLoadsInFileOrderAndPlaysByIndexWithPositionPan) {
    ASSERT_EQ(0, InitSound());
    ASSERT_EQ(0, LoadSounds(ThreeSounds().c_str()));
    EXPECT_EQ(3, g_GlobalSoundCount);
    EXPECT_NE(std::string::npos, LogText().find("Loaded 3 global sounds from file '"));
    // Lookup ignores case and uses the name without its prefix; the result is the entry's place in
    // the list, counted from 0.
    EXPECT_EQ(0, FindSound("shot"));
    EXPECT_EQ(1, FindSound("EXPLO"));
    EXPECT_EQ(2, FindSound("Quiet"));
    EXPECT_EQ(-1, FindSound("font"));

    // Index 2 is a real entry without audio, 3 is one past the end, and -1 is what FindSound
    // returns for an unknown name. All three give channel 0, so a failed lookup can be passed
    // straight on.
    EXPECT_EQ(0u, PlaySound(2, false, 0, 100)) << "an empty file plays nothing";
    EXPECT_EQ(0u, PlaySound(3, false, 0, 100));
    EXPECT_EQ(0u, PlaySound(-1, false, 0, 100));

    uint32_t looped = PlaySound(1, true, -30, 55);
    ASSERT_NE(0u, looped);
    EXPECT_EQ(1u, SoundIsActive(looped));
    ALint looping = 0;
    alGetSourcei(bass_lookup_channel(looped)->source, AL_LOOPING, &looping);
    EXPECT_EQ(AL_TRUE, looping);
    int volume = 0;
    BASS_ChannelGetAttributes(looped, nullptr, &volume, nullptr);
    EXPECT_EQ(55, volume);
    EXPECT_EQ(-30, PanOf(looped));

    // Pan is the distance from the screen centre scaled to 80 at the edge, cut to a whole number
    // and limited to 80 either way. At x 200 that is -200 / 400 * 80 = -40; x 401 gives 0.2, so 0;
    // x 1600 would give 240 and stops at 80.
    struct Case {
        float x;
        int pan;
    } cases[] = {{0.0f, -80},  {200.0f, -40}, {400.0f, 0},   {401.0f, 0},
                 {600.0f, 40}, {800.0f, 80},  {1600.0f, 80}, {-800.0f, -80}};
    for (const Case& c : cases) {
        uint32_t channel = PlaySoundAt(0, c.x, false, 100);
        ASSERT_NE(0u, channel);
        EXPECT_EQ(c.pan, PanOf(channel)) << "x " << c.x;
        // Moving the channel to the mirrored position must flip the sign: 200 becomes 600, and -40
        // becomes 40.
        ASSERT_EQ(1, SoundSetPanByX(channel, 800.0f - c.x));
        EXPECT_EQ(-c.pan, PanOf(channel)) << "moved to " << 800.0f - c.x;
        SoundStopChannel(channel);
    }
}

TEST_F(SoundTest, BadListsEndTheLoadWithTheReadersReport) {
    ASSERT_EQ(0, InitSound());
    // Duplicates are found regardless of case and reported with the later line's spelling, lines
    // counting from 1. The last row names game.cfg, which SetUp has written: it opens but is not
    // audio, so it fails at a later stage than missing.wav.
    struct Case {
        std::string lines;
        std::string report;
    } cases[] = {
        {"sound.A = a.wav\nsound.B = b.wav\nSOUND.a = c.wav\n",
         "LoadSounds: Sound.a already defined at line 3 in file '"},
        {"sound.A = a.wav\nsound.GONE = missing.wav\n",
         "LoadSounds: Unable to load global sound.GONE from 'missing.wav' at line 2"},
        {"sound.JUNK = game.cfg\n", "CSample::Load: Unable to load sample from file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PZ_FAIL, LoadSounds(WriteList(c.lines).c_str()));
        EXPECT_NE(std::string::npos, LogText().find(c.report)) << c.report << "\n" << LogText();
    }
    EXPECT_NE(std::string::npos,
              LogText().find("CSample::Load: Unable to open sample file \"missing.wav\""));
    EXPECT_EQ(PZ_FAIL, LoadSounds((dir_ + "/no_list.txt").c_str()));
}

TEST_F(SoundTest, LevelSoundsComeAndGoAboveTheGlobalOnes) {
    ASSERT_EQ(0, InitSound());
    ASSERT_EQ(0, LoadSounds(ThreeSounds().c_str()));
    // Added sounds follow the three global ones, so they take indexes 3 and 4.
    ASSERT_EQ(0, AddSound((dir_ + "/c.wav").c_str(), "BOSS"));
    ASSERT_EQ(0, AddSound((dir_ + "/a.wav").c_str(), "DOOR"));
    EXPECT_EQ(3, FindSound("boss"));
    EXPECT_EQ(4, FindSound("door"));
    // A level sound may not reuse a global name, again ignoring case. A file that cannot be loaded
    // leaves no entry behind either.
    EXPECT_EQ(PZ_FAIL, AddSound((dir_ + "/a.wav").c_str(), "shot"));
    EXPECT_NE(std::string::npos, LogText().find("Sound.shot already defined"));
    EXPECT_EQ(PZ_FAIL, AddSound((dir_ + "/missing.wav").c_str(), "GONE"));
    EXPECT_EQ(-1, FindSound("GONE"));

    // Both sounds loop, so they are certain to be still playing when the level sounds are freed.
    uint32_t boss = PlaySound(3, true, 0, 100);
    uint32_t shot = PlaySound(0, true, 0, 100);
    ASSERT_TRUE(boss && shot);
    SoundFreeLevelSounds();
    EXPECT_EQ(3, g_Sounds->count);
    EXPECT_EQ(-1, FindSound("BOSS"));
    // The level sound's channel went with it; the global one plays on.
    EXPECT_EQ(0, BASS_ChannelStop(boss));
    // Has to follow the failed stop directly, because the error code describes the latest call.
    EXPECT_EQ(BASS_ERR_HANDLE, BASS_ErrorGetCode());
    EXPECT_EQ(1u, SoundIsActive(shot));
    // OpenAL refuses to delete a buffer that is still attached to a source and records an error.
    // None may be pending after a sample was freed while playing.
    EXPECT_EQ(AL_NO_ERROR, alGetError());
}

TEST_F(SoundTest, SoundListAndSamplesFromThePackedArchive) {
    const std::string content = dir_ + "/content";
    ASSERT_EQ(
        0, system(("mkdir -p '" + content + "/data/defs' '" + content + "/data/sounds'").c_str()));
    // The project's own sound list and effects.
    const std::string src = std::string(VTX_SOURCE_DIR) + "/data";
    // A missing file reads as empty text, so the emptiness check catches it. An ASSERT in here
    // returns from the lambda only, not from the test.
    auto copy = [&](const std::string& rel) {
        const std::string bytes = vtxtest::ReadFile(src + "/" + rel);
        ASSERT_FALSE(bytes.empty()) << rel;
        ASSERT_TRUE(vtxtest::WriteFile(content + "/data/" + rel, bytes));
    };
    copy("defs/sound_full.txt");
    // Every file the list names, in list order.
    int listed = 0;
    {
        std::istringstream lines(vtxtest::ReadFile(src + "/defs/sound_full.txt"));
        std::string line;
        while (std::getline(lines, line)) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test.
            if (line.rfind("sound.", 0) != 0)
                continue;
            const size_t at = line.find("data\\sounds\\");
            ASSERT_NE(std::string::npos, at) << line;
            // The searched text is 12 characters long, so what remains is the bare file name.
            // Trailing white space, such as the carriage return of a CRLF line, is then stripped,
            // or the copy would look for a wrong name.
            std::string name = line.substr(at + 12);
            while (!name.empty() && isspace(static_cast<unsigned char>(name.back())))
                name.pop_back();
            copy("sounds/" + name);
            ++listed;
        }
    }
    // Keeps the test from passing on a list in which the loop matched little or nothing.
    ASSERT_GE(listed, 5);
    const std::string archive = dir_ + "/vtx.dat";
    vtxtest::ProcessResult packed =
        vtxtest::RunProcess({std::string(VTX_BINARY_DIR) + "/vtxpack/vtxpack", content, archive});
    ASSERT_EQ(0, packed.status) << packed.err;
    // With the loose files gone, the list and samples can come only from the archive.
    vtxtest::RemoveTree(content);
    ASSERT_EQ(PKIO_OK, pkio_open_archive(archive.c_str(), -1));

    ASSERT_EQ(0, InitSound());
    const int loaded = LoadSounds(SOUND_GLOBAL_FILE);
    // Closed before the result is checked, so a failed load does not leave the archive open for
    // later cases. Playing an effect afterwards also shows that loaded samples no longer need it.
    pkio_close_all();
    ASSERT_EQ(0, loaded) << LogText();
    EXPECT_EQ(listed, g_GlobalSoundCount);
    const int explo = FindSound("EXPLO");
    ASSERT_EQ(1, explo);
    uint32_t channel = PlaySoundAt(explo, 0.0f, false, 100);
    ASSERT_NE(0u, channel);
    EXPECT_EQ(-80, PanOf(channel));
}

class SoundMusicTest : public SoundTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates dir_ and makes it the working directory;
        // the data/music paths are looked up from there.
        SoundTest::SetUp();
        ASSERT_EQ(0, mkdir((dir_ + "/data").c_str(), 0700));
        ASSERT_EQ(0, mkdir((dir_ + "/data/music").c_str(), 0700));
        ASSERT_TRUE(bass_test::MakeOgg(dir_ + "/data/music/tune.ogg", 44100, 2, 0.5));
        ASSERT_TRUE(bass_test::MakeOgg(dir_ + "/data/music/other.ogg", 44100, 1, 0.2));
        ASSERT_EQ(0, InitSound());
    }
    static int MusicVolume() {
        int volume = -1;
        BASS_ChannelGetAttributes(g_MusicStream, nullptr, &volume, nullptr);
        return volume;
    }
};

TEST_F(SoundMusicTest, MusicReplacesTheOldPieceOnlyWhenTheNewOneLoads) {
    // Music names are relative to data, may use backslashes, and match without regard to case:
    // this one finds data/music/tune.ogg.
    ASSERT_EQ(0, MusicPlay("MUSIC\\tune.ogg", true));
    const uint32_t first = g_MusicStream;
    ASSERT_NE(0u, first);
    EXPECT_EQ(1u, SoundIsActive(first));

    // The new piece is loaded before the old one is released, so a failure leaves the handle
    // unchanged and the music playing.
    EXPECT_EQ(PZ_FAIL, MusicPlay("MUSIC\\missing.ogg", true));
    EXPECT_EQ(first, g_MusicStream);
    EXPECT_EQ(1u, SoundIsActive(first));
    EXPECT_NE(
        std::string::npos,
        LogText().find("Unable to load sound stream \"data/MUSIC/missing.ogg\". Error code 0"));

    // A piece asked to play once ends by itself; the old one is gone.
    ASSERT_EQ(0, MusicPlay("MUSIC\\other.ogg", false));
    EXPECT_NE(first, g_MusicStream);
    EXPECT_EQ(0u, BASS_ChannelIsActive(first));
    // SoundUpdate runs between the polls to keep the sound system going while the piece plays out.
    EXPECT_TRUE(bass_test::WaitFor([] { return SoundIsActive(g_MusicStream) == 0; }, 2000,
                                   [] { SoundUpdate(true); }));

    // Level music loops.
    const uint32_t level = SoundStreamLoad("music\\other.ogg");
    ASSERT_NE(0u, level);
    ASSERT_EQ(0, SoundStreamPlay(level, true));
    // The condition is never true, so this simply keeps updating for the full 600, longer than the
    // short piece lasts. Only a looping stream is still active afterwards.
    bass_test::WaitFor([] { return false; }, 600, [] { SoundUpdate(true); });
    EXPECT_EQ(1u, SoundIsActive(level));
    // This stream was loaded on its own and is not held in g_MusicStream, so the test frees it
    // itself.
    EXPECT_EQ(1, SoundStreamFree(level));
    // An Ogg file can be opened but is no music module, so it fails at loading, whereas none.mod
    // fails at opening. Both return 0.
    EXPECT_EQ(0, MusicLoad("data/music/tune.ogg"));
    EXPECT_NE(std::string::npos,
              LogText().find("MusicLoad: Unable to load music \"data/music/tune.ogg\""));
    EXPECT_EQ(0, MusicLoad("data/music/none.mod"));
    EXPECT_NE(std::string::npos,
              LogText().find("MusicLoad: Unable to open music file \"data/music/none.mod\""));
}

TEST_F(SoundMusicTest, FadesMoveByTheFrameTimeAndStopAtTheTarget) {
    ASSERT_EQ(0, MusicPlay("music/tune.ogg", true));
    struct Step {
        // One run of equal SoundUpdate calls, followed by the fade level and speed expected after
        // it. With fade false the level must stand still.
        int frames;
        bool fade;
        float current;
        int speed;
    };
    // Speed carries no sign; the target gives the direction. In the first row a frame moves 50 *
    // 0.1 = 5, so ten frames reach 50. In the second a frame adds 4: ten give 40, and eight more
    // would give 72 but stop at 70. Arrival sets the speed to 0, as does starting on the target.
    struct Case {
        float from;
        int speed, target;
        float frameTime;
        std::vector<Step> steps;
    } cases[] = {
        // 100 to 0 at 50 per second: two seconds of unfrozen frames.
        {100.0f,
         50,
         0,
         0.1f,
         {{10, true, 50.0f, 50},
          {5, false, 50.0f, 50},
          {9, true, 5.0f, 50},
          {1, true, 0.0f, 0},
          {3, true, 0.0f, 0}}},
        {0.0f, 40, 70, 0.1f, {{10, true, 40.0f, 40}, {8, true, 70.0f, 0}}},
        {30.0f, 25, 30, 0.1f, {{1, true, 30.0f, 0}}},
    };
    for (const Case& c : cases) {
        g_MusicFade.current = c.from;
        g_MusicFade.speed = c.speed;
        g_MusicFade.target = c.target;
        g_Screen->frameTime = c.frameTime;
        int done = 0;
        for (const Step& s : c.steps) {
            for (int i = 0; i < s.frames; ++i)
                SoundUpdate(s.fade);
            done += s.frames;
            SCOPED_TRACE(testing::Message() << "from " << c.from << " after " << done << " frames");
            EXPECT_NEAR(s.current, g_MusicFade.current, 1e-3);
            EXPECT_EQ(s.speed, g_MusicFade.speed);
            if (s.fade) {
                // The channel takes whole volumes. The small addition keeps a level such as
                // 49.99999, left by repeated float steps, from being cut to 49 instead of 50.
                EXPECT_EQ(static_cast<int>(g_MusicFade.current + 1e-4f), MusicVolume());
            }
        }
    }
}

TEST_F(SoundMusicTest, ChannelVolumeAndSlowTimeKeepPanAndBaseFrequency) {
    ASSERT_EQ(0, LoadSounds(ThreeSounds().c_str()));
    ASSERT_EQ(0, MusicPlay("music/tune.ogg", true));
    uint32_t channel = PlaySound(0, true, 30, 50);
    ASSERT_NE(0u, channel);

    // The rows run in order on one channel, each starting from the volume left before: 150 is
    // limited to 100, minus 30 gives 70, and minus 130 stops at 0.
    struct Case {
        std::function<int()> call;
        int volume;
    } cases[] = {
        {[&] { return SoundSetChannelVolume(channel, 150); }, 100},
        {[&] { return SoundChangeChannelVolume(channel, -30); }, 70},
        {[&] { return SoundChangeChannelVolume(channel, -130); }, 0},
        {[&] { return SoundSetChannelVolume(channel, -5); }, 0},
        {[&] { return SoundSetChannelVolume(channel, 45); }, 45},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(1, c.call());
        int volume = -1;
        BASS_ChannelGetAttributes(channel, nullptr, &volume, nullptr);
        EXPECT_EQ(c.volume, volume);
        EXPECT_EQ(30, PanOf(channel)) << "pan unchanged";
    }

    // Each frequency comes from the base of 44100, not from the current one, so 0.5 twice stays at
    // 22050 instead of dropping to 11025. A scale of 0 leaves the last frequency in place, and 1
    // restores the base.
    struct Speed {
        float scale;
        int freq;
    } speeds[] = {{0.5f, 22050}, {0.5f, 22050}, {0.25f, 11025}, {0.0f, 11025}, {1.0f, 44100}};
    for (const Speed& s : speeds) {
        g_TimeScale = s.scale;
        SoundUpdateFrequencies();
        int freq = 0, musicFreq = 0;
        BASS_ChannelGetAttributes(channel, &freq, nullptr, nullptr);
        BASS_ChannelGetAttributes(g_MusicStream, &musicFreq, nullptr, nullptr);
        EXPECT_EQ(s.freq, freq) << "scale " << s.scale;
        EXPECT_EQ(44100, musicFreq) << "the music keeps its pitch";
        EXPECT_EQ(30, PanOf(channel));
    }
    EXPECT_EQ(0, SoundGetPosition(channel));
    // -1 marks a handle without a channel, which keeps it apart from a real position of 0.
    EXPECT_EQ(-1, SoundGetPosition(0));
}

TEST_F(SoundMusicTest, ShutdownReleasesEverything) {
    ASSERT_EQ(0, LoadSounds(ThreeSounds().c_str()));
    ASSERT_EQ(0, MusicPlay("music/tune.ogg", true));
    // Looped so that an effect, like the music, is still playing when shutdown comes.
    ASSERT_NE(0u, PlaySound(0, true, 0, 100));
    // Read before shutdown, because OpenAL error state belongs to a context and there is none once
    // the device is closed.
    EXPECT_EQ(AL_NO_ERROR, alGetError());
    SoundShutdown();
    EXPECT_FALSE(g_SoundOn);
    EXPECT_EQ(nullptr, g_Sounds);
    EXPECT_EQ(0u, g_MusicStream);
    EXPECT_EQ(0, tfp_al_is_open());
    uint32_t live[BASS_MAX_CHANNELS];
    EXPECT_EQ(0, bass_get_channels(live, BASS_MAX_CHANNELS));
    EXPECT_NE(std::string::npos, LogText().find("Sound system deinitialized"));
}

} // namespace
