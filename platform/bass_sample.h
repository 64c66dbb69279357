// BassSample: the sound data behind a sample or stream handle. A memory
// sample is one OpenAL buffer that ALUT made from a sound file image; a stream
// sample holds a whole Ogg Vorbis file and decodes it chunk by chunk.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

// Converts frames of interleaved 16-bit PCM with inChannels per frame to
// outChannels (1 or 2): mono output takes each frame's integer mean, stereo
// output from mono doubles each sample, from more channels keeps the first
// two. Returns the number of samples written to out.
size_t bass_convert_pcm(const int16_t* in, size_t frames, int inChannels, int outChannels,
                        int16_t* out);

// True when the sound file image's chunk sizes (WAV) or data offset and size
// (AU) lie inside its length, so that a decoder never reads past it.
bool bass_sound_image_fits(const void* bytes, size_t length);

class BassSample {
public:
    // Bytes a decoded chunk aims at, the slack above it and one decoder read.
    static constexpr int kChunkBytes = 65536;
    static constexpr int kChunkSlack = 8192;
    static constexpr int kReadBytes = 4096;
    static constexpr int kMaxChunkErrors = 7;

    BassSample();
    ~BassSample();
    BassSample(const BassSample&) = delete;
    BassSample& operator=(const BassSample&) = delete;

    // A buffer from the sound file image in data; true when one was made.
    bool create_from_memory(const void* bytes, int length);
    void free_buffer();

    // Reads length bytes (0: to the end) at offset of file whole into memory
    // and opens the decoder over them.
    bool create_vorbis_from_file(const char* file, uint32_t offset, uint32_t length);
    // Decodes about size bytes into a new buffer (16-bit, stereo or mono);
    // 0 with atEnd set when no more data will come.
    ALuint read_chunk(bool* atEnd, int size, bool stereo, bool loop);
    // Seeks the decoder back to the start position.
    void rewind();

    bool is_stream() const { return data != nullptr; }

    ALuint buffer = 0;
    unsigned char* data = nullptr;
    int dataLength = 0;
    int readPosition = 0;
    OggVorbis_File decoder;
    bool decoderOpen = false;
    ogg_int64_t startPosition = 0;

private:
    void close_decoder();
};

// Decoder callbacks over a BassSample's data.
size_t vorbis_mem_read(void* dest, size_t size, size_t count, void* source);
int vorbis_mem_seek(void* source, ogg_int64_t offset, int whence);
int vorbis_mem_close(void* source);
long vorbis_mem_tell(void* source);
