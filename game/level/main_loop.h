// The main loop of the game (part of the shell): one frame per pass until
// the program is asked to end.
#pragma once

// Runs the game's frames; negative on a failure.
int MainLoop();
