// Process-wide flags of the start-up sequence.
#pragma once

extern int g_DrawTiles; // tile layers are drawn while non-zero; set to 1 after Preload
extern char g_IniPath[1024]; // settings file every settings read and write uses (copy of g_ConfigPath)

class CHero;
class CPZTileCollision;

extern CPZTileCollision* g_CollisionQuery; // shared level collision query; made by the application set-up
extern CHero* g_Heroes[2];                 // hero slots; slot 0 is the player

class CLevelEditor;
extern CLevelEditor* g_LevelEditor; // null when the editor's set-up failed

class CPZString;
extern CPZString* g_WindowCaption; // "%s ver. %s" with the title and version; the screen needs it
