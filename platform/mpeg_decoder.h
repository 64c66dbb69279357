// The movie player's only contact with FFmpeg: opens one stream of a movie file,
// decodes it packet by packet and hands out pictures as YUV 4:2:0 or RGB24 and
// sound as packed signed 16-bit PCM with at most two channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

// The first video stream of a file, with its own reader.
class MpegVideoStream {
public:
    MpegVideoStream() = default;
    ~MpegVideoStream();
    MpegVideoStream(const MpegVideoStream&) = delete;
    MpegVideoStream& operator=(const MpegVideoStream&) = delete;

    // 0 on success; -1 when the file or its stream information cannot be read,
    // -2 when it has no video stream, -3 when the decoder cannot be opened.
    int Open(const char* path);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Seconds per picture, from the stream's frame rate (1/25 when unknown).
    double FrameDuration() const { return frameDuration_; }
    // Reads one packet and decodes it: the number of pictures it completed, or
    // -1 once the reader is at its end and the decoder is drained.
    int DecodeNextPacket();
    // The last completed picture, converted. dst planes: Y, U, V.
    bool ToYuv420(uint8_t* const planes[3], const int pitches[3]);
    bool ToRgb24(uint8_t* dst, int stride);

private:
    int ReceivePictures();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* picture_ = nullptr; // the last completed picture
    AVPacket* packet_ = nullptr;
    SwsContext* toYuv_ = nullptr;
    SwsContext* toRgb_ = nullptr;
    int stream_ = -1;
    int width_ = 0, height_ = 0;
    double frameDuration_ = 1.0 / 25.0;
    bool flushed_ = false;
    bool havePicture_ = false;
};

// The first audio stream of a file, with its own reader.
class MpegAudioStream {
public:
    MpegAudioStream() = default;
    ~MpegAudioStream();
    MpegAudioStream(const MpegAudioStream&) = delete;
    MpegAudioStream& operator=(const MpegAudioStream&) = delete;

    // 0 on success; -1 when the file or its stream information cannot be read,
    // -2 when it has no audio stream, -3 when the decoder cannot be opened.
    int Open(const char* path);
    int Channels() const { return channels_; } // 1 or 2
    int SampleRate() const { return rate_; }
    // Reads one packet; samples of the audio stream are appended to pcm.
    // Returns 1 while the reader has more, 0 once it is at its end and drained.
    int DecodeNextPacket(std::vector<uint8_t>& pcm);
    void Close();

private:
    void ReceiveSamples(std::vector<uint8_t>& pcm);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwrContext* resample_ = nullptr;
    int stream_ = -1;
    int channels_ = 0;
    int rate_ = 0;
    bool flushed_ = false;
};
