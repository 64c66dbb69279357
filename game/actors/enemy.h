// Live enemies: instances of enemy types built from live parts, following a
// path and run by a behaviour script, kept in three live lists that the game
// frame updates and draws at different depths. Dead enemies are marked
// inactive and removed by their list's update, never from inside their own.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/pz_array.h"
#include "engine/pz_list.h"

class CBehavior;
class CEmitor;
class CEnemyPart;
class CEnemyType;
class CHero;
class CNode;
class CPath;
class CPZIList;
class CPZSpriteObject;

constexpr int kEnemyListCount = 3;
constexpr int kEnemyCycleCount = 5;
constexpr int kEnemyEmitorSlots = 5;
// Events nest at most this deep (behaviours that switch back and forth in
// their on_init, triggers that spawn enemies running the same trigger).
constexpr int kMaxEventDepth = 16;

// Bits of CEnemy::flags.
enum EnemyFlag {
    ENEMY_HERO_CONTACT = 0x2,   // heroes collide with the parts
    ENEMY_PLAYER_SHOTS = 0x4,   // the player's shots hit it; homing considers it
    ENEMY_MISSILE = 0x8,        // its parts hit other enemies
    ENEMY_TILE_HIT = 0x10,      // its parts hit tiles while the contact cool-down is negative
    ENEMY_MAP_PUSH = 0x20,      // the main part is pushed out of the map
    ENEMY_CRUSHABLE = 0x40,     // falling wrecks of others crush it
    ENEMY_UNTOUCHABLE = 0x80,   // neither hits nor is hit by other enemies
    ENEMY_TILE_DAMAGE = 0x100,  // parts damage tiles (mode 3); hits reach every part touched
    ENEMY_TILE_CONTACT = 0x200, // touched tiles take its hit power and hurt it
    ENEMY_ENEMY_SHOTS = 0x400,  // shots of the enemies' side hit it
    ENEMY_TILE_DAMAGE4 = 0x800, // parts damage tiles (mode 4)
};

// Part states.
enum EnemyPartState {
    PART_GONE = 0,
    PART_ALIVE = 1,
    PART_DESTROYED = 2,
    PART_WRECK = 3,
    PART_HIDDEN = 4,
};

// What CEnemy::ExecuteCommand did with a command record.
enum CommandResult : int {
    kCommandNoPath = -1,    // path: no such path, nothing changed
    kCommandNoBehavior = 0, // behavior: no such behaviour, nothing changed
    kCommandDone = 1,
    kCommandNewParts = 2,    // enemy_def: the parts were made anew from another type
    kCommandNewBehavior = 3, // behavior: the event's records are gone, the event stops
};

class CEnemy {
public:
    CEnemy();
    // Deletes the parts (retired ones included) and the emitter instances.
    ~CEnemy();
    CEnemy(const CEnemy&) = delete;
    CEnemy& operator=(const CEnemy&) = delete;

    // Builds the parts of type and sets the starting values; 0 or PZ_FAIL.
    int Init(CEnemyType* newType);
    // Rebuilds the parts from type; keepPlace carries the main part's
    // position, velocity, gravity and hit points over. 0 (also for the type
    // the enemy already has), -1 without a main part (the enemy is then
    // inactive) or PZ_FAIL. Replaced parts are retired, not deleted, so code
    // that raised the event keeps valid pointers until the update ends.
    int CreateParts(CEnemyType* newType, bool keepPlace);
    // Part n of the type as a new live part at slot n; null when the type has none.
    CEnemyPart* AddPart(int n);
    // Places the enemy at a screen point, keeping the main layer's sub-pixel phase.
    void SetPosition(float x, float y);
    void SetPositionMode(int mode);
    // Gives the behaviour (null allowed) and raises on_init and if_global 0..4.
    void SetBehavior(CBehavior* newBehavior);
    // Kills every part but except at once and gives the drops (once per enemy).
    void Destroy(CEnemyPart* except);
    // Flashes every alive part that has collision rectangles.
    void FlashParts();
    // Deletes the parts retired by CreateParts.
    void FreeRetiredParts();

    // Path following and hunting.
    void SetPath(CPath* newPath);
    void SetNodeTarget(CNode* target);
    void NextNode(bool arrived);
    void SetSpeed(float newSpeed, float newAcceleration);
    void Move();
    void UpdateHuntTarget();
    // Marks the path ahead with the console's picture: the current node and
    // those after it numbered from 0, the target ("x"), the main part (the
    // count of nodes drawn) and the limit rectangle when there is one.
    void DrawDebugPath();

    // Behaviour interpreter: runs the commands of event that match value from
    // start; the resume index (see the interpreter's source).
    int FireEvent(int event, int value, int start);
    // Holds s (the main part's sprite) to limitLeft/limitRight (-1: none),
    // firing the limit's event when it was reached.
    void HoldToSideLimits(CPZSpriteObject* s);
    // Runs one command record; a CommandResult, or PZ_FAIL for an unknown
    // command.
    int ExecuteCommand(const CPZIList* record);

