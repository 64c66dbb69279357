/*
 * Turns sound bytes into OpenAL buffers in two ways: a WAV or AU image is checked and becomes one
 * buffer at once, while an Ogg Vorbis file is read into memory and decoded piece by piece through
 * vorbisfile. The vorbis_mem_ callbacks receive the BassSample itself and work on its data,
 * dataLength and readPosition, so those fields must be set before the decoder opens. read_chunk
 * and rewind do nothing useful until create_vorbis_from_file has succeeded.
 */
#include "platform/bass_sample.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <AL/alut.h>

#include <vector>

#include "platform/platform_log.h"
#include "platform/tfp_utils.h"

// The caller provides room in out for frames * outChannels samples, and inChannels must be at
// least 1 because the mono path divides by it.
size_t bass_convert_pcm(const int16_t* in, size_t frames, int inChannels, int outChannels,
                        int16_t* out) {
    size_t written = 0;
    for (size_t f = 0; f < frames; ++f) {
        const int16_t* frame = in + f * static_cast<size_t>(inChannels);
        if (outChannels == 1) {
            // Summed in a long so that loud channels do not overflow 16 bits; the division
            // truncates toward zero, so -3 and -4 give -7 / 2 = -3.
            long sum = 0;
            for (int c = 0; c < inChannels; ++c)
                sum += frame[c];
            out[written++] = static_cast<int16_t>(sum / inChannels);
        } else if (inChannels == 1) {
            out[written++] = frame[0];
            out[written++] = frame[0];
        } else {
            out[written++] = frame[0];
            out[written++] = frame[1];
        }
    }
    return written;
}

// Follows the fread contract: whole items are copied and their number is returned. With
// readPosition 90, dataLength 100, size 4 and count 5, two items are copied, readPosition becomes
// 98 and the last two bytes stay unread.
size_t vorbis_mem_read(void* dest, size_t size, size_t count, void* source) {
    BassSample* s = static_cast<BassSample*>(source);
    if (!s->data || size == 0)
        return 0;
    size_t copied = 0;
    while (copied < count &&
           static_cast<size_t>(s->readPosition) + size <= static_cast<size_t>(s->dataLength)) {
        memcpy(static_cast<unsigned char*>(dest) + copied * size, s->data + s->readPosition, size);
        s->readPosition += static_cast<int>(size);
        ++copied;
    }
    return copied;
}

int vorbis_mem_seek(void* source, ogg_int64_t offset, int whence) {
    BassSample* s = static_cast<BassSample*>(source);
    if (!s->data)
        return -1;
    ogg_int64_t pos;
    switch (whence) {
    case SEEK_SET:
        pos = offset;
        break;
    case SEEK_CUR:
        pos = s->readPosition + offset;
        break;
    case SEEK_END:
        pos = s->dataLength + offset;
        break;
    default:
        return -1;
    }
    // A position equal to dataLength is valid, as seeking to the end needs it. A rejected seek
    // leaves readPosition unchanged.
    if (pos < 0 || pos > s->dataLength)
        return -1;
    s->readPosition = static_cast<int>(pos);
    return 0;
}

int vorbis_mem_close(void* source) {
    BassSample* s = static_cast<BassSample*>(source);
    // vorbisfile calls this from ov_clear, so data has to come from malloc.
    free(s->data);
    // Cleared so that the sample's destructor does not free it again.
    s->data = nullptr;
    s->readPosition = 0;
    s->dataLength = 0;
    return 0;
}

long vorbis_mem_tell(void* source) {
    BassSample* s = static_cast<BassSample*>(source);
    if (!s->data)
        return -1;
    return s->readPosition;
}

BassSample::BassSample() {
    memset(&decoder, 0, sizeof(decoder));
}

BassSample::~BassSample() {
    free_buffer();
    close_decoder();
    // If a decoder was open, ov_clear has already run vorbis_mem_close and data is null here,
    // which free ignores.
    free(data);
    data = nullptr;
}

void BassSample::close_decoder() {
    if (decoderOpen) {
        ov_clear(&decoder);
        decoderOpen = false;
    }
}

void BassSample::free_buffer() {
    if (buffer) {
        alDeleteBuffers(1, &buffer);
        buffer = 0;
    }
}

namespace {

// The top byte is widened before the shift because a value of 0x80 or more moved up by 24 would
// reach the sign bit of an int.
uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t Be32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

} // namespace

