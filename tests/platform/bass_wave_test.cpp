// Real output of the audio interface: each case runs in a forked child whose
// OpenAL Soft writes its mix to a WAV file (wave backend), then the parent
// checks what came out. The parent itself never loads OpenAL's configuration.
#include "platform/bass.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <AL/al.h>

#include <functional>
#include <string>

#include "engine/log.h"
#include "tests/platform/bass_test_util.h"
#include "tests/support/test_env.h"

namespace {

// Plays sounds in forked children and judges the result by what was mixed or logged. A test hands
// InChild a body that drives the interface; the child sets OpenAL Soft's environment, starts the
// interface, runs the body and shuts down in order. Only the exit code comes back, so bodies
// return a different number for each step that fails. After that the parent reads the output or
// the logs, which are complete only once the child has ended.
double Now() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Every test has its own directory, so an output file cannot be left over from another test.
class BassWaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = vtxtest::MakeTempDir("bass_wave");
        out_ = dir_ + "/out.wav";
        conf_ = dir_ + "/alsoft.conf";
        // Stereo with 16-bit samples is what Output and the left and right comparisons expect.
        ASSERT_TRUE(vtxtest::WriteFile(
            conf_, "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                   "frequency=44100\nhrtf=false\n[wave]\nfile=" +
                       out_ + "\n"));
    }
    void TearDown() override { vtxtest::RemoveTree(dir_); }

    // Runs body in a child with the wave backend and the interface started;
    // the child's exit code is body's result (99: the interface did not start).
    int InChild(const std::function<int()>& body, const std::vector<std::string>& env = {}) {
        // Text still buffered at the fork would be copied into the child and written a second time
        // by its own flush.
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            setenv("ALSOFT_DRIVERS", "wave", 1);
            setenv("ALSOFT_CONF", conf_.c_str(), 1);
            // These come after the defaults above and so override them, as the shutdown test does
            // to swap the wave driver for the null one. Each entry needs an equals sign.
            for (const std::string& e : env) {
                const size_t eq = e.find('=');
                setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
            StartLog((dir_ + "/game.log").c_str(), 2);
            if (bass_enum_devices() != 1 || BASS_Init(1, 44100, 0, nullptr, nullptr) != 1)
                _exit(99);
            int code = body();
            BASS_Free();
            StopLog();
            fflush(nullptr); // OpenAL Soft's own log is a stdio stream
            // _exit skips the exit handlers and static destructors inherited from the parent,
            // which is also why the streams had to be flushed by hand.
            _exit(code);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal is told apart from a normal result: signal 11 gives 139.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    bass_test::WavData Output() {
        bass_test::WavData w;
        EXPECT_TRUE(bass_test::ReadWav(out_, &w)) << out_;
        EXPECT_EQ(2, w.channels);
        return w;
    }

    // The condition never holds, so this keeps the streams fed for the whole time.
    static void PumpFor(double seconds) {
        bass_test::WaitFor([] { return false; }, static_cast<int>(seconds * 1000),
                           [] { bass_update(); });
    }

    std::string dir_, out_, conf_;
};

TEST_F(BassWaveTest, SamplePanAndVolumeShapeTheOutput) {
    // The last row has volume 0 and must be silent on both sides in spite of its pan.
    struct Case {
        int pan, volume;
        bool left, right;
    } cases[] = {
        {-100, 100, true, false},
        {100, 100, false, true},
        {0, 100, true, true},
        {-100, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << " volume " << c.volume);
        const std::string wav = bass_test::MakeWav(22050, 1, 0.4, 440, 0.5);
        ASSERT_EQ(
            0, InChild([&] {
                HSAMPLE sample = BASS_SampleLoad(
                    1, wav.data(), 0, static_cast<uint32_t>(wav.size()), 6, BASS_FLAG_SAMPLE_GAME);
                HCHANNEL channel = BASS_SampleGetChannel(sample, 0);
                if (!channel)
                    return 1;
                BASS_ChannelSetAttributes(channel, -1, c.volume, c.pan);
                if (BASS_ChannelPlay(channel, 0) != 1)
                    return 2;
                // The body has to wait here, since freeing the sample would cut the tone short in
                // the output.
                if (!bass_test::WaitFor(
                        [&] { return BASS_ChannelIsActive(channel) == BASS_STATE_STOPPED; }, 3000))
                    return 3;
                return BASS_SampleFree(sample) == 1 ? 0 : 4;
            }));
        bass_test::WavData w = Output();
        const double left = bass_test::ChannelRms(w, 0);
        const double right = bass_test::ChannelRms(w, 1);
        // A 0.5 sine over 0.4 s gives an RMS near 3000 over a second of output.
        EXPECT_EQ(c.left, left > 500) << "left rms " << left;
        EXPECT_EQ(c.right, right > 500) << "right rms " << right;
        // Only the two rows panned fully to one side have a far side to check, and its limit of 30
        // is much stricter than the 500 used above.
        if (c.left != c.right) {
            const double quiet = c.left ? right : left;
            EXPECT_LT(quiet, 30) << "the far side stays near silent";
        }
    }
}

TEST_F(BassWaveTest, OggStreamPlaysToItsEndThroughTheQueue) {
    // 2.2 s is more than the five queued chunks (about 1.9 s), so the queue
    // must be refilled while it plays.
    const std::string ogg = dir_ + "/tune.ogg";
    ASSERT_TRUE(bass_test::MakeOgg(ogg, 44100, 2, 2.2));
    ASSERT_EQ(0, InChild([&] {
                  HSTREAM stream = BASS_StreamCreateFile(0, ogg.c_str(), 0, 0, 0);
                  if (!stream || BASS_ChannelPlay(stream, 0) != 1)
                      return 1;
                  const double start = Now();
                  // The wait stops only a hang; the sound's length is read from
                  // the output below.
                  if (!bass_test::WaitFor(
                          [&] { return BASS_ChannelIsActive(stream) == BASS_STATE_STOPPED; }, 60000,
                          [] { bass_update(); }))
                      return 2;
                  // The clock started just after the play call, and the file lasts 2.2 s, so an
                  // end before 2.0 s means that part of it was dropped.
                  if (Now() - start < 2.0) // it cannot end before it played
                      return 3;
                  return BASS_StreamFree(stream) == 1 ? 0 : 4;
              }));
    bass_test::WavData w = Output();
    const double sounding = bass_test::SoundingSeconds(w, 1000);
    EXPECT_GT(sounding, 2.0);
    EXPECT_LT(sounding, 2.5);
    // The length alone would not show a short gap, so the log must confirm that the queue never
    // ran dry.
    EXPECT_EQ(std::string::npos, vtxtest::ReadFile(dir_ + "/game.log").find("starved"));
}

TEST_F(BassWaveTest, LoopingOggStreamWraps) {
    const std::string ogg = dir_ + "/loop.ogg";
    ASSERT_TRUE(bass_test::MakeOgg(ogg, 44100, 1, 0.3));
    ASSERT_EQ(0, InChild([&] {
                  HSTREAM stream = BASS_StreamCreateFile(0, ogg.c_str(), 0, 0,
                                                         BASS_FLAG_LOOP | BASS_FLAG_STREAM_QUIET);
                  if (!stream || BASS_ChannelPlay(stream, 0) != 1)
                      return 1;
                  // 1.2 s is four times the length of the file, so the stream can only still be
                  // playing if it wrapped.
                  PumpFor(1.2);
                  if (BASS_ChannelIsActive(stream) != BASS_STATE_PLAYING)
                      return 2;
                  return BASS_StreamFree(stream) == 1 ? 0 : 3;
              }));
    bass_test::WavData w = Output();
    EXPECT_GT(bass_test::SoundingSeconds(w, 1000), 1.0) << "four passes of a 0.3 s file";
    // Mono streams play as stereo with both sides equal.
    EXPECT_NEAR(bass_test::ChannelRms(w, 0), bass_test::ChannelRms(w, 1), 50);
}

TEST_F(BassWaveTest, ShutdownLeavesNoErrorAndNoLeftoverObjects) {
    const std::string ogg = dir_ + "/loop.ogg";
    ASSERT_TRUE(bass_test::MakeOgg(ogg, 44100, 2, 0.3));
    const std::string alLog = dir_ + "/openal.log";
    const std::vector<std::string> env = {"ALSOFT_DRIVERS=null", "ALSOFT_LOGLEVEL=3",
                                          "ALSOFT_LOGFILE=" + alLog};
    const std::string wav = bass_test::MakeWav(22050, 1, 0.3, 440, 0.5);
    // Returns the body for InChild. The flag is captured by value because it is a parameter that
    // is gone once session returns, while the strings captured by reference live until the test
    // ends.
    auto session = [&](bool leak) {
        return [&, leak] {
            HSAMPLE sample =
                BASS_SampleLoad(1, wav.data(), 0, static_cast<uint32_t>(wav.size()), 6, 0);
            HSAMPLE kept =
                BASS_SampleLoad(1, wav.data(), 0, static_cast<uint32_t>(wav.size()), 6, 0);
            HSTREAM stream = BASS_StreamCreateFile(0, ogg.c_str(), 0, 0, BASS_FLAG_LOOP);
            if (!sample || !kept || !stream)
                return 1;
            BASS_ChannelPlay(BASS_SampleGetChannel(sample, 0), 0);
            BASS_ChannelPlay(BASS_SampleGetChannel(kept, 0), 0);
            BASS_ChannelPlay(stream, 0);
            PumpFor(0.3);
            // Makes a buffer that the interface knows nothing about and so cannot delete.
            if (leak) {
                ALuint lost = 0;
                alGenBuffers(1, &lost);
            }
            BASS_Stop();
            BASS_SampleFree(sample);
            // kept is left to the device close.
            if (alGetError() != AL_NO_ERROR)
                return 2;
            // The error check has to come before this, while a context is still current. InChild
            // calls BASS_Free afterwards, so that call must cope with an interface that is already
            // closed.
            bass_close_device();
            return 0;
        };
    };
    ASSERT_EQ(0, InChild(session(false), env));
    std::string log = vtxtest::ReadFile(alLog);
    // Proves that the log was really written. Without this the three absence checks below would
    // also pass on an empty file.
    ASSERT_NE(std::string::npos, log.find("alcOpenDevice: Created device"))
        << "OpenAL Soft logged its session:\n"
        << log;
    EXPECT_EQ(std::string::npos, log.find("Deleting")) << log;
    EXPECT_EQ(std::string::npos, log.find("Deleted")) << log;
    EXPECT_EQ(std::string::npos, log.find("not closed")) << log;

    // The check sees a buffer that was not deleted.
    ASSERT_EQ(0, InChild(session(true), env));
    // The same session with one lost buffer must now be reported, which shows that the silence of
    // the first run meant something.
    log = vtxtest::ReadFile(alLog);
    EXPECT_NE(std::string::npos, log.find("Deleted 1 Buffer"))
        << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
}

TEST_F(BassWaveTest, InitFailsWhenNoDeviceOpens) {
    // Forks by itself because InChild treats a failed start as an error, and here that failure is
    // the expected result.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
        setenv("ALSOFT_CONF", "/dev/null", 1);
        bass_enum_devices();
        int code = 0;
        // Each code names one broken promise: the start succeeded, it gave the wrong error, or a
        // later call was not refused as uninitialised.
        if (BASS_Init(1, 44100, 0, nullptr, nullptr) != 0)
            code = 1;
        else if (BASS_ErrorGetCode() != BASS_ERR_NO_DEVICE)
            code = 2;
        else if (BASS_SampleGetChannel(0x10000, 0) != 0 || BASS_ErrorGetCode() != BASS_ERR_NOT_INIT)
            code = 3;
        BASS_Free();
        _exit(code);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    // A crash must not be mistaken for a result, so the exit code is read only after a normal
    // exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}

} // namespace
