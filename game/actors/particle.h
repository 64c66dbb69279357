// Particles: short-lived animated sprite objects of visual effects on five
// particle layers drawn between the map layers. Types come from the level's
// particle file; emitters, explosions, fields, the hero and triggers add
// particles, and each layer's update moves, fades, draws and removes them.
#pragma once

#include "engine/block_pool.h"
#include "engine/pz_list.h"
#include "engine/sprite_object.h"

template <class T> class CPZArray;
class CEmitor;
class CPZIList;
class CPZString;

constexpr int kParticleLayerCount = 5;

class CParticleType {
public:
    CParticleType();
    // Deletes the explosion name and the impact sounds.
    ~CParticleType();
    CParticleType(const CParticleType&) = delete;
    CParticleType& operator=(const CParticleType&) = delete;

    CPZSprite* sprite = nullptr;              // not owned
    float rotateMin = 0.0f, rotateMax = 0.0f; // radians per second
    int impactMode = 0;                       // 0 no map test, 1 bounce, other: explode
    CPZIList* impactSounds = nullptr;         // sound ids; -1 entries are silent
    char name[48] = {};
    int explosion = -1;
    CPZString* explosionName = nullptr; // resolved into explosion by the level link
};

extern CPZArray<CParticleType>* g_ParticleTypes; // null while no particle file is loaded

class CParticle : public CPZSpriteObject, public CPZPooled<CParticle> {
public:
    explicit CParticle(CParticleType* particleType);
    // Deletes the emitter.
    ~CParticle();
    CParticle(const CParticle&) = delete;
    CParticle& operator=(const CParticle&) = delete;

    // One step; 1 when the particle is dead after it (or was before), else 0.
    int Update();
    // alphaFall so that the particle is transparent when its animation ends.
    void InitAlphaFade();
    // y of -666 takes x.
    void SetScaleChange(float x, float y);
    // The particle's emitter: the one it had, a new one of a valid type, or null.
    CEmitor* AttachEmitter(int emitorType);
    // The type's explosion at the particle, then the particle dies.
    void Explode();

    CParticleType* type;
    CPZList<CParticle>* layerList = nullptr;
    CEmitor* emitor = nullptr; // owned
    float alpha = 255.0f;
    float alphaFall = 0.0f; // per second once alphaHold is below 0
    float alphaHold = 0.0f; // seconds before the fade starts
    int bottomLimit;
    int layer = 0;
    int impactMode;
    float rotationSpeed;
    float scaleChangeX = 0.0f, scaleChangeY = 0.0f;
    float scrollFactorX = 1.0f, scrollFactorY = 1.0f;

    CParticle* next = nullptr; // written only by CPZList
    CParticle* prev = nullptr;
};

extern CPZList<CParticle>* g_ParticleLayers[kParticleLayerCount]; // null while no level is linked
// Soft limit of particles per layer; the level settings keep it in step with the detail level.
extern int g_ParticleLayerCap;

// Reads a particle file into g_ParticleTypes; 0 or PZ_FAIL.
int LoadParticleTypes(const char* path);
// Index of the first type named name (no regard to case); -1 when none.
int FindParticleType(const char* name);
// Appends the index of the named type to *list (made when null); the index,
// or the negative look-up result with the list untouched.
int AddParticleTypeToList(CPZIList** list, const char* name);
// A particle of type centred on (x, y) on layer 0..4; a scale y of 0 or less
// takes scale x. A full layer loses its head particle. Null for a bad layer
// or type (the latter logged).
CParticle* AddParticle(int layer, int type, float x, float y, float vx, float vy, float scaleX,
                       float scaleY, bool atTail);
// Updates and draws every particle of the list, removing the dead.
void UpdateParticleLayer(CPZList<CParticle>* list);
// A burst of at most 24 particles over rect {left, top, right, bottom} on
// layer 1; count < 0 derives the number from the area. level adds emitters.
void SprayParticles(const int* rect, int level, int count, const CPZIList* types);
