/*
 * Decodes an MPEG file and plays it against the monotonic clock, with everything one movie holds
 * kept in a single MovieState behind g_Movie. tfp_mpeg_play runs StartMovie, which opens the
 * streams and picks overlay or GL output and the sound output, then PlayLoop, which decodes, polls
 * events, shows pictures and feeds OpenAL. tfp_mpeg_close undoes whatever was set up, also after a
 * failed start, so each resource is recorded in MovieState as soon as it exists. The audio mode,
 * gain and chunk size are globals that outlive a movie.
 */
#include "platform/tfp_mpeg.h"

#include "platform/mpeg_decoder.h"
#include "platform/openal_device.h"
#include "platform/quit_request.h"
#include "platform/tfp_ffmpeg.h"
#include "platform/tfp_gl.h"
#include "platform/tfp_misc.h"

#include <AL/al.h>
#include <SDL/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Edge in pixels of the square textures a picture is cut into on a GL surface.
constexpr int kTile = 256;
// The SDL subsystems whose state is compared before and after a movie, so that the ones it started
// can be stopped again.
constexpr unsigned kWatchedSubsystems = SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTTHREAD;

// What one movie holds. The flags glSetUp, alObjects and alOpenedHere tell tfp_mpeg_close which
// parts to undo; a default-constructed state needs nothing undone but its own deletion.
struct MovieState {
    MpegVideoStream video;
    MpegAudioStream audio;
    bool hasAudio = false;
    double frameDuration = 1.0 / 25.0;
    int width = 0, height = 0;
    SDL_Surface* surface = nullptr;
    SDL_Overlay* overlay = nullptr;

    bool alOpenedHere = false;
    ALuint source = 0;
    ALuint buffers[2] = {0, 0};
    bool alObjects = false;
    ALenum sampleFormat = AL_FORMAT_STEREO16;
    std::vector<uint8_t> pcm; // decoded sound waiting for OpenAL
    // True until SetUpAudio has OpenAL running, so a movie without usable sound never waits for
    // its audio.
    bool audioEnded = true;

    bool glSetUp = false;
    int texColumns = 0, texRows = 0;
    double tileWidth = 0, tileHeight = 0;
    std::vector<GLuint> textures;
    std::vector<uint8_t> rgb;
};

MovieState* g_Movie = nullptr;
int g_AudioMode = 0;
// The mode last asked for by the caller. g_AudioMode changes while a movie starts, and
// tfp_mpeg_close puts this value back after OpenAL was used.
int g_SavedAudioMode = 0;
double g_Gain = 1.0;
// Bytes of sound per OpenAL buffer; SetUpAudio raises it to 131072 once OpenAL is available.
size_t g_ChunkSize = 8192;
// The play loop's idle wait in microseconds.
constexpr long kIdleWaitMicroseconds = 100;

// Seconds on a clock that does not jump when the system time is set, which would otherwise stall
// the movie or make it race.
double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

#pragma push_macro("glBegin")
#undef glBegin
// glBegin being set marks a resolved entry-point table.
bool GlResolved() {
    // The macro is undefined around this function so that the name after the dot is read as the
    // plain member.
    return g_GL.glBegin != nullptr;
}
#pragma pop_macro("glBegin")

bool IsGlSurface(const SDL_Surface* s) {
    return s && (s->flags & SDL_OPENGL);
}

void PrintStub(const char* what, const char* func, int line) {
    printf("STUB - %s : %s at %s:%d\n", what, func, "tfp_mpeg", line);
}

// Decodes audio until two chunks are buffered or the reader ends.
void FillAudio(MovieState& m) {
    // With chunks of 131072 bytes this decodes up to 262144 bytes, about 1.5 seconds of 44100 Hz
    // 16-bit stereo. The last packet may take the buffer past that mark.
    while (!m.audioEnded && m.pcm.size() < 2 * g_ChunkSize) {
        if (m.audio.DecodeNextPacket(m.pcm) == 0)
            m.audioEnded = true;
    }
}

