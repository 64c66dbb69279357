#include "game/actors/map_layers.h"

CPZArray<CPZTileMap>* g_Layers = nullptr;
CPZTileMap* g_MainLayer = nullptr;
CPZArray<CPZTileMap>* g_CollisionLayers = nullptr;
