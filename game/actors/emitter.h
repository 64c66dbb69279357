// Emitters: particle streams at an owner sprite object (a tile, an enemy, the
// hero, a shot, a particle), made from the level's emitter types.
#pragma once

template <class T> class CPZArray;
class CPZIList;
class CPZSpriteObject;

class CEmitorType {
public:
    CEmitorType();
    // Frees the particle list.
    ~CEmitorType();
    CEmitorType(const CEmitorType&) = delete;
    CEmitorType& operator=(const CEmitorType&) = delete;

    CPZIList* particles = nullptr; // particle type indexes
    char name[48] = {};
    float delayMin = 1.0f, delayMax = 1.0f;           // seconds between particles
    float animDelayMin = -1.0f, animDelayMax = -1.0f; // frame time; min <= 0 keeps the sheet's
    float scaleMin = 1.0f, scaleMax = 1.0f;
    float speedXMin = 0.0f, speedXMax = 0.0f;
    float speedYMin = -100.0f, speedYMax = -100.0f;
    float scrollFactorX = 1.0f, scrollFactorY = 1.0f;
    float scaleChangeMin = 1.0f, scaleChangeMax = 1.0f;
    float alphaDelay = 0.1f;
    int alpha = 255;
    float shareAlpha = -1.0f; // >= 0: particle alpha = owner alpha x shareAlpha
    unsigned int color = 0xFFFFFFFFu;
    int layer = 1;
    int gravity = 0;
    int shareScale = 1; // 1 owner scaleX, 2 owner scaleY, else none
    int impactMode = 0;
    unsigned char blood = 0;
    float rotationMin = -666.0f, rotationMax = -666.0f; // -666 keeps the particle type's
    float shareSpeedX = 0.0f, shareSpeedY = 0.0f;
};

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

// Reads an emitter file into g_EmitorTypes; 0 or PZ_FAIL.
int LoadEmitorTypes(const char* path);
// Index of the first emitter type named name (no regard to case); -1 when none.
int FindEmitorType(const char* name);