// Moves up to one chunk from the front of the sound buffer into an OpenAL buffer.
bool QueueChunk(MovieState& m, ALuint buffer) {
    if (m.pcm.empty())
        return false;
    size_t bytes = std::min(m.pcm.size(), g_ChunkSize);
    // A frame is one 16-bit sample for each channel, and a buffer must hold whole frames. With 10
    // stereo bytes left, 8 are queued and 2 stay in pcm.
    size_t frame = size_t(m.audio.Channels()) * 2;
    bytes -= bytes % frame;
    if (bytes == 0)
        return false;
    alBufferData(buffer, m.sampleFormat, m.pcm.data(), ALsizei(bytes), m.audio.SampleRate());
    // The bytes can go at once because alBufferData has taken its own copy.
    m.pcm.erase(m.pcm.begin(), m.pcm.begin() + long(bytes));
    alSourceQueueBuffers(m.source, 1, &buffer);
    return true;
}

// Saves the caller's GL state, sets up a 2D view in surface pixels with y running downwards, and
// allocates the tile textures. Needs m.surface and the movie size to be set.
int SetUpGl(MovieState& m) {
    if (!GlResolved())
        return TFP_MPEG_FAILED;
    if (!tfp_gl_get_handle() && tfp_gl_get_sdl_state() != 1)
        PrintStub("Load a new handle here\n", "mpeg_gl_init", 752);
    const int sw = m.surface->w, sh = m.surface->h;
    // Pushed before the matrices and popped after them in tfp_mpeg_close; the attributes include
    // the matrix mode, so the caller's mode comes back last.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, sw, sh, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Set as soon as the state is pushed, so that closing pops it whatever happens later.
    m.glSetUp = true;

    // Rounded up to cover the picture: 640 x 480 gives 3 columns and 2 rows.
    m.texColumns = (m.width + kTile - 1) / kTile;
    m.texRows = (m.height + kTile - 1) / kTile;
    m.textures.assign(size_t(m.texColumns * m.texRows), 0);
    glGenTextures(GLsizei(m.textures.size()), m.textures.data());
    for (GLuint t : m.textures) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Reserves storage without pixels; DrawTiles fills in the part it needs for each picture.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTile, kTile, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    }
    m.rgb.assign(size_t(m.width) * size_t(m.height) * 3, 0);
    // The surface size of a full tile once the movie is stretched: 512 for a 640 wide movie on a
    // 1280 wide surface.
    m.tileWidth = double(kTile) * sw / m.width;
    m.tileHeight = double(kTile) * sh / m.height;
    return 0;
}

// Uploads the picture in m.rgb tile by tile and draws it stretched over the surface. Tiles that
// cross the right or bottom edge are cut, and their texture coordinates shrink to match.
void DrawTiles(MovieState& m) {
    const double sw = m.surface->w, sh = m.surface->h;
    // Guard tiny movies, where the step's divisor would reach zero.
    const double stepX = kTile * (sw + 2) / std::max(1, m.width - 2);
    // For 640 pixels on a 640 wide surface the horizontal step is 256 * 642 / 638, about 257.6.
    // The third column then starts at 515.7 and is cut at 640, so u is about 0.486 and 124 texture
    // columns are uploaded.
    const double stepY = kTile * (sh + 2) / std::max(1, m.height - 2);
    // Rows of RGB bytes follow each other without padding, and their length need not be a multiple
    // of the default alignment of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int r = 0; r < m.texRows; ++r) {
        for (int c = 0; c < m.texColumns; ++c) {
            double x0 = c * stepX + 0.5, x1 = (c + 1) * stepX + 0.5;
            double y0 = r * stepY + 0.5, y1 = (r + 1) * stepY + 0.5;
            double u = 1, v = 1;
            if (x1 > sw) {
                x1 = sw;
                u = (sw - x0) / m.tileWidth;
            }
            if (y1 > sh) {
                y1 = sh;
                v = (sh - y0) / m.tileHeight;
            }
            // Never read past the picture, whatever the surface size.
            int texW = std::min(int(kTile * u), m.width - kTile * c);
            int texH = std::min(int(kTile * v), m.height - kTile * r);
            // A tile that starts beyond the surface edge has a negative u or v and nothing to
            // draw.
            if (texW <= 0 || texH <= 0)
                continue;
            glBindTexture(GL_TEXTURE_2D, m.textures[size_t(r * m.texColumns + c)]);
            // Row length and skips let GL read the tile straight out of the full picture. They are
            // set back to 0 after the upload so that later uploads do not inherit them.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, m.width);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, kTile * r);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, kTile * c);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texW, texH, GL_RGB, GL_UNSIGNED_BYTE,
                            m.rgb.data());
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex2f(float(x0), float(y0));
            glTexCoord2f(float(u), 0);
            glVertex2f(float(x1), float(y0));
            glTexCoord2f(float(u), float(v));
            glVertex2f(float(x1), float(y1));
            glTexCoord2f(0, float(v));
            glVertex2f(float(x0), float(y1));
            glEnd();
        }
    }
}

