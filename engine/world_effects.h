// Game-wide effects that engine objects apply: the time scale of the game
// (slow time lowers it; sound pitch follows) and the quake shake that
// destroyed tiles and explosions raise.
#pragma once

extern float g_TimeScale;  // time scale of the game, 1.0 normally, lowered by slow time
extern float g_Quake;      // quake amplitude
extern float g_QuakePhase; // quake phase (radians)
