/*
 * Turns a movie file into pictures and PCM sound through the function table g_FFmpeg. Both stream
 * classes open through OpenStream and hold a demuxer of their own, so reading sound does not move
 * the picture reader. A decode call pulls one packet of the chosen stream with ReadPacket, sends
 * it to the decoder and at once receives whatever that completed: video keeps the last picture for
 * a later conversion, audio is resampled straight into the caller's vector. At the end of the file
 * a null packet drains the decoder, and flushed_ stops further reads.
 */
#include "platform/mpeg_decoder.h"

#include <errno.h>
#include <stdio.h>

#include "platform/platform_log.h"
#include "platform/tfp_ffmpeg.h"
#include "platform/tfp_utils.h"

namespace {

// Logs which FFmpeg step failed on path, with FFmpeg's reason.
int Failed(const char* step, const char* path, int error, int result) {
    char reason[AV_ERROR_MAX_STRING_SIZE] = "";
    if (error < 0)
        g_FFmpeg.av_strerror(error, reason, sizeof reason);
    tfp_log("FFmpeg: %s of \"%s\" failed: %s", step, path, error < 0 ? reason : "no stream");
    return result;
}

// Opens path and picks the first stream of the given type with an open decoder.
int OpenStream(const char* path, AVMediaType type, AVFormatContext*& format, AVCodecContext*& codec,
               int& stream) {
    // FFmpeg opens the file itself: only a regular one is handed over, so
    // that a FIFO or a device under the movie's name is one line, not a wait.
    // A name that is not there is FFmpeg's to report.
    FILE* regular = tfp_fopen_regular(path, "rb");
    if (!regular && (errno == EINVAL || errno == EISDIR))
        return -1;
    // format and codec are references to the caller's members, so whatever was created before a
    // later step fails stays owned by the stream object and is freed by its destructor.
    int e = g_FFmpeg.avformat_open_input(&format, path, nullptr, nullptr);
    // The descriptor served only for the check above; FFmpeg has opened the path itself, so it is
    // closed whether or not that worked.
    if (regular)
        fclose(regular);
    if (e < 0)
        return Failed("avformat_open_input", path, e, -1);
    if ((e = g_FFmpeg.avformat_find_stream_info(format, nullptr)) < 0)
        return Failed("avformat_find_stream_info", path, e, -1);
    stream = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == type) {
            stream = int(i);
            break;
        }
    }
    if (stream < 0)
        return -2;
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    const AVCodec* decoder = g_FFmpeg.avcodec_find_decoder(par->codec_id);
    if (!decoder)
        return Failed("avcodec_find_decoder", path, AVERROR_DECODER_NOT_FOUND, -3);
    codec = g_FFmpeg.avcodec_alloc_context3(decoder);
    if (!codec)
        return Failed("avcodec_alloc_context3", path, AVERROR(ENOMEM), -3);
    // Size, sample format and codec headers come from the container, and the decoder needs them
    // before avcodec_open2.
    if ((e = g_FFmpeg.avcodec_parameters_to_context(codec, par)) < 0)
        return Failed("avcodec_parameters_to_context", path, e, -3);
    codec->pkt_timebase = format->streams[stream]->time_base;
    if ((e = g_FFmpeg.avcodec_open2(codec, decoder, nullptr)) < 0)
        return Failed("avcodec_open2", path, e, -3);
    return 0;
}

// Reads the next packet of the stream; false at the end of the file.
bool ReadPacket(AVFormatContext* format, AVPacket* packet, int stream) {
    // Any negative result ends the loop, so a read error counts as the end of the file. On true
    // the packet holds a reference that the caller must release; packets of other streams are
    // released here.
    while (g_FFmpeg.av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream)
            return true;
        g_FFmpeg.av_packet_unref(packet);
    }
    return false;
}

} // namespace

