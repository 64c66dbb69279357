// BassStream: plays a stream sample through a queue of at most five decoded
// buffers on its channel's source, refilled whenever the stream is pumped.
#pragma once

#include <AL/al.h>

class BassSample;

class BassStream {
public:
    static constexpr int kMaxQueued = 5;

    BassStream(BassSample* sample, ALuint source);
    ~BassStream();
    BassStream(const BassStream&) = delete;
    BassStream& operator=(const BassStream&) = delete;

    void set_loop(bool loop) { loop_ = loop; }
    bool get_loop() const { return loop_; }
    // Drops played buffers, refills the queue while playing, restarts a
    // starved source or stops at the end of the data.
    void update();
    // AL_INITIAL, AL_PLAYING, AL_PAUSED or AL_STOPPED, after an update.
    ALint get_state();
    void play();
    void pause();
    void stop();
    void rewind();
    void stop_and_unqueue();

private:
    void delete_processed(int* count);

    BassSample* sample_;
    ALuint source_;
    ALint state_ = AL_INITIAL;
    bool loop_ = false;
    bool atEnd_ = false;
};
