// Sound fixtures for the audio tests: WAV images made in memory, Ogg Vorbis
// files made with sox, and a reader for the 16-bit WAV files that OpenAL
// Soft's wave backend writes.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace bass_test {

// Creates the sounds that the audio tests play and measures what comes out of them. Put16 and
// Put32 append numbers low byte first whatever the host's order, and MakeWav builds its header and
// samples from them; MakeOgg runs sox instead. On the way back, ReadWav fills a WavData, which
// ChannelRms and SoundingSeconds turn into loudness and length. WaitFor ties the two ends together
// by letting time pass while a test plays.
inline void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// The low half goes first, so 22050, or 0x00005622, becomes the bytes 22 56 00 00.
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

// A 16-bit PCM WAV image of a sine tone.
inline std::string MakeWav(int rate, int channels, double seconds, double freq, double amplitude) {
    // Parts of a frame are dropped: 0.05 s at 22050 Hz is 1102.5 and gives 1102 frames.
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    std::string s = "RIFF";
    // The size counts what follows this field: the other 36 header bytes and the samples.
    Put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    // The sample loading test patches bytes 16, 17 and 40 of this image, so the header must keep
    // its order and lengths.
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, static_cast<uint16_t>(channels));
    Put32(s, static_cast<uint32_t>(rate));
    Put32(s, static_cast<uint32_t>(rate * channels * 2));
    Put16(s, static_cast<uint16_t>(channels * 2));
    Put16(s, 16);
    s += "data";
    Put32(s, dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        // The amplitude has to stay within 0 to 1, or the value no longer fits the 16-bit cast
        // below.
        const double v = amplitude * 32767.0 * sin(2.0 * M_PI * freq * i / rate);
        for (int c = 0; c < channels; ++c)
            Put16(s, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return s;
}

// An Ogg Vorbis file of a sine tone (seconds 0: no samples at all).
inline bool MakeOgg(const std::string& path, int rate, int channels, double seconds) {
    std::vector<std::string> argv = {
        "/usr/bin/sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), path};
    // Without a tone to make, sox trims its empty input to nothing, which still writes a file with
    // proper headers.
    if (seconds > 0) {
        argv.insert(argv.end(), {"synth", std::to_string(seconds), "sine", "440"});
    } else {
        argv.insert(argv.end(), {"trim", "0", "0"});
    }
    vtxtest::ProcessResult r = vtxtest::RunProcess(argv, {}, "", 30);
    return r.status == 0 && vtxtest::FileExists(path);
}

// Polls cond every 10 ms (running pump first) until it holds or ms pass.
inline bool WaitFor(const std::function<bool()>& cond, int ms,
                    const std::function<void()>& pump = nullptr) {
    struct timespec step = {0, 10 * 1000 * 1000};
    // Only the sleeps are counted, so slow calls to cond or pump stretch the real time beyond ms.
    // The condition is tested at 0 and again at the end. With one that never holds, this becomes a
    // timed pump.
    for (int waited = 0; waited <= ms; waited += 10) {
        if (pump)
            pump();
        if (cond())
            return true;
        nanosleep(&step, nullptr);
    }
    return false;
}

// Frame f of channel c is at samples[f * channels + c].
struct WavData {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples; // interleaved
};

// Reads a 16-bit PCM (or 32-bit float) WAV file; false when it is none.
inline bool ReadWav(const std::string& path, WavData* out) {
    const std::string s = vtxtest::ReadFile(path);
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0)
        return false;
    // The casts to uint8_t keep bytes from 0x80 up from turning negative. The readers do no bounds
    // check, so the caller must make sure the bytes exist.
    auto u16 = [&](size_t o) {
        return static_cast<uint16_t>(static_cast<uint8_t>(s[o]) | static_cast<uint8_t>(s[o + 1])
                                                                      << 8);
    };
    auto u32 = [&](size_t o) {
        return static_cast<uint32_t>(u16(o) | static_cast<uint32_t>(u16(o + 2)) << 16);
    };
    int bits = 0;
    int format = 0;
    // Chunks start after the 12 bytes of RIFF mark, size and WAVE mark.
    size_t pos = 12;
    while (pos + 8 <= s.size()) {
        const std::string id = s.substr(pos, 4);
        uint32_t size = u32(pos + 4);
        const size_t body = pos + 8;
        if (id == "fmt " && body + 16 <= s.size()) {
            format = u16(body);
            out->channels = u16(body + 2);
            out->rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            // This tag only says that the real format follows further on, in the longer form of
            // the chunk.
            if (format == 0xFFFE && body + 26 <= s.size())
                format = u16(body + 24);
        } else if (id == "data") {
            // A data size of zero or one that runs past the file is replaced by all the bytes that
            // are left. The format chunk must have come before, as otherwise the checks below find
            // no known format.
            if (size == 0 || body + size > s.size())
                size = static_cast<uint32_t>(s.size() - body);
            if (format == 1 && bits == 16) {
                out->samples.resize(size / 2);
                memcpy(out->samples.data(), s.data() + body, out->samples.size() * 2);
            } else if (format == 3 && bits == 32) {
                out->samples.resize(size / 4);
                for (size_t i = 0; i < out->samples.size(); ++i) {
                    float f;
                    memcpy(&f, s.data() + body + i * 4, 4);
                    out->samples[i] = static_cast<int16_t>(f * 32767.0f);
                }
            } else {
                return false;
            }
            return out->channels > 0;
        }
        // Chunks begin at even offsets, so an odd size of 5 moves on by 6.
        pos = body + size + (size & 1);
    }
    return false;
}

// Root mean square of one channel over all frames.
inline double ChannelRms(const WavData& w, int channel) {
    if (w.channels <= 0 || w.samples.empty())
        return 0.0;
    double sum = 0.0;
    size_t n = 0;
    // Starts at the wanted channel's first sample and steps by whole frames.
    for (size_t i = static_cast<size_t>(channel); i < w.samples.size();
         i += static_cast<size_t>(w.channels)) {
        sum += static_cast<double>(w.samples[i]) * w.samples[i];
        ++n;
    }
    return n ? sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Seconds between the first and the last frame louder than threshold.
inline double SoundingSeconds(const WavData& w, int threshold) {
    if (w.channels <= 0 || w.rate <= 0)
        return 0.0;
    const size_t frames = w.samples.size() / static_cast<size_t>(w.channels);
    long first = -1, last = -1;
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < w.channels; ++c) {
            if (abs(w.samples[f * static_cast<size_t>(w.channels) + static_cast<size_t>(c)]) >
                threshold) {
                if (first < 0)
                    first = static_cast<long>(f);
                last = static_cast<long>(f);
            }
        }
    }
    // Quiet stretches between the two frames count as sounding, and a single loud frame gives 0.
    return first < 0 ? 0.0 : static_cast<double>(last - first) / w.rate;
}

} // namespace bass_test