MpegVideoStream::~MpegVideoStream() {
    // The FFmpeg free functions accept null, so this also cleans up an object whose Open stopped
    // halfway.
    g_FFmpeg.sws_freeContext(toYuv_);
    g_FFmpeg.sws_freeContext(toRgb_);
    g_FFmpeg.av_frame_free(&frame_);
    g_FFmpeg.av_frame_free(&picture_);
    g_FFmpeg.av_packet_free(&packet_);
    g_FFmpeg.avcodec_free_context(&codec_);
    g_FFmpeg.avformat_close_input(&format_);
}

int MpegVideoStream::Open(const char* path) {
    int r = OpenStream(path, AVMEDIA_TYPE_VIDEO, format_, codec_, stream_);
    if (r != 0)
        return r;
    // The output size is fixed here. Both conversions scale to it, even if a later picture arrives
    // with another size.
    width_ = codec_->width;
    height_ = codec_->height;
    if (width_ <= 0 || height_ <= 0)
        return -3;
    AVStream* st = format_->streams[stream_];
    AVRational rate = g_FFmpeg.av_guess_frame_rate(format_, st, nullptr);
    if (rate.num <= 0 || rate.den <= 0)
        rate = st->avg_frame_rate;
    // The duration is the inverse of the rate: 30000/1001 pictures per second give 1001/30000,
    // about 0.0334 seconds.
    frameDuration_ = (rate.num > 0 && rate.den > 0) ? double(rate.den) / rate.num : 1.0 / 25.0;
    frame_ = g_FFmpeg.av_frame_alloc();
    picture_ = g_FFmpeg.av_frame_alloc();
    packet_ = g_FFmpeg.av_packet_alloc();
    return (frame_ && picture_ && packet_) ? 0 : -3;
}

int MpegVideoStream::ReceivePictures() {
    int count = 0;
    // Receives until the decoder has nothing more to give. If one packet completes two pictures,
    // the count is 2 but only the second stays in picture_.
    while (g_FFmpeg.avcodec_receive_frame(codec_, frame_) == 0) {
        // av_frame_move_ref overwrites its target without releasing it, so the previous picture
        // must be let go first.
        g_FFmpeg.av_frame_unref(picture_);
        g_FFmpeg.av_frame_move_ref(picture_, frame_);
        havePicture_ = true;
        ++count;
    }
    return count;
}

int MpegVideoStream::DecodeNextPacket() {
    if (flushed_)
        return -1;
    if (ReadPacket(format_, packet_, stream_)) {
        int sent = g_FFmpeg.avcodec_send_packet(codec_, packet_);
        g_FFmpeg.av_packet_unref(packet_);
        int count = ReceivePictures();
        (void)sent; // a damaged packet just yields no picture
        return count;
    }
    // End of the file: drain what the decoder still holds.
    g_FFmpeg.avcodec_send_packet(codec_, nullptr);
    // The null packet makes the decoder give up pictures it held back for reordering. With two
    // held, this call returns 2 and the next one returns -1.
    int count = ReceivePictures();
    flushed_ = true;
    return count > 0 ? count : -1;
}

// The caller's planes must hold width_ by height_ luma samples and half of that, rounded up, in
// each direction for U and V.
bool MpegVideoStream::ToYuv420(uint8_t* const planes[3], const int pitches[3]) {
    if (!havePicture_)
        return false;
    // The cached call returns the same context while the picture's size and format stay the same,
    // and otherwise frees it and builds another, so the result must replace the member.
    toYuv_ = g_FFmpeg.sws_getCachedContext(
        toYuv_, picture_->width, picture_->height, AVPixelFormat(picture_->format), width_, height_,
        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!toYuv_)
        return false;
    g_FFmpeg.sws_scale(toYuv_, picture_->data, picture_->linesize, 0, picture_->height, planes,
                       pitches);
    return true;
}

