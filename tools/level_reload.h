// Reading level data again while the game runs: the map layers and the
// level's definition files, for the debug keys, the editor and the console.
#pragma once

class CPZTileMap;

// Reads the layer's map data file again. 0 or 0x80004005.
int ReloadMapLayer(CPZTileMap* layer);
// Reads every layer and the level's definition files again. 0 or 0x80004005.
int ReloadAllLevelData();