bool bass_sound_image_fits(const void* bytes, size_t length) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    if (!p || length < 12)
        return false;
    if (memcmp(p, "RIFF", 4) == 0) {
        if (memcmp(p + 8, "WAVE", 4) != 0)
            return false;
        bool format = false;
        size_t pos = 12;
        // pos never passes length, because each chunk size is checked against what remains, so
        // this unsigned subtraction cannot wrap.
        while (length - pos >= 8) {
            const uint32_t size = Le32(p + pos + 4);
            // Compared by subtraction, since adding a huge size to pos could overflow. In a
            // 144-byte image with a 16-byte format chunk at 12, the data chunk starts at 36 and
            // may hold at most 144 - 36 - 8 = 100 bytes.
            if (size > length - pos - 8)
                return false;
            if (memcmp(p + pos, "fmt ", 4) == 0) {
                if (size < 16)
                    return false;
                format = true;
            } else if (memcmp(p + pos, "data", 4) == 0) {
                // The format chunk must come before the data chunk; whatever follows the data is
                // not examined.
                return format;
            }
            pos += 8 + size_t(size);
        }
        return false;
    }
    if (memcmp(p, ".snd", 4) == 0) {
        if (length < 24)
            return false;
        const uint32_t offset = Be32(p + 4);
        const uint32_t size = Be32(p + 8);
        if (offset < 24 || offset > length)
            return false;
        // All bits set is the AU marker for an unknown data size, so there is no size to compare
        // with the length.
        return size == 0xFFFFFFFFu || size <= length - offset;
    }
    return false;
}

bool BassSample::create_from_memory(const void* bytes, int length) {
    // The old buffer goes first, so a failed call leaves the sample without one instead of with
    // stale sound.
    free_buffer();
    if (!bytes || length <= 0)
        return false;
    if (!bass_sound_image_fits(bytes, static_cast<size_t>(length)))
        return false;
    buffer = alutCreateBufferFromFileImage(bytes, length);
    if (buffer == AL_NONE) {
        buffer = 0;
        // Clears the pending OpenAL error so that a later alGetError does not report this failure
        // as its own.
        alGetError();
    }
    return buffer != 0;
}

bool BassSample::create_vorbis_from_file(const char* file, uint32_t offset, uint32_t length) {
    free_buffer();
    close_decoder();
    free(data);
    data = nullptr;
    dataLength = 0;

    FILE* f = tfp_fopen(file, "rb");
    if (!f) {
        tfp_log("OpenAL warning: BassSample::create_vorbis_from_file() - can't open '%s'", file);
        return false;
    }
    if (length == 0) {
        long size = -1;
        if (fseek(f, 0, SEEK_END) == 0)
            size = ftell(f);
        // An offset exactly at the end is refused too, as nothing would be left to decode. For a
        // 1000-byte file and offset 200, length becomes 800.
        if (size < 0 || static_cast<unsigned long>(size) <= offset) {
            tfp_log("OpenAL warning: BassSample::create_vorbis_from_file() - read offset %u behind "
                    "file '%s' end",
                    offset, file);
            fclose(f);
            return false;
        }
        length = static_cast<uint32_t>(size - offset);
    }
    // dataLength and readPosition are ints, hence the upper limit on length.
    if (length > 0x7fffffffu || fseek(f, static_cast<long>(offset), SEEK_SET) != 0) {
        tfp_log(
            "OpenAL warning: BassSample::create_vorbis_from_file() - can't seek to offset %u in "
            "file '%s'",
            offset, file);
        fclose(f);
        return false;
    }
    unsigned char* bytes = static_cast<unsigned char*>(malloc(length));
    // A short read fails the whole load; free accepts the null pointer when malloc was what
    // failed.
    if (!bytes || fread(bytes, 1, length, f) != length) {
        tfp_log(
            "OpenAL warning: BassSample::create_vorbis_from_file() - can't read %u bytes from '%s'",
            length, file);
        free(bytes);
        fclose(f);
        return false;
    }
    fclose(f);

    // Set before the decoder opens, because ov_open_callbacks already reads and seeks through the
    // callbacks.
    data = bytes;
    dataLength = static_cast<int>(length);
    readPosition = 0;
    ov_callbacks callbacks;
    callbacks.read_func = vorbis_mem_read;
    callbacks.seek_func = vorbis_mem_seek;
    callbacks.close_func = vorbis_mem_close;
    callbacks.tell_func = vorbis_mem_tell;
    // The decoder keeps this pointer as its data source, so the object must stay at its address
    // while the decoder is open. When opening fails, vorbisfile does not call the close callback,
    // so data is freed here.
    if (ov_open_callbacks(this, &decoder, nullptr, 0, callbacks) < 0) {
        tfp_log("OpenAL warning: BassSample::create_vorbis_from_file() - can't open '%s' as vorbis "
                "file",
                file);
        free(data);
        data = nullptr;
        dataLength = 0;
        return false;
    }
    decoderOpen = true;
    // Taken right after opening, this is the position that both rewind and the looping in
    // read_chunk return to.
    startPosition = ov_pcm_tell(&decoder);

    vorbis_info* info = ov_info(&decoder, -1);
    if (info) {
        tfp_log(
            "OpenAL info: Opened Ogg Vorbis stream '%s':\n  version          %d\n  channels        "
            " %d\n"
            "  rate             %d\n  upper bitrate    %d\n  nominal bitrate  %d\n  lower bitrate  "
            "  %d\n"
            "  streams          %d\n  seekable         %s",
            file, info->version, info->channels, static_cast<int>(info->rate),
            static_cast<int>(info->bitrate_upper), static_cast<int>(info->bitrate_nominal),
            static_cast<int>(info->bitrate_lower), static_cast<int>(ov_streams(&decoder)),
            ov_seekable(&decoder) ? "yes" : "no");
    } else {
        tfp_log("OpenAL warning: Can't determine Ogg Vorbis info for '%s'", file);
    }
    return true;
}

