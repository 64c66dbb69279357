// Process-wide configuration that engine modules consult: the settings file,
// the window caption, the detail level and the tile-drawing switch. The
// start-up sequence sets them.
#pragma once

class CPZString;

extern char
    g_IniPath[1024]; // settings file every settings read and write uses (copy of g_ConfigPath)
extern CPZString* g_WindowCaption; // "%s ver. %s" with the title and version; the screen needs it
extern int g_DetailLevel;          // OPTIONS detail_level, 0..4
extern int g_DrawTiles;            // tile layers are drawn while non-zero; set to 1 after Preload
