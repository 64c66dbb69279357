// Reading level data again while the game runs, and writing the edited map
// layers and starters back: for the debug keys, the editor and the console.
// Every function returns 0 or 0x80004005.
#pragma once

class CPZTileMap;

// Reads the layer's tile set file again (the first argument is not looked
// at). With an editor its brush, palette and the blocks of that layer go
// first, the palette is rebuilt and the console says so.
int ReloadTileSet(int unused, CPZTileMap* layer);
// Reads the layer's map data file again.
int ReloadMapLayer(CPZTileMap* layer);
// Writes every layer's map data file, then the starter file last loaded;
// the first failure ends it.
int SaveLevelData();
// Reads every layer's map, then the level's shot, explosion, enemy, path,
// behaviour and trigger files again; the first failure ends it and
// puts back the layers, level sounds, tables and starters it had replaced,
// so that the level is as it was before.
int ReloadAllLevelData();

// Each empties its table and reads the level's files of that kind again.
int ReloadTriggers(); // then the starter file last loaded, which fails it too
int ReloadEnemyTypes();
int ReloadExplosions();
int ReloadShotTypes();
int ReloadPaths();
int ReloadBehaviors();

// The debug reload of F9, Ctrl+L and the editor's toolbar: the live objects
// go, ReloadAllLevelData, the names between the definitions are resolved
// again and the starter cursor is put before the view. Names that fail to
// resolve fail the reload as a file that fails to read does ("Unable to
// after reload initialize" after their line): the level is put back as it
// was. A failed reload prints "! Level data reload failed: " and the error
// line of its cause, the first file that failed to read, in the console.
int ReloadLevelData();
