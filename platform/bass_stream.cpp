/*
 * Feeds decoded chunks from a BassSample into an OpenAL source's queue. No thread runs here: the
 * queue moves on only when update is called, directly or through get_state, play or pause. state_
 * holds the state the stream is meant to have, which can differ from the source's own when the
 * queue runs dry, and update reconciles the two.
 */
#include "platform/bass_stream.h"

#include "platform/bass_sample.h"
#include "platform/platform_log.h"

BassStream::BassStream(BassSample* sample, ALuint source) : sample_(sample), source_(source) {}

BassStream::~BassStream() {
    // Needs the sample and source still alive: it empties the queue and leaves the decoder at the
    // start for the next stream.
    rewind();
    sample_ = nullptr;
    source_ = 0;
    state_ = AL_STOPPED;
    atEnd_ = true;
}

void BassStream::delete_processed(int* count) {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    int done = 0;
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        if (buffer)
            alDeleteBuffers(1, &buffer);
        ++done;
    }
    if (count)
        *count = done;
}

void BassStream::update() {
    if (!sample_ || !source_)
        return;
    int processed = 0;
    delete_processed(&processed);
    ALint queued = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);

    // A paused or stopped stream gets its played buffers removed but is not refilled.
    if (state_ != AL_PLAYING)
        return;
    // At 44100 Hz a 65536-byte stereo chunk lasts about 0.37 s, so five cover roughly 1.9 s;
    // update has to come round again within that time.
    while (!atEnd_ && queued < kMaxQueued) {
        bool end = false;
        ALuint buffer = sample_->read_chunk(&end, BassSample::kChunkBytes, true, loop_);
        if (!buffer) {
            atEnd_ = true;
            break;
        }
        alSourceQueueBuffers(source_, 1, &buffer);
        ++queued;
        if (end)
            atEnd_ = true;
    }

    ALint sourceState = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &sourceState);
    if (sourceState == AL_PLAYING)
        return;
    // Buffers still queued have not been heard yet: play them, whether the
    // source ran dry or has just been filled (a file shorter than one chunk
    // is at its end after the first fill).
    if (queued > 0) {
        // Played buffers mean the source had been running and ran dry; after a first fill there
        // are none, so no warning is due.
        if (processed > 0)
            tfp_log("OpenAL warning: Stream on source %d starved out", static_cast<int>(source_));
        alSourcePlay(source_);
    } else {
        stop_and_unqueue();
    }
}

ALint BassStream::get_state() {
    if (!sample_ || !source_)
        return AL_STOPPED;
    update();
    return state_;
}

void BassStream::play() {
    if (!sample_ || !source_)
        return;
    // Restarts a source that merely ran dry, so that the check below does not mistake it for a
    // finished one and rewind it.
    update();
    ALint sourceState = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &sourceState);
    if (sourceState == AL_STOPPED || sourceState == AL_INITIAL) {
        rewind();
        // Must precede update, which fills the queue and starts the source only in this state.
        state_ = AL_PLAYING;
        update();
    } else {
        state_ = AL_PLAYING;
        update();
        alSourcePlay(source_);
    }
}

void BassStream::pause() {
    if (!sample_ || !source_)
        return;
    update();
    ALint sourceState = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &sourceState);
    if (sourceState != AL_STOPPED && sourceState != AL_INITIAL) {
        alSourcePause(source_);
        state_ = AL_PAUSED;
    } else {
        // The stream may have ended during the update above; taking over the source's state keeps
        // it from being reported as paused.
        state_ = sourceState;
    }
}

void BassStream::stop() {
    if (!sample_ || !source_)
        return;
    stop_and_unqueue();
}

void BassStream::rewind() {
    if (!sample_ || !source_)
        return;
    stop_and_unqueue();
    sample_->rewind();
    // Overrides the AL_STOPPED just set by stop_and_unqueue; clearing atEnd_ lets update fill the
    // queue again.
    state_ = AL_INITIAL;
    atEnd_ = false;
}

void BassStream::stop_and_unqueue() {
    if (!sample_ || !source_)
        return;
    // Stopping marks the queued buffers as processed, and only processed buffers can be unqueued,
    // so this comes before delete_processed.
    alSourceStop(source_);
    delete_processed(nullptr);
    ALint queued = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0)
        tfp_log("OpenAL warning: Stream on source %d still has %d buffers queued after it has been "
                "stopped - those will leak",
                static_cast<int>(source_), static_cast<int>(queued));
    state_ = AL_STOPPED;
}
