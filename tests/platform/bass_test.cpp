// The audio interface on OpenAL Soft's null backend, in process.
#include "platform/bass.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <AL/al.h>
#include <AL/alut.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "platform/bass_channel.h"
#include "platform/bass_sample.h"
#include "platform/bass_tables.h"
#include "tests/platform/bass_test_util.h"
#include "tests/support/test_env.h"

namespace {

// OpenAL Soft reads its configuration once, at its first call.
const bool kNullAudio = [] {
    // The last argument replaces any value already in the environment. This runs in a static
    // initialiser, ahead of main and so ahead of the first OpenAL call that a test makes.
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    return true;
}();

// Both paths are filled in by SetUpTestSuite and shared by the whole suite. The directory holds
// the sound fixtures as well as the log.
std::string g_Dir;
std::string g_LogPath;

// One open device serves the whole suite, while the log is started and stopped around each test. A
// test that closes the device therefore has to open it again before it ends, or the tests after it
// find the interface closed.
class BassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kNullAudio);
        g_Dir = vtxtest::MakeTempDir("bass");
        g_LogPath = g_Dir + "/game.log";
        ASSERT_EQ(1, bass_enum_devices());
        ASSERT_EQ(1, BASS_Init(1, 44100, 0, nullptr, nullptr));
        ASSERT_TRUE(bass_test::MakeOgg(g_Dir + "/mono.ogg", 22050, 1, 0.3));
        ASSERT_TRUE(bass_test::MakeOgg(g_Dir + "/six.ogg", 44100, 6, 0.3));
        ASSERT_TRUE(bass_test::MakeOgg(g_Dir + "/short.ogg", 44100, 2, 0.1));
        // Zero seconds takes MakeOgg's other branch and gives a valid file without samples, which
        // LoopingStreamWithoutSamplesEnds needs.
        ASSERT_TRUE(bass_test::MakeOgg(g_Dir + "/empty.ogg", 44100, 1, 0));
    }
    static void TearDownTestSuite() {
        BASS_Free();
        vtxtest::RemoveTree(g_Dir);
    }
    // The two volumes belong to the interface and not to a channel, so they outlast a test:
    // GlobalVolumesLimitAndApplyByKind leaves them at 50 and 60. Tests that look for text missing
    // from the log also count on StartLog beginning a fresh one.
    void SetUp() override {
        ASSERT_EQ(1, StartLog(g_LogPath.c_str(), 2));
        BASS_SetConfig(BASS_CONFIG_SAMPLE_VOLUME, 100);
        BASS_SetConfig(BASS_CONFIG_STREAM_VOLUME, 100);
    }
    // Channels that a test left behind, such as its streams, are stopped here, before the log
    // closes, so that any message about them still lands in that test's log.
    void TearDown() override {
        BASS_Stop();
        StopLog();
    }
    static std::string LogText() { return vtxtest::ReadFile(g_LogPath); }

    // Returns the handle, or 0 when the interface refuses, and leaves freeing to the caller. The
    // WAV image is a local that dies on return, so the sample must not depend on it afterwards.
    // The default half second is 11025 frames, or 22094 bytes with the header.
    static HSAMPLE LoadTone(double seconds = 0.5) {
        const std::string wav = bass_test::MakeWav(22050, 1, seconds, 440, 0.5);
        return BASS_SampleLoad(1, wav.data(), 0, static_cast<uint32_t>(wav.size()), 6,
                               BASS_FLAG_SAMPLE_GAME);
    }
};

TEST_F(BassTest, DeviceListStartsWithNosoundAndEndsWithAnError) {
    ASSERT_STREQ("nosound", BASS_GetDeviceDescription(0));
    EXPECT_EQ(BASS_ERR_NONE, BASS_ErrorGetCode());
    // Index 0 is the nosound entry, so the walk starts at 1 and stops at the first index without a
    // name. With names at 0 and 1 it ends with n at 2. The error check below reads the code left
    // by that last, failing call.
    int n = 1;
    while (BASS_GetDeviceDescription(n))
        ++n;
    EXPECT_GE(n, 2) << "the null backend names one device";
    EXPECT_EQ(BASS_ERR_DEVICE_INDEX, BASS_ErrorGetCode());
    EXPECT_EQ(nullptr, BASS_GetDeviceDescription(-1));
}