ALuint BassSample::read_chunk(bool* atEnd, int size, bool stereo, bool loop) {
    if (!data || !decoderOpen) {
        *atEnd = true;
        return 0;
    }
    const int outChannels = stereo ? 2 : 1;
    *atEnd = false;
    int filled = 0;
    long rate = 0;
    // size must not exceed kChunkBytes, as work is dimensioned for it. A pass starts below 65536
    // bytes and adds at most 8192: a 4096-byte mono read is 2048 frames, or 4096 stereo samples.
    int errors = 0;
    // A decoder read doubles at most (mono to stereo), so this never overflows.
    std::vector<int16_t> work((kChunkBytes + kChunkSlack) / 2);
    char raw[kReadBytes];
    // Bytes decoded since the last rewind; a pass that yields none ends a loop.
    bool rewound = false;
    long sinceRewind = 0;
    // Up to seven errors are tolerated per chunk; the eighth ends the loop, and what was decoded
    // so far is still returned.
    while (filled < size && errors <= kMaxChunkErrors) {
        int section = 0;
        long got = ov_read(&decoder, raw, kReadBytes, 0, 2, 1, &section);
        if (got < 0) {
            ++errors;
            tfp_log(
                "OpenAL warning: error %d while decoding Vorbis stream (%d errors so far in this "
                "chunk)",
                static_cast<int>(got), errors);
            continue;
        }
        if (got == 0) {
            // A loop shorter than the chunk is rewound and appended repeatedly until the chunk is
            // full. Without the sinceRewind test, a stream that decodes to nothing would rewind
            // forever.
            if (!loop || (rewound && sinceRewind == 0)) {
                if (loop)
                    tfp_log("OpenAL warning: looping Vorbis stream yields no samples");
                *atEnd = true;
                break;
            }
            int r = ov_pcm_seek_page(&decoder, startPosition);
            if (r != 0) {
                ++errors;
                tfp_log(
                    "OpenAL warning: error %d while rewinding Vorbis stream (%d errors so far in "
                    "this chunk)",
                    r, errors);
            }
            rewound = true;
            sinceRewind = 0;
            continue;
        }
        // Looked up for each read, since chained Vorbis streams may change their channel count
        // from one section to the next.
        vorbis_info* info = ov_info(&decoder, section);
        if (!info) {
            ++errors;
            tfp_log(
                "OpenAL warning: can't get vorbis info for section %d (%d errors so far in this "
                "chunk)",
                section, errors);
            continue;
        }
        sinceRewind += got;
        if (rate == 0)
            rate = info->rate;
        int16_t* dest = work.data() + filled / 2;
        if (info->channels == outChannels) {
            memcpy(dest, raw, static_cast<size_t>(got));
            filled += static_cast<int>(got);
        } else {
            const size_t frames =
                static_cast<size_t>(got) / (2 * static_cast<size_t>(info->channels));
            // raw is a char array without int16_t alignment, so its bytes are copied into proper
            // sample storage before conversion.
            std::vector<int16_t> in(frames * static_cast<size_t>(info->channels));
            memcpy(in.data(), raw, in.size() * 2);
            size_t n = bass_convert_pcm(in.data(), frames, info->channels, outChannels, dest);
            filled += static_cast<int>(n * 2);
        }
    }
    // Also reached when errors used up the chunk; atEnd is then still false, and
    // BassStream::update takes the 0 itself as the end.
    if (filled == 0)
        return 0;
    ALuint made = 0;
    // The new buffer belongs to the caller; BassStream deletes it once it has been played and
    // unqueued.
    alGenBuffers(1, &made);
    alBufferData(made, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, work.data(), filled,
                 static_cast<ALsizei>(rate));
    return made;
}

// Moves the decoder only. Buffers already queued on a source keep their old samples, so
// BassStream::rewind empties the queue first.
void BassSample::rewind() {
    if (!data || !decoderOpen)
        return;
    int r = ov_pcm_seek_page(&decoder, startPosition);
    if (r != 0)
        tfp_log("OpenAL warning: error %d while rewinding Vorbis stream", r);
}