    // Damages the alive parts that collide with object; the part hit (the
    // first with firstOnly, else the last) or null.
    CEnemyPart* HitTest(CPZSpriteObject* object, int power, bool firstOnly);
    // The per-frame parts pass: states, collisions, animation, drawing.
    void UpdateParts();
    // 1, or -1 when the wreck left the screen or the level.
    int UpdateWreck();

    // The once-per-frame step; -1 when the enemy is to go, else 0.
    int Update();
    void CheckHeroRelation();

    // The part with that number, or null.
    CEnemyPart* GetPart(int n) const;
    // Whether part is one of the live parts (not retired, not deleted).
    bool HasPart(const CEnemyPart* part) const;

    CEnemyType* type;
    CEmitor* emitors[kEnemyEmitorSlots];
    CEnemyPart* mainPart;
    CPZArray<CEnemyPart>* parts;
    float speed;
    float targetSpeed;
    float acceleration;
    int limitLeft, limitTop, limitRight, limitBottom;
    int hitResume;
    int timerResume;
    int totalTimerResume;
    int flags;
    int destroyed;
    float randomPeriod;
    int randomRange;
    int positionMode;
    float heroOffsetX, heroOffsetY;
    float anchorX, anchorY;
    float ramTimer;
    float timer;
    float totalTimer;
    float remconSlide;
    float remconValue;
    float remconCount;
    int remconText;
    int timerOn;
    float nodeTimer;
    int limitMode;
    int explosionLayer;
    int homing;
    int wreckPower;
    int bounty;
    int cycleMin[kEnemyCycleCount];
    int cycleMax[kEnemyCycleCount];
    float cycleTimer[kEnemyCycleCount];
    int cycleCount[kEnemyCycleCount];
    int hitSide;
    int shotLevelCollision;
    int shotHitsEnemies;
    unsigned char behaviorChanged;
    unsigned char killCounted;
    // Given by SpawnEnemy, unique in the process: what the triggers this
    // enemy runs came from (g_TriggerOrigin).
    uint32_t serial = 0;
    int active;
    int partsRebuilt;
    float randomTimer;
    float pathRotation;
    int hideOffset;
    int nodesPassed;
    int nodeCounter;
    float pathScaleX, pathScaleY;
    CHero* huntTarget;
    CPath* path;
    CBehavior* behavior;
    float desiredHeading;
    float heading;
    float turnRate;
    float targetX, targetY;
    int heroRelation;
    CNode* node;
    std::vector<CEnemyPart*> retiredParts; // replaced by CreateParts, freed after the update
    int indexSlot = -1;                    // written only by CEnemyIndex: its box's entry, -1 none
    int indexOrder = -1; // written only by CEnemyIndex: place in the walk over the lists

    CEnemy* next = nullptr; // written only by CPZList
    CEnemy* prev = nullptr;

private:
    // --- steps of Update (enemy_update.cpp); -1: the enemy goes ---
    CPZSpriteObject* MainSprite() const;
    bool Gone() const; // inactive, or no main sprite after an event
    void FireGlobalEvents();
    int StepAlive();
    void PlaceByMode(int mode);
    int MoveAndMeetLimits();
    bool LeftThePlayField(int mode) const;
    int PushAgainstMap();
    int TouchTiles();
    void RunRandomEvent();
    void RunCycles();
    void RunTimers();
    void FollowPathRotation();
    void DrawHudMarkers();
    void RunPartsPass();
    void DrawParts();
    // --- steps of Move (enemy.cpp) ---
    void Fall();
    void ApproachTargetSpeed();
    void TurnTowardDesiredHeading(float step);
};

// Live enemy lists 0, 1 and 2 (list 2 is drawn behind the main map layer and
// explodes on particle layer 3); null while no level is linked.
extern CPZList<CEnemy>* g_EnemyLists[kEnemyListCount];

// A new enemy of type index at the tail (or head) of live list, counted in
// the level statistics; null after a log line for an undefined type.
CEnemy* SpawnEnemy(int typeIndex, bool atTail, int list);
// Updates and draws every enemy of list from the head, removing and deleting
// those that became inactive or lost their main part.
void UpdateEnemyList(CPZList<CEnemy>* list);
// Deletes the three lists with their enemies, every enemy type and every behaviour.
void FreeEnemyData();
// The nearest eligible live enemy to (x, y) other than exclude: mode 0 any,
// 1 only strong ones, other modes none. Null when none is found.
CEnemy* FindNearestEnemy(float x, float y, CEnemy* exclude, int mode);

// Helpers shared by the enemy sources.
constexpr int kEnemyHeroDevices = 21;
constexpr int kEnemyBlockerClasses = 4;
// Hot-spot point of a sprite object: position plus hot spot times scale, each
// product cut toward zero first.
float EnemyHotSpotX(const CPZSpriteObject* object);
float EnemyHotSpotY(const CPZSpriteObject* object);
// Enemy traces go to the debug console while DEBUG debuger is above 1 and
// the enemy is a boss.
bool EnemyTracesOn(const CEnemy* enemy);
void EnemyConsoleLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
CHero* EnemyHero0();
// Whether the hero owns device (0..20); its level into *level.
bool HeroHoldsDevice(const CHero* hero, int device, int* level);
const char* EnemyTypeName(const CEnemy* enemy);
const char* EnemyBehaviorName(const CEnemy* enemy); // a placeholder without a behaviour
