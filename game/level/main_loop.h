// Values of the main loop that the actors read: the menu's freeze of the game
// and the player's control bindings.
#pragma once

constexpr int kControlCount = 41;

// Non-zero while the menu holds the game (the frame time is then 0).
extern int g_Freeze;
// Input codes of the control slots (only the low 16 bits are tested); 0 none.
extern int g_Controls[kControlCount];
