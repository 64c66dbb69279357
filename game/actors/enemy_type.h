// Enemy types: the read-only records that live enemies are built from, one
// per [enemy = NAME] section of the level's enemy files, each with its
// numbered part types, emitter mounts, drops and movement settings.
#pragma once

#include "engine/pz_array.h"

class CEmitorRef;
class CExternalText;
class CPZIList;
class CPZSprite;

constexpr int kEnemyNameSize = 48; // 47 characters kept
constexpr int kEnemyEmitorCount = 5;
constexpr int kEnemyPartExplosions = 4;
constexpr int kEnemyHitPartMain = -666;  // hitPart default: becomes the main part's number
constexpr int kEnemyShareAnimOwn = -666; // shareAnim default: the part animates itself

// An enemy type's class (the enemy file's class key): which level counters
// its spawns and kills add to; bosses also earn the boss medal and show the
// boss bar and the debug traces.
enum EnemyClass : int {
    kEnemyClassNone = -1, // no class key: counted in neither
    kEnemyClassAir = 0,
    kEnemyClassGround = 1,
    kEnemyClassBoss = 2,
};

// Enemy flag bits of the collision key a, b, c (the behaviour command of the
// same name decodes its operands the same way).
int DecodeEnemyCollision(int a, int b, int c);

class CEnemyPartType {
public:
    CEnemyPartType();
    // Frees explodeParts.
    ~CEnemyPartType();
    CEnemyPartType(const CEnemyPartType&) = delete;
    CEnemyPartType& operator=(const CEnemyPartType&) = delete;

    // Takes the level's sheet of that name with its whole frame range and an
    // explosion box of half the frame around the hot spot. PZ_FAIL for an
    // unknown sheet.
    int SetSprite(const char* spriteName);

    CPZSprite* sprite = nullptr; // not owned
    int hp = 999999;
    int main = 0;
    int fatal = 0;
    int offsetX = 0, offsetY = 0;
    int animFrom = 0, animTo = 0;
    int wreckFrom = -1, wreckTo = -1;
    int score = 0;
    int explosions[kEnemyPartExplosions] = {-1, -1, -1, -1};
    int hitPower = 250;
    int quake = 0;
    int number = 0;
    int immortal = 0;
    int shotLayer = 1;
    int rotationMode = 0;
    float angle = 0.0f; // radians
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotationSpeed = 0.0f; // radians per second
    float rotationMin = -999.0f, rotationMax = 999.0f;
    int sound = -1;
    int parentPart = -1;
    int parentPlace = 0;
    bool soundLoop = false;
    int exploRect[4] = {0, 0, 0, 0}; // left, top, right, bottom around the hot spot
    int shareRotation = 1;
    int hitPart = kEnemyHitPartMain;
    int shareAnim = kEnemyShareAnimOwn;
    CPZIList* explodeParts = nullptr; // owned
};

class CEnemyType {
public:
    CEnemyType();
    // Deletes the part types, the emitter mounts and the lists; the remote
    // control texts belong to the text bundle.
    ~CEnemyType();
    CEnemyType(const CEnemyType&) = delete;
    CEnemyType& operator=(const CEnemyType&) = delete;

    char name[kEnemyNameSize];
    CEmitorRef* emitors[kEnemyEmitorCount];         // owned; null where no emitor.N was given
    CPZArray<CEnemyPartType>* parts = nullptr;      // owned; indexed by part number
    CPZArray<CExternalText>* remconTexts = nullptr; // the array is owned, its texts are not
    float wreckAngle = 1.4f;
    float wreckSpinSpeed = 1.0f;
    int emitorCount = 0;
    int wreckMode = 0;
    int wreckPower = 1000;
    int ground = 0;
    int bountyItem = -1;
    CPZIList* destroyItems = nullptr; // owned
    int bonus = 0;
    float pathRotation = 0.0f;
    float pathAngle = 0.0f;
    float pathTurnRate = 3.1415927f;
    int huntOffsetX = 0, huntOffsetY = 0;
    int oneHit = 0;
    int kind = 0;
    int checkScreenPos = 0;
    int collision = 6;
    int surfaceExplosion = 0;
    int weaponBlocker = -1;
    int body = 0;
    int enemyClass = kEnemyClassNone; // an EnemyClass
    int bossDetectorX = 0, bossDetectorY = 0;
    int pirateOffsetX = 0, pirateOffsetY = 0;
    bool validated = false;
};

// The level's enemy types, kept across the level's enemy files.
extern CPZArray<CEnemyType>* g_EnemyTypes;

// Reads one enemy file, appends its types and checks the types it added. 0,
// or PZ_FAIL after the first error: then none of the file's types stay (the
// types of earlier files do). Lines the reader cannot take (over-long, a NUL
// byte) fail the file.
int LoadEnemyTypes(const char* file);
// Index of the first type named name (no regard to case); -1 when none.
int FindEnemyType(const char* name);
