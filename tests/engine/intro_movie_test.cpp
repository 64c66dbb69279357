#include "platform/tfp_ffmpeg.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <sstream>
#include <string>

using namespace vtxtest;

namespace {

struct IntroRun {
    ProcessResult result;
    double first = -1, second = -1;
    int ffmpegMapped = -1; // FFmpeg libraries still mapped after the first mode
    int ffmpegLoaded = -1; // the player's own count of them
    std::string log;
};

// A 1.5 s movie with a tone, made by the ffmpeg tool.
bool MakeMovie(const std::string& path) {
    ProcessResult r = RunProcess({"/usr/bin/ffmpeg",
                                  "-hide_banner",
                                  "-loglevel",
                                  "error",
                                  "-y",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "color=c=red:s=160x120:r=25:d=1.5",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "sine=f=440:r=44100:d=1.5",
                                  "-c:v",
                                  "mpeg1video",
                                  "-c:a",
                                  "mp2",
                                  "-f",
                                  "mpeg",
                                  path},
                                 {}, "", 120);
    return r.status == 0;
}

// Where the system's loader finds a library, or "" (the library stays loaded
// in this process; the probe is another one).
std::string LibraryPath(const std::string& soname) {
    void* handle = dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return "";
    link_map* map = nullptr;
    std::string path;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        path = map->l_name;
    return path;
}

// The player lets go of FFmpeg once the intro is over. With AddressSanitizer
// the libraries stay mapped all the same (tfp_ffmpeg.cpp says why).
void ExpectFfmpegGone(const IntroRun& run) {
    EXPECT_EQ(run.ffmpegLoaded, 0) << "the player still holds FFmpeg after the intro";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(run.ffmpegMapped, 0) << "FFmpeg stayed mapped after the intro";
#endif
}

class IntroMovie : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.Start(800, 600));
        dir_ = MakeTempDir("intro");
        ASSERT_EQ(mkdir((dir_ + "/data").c_str(), 0700), 0);
    }
    void TearDown() override {
        if (!HasFailure())
            RemoveTree(dir_);
    }

    IntroRun Play(bool sound, const std::vector<std::string>& extra = {}) {
        IntroRun run;
        std::vector<std::string> env = x_.Env();
        WriteFile(dir_ + "/alsoft.conf", "[wave]\nfile=" + dir_ + "/out.wav\n");
        env.push_back("ALSOFT_DRIVERS=wave");
        env.push_back("ALSOFT_CONF=" + dir_ + "/alsoft.conf");
        std::vector<std::string> args = {INTRO_PROBE, dir_ + "/game.log"};
        if (sound)
            args.push_back("--sound");
        args.insert(args.end(), extra.begin(), extra.end());
        run.result = RunProcess(args, env, dir_, 60);
        sscanf(run.result.out.c_str(), "first %lf\nffmpeg_mapped %d loaded %d\nsecond %lf",
               &run.first, &run.ffmpegMapped, &run.ffmpegLoaded, &run.second);
        run.log = ReadFile(dir_ + "/game.log");
        return run;
    }

    XvfbServer x_;
    std::string dir_;
};

} // namespace

TEST_F(IntroMovie, PlaysOnceOnTheFirstModeOnly) {
    ASSERT_TRUE(MakeMovie(dir_ + "/data/tfp.mpg"));
    IntroRun run = Play(true);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_GE(run.first, 1.2) << "the movie did not play on the first mode";
    // The log's "Intro movie '...' playing" lines: one for each time it played.
    size_t plays = 0;
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line);)
        plays += line.find("Intro movie '") != std::string::npos &&
                 line.find("' playing") != std::string::npos;
    EXPECT_EQ(plays, 1u) << "the movie played again on a later mode\n" << run.log;
    EXPECT_TRUE(FileExists(dir_ + "/out.wav")) << "the movie's sound was not played";
    EXPECT_EQ(run.log.find("! "), std::string::npos) << run.log;
    ExpectFfmpegGone(run);
}

TEST_F(IntroMovie, WithoutSoundPlaysSilentlyAndOpensNoDevice) {
    ASSERT_TRUE(MakeMovie(dir_ + "/data/tfp.mpg"));
    IntroRun run = Play(false);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_GE(run.first, 1.2);
    EXPECT_FALSE(FileExists(dir_ + "/out.wav")) << "sound off, yet the device was opened";
}

TEST_F(IntroMovie, MissingOrBrokenMovieIsSkippedWithALogLine) {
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

// Without FFmpeg's libraries (a folder that lacks some or all of them) the
// intro is skipped as an unplayable movie is, the missing library is named,
// and none of those found stays loaded.
TEST_F(IntroMovie, WithoutFfmpegTheIntroIsSkippedAndStartUpGoesOn) {
    ASSERT_TRUE(MakeMovie(dir_ + "/data/tfp.mpg"));
    const std::string partial = dir_ + "/partial", empty = dir_ + "/empty";
    ASSERT_EQ(mkdir(partial.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
    // The first two the loader takes, the codec library missing.
    const std::string avutil = "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR);
    const std::string swresample =
        "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR);
    for (const std::string& lib : {avutil, swresample}) {
        const std::string real = LibraryPath(lib);
        ASSERT_FALSE(real.empty()) << lib;
        ASSERT_EQ(symlink(real.c_str(), (partial + "/" + lib).c_str()), 0);
    }
    struct Case {
        std::string dir;
        std::string missing;
    } cases[] = {{empty, avutil},
                 {partial, "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        IntroRun run = Play(false, {"--ffmpeg-dir=" + c.dir});
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_LT(run.first, 1.0) << "a movie played without FFmpeg";
        ExpectFfmpegGone(run);
        EXPECT_NE(run.log.find("FFmpeg library " + c.missing + " not loaded"), std::string::npos)
            << run.log;
        EXPECT_NE(run.log.find("could not be played, skipped."), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("Video mode"), std::string::npos) << "start-up did not go on";
    }
}