// Puts the current decoded picture on screen: through m.rgb and the tiles when GL is set up,
// otherwise through the overlay. A failed RGB conversion leaves the previous picture standing.
void ShowPicture(MovieState& m) {
    if (m.glSetUp) {
        if (m.video.ToRgb24(m.rgb.data(), m.width * 3)) {
            DrawTiles(m);
            SDL_GL_SwapBuffers();
        }
        return;
    }
    if (!m.overlay)
        return;
    // The overlay's pixel pointers may be used only between lock and unlock, and it must be
    // unlocked before it is displayed.
    SDL_LockYUVOverlay(m.overlay);
    // YV12 keeps V before U.
    uint8_t* planes[3] = {m.overlay->pixels[0], m.overlay->pixels[2], m.overlay->pixels[1]};
    int pitches[3] = {m.overlay->pitches[0], m.overlay->pitches[2], m.overlay->pitches[1]};
    m.video.ToYuv420(planes, pitches);
    SDL_UnlockYUVOverlay(m.overlay);
    // The whole surface as target makes SDL scale the picture to it.
    SDL_Rect all = {0, 0, Uint16(m.surface->w), Uint16(m.surface->h)};
    SDL_DisplayYUVOverlay(m.overlay, &all);
}

// The result an event ends the movie with, or 0.
int EventResult(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        tfp_quit_request(TFP_QUIT_CLOSE);
        return TFP_MPEG_QUIT;
    }
    // Tested before the skip keys, so a key that counts as a quit key ends the movie as a quit.
    // The request is latched as well, so that it outlasts this player's return value.
    if (e.type == SDL_KEYDOWN && tfp_quit_is_quit_key(e.key.keysym.sym)) {
        tfp_quit_request(TFP_QUIT_KEY);
        return TFP_MPEG_QUIT;
    }
    if (e.type == SDL_KEYDOWN) {
        switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
            return TFP_MPEG_ESCAPE;
        case SDLK_RETURN:
            return TFP_MPEG_RETURN;
        case SDLK_SPACE:
            return TFP_MPEG_SPACE;
        default:
            return 0;
        }
    }
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (e.button.button == SDL_BUTTON_LEFT)
            return TFP_MPEG_LEFT_BUTTON;
        if (e.button.button == SDL_BUTTON_RIGHT)
            return TFP_MPEG_RIGHT_BUTTON;
    }
    return 0;
}

// Settles the audio mode for this movie. Modes 0 and 3 try OpenAL; without a device 0 becomes 1
// and 3 becomes 2, and a failure to create the source or buffers gives 2. In any mode but 3 the
// audio stream is closed and the movie runs silent.
void SetUpAudio(MovieState& m) {
    if (g_AudioMode == 0 || g_AudioMode == 3) {
        bool available = tfp_al_is_open();
        if (!available && tfp_al_open()) {
            available = true;
            // Remembered so that closing the movie leaves a device alone that was open before it.
            m.alOpenedHere = true;
        }
        if (available) {
            g_ChunkSize = 131072;
            // Clears an older error, so the check below speaks for the source and buffers alone.
            alGetError();
            alGenSources(1, &m.source);
            alGenBuffers(2, m.buffers);
            if (alGetError() == AL_NO_ERROR) {
                m.alObjects = true;
                alSource3f(m.source, AL_POSITION, 0, 0, 0);
                alSource3f(m.source, AL_VELOCITY, 0, 0, 0);
                alSource3f(m.source, AL_DIRECTION, 0, 0, 0);
                // With no rolloff and a position relative to the listener, the volume does not
                // depend on where the listener stands.
                alSourcef(m.source, AL_ROLLOFF_FACTOR, 0);
                alSourcei(m.source, AL_SOURCE_RELATIVE, AL_TRUE);
                alSourcef(m.source, AL_GAIN, float(g_Gain));
                g_AudioMode = 3;
            } else {
                g_AudioMode = 2;
            }
        } else {
            g_AudioMode = g_AudioMode == 0 ? 1 : 2;
        }
    }
    if (g_AudioMode == 1) {
        if (!SDL_WasInit(SDL_INIT_AUDIO))
            SDL_InitSubSystem(SDL_INIT_AUDIO);
        PrintStub("Support plain SDL audio\n", "tfp_mpeg_initialise_audio", 290);
    }
    if (g_AudioMode != 3) {
        m.audio.Close();
        m.hasAudio = false;
        return;
    }
    m.sampleFormat = m.audio.Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    m.pcm.reserve(g_ChunkSize);
    m.audioEnded = false;
}

