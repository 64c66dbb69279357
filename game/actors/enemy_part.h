// Enemy parts: one live part of an enemy, with its own sprite object placed
// on its parent part, hit points and a state; it takes damage from shots,
// heroes, tiles and other enemies, is destroyed with score, explosions and a
// possible wreck, and fires the shots of the behaviour commands.
#pragma once

#include <cstdint>

class CEnemy;
class CEnemyPartType;
class CHero;
class CPZSpriteObject;
class CShot;

class CEnemyPart {
public:
    explicit CEnemyPart(CEnemy* owner);
    // Deletes the sprite object; stops the part's sound while sound is on.
    ~CEnemyPart();
    CEnemyPart(const CEnemyPart&) = delete;
    CEnemyPart& operator=(const CEnemyPart&) = delete;

    // Builds the sprite on the part type's sheet and copies its values; 0.
    int Init(CEnemyPartType* partType);
    // 1 when this hit destroyed the part, else 0.
    int Damage(int power, bool redirect);
    // Destroys the part now: statistics, wreck or gone, score, explosions and
    // the explode chain (parts being killed are passed over by the chain).
    void Kill(bool force);
    // One explosion of type index at the part; the screen shake rises to quake.
    void Explode(int explosionIndex, int quake);
    // 1 when a contact destroyed the part, else 0.
    int CheckCollisions();
    void AttachToParent(CEnemyPart* parent);
    void Track();
    void RotateToward(float target);
    void RotateTowardPoint(float px, float py);
    void UpdateScale();
    void Draw();
    // A shot of type at (x, y) with velocity (vx, vy); list flag non-zero:
    // shot list 0, else 1. The shot or null.
    CShot* SpawnShot(int shotType, float x, float y, int listFlag, int power, float vx, float vy);
    // A shot from the hot spot, along and across the sprite's angle, at speed.
    CShot* SpawnShotAt(int shotType, float along, float across, int listFlag, int power,
                       float shotSpeed);

    bool IsMain() const;

    int animFrom, animTo;
    int wreckFrom, wreckTo;
    int wreckSpin;
    CEnemy* enemy;
    CEnemyPartType* type;
    CPZSpriteObject* sprite;
    uint32_t soundChannel;
    float volume;
    int targetVolume;
    float volumeSpeed;
    float rotationRate;
    float contactTimer;
    int hp;
    int state;
    int hitCount;
    int hitPower;
    int immortal;
    int rotationMode;
    float flash;
    float targetAngle;
    float targetScaleX, targetScaleY;
    float scaleSpeedX, scaleSpeedY;
    float spin;
    unsigned char scored;
    unsigned char killing; // set while Kill runs, so explode chains end

private:
    // --- steps of CheckCollisions (enemy_update.cpp) ---
    int TouchHero(CHero* hero);
    bool HitTheLevel(int power);
    int HitOtherEnemies(int power, bool& contact);
    void LandOnSurface(const CPZSpriteObject* hit);
};
