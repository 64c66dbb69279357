// Particle fields: streams of particles across parts of the screen for the
// whole level (snow, rain, dust), filled once at the level start and sent in
// bursts every frame; faster particles look nearer (larger, more opaque).
#pragma once

template <class T> class CPZArray;
class CParticle;
class CPZIList;
class CPZIniFile;
struct LevelSections;

struct CParticleFieldRect {
    int x1, y1, x2, y2;
};

class CParticleField {
public:
    CParticleField();
    // Frees the layers, the particle types and the rectangles.
    ~CParticleField();
    CParticleField(const CParticleField&) = delete;
    CParticleField& operator=(const CParticleField&) = delete;

    CParticleFieldRect* AddRect(int x1, int y1, int x2, int y2);
    // rate below 1: the delay changes at once; else it moves there at rate ms per second.
    void SetDelay(int milliseconds, int rate);
    CParticle* SpawnParticle(float x, float y);
    void Update();
    void Fill();

    CPZArray<CParticleFieldRect>* rects = nullptr;
    CPZIList* particles = nullptr;
    CPZIList* layers = nullptr;
    float speedXMin = 0.0f, speedYMin = 100.0f, speedXMax = 0.0f, speedYMax = 100.0f;
    float scaleMin = 1.0f, scaleMax = 1.0f;
    int density = 5;
    int initCount = 200;
    int detailLevel = 0;
    float delay = 0.0f; // seconds between bursts
    float targetDelay = 0.0f;
    float delayChange = 0.0f; // seconds per second
    float timer = 0.0f;
    float gravityFactor = 1.0f;
    float speedFactor = 0.0f;
    float angle = 0.0f;
    float scrollFactorX = 1.0f, scrollFactorY = 1.0f;
};

extern CPZArray<CParticleField>* g_ParticleFields; // null while the level has none

// Highest slot number a [field = N] header may give.
constexpr int kParticleFieldSlotMax = 1023;
constexpr int kParticleFieldPositionMax = 4;

// [field = N] with N from the open reader: puts a new field in slot N (a
// negative N after the last slot; a used slot's field is deleted) and makes
// it current. Null after a line error for N above the slot limit.
CParticleField* AddParticleField(CPZIniFile& ini, LevelSections& sections);
// Applies a key line to the current field; unknown keys are ignored. 0, or
// 0x80004005 after the cause was logged.
int ApplyFieldKey(CPZIniFile& ini, LevelSections& sections);
// Deletes the fields and their table.
void FreeParticleFields();

void UpdateParticleFields();
void FillParticleFields();