// Opens the streams, then the output. Returns 0 or TFP_MPEG_FAILED and frees nothing itself, since
// tfp_mpeg_play closes the movie in both cases.
int StartMovie(MovieState& m, const char* path, SDL_Surface* surface) {
    // Video and the event thread. SDL starts the thread only with video, and
    // a build of SDL without threaded events refuses the pair: video alone
    // then.
    if (!SDL_WasInit(SDL_INIT_VIDEO) &&
        SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTTHREAD) < 0)
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (m.video.Open(path) != 0)
        return TFP_MPEG_FAILED;
    int a = m.audio.Open(path);
    // These two results end the start; other nonzero results only leave the movie without sound.
    if (a == -1 || a == -3)
        return TFP_MPEG_FAILED;
    m.hasAudio = a == 0;
    if (!m.hasAudio)
        m.audio.Close();
    m.frameDuration = m.video.FrameDuration();
    m.width = m.video.Width();
    m.height = m.video.Height();

    // Takes the caller's surface, else the current SDL one, else a new mode of the movie's size.
    m.surface = surface ? surface : SDL_GetVideoSurface();
    if (!m.surface)
        m.surface = SDL_SetVideoMode(m.width, m.height, 24, SDL_DOUBLEBUF);
    if (!m.surface)
        return TFP_MPEG_FAILED;
    if (IsGlSurface(m.surface)) {
        if (SetUpGl(m) != 0)
            return TFP_MPEG_FAILED;
    } else {
        m.overlay = SDL_CreateYUVOverlay(m.width, m.height, SDL_YV12_OVERLAY, m.surface);
        if (!m.overlay)
            return TFP_MPEG_FAILED;
    }
    if (m.hasAudio)
        SetUpAudio(m);
    return 0;
}

// Runs the movie and returns its TFP_MPEG_ result. Pictures follow the clock, not the sound
// position, while sound is queued ahead in two buffers.
int PlayLoop(MovieState& m) {
    // What was pressed before the movie is no skip; a quit still counts.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (EventResult(e) == TFP_MPEG_QUIT)
            return TFP_MPEG_QUIT;
    }
    // Filled before the clock is read, so this first decoding does not count as movie time.
    if (m.hasAudio)
        FillAudio(m);
    const double start = Now();
    if (m.hasAudio && g_AudioMode == 3 && !m.pcm.empty()) {
        for (ALuint b : m.buffers)
            QueueChunk(m, b);
        alSourcePlay(m.source);
    }
    bool videoEnded = false;
    long frames = 0;
    for (;;) {
        const double elapsed = Now() - start;
        bool newPicture = false;
        // Decodes until the frame count catches up with the clock. At 25 frames a second and 0.1
        // seconds elapsed it goes on to 3 frames; when several are late, the last one alone is
        // shown. A packet that yields no picture adds nothing to the count.
        while (!videoEnded && m.frameDuration * double(frames) < elapsed) {
            int n = m.video.DecodeNextPacket();
            if (n < 0) {
                videoEnded = true;
            } else if (n > 0) {
                frames += n;
                newPicture = true;
            }
        }
        if (m.hasAudio)
            FillAudio(m);
        // With sound both readers must have ended, without sound the video alone.
        if ((!m.hasAudio || m.audioEnded) && videoEnded)
            return TFP_MPEG_ENDED;
        while (SDL_PollEvent(&e)) {
            int r = EventResult(e);
            if (r)
                return r;
        }
        // A request can be latched elsewhere, without an event that this loop sees.
        if (tfp_quit_pending() != TFP_QUIT_NONE)
            return TFP_MPEG_QUIT;
        if (newPicture)
            ShowPicture(m);
        bool refilled = false;
        if (m.hasAudio && g_AudioMode == 3) {
            ALint processed = 0;
            alGetSourcei(m.source, AL_BUFFERS_PROCESSED, &processed);
            // Takes back a played buffer only while there is sound to put in it.
            while (processed-- > 0 && !m.pcm.empty()) {
                ALuint b;
                alSourceUnqueueBuffers(m.source, 1, &b);
                refilled |= QueueChunk(m, b);
            }
            // A source that ran dry stops; start it again once it has data.
            ALint state = 0, queued = 0;
            alGetSourcei(m.source, AL_SOURCE_STATE, &state);
            alGetSourcei(m.source, AL_BUFFERS_QUEUED, &queued);
            if (refilled && state != AL_PLAYING && queued > 0)
                alSourcePlay(m.source);
        }
        // Sleeps when this round brought no work: no refilled buffer with sound, no new picture
        // without.
        if ((g_AudioMode == 3 && m.hasAudio) ? !refilled : !newPicture)
            tfp_usleep(kIdleWaitMicroseconds);
    }
}

} // namespace