// dst needs height_ rows of stride bytes, with at least 3 * width_ bytes in each row.
bool MpegVideoStream::ToRgb24(uint8_t* dst, int stride) {
    if (!havePicture_)
        return false;
    toRgb_ = g_FFmpeg.sws_getCachedContext(
        toRgb_, picture_->width, picture_->height, AVPixelFormat(picture_->format), width_, height_,
        AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!toRgb_)
        return false;
    uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
    int pitches[4] = {stride, 0, 0, 0};
    g_FFmpeg.sws_scale(toRgb_, picture_->data, picture_->linesize, 0, picture_->height, planes,
                       pitches);
    return true;
}

MpegAudioStream::~MpegAudioStream() {
    Close();
}

void MpegAudioStream::Close() {
    // Each call also nulls its pointer, so closing twice does no harm, and a decode after it
    // returns 0 because codec_ is null.
    g_FFmpeg.swr_free(&resample_);
    g_FFmpeg.av_frame_free(&frame_);
    g_FFmpeg.av_packet_free(&packet_);
    g_FFmpeg.avcodec_free_context(&codec_);
    g_FFmpeg.avformat_close_input(&format_);
    stream_ = -1;
}

int MpegAudioStream::Open(const char* path) {
    int r = OpenStream(path, AVMEDIA_TYPE_AUDIO, format_, codec_, stream_);
    if (r != 0)
        return r;
    rate_ = codec_->sample_rate;
    int inChannels = codec_->ch_layout.nb_channels;
    if (rate_ <= 0 || inChannels <= 0)
        return -3;
    // Anything above stereo is mixed down: six channels become 2, while mono stays 1. The sample
    // rate is kept, so the resampler changes only layout and sample format.
    channels_ = inChannels >= 2 ? 2 : 1;
    AVChannelLayout outLayout;
    g_FFmpeg.av_channel_layout_default(&outLayout, channels_);
    if (g_FFmpeg.swr_alloc_set_opts2(&resample_, &outLayout, AV_SAMPLE_FMT_S16, rate_,
                                     &codec_->ch_layout, codec_->sample_fmt, rate_, 0,
                                     nullptr) < 0 ||
        g_FFmpeg.swr_init(resample_) < 0)
        return -3;
    frame_ = g_FFmpeg.av_frame_alloc();
    packet_ = g_FFmpeg.av_packet_alloc();
    return (frame_ && packet_) ? 0 : -3;
}

void MpegAudioStream::ReceiveSamples(std::vector<uint8_t>& pcm) {
    while (g_FFmpeg.avcodec_receive_frame(codec_, frame_) == 0) {
        // This is an upper bound, so pcm grows by that much first and is cut back to what was
        // really converted. For stereo, room for 1024 samples is 4096 bytes; if 1000 come out,
        // 4000 remain.
        int outSamples = g_FFmpeg.swr_get_out_samples(resample_, frame_->nb_samples);
        if (outSamples > 0) {
            size_t at = pcm.size();
            pcm.resize(at + size_t(outSamples) * size_t(channels_) * 2);
            // Taken after the resize, which may have moved the vector's storage.
            uint8_t* out = pcm.data() + at;
            int got = g_FFmpeg.swr_convert(resample_, &out, outSamples,
                                           const_cast<const uint8_t**>(frame_->extended_data),
                                           frame_->nb_samples);
            pcm.resize(at + size_t(got > 0 ? got : 0) * size_t(channels_) * 2);
        }
        g_FFmpeg.av_frame_unref(frame_);
    }
}

int MpegAudioStream::DecodeNextPacket(std::vector<uint8_t>& pcm) {
    if (flushed_ || !codec_)
        return 0;
    if (ReadPacket(format_, packet_, stream_)) {
        g_FFmpeg.avcodec_send_packet(codec_, packet_);
        g_FFmpeg.av_packet_unref(packet_);
        ReceiveSamples(pcm);
        return 1;
    }
    // Draining can still append samples although the result is 0, so the caller must use pcm after
    // the last call too.
    g_FFmpeg.avcodec_send_packet(codec_, nullptr);
    ReceiveSamples(pcm);
    flushed_ = true;
    return 0;
}
