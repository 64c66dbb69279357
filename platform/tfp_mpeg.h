// The intro movie player: plays an MPEG movie with sound over the whole video
// surface until it ends or the viewer skips it, blocking the caller. Pictures go
// into an SDL YUV overlay, or into GL textures on an OpenGL surface; the sound
// goes to one OpenAL source fed from two streaming buffers.
#pragma once

struct SDL_Surface;

// Results of tfp_mpeg_play.
enum {
    TFP_MPEG_FAILED = 1, // file, streams, decoder or GL could not be opened
    TFP_MPEG_ENDED = 2,  // read to its end
    TFP_MPEG_SPACE = 3,
    TFP_MPEG_ESCAPE = 4,
    TFP_MPEG_RETURN = 5,
    TFP_MPEG_LEFT_BUTTON = 6,
    TFP_MPEG_RIGHT_BUTTON = 7,
    TFP_MPEG_QUIT = 8, // a quit key, the window's close or a signal (latched)
};

// Audio modes: 0 OpenAL when it can be had, 1 plain SDL audio (unsupported:
// silent), 2 silent with the audio decoder closed, 3 OpenAL in use.
int tfp_mpeg_play(const char* path, SDL_Surface* surface);
void tfp_mpeg_close(unsigned sdlFlagsBefore);
int tfp_mpeg_set_audio_mode(int mode);
int tfp_mpeg_set_volume(double gain);
// Plays the movie into an existing X window: SDL's video is started on that
// window (SDL_WINDOWID) with a mode of width x height. 1 when SDL's video
// cannot be started, else 0 whatever the movie's result.
int tfp_mpeg_play_in_window(const char* path, long windowId, int width, int height);
