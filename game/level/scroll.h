// The level's position and scroll of the current frame, and the quake shake.
// Screen coordinates are level coordinates minus the level position.
#pragma once

extern float g_LevelX;      // level x of the view's top-left corner (pixels)
extern float g_LevelY;      // level y of the view's top-left corner (pixels)
extern float g_ScrollDeltaX; // horizontal scroll of the last frame (pixels)
extern float g_ScrollDeltaY; // vertical scroll of the last frame (pixels)
extern float g_Quake;       // quake amplitude
extern float g_QuakePhase;  // quake phase (radians)
extern float g_TimeScale;   // time scale of the game, 1.0 normally, lowered by slow time
