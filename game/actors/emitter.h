// Emitters: particle streams at an owner sprite object (a tile, an enemy, the
// hero, a shot, a particle), made from the level's emitter types.
#pragma once

template <class T> class CPZArray;
class CPZSpriteObject;
class CEmitorType;

class CEmitor {
public:
    // Type, first delay, empty rectangle, enabled, the type's particle layer.
    void Init(CEmitorType* emitorType);
    // One frame of the emitter for its owner.
    void Update(CPZSpriteObject* owner);

    CEmitorType* type = nullptr;
    int layer = 0;
    float timer = 0.0f;
    int x = 0, y = 0; // rectangle relative to the owner's hot spot, before the owner's scale
    int w = 0, h = 0;
    int enabled = 1;
    int direction = 1;
};

extern CPZArray<CEmitorType>* g_EmitorTypes; // null while no emitter file is loaded

// Index of the first emitter type named name (no regard to case); -1 when none.
int FindEmitorType(const char* name);
