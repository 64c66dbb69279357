// The player's and the system's wish to end the game, latched where it is
// seen (a quit key or the window's close in the event queue, SIGTERM or
// SIGINT) and honoured where the program can stop: the main loop, the
// start-up wait, the intro movie and between the start-up steps.
#pragma once

enum TfpQuitKind {
    TFP_QUIT_NONE = 0,
    TFP_QUIT_KEY = 1,    // F10, or Escape when it quits: the game saves first
    TFP_QUIT_CLOSE = 2,  // the window's close button
    TFP_QUIT_SIGNAL = 3, // SIGTERM or SIGINT
};

// Installs the SIGTERM and SIGINT handlers that latch TFP_QUIT_SIGNAL; a
// second signal of the kind ends the process as the default does.
void tfp_quit_install_signal_handlers();
// Latches a request; an earlier one of another kind is kept.
void tfp_quit_request(int kind);
// The latched request, TFP_QUIT_NONE when there is none.
int tfp_quit_pending();
// Forgets the request (tests).
void tfp_quit_reset();
// Whether Escape ends the game (MISC ESC_Quit).
void tfp_quit_set_escape(bool quits);
// True for the keys that end the game: F10 (SDL key 291), and Escape (27)
// when it quits.
bool tfp_quit_is_quit_key(int sdlKey);
