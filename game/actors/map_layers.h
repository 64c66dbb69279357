// The level's tile-map layers, back to front, and the main (colliding) layer.
#pragma once

template <class T> class CPZArray;
class CPZTileMap;

extern CPZArray<CPZTileMap>* g_Layers;          // null while no level is loaded
extern CPZTileMap* g_MainLayer;                 // null while no level is loaded
extern CPZArray<CPZTileMap>* g_CollisionLayers; // layers with collision, in file order; not owning
