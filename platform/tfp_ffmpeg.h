// FFmpeg's entry points, loaded on demand: the movie player loads the five
// libraries when a movie starts and lets go of them when it ends, so a run
// that plays no movie never maps them. The table is typed from FFmpeg's own
// headers and filled with dlsym, as the GL table is.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#define TFP_FFMPEG_FUNCS(X)                                                                        \
    X(avformat, avformat_open_input)                                                               \
    X(avformat, avformat_find_stream_info)                                                         \
    X(avformat, av_read_frame)                                                                     \
    X(avformat, avformat_close_input)                                                              \
    X(avformat, av_guess_frame_rate)                                                               \
    X(avcodec, avcodec_find_decoder)                                                               \
    X(avcodec, avcodec_alloc_context3)                                                             \
    X(avcodec, avcodec_parameters_to_context)                                                      \
    X(avcodec, avcodec_open2)                                                                      \
    X(avcodec, avcodec_send_packet)                                                                \
    X(avcodec, avcodec_receive_frame)                                                              \
    X(avcodec, avcodec_free_context)                                                               \
    X(avcodec, av_packet_alloc)                                                                    \
    X(avcodec, av_packet_unref)                                                                    \
    X(avcodec, av_packet_free)                                                                     \
    X(avutil, av_frame_alloc)                                                                      \
    X(avutil, av_frame_free)                                                                       \
    X(avutil, av_frame_unref)                                                                      \
    X(avutil, av_frame_move_ref)                                                                   \
    X(avutil, av_channel_layout_default)                                                           \
    X(avutil, av_strerror)                                                                         \
    X(swscale, sws_getCachedContext)                                                               \
    X(swscale, sws_scale)                                                                          \
    X(swscale, sws_freeContext)                                                                    \
    X(swresample, swr_alloc_set_opts2)                                                             \
    X(swresample, swr_init)                                                                        \
    X(swresample, swr_free)                                                                        \
    X(swresample, swr_get_out_samples)                                                             \
    X(swresample, swr_convert)

struct TfpFfmpegTable {
#define TFP_FFMPEG_SLOT(lib, name) decltype(&::name) name = nullptr;
    TFP_FFMPEG_FUNCS(TFP_FFMPEG_SLOT)
#undef TFP_FFMPEG_SLOT
};

// Filled while the libraries are loaded; all null otherwise.
extern TfpFfmpegTable g_FFmpeg;

// Loads the libraries of the major versions the game was built against and
// fills the table: 1 when every entry point is there, else 0 with one log
// line naming what is missing and nothing left loaded. Loads nest: each
// successful load takes one tfp_ffmpeg_unload.
int tfp_ffmpeg_load();
// Lets go of one load; the last one closes the libraries and clears the table.
void tfp_ffmpeg_unload();
// 1 while the libraries are loaded.
int tfp_ffmpeg_loaded();
// Takes the libraries from dir only (null: the system's search again).
void tfp_ffmpeg_set_directory(const char* dir);
