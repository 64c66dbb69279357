#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

using namespace vtxtest;

namespace {

struct IntroRun {
    ProcessResult result;
    double first = -1, second = -1;
    std::string log;
};

// A 1.5 s movie with a tone, made by the ffmpeg tool.
bool MakeMovie(const std::string& path)
{
    ProcessResult r = RunProcess({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                  "-f", "lavfi", "-i", "color=c=red:s=160x120:r=25:d=1.5",
                                  "-f", "lavfi", "-i", "sine=f=440:r=44100:d=1.5",
                                  "-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg", path},
                                 {}, "", 120);
    return r.status == 0;
}

class IntroMovie : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_.Start(800, 600));
        dir_ = MakeTempDir("intro");
        ASSERT_EQ(mkdir((dir_ + "/data").c_str(), 0700), 0);
    }
    void TearDown() override
    {
        if (!HasFailure())
            RemoveTree(dir_);
    }

    IntroRun Play(bool sound)
    {
        IntroRun run;
        std::vector<std::string> env = x_.Env();
        WriteFile(dir_ + "/alsoft.conf", "[wave]\nfile=" + dir_ + "/out.wav\n");
        env.push_back("ALSOFT_DRIVERS=wave");
        env.push_back("ALSOFT_CONF=" + dir_ + "/alsoft.conf");
        std::vector<std::string> args = {INTRO_PROBE, dir_ + "/game.log"};
        if (sound)
            args.push_back("--sound");
        run.result = RunProcess(args, env, dir_, 60);
        sscanf(run.result.out.c_str(), "first %lf\nsecond %lf", &run.first, &run.second);
        run.log = ReadFile(dir_ + "/game.log");
        return run;
    }

    XvfbServer x_;
    std::string dir_;
};

} // namespace

TEST_F(IntroMovie, PlaysOnceOnTheFirstModeOnly)
{
    ASSERT_TRUE(MakeMovie(dir_ + "/data/tfp.mpg"));
    IntroRun run = Play(true);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_GE(run.first, 1.2) << "the movie did not play on the first mode";
    EXPECT_LT(run.second, 1.0) << "the movie played again on a later mode";
    EXPECT_TRUE(FileExists(dir_ + "/out.wav")) << "the movie's sound was not played";
    EXPECT_EQ(run.log.find("! "), std::string::npos) << run.log;
}

TEST_F(IntroMovie, WithoutSoundPlaysSilentlyAndOpensNoDevice)
{
    ASSERT_TRUE(MakeMovie(dir_ + "/data/tfp.mpg"));
    IntroRun run = Play(false);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_GE(run.first, 1.2);
    EXPECT_FALSE(FileExists(dir_ + "/out.wav")) << "sound off, yet the device was opened";
}

TEST_F(IntroMovie, MissingOrBrokenMovieIsSkippedWithALogLine)
{
    struct Case {
        const char* file; // null: no movie at all
        const char* line;
    } cases[] = {{nullptr, "- Intro movie not found, skipped."},
                 {"not a movie at all", "could not be played, skipped."}};
    for (const auto& c : cases) {
        if (c.file)
            WriteFile(dir_ + "/data/tfp.mpg", std::string(2048, c.file[0]) + c.file);
        IntroRun run = Play(false);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_NE(run.log.find(c.line), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("Video mode"), std::string::npos) << "start-up did not go on";
    }
}