TEST_F(BassTest, ClosedInterfaceRefusesCallsAndOpensAgain) {
    // Both handles are taken while the interface is open, so that the refusals below come from the
    // closed interface and not from handles that were bad to begin with.
    HSAMPLE sample = LoadTone();
    ASSERT_NE(0u, sample);
    HCHANNEL channel = BASS_SampleGetChannel(sample, 0);
    ASSERT_NE(0u, channel);
    ASSERT_EQ(1, bass_close_device());

    const std::string wav = bass_test::MakeWav(22050, 1, 0.1, 440, 0.5);
    // Each call is brought to uint32_t, so one comparison with 0 covers both the functions that
    // return a handle and those that return a success flag.
    struct Case {
        const char* what;
        std::function<uint32_t()> call;
    } cases[] = {
        {"SampleLoad",
         [&] {
             return BASS_SampleLoad(1, wav.data(), 0, static_cast<uint32_t>(wav.size()), 1, 0);
         }},
        {"SampleGetChannel", [&] { return BASS_SampleGetChannel(sample, 0); }},
        {"SampleFree", [&] { return static_cast<uint32_t>(BASS_SampleFree(sample)); }},
        {"ChannelPlay", [&] { return static_cast<uint32_t>(BASS_ChannelPlay(channel, 1)); }},
        {"Start", [] { return static_cast<uint32_t>(BASS_Start()); }},
        {"Stop", [] { return static_cast<uint32_t>(BASS_Stop()); }},
        {"StreamCreateFile",
         [] { return BASS_StreamCreateFile(0, (g_Dir + "/mono.ogg").c_str(), 0, 0, 0); }},
    };
    // The error code has to be read straight after its call, since the next call may replace it.
    for (const Case& c : cases) {
        EXPECT_EQ(0u, c.call()) << c.what;
        EXPECT_EQ(BASS_ERR_NOT_INIT, BASS_ErrorGetCode()) << c.what;
    }
    // Asking for the state is the exception among these calls: on a closed interface it answers
    // stopped and reports no error.
    EXPECT_EQ(BASS_STATE_STOPPED, BASS_ChannelIsActive(channel));
    EXPECT_EQ(BASS_ERR_NONE, BASS_ErrorGetCode());

    // Device 0, the nosound entry, cannot be opened. The interface stays closed after this, which
    // leaves the next start-up a real one.
    EXPECT_EQ(0, BASS_Init(0, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ERR_NO_DEVICE, BASS_ErrorGetCode());
    // A second start-up works: closing ended the loader library as well.
    ASSERT_EQ(1, BASS_Init(1, 44100, 0, nullptr, nullptr));
    // Starting an interface that is already open, here with device -1, succeeds too and leaves it
    // able to load samples.
    ASSERT_EQ(1, BASS_Init(-1, 44100, 0, nullptr, nullptr));
    EXPECT_NE(0u, LoadTone());
    EXPECT_NE(std::string::npos, LogText().find("sources"));
}

// ALUT that will not start (here: it is started already, by another user)
// leaves the interface without sound; the warning reads as it always has,
// and ALUT's own reason follows on a line of its own.
TEST_F(BassTest, AlutThatWillNotStartLeavesNoSound) {
    // The suite's own device must be closed first, because it holds ALUT itself and
    // alutInitWithoutContext fails when ALUT is already running.
    ASSERT_EQ(1, bass_close_device());
    ASSERT_EQ(AL_TRUE, alutInitWithoutContext(nullptr, nullptr));
    EXPECT_EQ(0, BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ERR_NO_DEVICE, BASS_ErrorGetCode());
    EXPECT_EQ(0u, LoadTone());
    // ALUT has to be given back before BASS_Init can start it again further down.
    alutExit();
    const std::string log = LogText();
    // Both lines are searched for as one string, so the check also fails if their order changes or
    // anything is logged between them.
    EXPECT_NE(std::string::npos,
              log.find("- OpenAL warning: Can't initialize ALUT, using nosound.\n"
                       "- OpenAL warning: ALUT's reason: "))
        << log;
    // Opens the device again for the remaining tests of the suite.
    ASSERT_EQ(1, BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_NE(0u, LoadTone());
}

// Each bad image must give handle 0 and its own error code. The byte offsets patched here follow
// the 44-byte header that MakeWav writes: format chunk size at 16, data size at 40, samples from
// 44.
TEST_F(BassTest, SampleLoadFailures) {
    const std::string wav = bass_test::MakeWav(22050, 1, 0.1, 440, 0.5);
    const std::string junk = "this is no sound file at all";
    // Damaged images whose chunk sizes point past their end: each is copied to
    // a buffer of its exact length so that an over-read shows.
    std::string longData = wav;
    // This is the low byte of the data size. The 0.1 s tone has 2205 frames or 4410 bytes, 0x113A;
    // with the low byte at 0x7F the chunk claims 0x117F, 4479 bytes, which is 69 more than the
    // image holds.
    longData[40] = '\x7f';
    std::string longFormat = wav;
    // The second byte of the format chunk size turns 16 into 0x7F10, or 32528, far past the 4454
    // bytes of the whole image.
    longFormat[17] = '\x7f';
    std::string shortFormat = wav;
    // A size of 14 instead of 16 leaves the last two bytes, the bits per sample, outside the
    // format chunk.
    shortFormat[16] = 14;
    // Cuts out bytes 12 to 35, the complete format chunk, so that the data chunk follows directly
    // on the WAVE mark.
    std::string noFormat = wav.substr(0, 12) + wav.substr(36);
    // A bare 24-byte AU header. Its fields are big-endian, so each small value goes into the last
    // byte of its field: byte 7 holds the header length 24, and bytes 18 and 19 hold the rate,
    // 0x5622 or 22050.
    std::string au = ".snd";
    bass_test::Put32(au, 0);
    au.resize(24, '\0');
    au[7] = 24;
    au[11] = 100; // 100 data bytes claimed, none there
    au[15] = 3;
    au[18] = 0x56;
    au[19] = 0x22;
    au[23] = 1;
    // Thirty bytes end inside the format chunk, whose body runs from 20 to 35. The other image
    // stops after its first four bytes.
    const std::string cut30 = wav.substr(0, 30), riff = "RIFF";
    // The length stands apart from the data so that a row can pass less than the string holds,
    // down to 0. It must not be larger than the string, because the loop copies that many
    // characters from it.
    struct Case {
        int mem;
        const std::string* data;
        uint32_t length;
        int error;
    } cases[] = {
        {0, &wav, static_cast<uint32_t>(wav.size()), BASS_ERR_NOT_MEMORY},
        {1, &junk, static_cast<uint32_t>(junk.size()), BASS_ERR_BAD_DATA},
        {1, &wav, 0, BASS_ERR_BAD_DATA},
        {1, &cut30, 30, BASS_ERR_BAD_DATA},
        {1, &riff, 4, BASS_ERR_BAD_DATA},
        {1, &longData, static_cast<uint32_t>(wav.size()), BASS_ERR_BAD_DATA},
        {1, &longFormat, static_cast<uint32_t>(wav.size()), BASS_ERR_BAD_DATA},
        {1, &shortFormat, static_cast<uint32_t>(wav.size()), BASS_ERR_BAD_DATA},
        {1, &noFormat, static_cast<uint32_t>(noFormat.size()), BASS_ERR_BAD_DATA},
        {1, &au, 24, BASS_ERR_BAD_DATA},
    };
    for (const Case& c : cases) {
        std::vector<char> exact(c.data->begin(), c.data->begin() + c.length);
        EXPECT_EQ(0u, BASS_SampleLoad(c.mem, exact.data(), 0, c.length, 1, 0));
        EXPECT_EQ(c.error, BASS_ErrorGetCode()) << "mem " << c.mem << " length " << c.length;
    }
    // The check lets a whole image through.
    HSAMPLE whole = BASS_SampleLoad(1, wav.data(), 0, static_cast<uint32_t>(wav.size()), 1, 0);
    EXPECT_NE(0u, whole);
    BASS_SampleFree(whole);
    // The 28 bytes are the length of the junk text, so changing that text means changing this
    // number.
    EXPECT_NE(std::string::npos,
              LogText().find("unable to create sample from memory buffer (28 bytes)"));
}

// A handle must stop working once its object is freed, even when the same slot is in use again.
// Samples are tried first, then channels, then handle 0.
TEST_F(BassTest, StaleAndZeroHandlesAreRefused) {
    HSAMPLE first = LoadTone();
    ASSERT_NE(0u, first);
    ASSERT_EQ(1, BASS_SampleFree(first));
    HSAMPLE second = LoadTone();
    ASSERT_NE(0u, second);
    // The low 16 bits of a handle name the slot, and the bits above them differ from one use of
    // the slot to the next. That difference is what lets the old handle be told from the new one.
    EXPECT_EQ(first & 0xFFFFu, second & 0xFFFFu) << "the freed slot is given out again";
    EXPECT_NE(first, second);

    EXPECT_EQ(0, BASS_SampleFree(first));
    EXPECT_EQ(BASS_ERR_HANDLE, BASS_ErrorGetCode());
    EXPECT_EQ(0u, BASS_SampleGetChannel(first, 0));
    EXPECT_EQ(BASS_ERR_HANDLE, BASS_ErrorGetCode());

    HCHANNEL channel = BASS_SampleGetChannel(second, 0);
    ASSERT_NE(0u, channel);
    // Stopping a channel also frees it, which is why the old handle is refused below while the new
    // one is live.
    ASSERT_EQ(1, BASS_ChannelStop(channel));
    HCHANNEL again = BASS_SampleGetChannel(second, 0);
    ASSERT_NE(0u, again);
    EXPECT_NE(channel, again);
    EXPECT_EQ(0, BASS_ChannelStop(channel));
    EXPECT_EQ(BASS_ERR_HANDLE, BASS_ErrorGetCode());

    // The unary plus turns each lambda into a plain function pointer. Without it the four have
    // different types and cannot share one initializer list.
    for (auto call : {+[] { return BASS_ChannelStop(0); }, +[] { return BASS_SampleFree(0); },
                      +[] { return BASS_ChannelSetAttributes(0, -1, 50, 0); },
                      +[] { return BASS_ChannelPlay(0, 0); }}) {
        EXPECT_EQ(0, call());
        EXPECT_EQ(BASS_ERR_HANDLE, BASS_ErrorGetCode());
    }
    BASS_SampleFree(second);
}

TEST_F(BassTest, AttributesReachTheSourceAndReadBack) {
    HSAMPLE sample = LoadTone();
    HCHANNEL channel = BASS_SampleGetChannel(sample, 0);
    ASSERT_NE(0u, channel);
    // The lookup gives the internal channel object, through which the test can ask OpenAL itself
    // what arrived at the source.
    BassChannel* c = bass_lookup_channel(channel);
    ASSERT_NE(nullptr, c);
    ASSERT_NE(0u, c->source);

    // The rows run on one channel that is not reset between them, so each expectation includes
    // what earlier rows left and their order matters. A frequency of -1 or 0, a volume of -1 and a
    // pan outside -100 to 100 keep the old value: the last row sets only the volume and still
    // expects 44100 and pan 50 from the row before.
    struct Case {
        int freq, volume, pan;
        int expFreq, expVolume, expPan;
        float x, z;
    } cases[] = {
        {22050, 50, -100, 22050, 50, -100, -1.0f, 0.0f},
        {-1, -1, -101, 22050, 50, -100, -1.0f, 0.0f}, // nothing changes
        {88200, 100, 0, 88200, 100, 0, 0.0f, -1.0f},
        {0, 25, 100, 88200, 25, 100, 1.0f, 0.0f},
        {44100, 0, 50, 44100, 0, 50, static_cast<float>(cos(M_PI / 4)),
         static_cast<float>(-sin(M_PI / 4))},
        {-1, 70, 101, 44100, 70, 50, static_cast<float>(cos(M_PI / 4)),
         static_cast<float>(-sin(M_PI / 4))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.freq << " " << k.volume << " " << k.pan);
        ASSERT_EQ(1, BASS_ChannelSetAttributes(channel, k.freq, k.volume, k.pan));
        int freq = 0, volume = 0, pan = 0;
        ASSERT_EQ(1, BASS_ChannelGetAttributes(channel, &freq, &volume, &pan));
        EXPECT_EQ(k.expFreq, freq);
        EXPECT_EQ(k.expVolume, volume);
        EXPECT_EQ(k.expPan, pan);
        ALfloat pitch = 0, gain = 0, x = 0, y = 0, z = 0;
        alGetSourcef(c->source, AL_PITCH, &pitch);
        alGetSourcef(c->source, AL_GAIN, &gain);
        alGetSource3f(c->source, AL_POSITION, &x, &y, &z);
        // Pitch is relative to 44100 and not to the 22050 Hz of the loaded tone, so 22050 gives
        // 0.5 and 88200 gives 2.
        EXPECT_NEAR(k.expFreq / 44100.0, pitch, 1e-4);
        EXPECT_NEAR(k.expVolume / 100.0, gain, 1e-4);
        // Pan places the source on a half circle in front of the listener, at angle (100 - pan) /
        // 200 of pi. Pan 100 gives x 1, pan 0 gives z -1, and pan 50 gives pi / 4 with x about
        // 0.71 and z about -0.71.
        EXPECT_NEAR(k.x, x, 1e-4);
        EXPECT_NEAR(0.0f, y, 1e-4);
        EXPECT_NEAR(k.z, z, 1e-4);
    }
    // A caller may pass null for values it does not want.
    EXPECT_EQ(1, BASS_ChannelGetAttributes(channel, nullptr, nullptr, nullptr));
    BASS_SampleFree(sample);
}

TEST_F(BassTest, GlobalVolumesLimitAndApplyByKind) {
    // The result is what BASS_SetConfig returns. Volumes are capped at 100, and -1 arrives as a
    // huge unsigned number and so is capped too. The switch turns 7 into 1, and an unknown option
    // hands its value back unchanged.
    struct Case {
        uint32_t option, value, result;
    } cases[] = {
        {BASS_CONFIG_SAMPLE_VOLUME, 150, 100},
        {BASS_CONFIG_SAMPLE_VOLUME, static_cast<uint32_t>(-1), 100},
        {BASS_CONFIG_STREAM_VOLUME, 30, 30},
        {BASS_CONFIG_SWITCH, 0, 0},
        {BASS_CONFIG_SWITCH, 7, 1},
        {99, 42, 42},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.result, BASS_SetConfig(k.option, k.value)) << k.option << " " << k.value;
    EXPECT_NE(std::string::npos,
              LogText().find("OpenAL stub: BASS_SetConfig( 99, 42 ) - option 99 not implemented"));

    // From here the settings left by the table count: sample volume 100 and stream volume 30.
    HSAMPLE sample = LoadTone();
    HCHANNEL effect = BASS_SampleGetChannel(sample, 0);
    HSTREAM music = BASS_StreamCreateFile(0, (g_Dir + "/mono.ogg").c_str(), 0, 0, 0);
    ASSERT_NE(0u, effect);
    ASSERT_NE(0u, music);
    ASSERT_EQ(1, BASS_ChannelSetAttributes(effect, -1, 80, -101));
    // The start value of -1 is no possible gain, so a query that fails cannot pass for a right
    // answer.
    auto gainOf = [](uint32_t h) {
        ALfloat g = -1;
        alGetSourcef(bass_lookup_channel(h)->source, AL_GAIN, &g);
        return g;
    };
    EXPECT_NEAR(0.30, gainOf(music), 1e-4) << "created with the stream volume";
    BASS_SetConfig(BASS_CONFIG_SAMPLE_VOLUME, 50);
    // The global volume multiplies the channel's own: 80 percent of 50 percent is 0.40. The stream
    // still has its own volume at 100, so its gain equals the stream setting.
    EXPECT_NEAR(0.40, gainOf(effect), 1e-4);
    EXPECT_NEAR(0.30, gainOf(music), 1e-4) << "option 4 leaves streams alone";
    BASS_SetConfig(BASS_CONFIG_STREAM_VOLUME, 60);
    EXPECT_NEAR(0.40, gainOf(effect), 1e-4) << "option 5 leaves samples alone";
    EXPECT_NEAR(0.60, gainOf(music), 1e-4);
    BASS_SampleFree(sample);
}

// With every slot taken, the test goes through the order in which allocation makes room: a stopped
// channel, then the oldest sample channel, and no stream at all.
TEST_F(BassTest, ChannelStealingPrefersStoppedThenOldestSampleChannel) {
    HSAMPLE sample = LoadTone(2.0);
    uint32_t channels[BASS_MAX_CHANNELS];
    int n = 0;
    for (; n < BASS_MAX_CHANNELS; ++n) {
        channels[n] = BASS_SampleGetChannel(sample, 0);
        if (!channels[n])
            break;
        // Looping keeps all these channels playing however long the test takes, so none of them
        // becomes a stopped candidate by itself.
        BASS_ChannelSetFlags(channels[n], BASS_FLAG_LOOP);
        ASSERT_EQ(1, BASS_ChannelPlay(channels[n], 0));
        bass_lookup_channel(channels[n])->startTime = 1000 + n;
    }
    ASSERT_EQ(BASS_MAX_CHANNELS, n);

    // A stale sample handle is refused before any live channel is freed.
    HSAMPLE stale = LoadTone();
    ASSERT_EQ(1, BASS_SampleFree(stale));
    uint32_t live[BASS_MAX_CHANNELS];
    EXPECT_EQ(0u, BASS_SampleGetChannel(stale, 0));
    EXPECT_EQ(BASS_ERR_HANDLE, BASS_ErrorGetCode());
    // The count is still at its maximum, so the refused call gave up nothing.
    EXPECT_EQ(BASS_MAX_CHANNELS, bass_get_channels(live, BASS_MAX_CHANNELS));

    // The oldest start time goes first, whatever its slot.
    bass_lookup_channel(channels[5])->startTime = 10;
    // Slot 5, now with start time 10, is older than slot 0 with 1000. Equal low 16 bits show that
    // the new channel took over just that slot, and the old handle now reads as stopped.
    uint32_t extra = BASS_SampleGetChannel(sample, 0);
    ASSERT_NE(0u, extra);
    EXPECT_EQ(channels[5] & 0xFFFFu, extra & 0xFFFFu);
    EXPECT_EQ(BASS_STATE_STOPPED, BASS_ChannelIsActive(channels[5]));
    EXPECT_EQ(BASS_STATE_PLAYING, BASS_ChannelIsActive(channels[0]));
    channels[5] = extra;
    // The new channel gets a later time than slot 0, so that slot 5 is no longer the oldest.
    bass_lookup_channel(extra)->startTime = 5000;

    // A stopped channel is freed before any playing one is taken.
    alSourceStop(bass_lookup_channel(channels[20])->source);
    // The source was stopped through OpenAL because BASS_ChannelStop would have freed the slot at
    // once. The new channel in slot 5 was never played and yet is left alone.
    extra = BASS_SampleGetChannel(sample, 0);
    ASSERT_NE(0u, extra);
    EXPECT_EQ(channels[20] & 0xFFFFu, extra & 0xFFFFu);
    EXPECT_EQ(BASS_STATE_PLAYING, BASS_ChannelIsActive(channels[0]));

    // Streams are never taken.
    ASSERT_EQ(1, BASS_Stop());
    // BASS_Stop has freed all the channels, so streams can fill every slot. The loop ends at the
    // first handle of 0 or when the maximum is reached, and the count below tells which.
    int streams = 0;
    while (streams < BASS_MAX_CHANNELS &&
           BASS_StreamCreateFile(0, (g_Dir + "/short.ogg").c_str(), 0, 0, 0))
        ++streams;
    EXPECT_EQ(BASS_MAX_CHANNELS, streams);
    // The sample itself outlived BASS_Stop, so the failure is the lack of a channel and not a bad
    // handle.
    EXPECT_EQ(0u, BASS_SampleGetChannel(sample, 0));
    EXPECT_EQ(BASS_ERR_NO_CHANNEL, BASS_ErrorGetCode());

    EXPECT_NE(std::string::npos,
              LogText().find("allocate_channel() - no free channel is available"));
    BASS_SampleFree(sample);
}

TEST_F(BassTest, PlayStatesFollowRestart) {
    // At 22050 Hz this gives 1102 frames, about 50 ms. That is short enough to wait for, but the
    // playing checks right after each start must run within that time.
    HSAMPLE sample = LoadTone(0.05);
    HCHANNEL channel = BASS_SampleGetChannel(sample, 0);
    ASSERT_NE(0u, channel);
    EXPECT_EQ(BASS_STATE_STOPPED, BASS_ChannelIsActive(channel)) << "initial until played";
    ASSERT_EQ(1, BASS_ChannelPlay(channel, 0));
    EXPECT_EQ(BASS_STATE_PLAYING, BASS_ChannelIsActive(channel));
    ASSERT_EQ(1, BASS_ChannelPause(channel));
    EXPECT_EQ(BASS_STATE_PAUSED, BASS_ChannelIsActive(channel));
    // BASS_Start resumes a channel that was paused on its own.
    ASSERT_EQ(1, BASS_Start());
    EXPECT_EQ(BASS_STATE_PLAYING, BASS_ChannelIsActive(channel));
    // No pump is passed, because a sample plays to its end without bass_update.
    ASSERT_TRUE(bass_test::WaitFor(
        [&] { return BASS_ChannelIsActive(channel) == BASS_STATE_STOPPED; }, 2000));

    // The call reports success although nothing starts to sound.
    ASSERT_EQ(1, BASS_ChannelPlay(channel, 0));
    EXPECT_EQ(BASS_STATE_STOPPED, BASS_ChannelIsActive(channel))
        << "a stopped channel needs a restart";
    ASSERT_EQ(1, BASS_ChannelPlay(channel, 1));
    EXPECT_EQ(BASS_STATE_PLAYING, BASS_ChannelIsActive(channel));

    // The pause for the whole interface reaches this channel, and pausing it once more succeeds
    // and leaves it paused.
    ASSERT_EQ(1, BASS_Pause());
    EXPECT_EQ(BASS_STATE_PAUSED, BASS_ChannelIsActive(channel));
    ASSERT_EQ(1, BASS_ChannelPause(channel));
    EXPECT_EQ(BASS_STATE_PAUSED, BASS_ChannelIsActive(channel));
    BASS_SampleFree(sample);
}

TEST_F(BassTest, FreeingASampleFreesItsChannelsAndBuffer) {
    HSAMPLE sample = LoadTone(1.0);
    // The buffer and source names are noted while their owners exist, since OpenAL is asked about
    // them after the handles have gone stale.
    ALuint buffer = bass_lookup_sample(sample)->buffer;
    HCHANNEL a = BASS_SampleGetChannel(sample, 0);
    HCHANNEL b = BASS_SampleGetChannel(sample, 0);
    ASSERT_TRUE(a && b);
    ALuint sourceA = bass_lookup_channel(a)->source;
    BASS_ChannelPlay(a, 0);
    BASS_ChannelPlay(b, 0);

    // Stopping a sample frees its channels along with their sources but keeps the sample, so new
    // channels can still be taken from it below.
    ASSERT_EQ(1, BASS_SampleStop(sample));
    EXPECT_EQ(0, BASS_ChannelStop(a)) << "stopping a sample frees its channels";
    EXPECT_EQ(AL_FALSE, alIsSource(sourceA));
    EXPECT_NE(nullptr, bass_lookup_sample(sample));

    a = BASS_SampleGetChannel(sample, 0);
    BASS_ChannelPlay(a, 0);
    uint32_t live[BASS_MAX_CHANNELS];
    // Exactly one live channel also proves that b went away with the stop above.
    ASSERT_EQ(1, bass_get_channels(live, BASS_MAX_CHANNELS));
    // The channel is still playing here. OpenAL refuses to delete a buffer that is attached to a
    // source, so the sources have to go before the buffer, and the error check below would catch
    // the wrong order.
    ASSERT_EQ(1, BASS_SampleFree(sample));
    EXPECT_EQ(0, bass_get_channels(live, BASS_MAX_CHANNELS));
    EXPECT_EQ(AL_FALSE, alIsBuffer(buffer)) << "the buffer is not left attached to a source";
    EXPECT_EQ(AL_NO_ERROR, alGetError());
    EXPECT_EQ(0, BASS_SampleStop(sample));
    EXPECT_NE(std::string::npos, LogText().find("BASS_SampleStop( 0x"));
}

TEST_F(BassTest, SetFlagsTogglesLoopingAndWarnsOfOtherBits) {
    HSAMPLE sample = LoadTone();
    HCHANNEL channel = BASS_SampleGetChannel(sample, 0);
    ALuint source = bass_lookup_channel(channel)->source;
    ALint looping = -1;
    // Every call sets the whole state and does not add to it: the later one passes 0x100 without
    // the loop bit, which switches looping off, and the unknown bit is only logged.
    ASSERT_EQ(1, BASS_ChannelSetFlags(channel, BASS_FLAG_LOOP));
    alGetSourcei(source, AL_LOOPING, &looping);
    EXPECT_EQ(AL_TRUE, looping);
    ASSERT_EQ(1, BASS_ChannelSetFlags(channel, 0x100));
    alGetSourcei(source, AL_LOOPING, &looping);
    EXPECT_EQ(AL_FALSE, looping);
    EXPECT_NE(std::string::npos, LogText().find("- subflags 0x00000100 ignored"));
    BassChannelInfo info = {0};
    ASSERT_EQ(1, BASS_ChannelGetInfo(channel, &info));
    // The channel reports 44100 although the tone was made at 22050 Hz.
    EXPECT_EQ(44100u, info.freq);
    EXPECT_EQ(0u, BASS_ChannelGetPosition(channel));
    BASS_SampleFree(sample);
}

TEST_F(BassTest, StreamCreationChecksItsArguments) {
    const std::string mono = g_Dir + "/mono.ogg";
    EXPECT_EQ(0u, BASS_StreamCreateFile(1, mono.c_str(), 0, 0, 0));
    EXPECT_EQ(BASS_ERR_NO_SLOT, BASS_ErrorGetCode());

    // The two offsets taken from the real size, one exactly at the end of the file and one 10
    // bytes past it, are both refused. The log serves as a file that exists but holds no Vorbis
    // data.
    const long size = static_cast<long>(vtxtest::ReadFile(mono).size());
    struct Case {
        std::string file;
        uint32_t offset;
        const char* message;
    } cases[] = {
        {g_Dir + "/missing.ogg", 0, "create_vorbis_from_file() - can't open '"},
        {mono, static_cast<uint32_t>(size), "read offset"},
        {mono, static_cast<uint32_t>(size + 10), "behind file '"},
        {g_Dir + "/game.log", 0, "as vorbis file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(0u, BASS_StreamCreateFile(0, c.file.c_str(), c.offset, 0, 0)) << c.file;
        // A failed creation leaves no error code, so the zero handle and the log are the only
        // signs of it.
        EXPECT_EQ(BASS_ERR_NONE, BASS_ErrorGetCode());
        EXPECT_NE(std::string::npos, LogText().find(c.message)) << c.message;
    }
    EXPECT_NE(std::string::npos, LogText().find("BASS_StreamCreateFile() - can't load '"));

    // The quiet stream must come first. The log grows through the test, and once the second stream
    // has written its subflags line the absence check could no longer hold.
    HSTREAM quiet =
        BASS_StreamCreateFile(0, mono.c_str(), 0, 0, BASS_FLAG_LOOP | BASS_FLAG_STREAM_QUIET);
    ASSERT_NE(0u, quiet);
    EXPECT_EQ(std::string::npos, LogText().find("subflags"));
    EXPECT_TRUE(bass_lookup_channel(quiet)->is_stream());
    HSTREAM loud = BASS_StreamCreateFile(0, mono.c_str(), 0, 0, BASS_FLAG_LOOP | 0x10000);
    ASSERT_NE(0u, loud);
    EXPECT_NE(std::string::npos,
              LogText().find("BASS_StreamCreateFile() - subflags 0x00010000 ignored"));
    EXPECT_NE(std::string::npos, LogText().find("channels         1"));
    EXPECT_EQ(1, BASS_StreamFree(quiet));
    // The first free made the handle stale, so the second one reports failure.
    EXPECT_EQ(0, BASS_StreamFree(quiet));
}

TEST_F(BassTest, StreamsEndOrLoopOnTheirOwn) {
    HSTREAM once = BASS_StreamCreateFile(0, (g_Dir + "/short.ogg").c_str(), 0, 0, 0);
    HSTREAM looped = BASS_StreamCreateFile(0, (g_Dir + "/short.ogg").c_str(), 0, 0, BASS_FLAG_LOOP);
    ASSERT_TRUE(once && looped);
    EXPECT_EQ(BASS_STATE_STOPPED, BASS_ChannelIsActive(once)) << "initial until played";
    ASSERT_EQ(1, BASS_ChannelPlay(once, 0));
    ASSERT_EQ(1, BASS_ChannelPlay(looped, 0));
    EXPECT_EQ(BASS_STATE_PLAYING, BASS_ChannelIsActive(once));
    // Streams need bass_update to run regularly, as it refills the queue and lets the end be
    // noticed. WaitFor therefore calls it before each look at the state.
    ASSERT_TRUE(bass_test::WaitFor([&] { return BASS_ChannelIsActive(once) == BASS_STATE_STOPPED; },
                                   2000, [] { bass_update(); }));
    // Ten times the file's length later the looping one still plays.
    bass_test::WaitFor([] { return false; }, 1000, [] { bass_update(); });
    EXPECT_EQ(BASS_STATE_PLAYING, BASS_ChannelIsActive(looped));
    ASSERT_EQ(1, BASS_ChannelPause(looped));
    EXPECT_EQ(BASS_STATE_PAUSED, BASS_ChannelIsActive(looped));
    // Playing without restart is enough to resume a paused stream, unlike the finished one below,
    // which is played with restart.
    ASSERT_EQ(1, BASS_ChannelPlay(looped, 0));
    EXPECT_EQ(BASS_STATE_PLAYING, BASS_ChannelIsActive(looped));

    // Played again with restart, the finished stream starts over.
    ASSERT_EQ(1, BASS_ChannelPlay(once, 1));
    EXPECT_EQ(BASS_STATE_PLAYING, BASS_ChannelIsActive(once));
    EXPECT_EQ(std::string::npos, LogText().find("will leak"));
}

TEST_F(BassTest, StreamsStarveWhenNotPumpedAndRecover) {
    HSTREAM stream = BASS_StreamCreateFile(0, (g_Dir + "/short.ogg").c_str(), 0, 0, BASS_FLAG_LOOP);
    ASSERT_NE(0u, stream);
    ASSERT_EQ(1, BASS_ChannelPlay(stream, 0));
    // The source is watched through OpenAL and bass_update is left out of the wait, because a
    // single update would refill the queue. Five chunks last about 1.85 s, well inside the 3 s
    // limit.
    ALuint source = bass_lookup_channel(stream)->source;
    ALint state = 0;
    // At most five chunks of about 0.37 s are queued; wait for them to run out.
    ASSERT_TRUE(bass_test::WaitFor(
        [&] {
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            return state == AL_STOPPED;
        },
        3000));
    // One update must both log the gap and set the source playing again.
    bass_update();
    EXPECT_NE(std::string::npos, LogText().find("starved out"));
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(AL_PLAYING, state);
}

TEST_F(BassTest, ChunksConvertChannelsAndFillLoops) {
    // The smallest size is bytes per sample times channels times a frame count just below the real
    // one: 0.3 s at 22050 Hz is 6615 frames, checked as 6000, and at 44100 Hz 13230, checked as
    // 13000.
    struct Case {
        const char* file;
        bool stereo, loop;
        ALint channels, freq;
        ALint minSize;
    } cases[] = {
        {"mono.ogg", true, false, 2, 22050, 2 * 2 * 6000},
        {"six.ogg", true, false, 2, 44100, 2 * 2 * 13000},
        {"six.ogg", false, false, 1, 44100, 2 * 13000},
        // Shorter than a chunk: a looping stream fills it with several passes.
        {"short.ogg", true, true, 2, 44100, BassSample::kChunkBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new sample per row makes each read begin at the start of its file.
        BassSample sample;
        ASSERT_TRUE(sample.create_vorbis_from_file((g_Dir + "/" + c.file).c_str(), 0, 0));
        // Set against what the looping row expects, so that row passes only if read_chunk clears
        // it.
        bool atEnd = true;
        ALuint buffer = sample.read_chunk(&atEnd, BassSample::kChunkBytes, c.stereo, c.loop);
        ASSERT_NE(0u, buffer);
        ALint channels = 0, freq = 0, size = 0;
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        alGetBufferi(buffer, AL_FREQUENCY, &freq);
        alGetBufferi(buffer, AL_SIZE, &size);
        EXPECT_EQ(c.channels, channels);
        EXPECT_EQ(c.freq, freq);
        EXPECT_GE(size, c.minSize);
        // A chunk may run past its nominal size, but by less than the slack.
        EXPECT_LT(size, BassSample::kChunkBytes + BassSample::kChunkSlack);
        EXPECT_EQ(!c.loop, atEnd);
        // The buffer from read_chunk belongs to the caller.
        alDeleteBuffers(1, &buffer);
    }
}

// Looping means starting over at the end, and a file without samples would make that endless. A
// read that finds nothing has to report the end and return no buffer, and a stream on such a file
// counts as stopped even though playing it succeeds.
TEST_F(BassTest, LoopingStreamWithoutSamplesEnds) {
    BassSample sample;
    ASSERT_TRUE(sample.create_vorbis_from_file((g_Dir + "/empty.ogg").c_str(), 0, 0));
    bool atEnd = false;
    EXPECT_EQ(0u, sample.read_chunk(&atEnd, BassSample::kChunkBytes, true, true));
    EXPECT_TRUE(atEnd);

    HSTREAM stream = BASS_StreamCreateFile(0, (g_Dir + "/empty.ogg").c_str(), 0, 0, BASS_FLAG_LOOP);
    ASSERT_NE(0u, stream);
    ASSERT_EQ(1, BASS_ChannelPlay(stream, 0));
    EXPECT_EQ(BASS_STATE_STOPPED, BASS_ChannelIsActive(stream));
}

// Works on plain arrays, so it needs neither the fixture nor a device. Mono is doubled, stereo is
// averaged, six channels to stereo keep the first two, and six to mono take the mean of all: 21 /
// 6 is 3.5 and gives 3, while -3.5 gives -3, as halves are cut towards zero. The pair of 32767
// shows that the sum does not overflow 16 bits.
TEST(BassPcm, ConvertsChannelCounts) {
    const int16_t mono[] = {100, -200, 300};
    const int16_t stereo[] = {10, 20, -7, 8, 32767, 32767};
    const int16_t six[] = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6};
    struct Case {
        const int16_t* in;
        size_t frames;
        int inCh, outCh;
        std::vector<int16_t> out;
    } cases[] = {
        {mono, 3, 1, 2, {100, 100, -200, -200, 300, 300}},
        {stereo, 3, 2, 1, {15, 0, 32767}},
        {six, 2, 6, 2, {1, 2, -1, -2}},
        {six, 2, 6, 1, {3, -3}},
    };
    for (const Case& c : cases) {
        // Two output samples per frame is the largest result here. The returned count is in
        // samples and not frames, so three mono frames turned to stereo give 6, and the resize
        // drops the filler behind them.
        std::vector<int16_t> out(c.frames * 2 + 4, 0x5555);
        size_t n = bass_convert_pcm(c.in, c.frames, c.inCh, c.outCh, out.data());
        out.resize(n);
        EXPECT_EQ(c.out, out) << c.inCh << " -> " << c.outCh;
    }
}

TEST(BassMemoryCallbacks, ReadSeekTellClose) {
    BassSample sample;
    // The sample takes over this memory: closing releases it and clears the pointer, so the test
    // must not free it.
    sample.data = static_cast<unsigned char*>(malloc(10));
    for (int i = 0; i < 10; ++i)
        sample.data[i] = static_cast<unsigned char>(i);
    sample.dataLength = 10;
    unsigned char out[16] = {0};
    // Ten bytes hold three whole elements of 3 bytes, so 9 are read and the last byte stays unread
    // although five elements were asked for.
    EXPECT_EQ(3u, vorbis_mem_read(out, 3, 5, &sample)) << "whole elements only";
    EXPECT_EQ(9, sample.readPosition);
    EXPECT_EQ(9, vorbis_mem_tell(&sample));
    // Four back from the end of 10 is 6, and two further on is 8. The next read asks for five
    // bytes but gets only the last two, of which the first is 8.
    EXPECT_EQ(0, vorbis_mem_seek(&sample, -4, SEEK_END));
    EXPECT_EQ(6, vorbis_mem_tell(&sample));
    EXPECT_EQ(0, vorbis_mem_seek(&sample, 2, SEEK_CUR));
    EXPECT_EQ(2u, vorbis_mem_read(out, 1, 5, &sample));
    EXPECT_EQ(8, out[0]);
    // An unknown origin is refused.
    EXPECT_EQ(-1, vorbis_mem_seek(&sample, 0, 42));
    EXPECT_EQ(0, vorbis_mem_close(&sample));
    EXPECT_EQ(nullptr, sample.data) << "closed data is not freed again by the destructor";
    // Once closed, telling and seeking report -1 and reading returns 0, with no access to the
    // data.
    EXPECT_EQ(-1, vorbis_mem_tell(&sample));
    EXPECT_EQ(-1, vorbis_mem_seek(&sample, 0, SEEK_SET));
    EXPECT_EQ(0u, vorbis_mem_read(out, 1, 1, &sample));
}

} // namespace
