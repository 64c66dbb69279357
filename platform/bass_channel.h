// BassChannel: one playing instance of a sample or stream; it owns one
// OpenAL source (0 when none could be made, and then it acts as stopped).
#pragma once

#include <AL/al.h>

class BassSample;
class BassStream;

class BassChannel {
public:
    // ownsSample: stream channels delete their sample with themselves.
    BassChannel(BassSample* sample, bool ownsSample);
    ~BassChannel();
    BassChannel(const BassChannel&) = delete;
    BassChannel& operator=(const BassChannel&) = delete;

    void set_loop(bool loop);
    void set_volume(float v) { volume = v; }
    // Source gain = global factor x channel volume.
    void apply_gain(float global);
    void set_pitch(float p);
    // -1 far left, 0 ahead, 1 far right.
    void set_pan(float p);
    void update();
    ALint get_state();
    void play();
    void pause();
    void stop();
    void rewind();

    bool is_stream() const { return stream != nullptr; }

    BassSample* sample;
    bool ownsSample;
    ALuint source = 0;
    BassStream* stream = nullptr;
    long startTime;
    float volume = 1.0f;
    float pitch = 1.0f;
    float pan = 0.0f;
};
