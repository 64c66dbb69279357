// Process-wide flags of the start-up sequence.
#pragma once

extern int g_DrawTiles; // tile layers are drawn while non-zero; set to 1 after Preload
extern char g_IniPath[1024]; // settings file every settings read and write uses (copy of g_ConfigPath)
