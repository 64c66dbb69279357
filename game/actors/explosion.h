// Explosions: one-shot bursts of particles, emitters, sounds and a trigger,
// spawned at an owner from the level's explosion types.
#pragma once

template <class T> class CPZArray;
class CPZIList;
class CPZSpriteObject;
class CPZString;

// One group of an explosion type: particles of a set of types with their
// count, speeds, scales, colour and an optional emitter on each.
class CExplosionGroup {
public:
    CExplosionGroup();
    ~CExplosionGroup();
    CExplosionGroup(const CExplosionGroup&) = delete;
    CExplosionGroup& operator=(const CExplosionGroup&) = delete;

    CPZIList* particles = nullptr;
    float scaleXMin = 1.0f, scaleXMax = 1.0f;
    float scaleYMin = 1.0f, scaleYMax = 1.0f;
    float scaleChangeXMin = 0.0f, scaleChangeXMax = 0.0f;
    float scaleChangeYMin = 0.0f, scaleChangeYMax = 0.0f;
    float alphaDelay = 0.0f;
    float animDelayMin = -1.0f, animDelayMax = -1.0f;
    float rotationMin = 0.0f, rotationMax = 0.0f;
    float scrollFactorX = 1.0f, scrollFactorY = 1.0f;
    float angle = 0.0f;
    int baseSpeedX = 0, baseSpeedY = 0;
    int speedXMin = -100, speedXMax = 100;
    int speedYMin = -100, speedYMax = 100;
    int alphaChange = -1; // below 0: fade over the animation
    int emitor = -1;
    int density = 8; // > 0 per px of sqrt(area), < 0 exact count, 0 one
    int gravity = 0;
    int loopCount = 0;
    int layer = -1; // 0 or below: the spawn's current layer
    int emitorLayer = -666;
    int offsetX1 = 999, offsetY1 = 0, offsetX2 = 0, offsetY2 = 0; // x1 > 998: the spawn rectangle
    int emitorX1 = 0, emitorY1 = 0, emitorX2 = 0, emitorY2 = 0;
    unsigned int color = 0xFFFFFFFFu;
};

class CExplosionType {
public:
    CExplosionType();
    // Deletes the groups, the sounds and the trigger name.
    ~CExplosionType();
    CExplosionType(const CExplosionType&) = delete;
    CExplosionType& operator=(const CExplosionType&) = delete;

    // A new default group at the end.
    CExplosionGroup* AddGroup();
    // Scales rect {left, top, right, bottom} by the owner and spawns at its hot spot.
    void SpawnAt(CPZSpriteObject* owner, const int* rect, int layer);
    // The trigger, the groups over rect (relative to the centre) and a sound.
    void Spawn(float cx, float cy, const int* rect, int layer);

    CPZArray<CExplosionGroup>* groups = nullptr;
    int alphaSource = 0;
    int ownerAlpha = 255;
    int trigger = -1;
    int triggerX = 0, triggerY = 0;
    char name[48] = {};
    CPZIList* sounds = nullptr;
    CPZString* triggerName = nullptr; // resolved into trigger by the level link
    float angle = 0.0f;
    int shareRotation = 0;
    unsigned char blood = 0;
};

extern CPZArray<CExplosionType>* g_ExplosionTypes; // null while no explosion file is loaded

// Reads an explosion file into g_ExplosionTypes; 0 or PZ_FAIL.
int LoadExplosions(const char* path);
// Index of the first explosion type named name (no regard to case); -1 when none.
int FindExplosionType(const char* name);
// Spawns explosion type index at the owner over rect (left, top, right,
// bottom around the owner's hot spot; null: the owner's frame box) on the
// particle layer. The type, or null when index names none.
CExplosionType* CreateExplosion(CPZSpriteObject* owner, const int* rect, int index, int layer);
