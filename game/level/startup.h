// Process-wide flags of the start-up sequence.
#pragma once

extern int g_DrawTiles; // tile layers are drawn while non-zero; set to 1 after Preload
