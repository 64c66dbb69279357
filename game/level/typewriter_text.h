// The typewriter text: the level's up to three location lines typed letter by
// letter at the bottom left at the start of a level, with a block cursor and
// typing sounds, then faded out; nine seconds in all.
#pragma once

// Characters of one location line that are typed; the rest is cut.
constexpr int kTypewriterLineMax = 75;

// The first line's row: this many rows above the screen's bottom edge.
constexpr int kTypewriterRise = 106;

// reset: restarts the typing, draws nothing. Otherwise one frame: steps the
// timers and draws. Does nothing at all in editor mode.
void DrawTypewriterText(bool reset);

// The typing state, for tests and the debug overlay.
struct TypewriterState {
    int typed;      // typed characters of the current line
    int line;       // the current line; above 2 when all stand
    float timeLeft; // seconds; 9.0 after a reset
    float charTimer;
};
const TypewriterState& GetTypewriterState();
