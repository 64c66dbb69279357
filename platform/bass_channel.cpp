/*
 * Drives one OpenAL source, either directly with a sample's buffer or through a BassStream that
 * takes over playback and looping. The constructor makes that choice once, and each later call
 * branches on it. Without a source the calls change nothing, and the state reads as stopped. The
 * playback calls check the current state first and ignore requests that do not fit it.
 */
#include "platform/bass_channel.h"

#include <math.h>
#include <time.h>

#include "platform/bass_sample.h"
#include "platform/bass_stream.h"

BassChannel::BassChannel(BassSample* s, bool owns)
    : sample(s), ownsSample(owns), startTime(static_cast<long>(time(nullptr))) {
    // Clears any older error, so that the check below reports on alGenSources alone.
    alGetError();
    ALuint made = 0;
    alGenSources(1, &made);
    if (alGetError() != AL_NO_ERROR)
        return;
    source = made;
    if (!sample)
        return;
    if (sample->is_stream())
        stream = new BassStream(sample, source);
    else
        alSourcei(source, AL_BUFFER, static_cast<ALint>(sample->buffer));
}

BassChannel::~BassChannel() {
    if (source) {
        if (stream) {
            delete stream;
            stream = nullptr;
        } else {
            alSourceStop(source);
            // OpenAL will not delete a buffer that is still attached to a source, so it is
            // detached here for the sample's sake.
            alSourcei(source, AL_BUFFER, 0);
        }
        alDeleteSources(1, &source);
        source = 0;
    }
    // The sample goes last, because the stream was built on it.
    if (ownsSample)
        delete sample;
    sample = nullptr;
}

void BassChannel::set_loop(bool loop) {
    if (!source)
        return;
    if (stream)
        stream->set_loop(loop);
    else
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void BassChannel::apply_gain(float global) {
    if (!source)
        return;
    // A changed volume is heard only after this call, since set_volume just stores the number.
    alSourcef(source, AL_GAIN, global * volume);
}

void BassChannel::set_pitch(float p) {
    if (!source)
        return;
    pitch = p;
    alSourcef(source, AL_PITCH, p);
}

void BassChannel::set_pan(float p) {
    if (!source)
        return;
    pan = p;
    // Pan becomes a point on a unit circle around the listener: -1 gives the angle pi and x = -1,
    // 0 gives pi/2 and z = -1, 1 gives 0 and x = 1. The distance stays 1.
    const float a = (1.0f - p) * static_cast<float>(M_PI) / 2.0f;
    alSource3f(source, AL_POSITION, cosf(a), 0.0f, -sinf(a));
}

void BassChannel::update() {
    if (source && stream)
        stream->update();
}

ALint BassChannel::get_state() {
    if (!source)
        return AL_STOPPED;
    if (stream)
        return stream->get_state();
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

void BassChannel::play() {
    if (!source)
        return;
    // A stopped channel is not restarted here; rewind must first bring it back to the initial
    // state.
    ALint state = get_state();
    if (state != AL_INITIAL && state != AL_PAUSED)
        return;
    if (stream)
        stream->play();
    else
        alSourcePlay(source);
}

void BassChannel::pause() {
    if (!source || get_state() != AL_PLAYING)
        return;
    if (stream)
        stream->pause();
    else
        alSourcePause(source);
}

void BassChannel::stop() {
    if (!source)
        return;
    ALint state = get_state();
    if (state != AL_PLAYING && state != AL_PAUSED)
        return;
    if (stream)
        stream->stop();
    else
        alSourceStop(source);
}

void BassChannel::rewind() {
    if (!source)
        return;
    ALint state = get_state();
    if (state != AL_PLAYING && state != AL_PAUSED && state != AL_STOPPED)
        return;
    if (stream)
        stream->rewind();
    else
        alSourceRewind(source);
}
