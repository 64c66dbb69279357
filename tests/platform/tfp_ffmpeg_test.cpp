// FFmpeg and GTK are loaded when first needed: the game program names neither
// among the libraries it needs, and the FFmpeg table fills and clears with
// its loads.
#include "platform/tfp_ffmpeg.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace vtxtest;

namespace {

// Lines of text naming any of the libraries that must be loaded on demand.
std::vector<std::string> OnDemandLibraries(const std::string& text) {
    const char* const kNames[] = {"libavformat",   "libavcodec", "libavutil", "libswscale",
                                  "libswresample", "libgtk-3",   "libgdk-3"};
    std::vector<std::string> found;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        for (const char* name : kNames)
            if (line.find(name) != std::string::npos)
                found.push_back(line);
    return found;
}

bool TableEmpty() {
    return !g_FFmpeg.avformat_open_input && !g_FFmpeg.av_frame_alloc && !g_FFmpeg.sws_scale &&
           !g_FFmpeg.swr_convert && !g_FFmpeg.avcodec_open2;
}

} // namespace

TEST(OnDemandLibraries, GameProgramNeedsNeitherFfmpegNorGtk) {
    // Its own list, and everything the loader maps for it before main.
    const ProcessResult needed =
        RunProcess({"/usr/bin/readelf", "-d", VORTAXE_PROGRAM}, {}, "", 60);
    ASSERT_EQ(needed.status, 0) << needed.err;
    ASSERT_NE(needed.out.find("(NEEDED)"), std::string::npos) << needed.out;
    EXPECT_EQ(OnDemandLibraries(needed.out), std::vector<std::string>()) << needed.out;
    const ProcessResult closure = RunProcess({"/usr/bin/ldd", VORTAXE_PROGRAM}, {}, "", 60);
    ASSERT_EQ(closure.status, 0) << closure.err;
    EXPECT_NE(closure.out.find("libSDL-1.2"), std::string::npos) << closure.out;
    EXPECT_EQ(OnDemandLibraries(closure.out), std::vector<std::string>()) << closure.out;
}

TEST(FfmpegTable, LoadsNestAndTheLastUnloadClearsTheTable) {
    ASSERT_EQ(tfp_ffmpeg_loaded(), 0);
    ASSERT_TRUE(TableEmpty());
    ASSERT_EQ(tfp_ffmpeg_load(), 1);
    EXPECT_EQ(tfp_ffmpeg_loaded(), 1);
    EXPECT_FALSE(TableEmpty());
    // Every entry point of the list is there, not only the ones looked at above.
#define EXPECT_SLOT(lib, name) EXPECT_NE(g_FFmpeg.name, nullptr) << #name;
    TFP_FFMPEG_FUNCS(EXPECT_SLOT)
#undef EXPECT_SLOT
    AVFrame* frame = g_FFmpeg.av_frame_alloc();
    ASSERT_NE(frame, nullptr);
    g_FFmpeg.av_frame_free(&frame);
    EXPECT_EQ(frame, nullptr);

    EXPECT_EQ(tfp_ffmpeg_load(), 1);
    tfp_ffmpeg_unload();
    EXPECT_EQ(tfp_ffmpeg_loaded(), 1) << "an inner unload let go of the outer load";
    EXPECT_FALSE(TableEmpty());
    tfp_ffmpeg_unload();
    EXPECT_EQ(tfp_ffmpeg_loaded(), 0);
    EXPECT_TRUE(TableEmpty());
    tfp_ffmpeg_unload(); // one too many does nothing
    EXPECT_EQ(tfp_ffmpeg_loaded(), 0);
}

TEST(FfmpegTable, MissingLibrariesLeaveNothingLoadedAndALaterLoadWorks) {
    const std::string empty = MakeTempDir("ffmpeg_missing");
    tfp_ffmpeg_set_directory(empty.c_str());
    EXPECT_EQ(tfp_ffmpeg_load(), 0);
    EXPECT_EQ(tfp_ffmpeg_loaded(), 0);
    EXPECT_TRUE(TableEmpty());
    tfp_ffmpeg_unload();
    tfp_ffmpeg_set_directory(nullptr);
    EXPECT_EQ(tfp_ffmpeg_load(), 1);
    EXPECT_FALSE(TableEmpty());
    tfp_ffmpeg_unload();
    EXPECT_TRUE(TableEmpty());
    RemoveTree(empty);
}
