// The level's scenery as its level file describes it: tile-map layers
// ([layer = N] sections), the main (colliding) layer, the layers that collide
// and what the section reader keeps over one level file. LoadLevel reads the
// [layer] sections through the functions here and the [field = N] sections
// through those of game/actors/particle_field.h.
#pragma once

template <class T> class CPZArray;
class CParticleField;
class CPZIniFile;
class CPZTileMap;

extern CPZArray<CPZTileMap>* g_Layers;          // layer 0 front-most; null while no level is loaded
extern CPZTileMap* g_MainLayer;                 // null while no level is loaded
extern CPZArray<CPZTileMap>* g_CollisionLayers; // layers with collision, in file order; not owning

// What the section reader keeps over one level file.
struct LevelSections {
    int frontDefault = 1; // front flag of the next new layer
    int layerCount = 0;   // [layer] sections read
    int fieldCount = 0;   // [field] sections read
    CPZTileMap* layer = nullptr;
    CParticleField* field = nullptr;
};

// [layer = N]: appends a new layer (N is not used) and makes it current.
CPZTileMap* AddMapLayer(LevelSections& sections);
// Applies a key line to the current layer; unknown keys are ignored. 0, or
// 0x80004005 after the cause was logged.
int ApplyLayerKey(CPZIniFile& ini, LevelSections& sections);

// Deletes the layers and their table, and the collision table; the main
// layer pointer becomes null. The fields are freed by FreeParticleFields
// (game/actors/particle_field.h).
void FreeMapLayers();
void FreeCollisionLayers();
