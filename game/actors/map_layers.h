// The level's scenery as its level file describes it: tile-map layers
// ([layer = N] sections), the main (colliding) layer, the layers that collide
// and the particle fields ([field = N] sections) in their numbered slots.
// LoadLevel reads the sections through the functions here.
#pragma once

template <class T> class CPZArray;
class CParticleField;
class CPZIniFile;
class CPZTileMap;

extern CPZArray<CPZTileMap>* g_Layers;          // layer 0 front-most; null while no level is loaded
extern CPZTileMap* g_MainLayer;                 // null while no level is loaded
extern CPZArray<CPZTileMap>* g_CollisionLayers; // layers with collision, in file order; not owning

// Highest slot number a [field = N] header may give.
constexpr int kParticleFieldSlotMax = 1023;
constexpr int kParticleFieldPositionMax = 4;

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
// [field = N] with N from the open reader: puts a new field in slot N (a
// negative N after the last slot; a used slot's field is deleted) and makes
// it current. Null after a line error for N above the slot limit.
CParticleField* AddParticleField(CPZIniFile& ini, LevelSections& sections);
// Applies a key line to the current layer or field; unknown keys are
// ignored. 0, or 0x80004005 after the cause was logged.
int ApplyLayerKey(CPZIniFile& ini, LevelSections& sections);
int ApplyFieldKey(CPZIniFile& ini, LevelSections& sections);

// Deletes the layers and their table, the collision table and the fields;
// the main layer pointer becomes null.
void FreeMapLayers();
void FreeCollisionLayers();
void FreeParticleFields();