int tfp_mpeg_play(const char* path, SDL_Surface* surface) {
    // FFmpeg is mapped only while a movie plays.
    if (!tfp_ffmpeg_load())
        return TFP_MPEG_FAILED;
    // Taken before StartMovie can start subsystems; tfp_mpeg_close compares against it.
    const unsigned before = SDL_WasInit(kWatchedSubsystems);
    g_Movie = new MovieState();
    int result = StartMovie(*g_Movie, path, surface);
    if (result == 0)
        result = PlayLoop(*g_Movie);
    tfp_mpeg_close(before);
    // Comes after the close, which destroys the streams that do the decoding.
    tfp_ffmpeg_unload();
    return result;
}

// Releases the movie and stops the SDL subsystems that were not running in sdlFlagsBefore. Does
// nothing when no movie is open. The surface is not freed, since it is the caller's or SDL's
// display surface.
void tfp_mpeg_close(unsigned sdlFlagsBefore) {
    MovieState* m = g_Movie;
    if (!m)
        return;
    // Cleared first, so a second call finds nothing to release.
    g_Movie = nullptr;
    if (m->glSetUp) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    if (!m->textures.empty())
        glDeleteTextures(GLsizei(m->textures.size()), m->textures.data());
    if (m->overlay)
        SDL_FreeYUVOverlay(m->overlay);
    if (m->alObjects) {
        ALint state = 0, queued = 0;
        alGetSourcei(m->source, AL_SOURCE_STATE, &state);
        // Stopping marks all queued buffers as processed; they can then be unqueued, and a buffer
        // can be deleted only when no source holds it.
        if (state == AL_PLAYING)
            alSourceStop(m->source);
        alGetSourcei(m->source, AL_BUFFERS_QUEUED, &queued);
        while (queued-- > 0) {
            ALuint b;
            alSourceUnqueueBuffers(m->source, 1, &b);
        }
        alDeleteBuffers(2, m->buffers);
        alDeleteSources(1, &m->source);
        g_AudioMode = g_SavedAudioMode;
        alGetError();
    }
    if (m->alOpenedHere)
        tfp_al_close();
    const unsigned now = SDL_WasInit(kWatchedSubsystems);
    // If video ran before and video and audio run now, only audio is stopped.
    const unsigned started = now & ~sdlFlagsBefore;
    if (started)
        SDL_QuitSubSystem(started);
    delete m;
}

// Sets both the working and the saved mode, so the choice survives the next movie's close.
int tfp_mpeg_set_audio_mode(int mode) {
    g_AudioMode = mode;
    g_SavedAudioMode = mode;
    return 1;
}

// The gain is read when a movie sets up its source; a movie already playing keeps its volume.
int tfp_mpeg_set_volume(double gain) {
    g_Gain = gain;
    return 1;
}

int tfp_mpeg_play_in_window(const char* path, long windowId, int width, int height) {
    char id[32];
    snprintf(id, sizeof id, "%ld", windowId);
    // Must be set before SDL's video starts, which is when SDL reads it.
    setenv("SDL_WINDOWID", id, 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "Unable to initialize SDL for video playback: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* surface = SDL_SetVideoMode(width, height, 0, 0);
    // Video was started before tfp_mpeg_play looks at the running subsystems, so it stays up after
    // the movie.
    tfp_mpeg_play(path, surface);
    return 0;
}
