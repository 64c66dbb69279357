// Game settings read from "game.cfg" at start-up that engine and actor code
// consult while running.
#pragma once

extern int g_DetailLevel; // OPTIONS detail_level, 0..4
