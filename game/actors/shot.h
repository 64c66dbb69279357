// Shots: everything that flies and hits - hero weapon streams, remote-control
// shots and enemy fire. Types come from the level's shot file; live shots sit
// in two lists drawn at two depths and test enemies, heroes and tiles.
#pragma once

#include "engine/block_pool.h"
#include "engine/pz_list.h"
#include "engine/sprite_object.h"
#include "engine/tile_type.h"

template <class T> class CPZArray;
class CEmitor;
class CPZIList;
class CPZString;

constexpr int kShotListCount = 2;
constexpr int kShotKindRemcon = 99; // remote-control counter shot

class CShotType : public CEmitorRef {
public:
    CShotType();
    // Frees the hit sounds and the emitter name.
    ~CShotType();
    CShotType(const CShotType&) = delete;
    CShotType& operator=(const CShotType&) = delete;

    CPZSprite* sprite = nullptr;
    CPZString* emitor_name = nullptr; // resolved into emitorType by the level link
    int explosion = -1;
    char explosion_name[48] = {};
    float rotation_speed = 0.0f;          // radians per second
    float rotation_limit = 1000000000.0f; // radians
    float scroll_factor_x = 0.0f, scroll_factor_y = 0.0f;
    int explosion_offset[3] = {0, 0, 0};
    int colli_type = 0; // 0 segment, 1 sprite box, 2 both, other none
    int emitor_layer = 1;
    int sound = -1;
    int penetration = 0; // 1 through destroyed tiles, 2 through killed parts
    char name[48] = {};
    unsigned char sound_loop = 0;
    int loop_count = 99999;
    int gravity = 0;
    int kind = 0;
    CPZIList* hit_sounds = nullptr; // sound ids, -1 entries are silent
};

extern CPZArray<CShotType>* g_ShotTypes; // null while no shot file is loaded

class CShot : public CPZSpriteObject, public CPZPooled<CShot> {
public:
    explicit CShot(CShotType* shotType);
    // Deletes the emitter and stops the creation sound.
    ~CShot();
    CShot(const CShot&) = delete;
    CShot& operator=(const CShot&) = delete;

    // One frame: drift, scale, motion, rotation, hits, animation, fade, drawing.
    void Update();
    // Moves the scale toward its targets, keeping the shot centred.
    void UpdateScale();
    // The type's explosion and a hit sound; the shot dies.
    void Explode();

    CShotType* type;
    CEmitor* emitor = nullptr; // owned
    int power = 10;
    int hits_enemies = 0;   // 1: the hero's side
    int collision_mode = 2; // 0 no map test, else 1, 2 or 3
    unsigned int sound_channel = 0;
    float scale_target_x = 1.0f, scale_target_y = 1.0f;
    float scale_rate_x = 0.0f, scale_rate_y = 0.0f;
    float alpha_rate = 0.0f;
    float alpha_delay = 0.0f;
    float alpha = 255.0f;

    CShot* next = nullptr; // written only by CPZList
    CShot* prev = nullptr;

private:
    // --- steps of Update ---
    void Turn();
    bool OffScreen() const;
    bool HitAnEnemy();
    bool HitAHero();
    bool HitTheLevel(float oldX, float oldY);
    bool Fade();
};

// List 0 is drawn behind the heroes, list 1 in front; null while no level is linked.
extern CPZList<CShot>* g_ShotLists[kShotListCount];

// Reads a shot file into g_ShotTypes; 0 or PZ_FAIL.
int LoadShotTypes(const char* path);
// Index of the first shot type named name (no regard to case); -1 when none.
int FindShotType(const char* name);
// A shot of type centred on (x, y) with velocity (vx, vy) and scale at the
// tail of list; null for a bad type or list.
CShot* FireShot(CPZList<CShot>* list, int type, float x, float y, float vx, float vy, float scaleX,
                float scaleY);
// The same on g_ShotLists[list].
CShot* FireShot(int list, int type, float x, float y, float vx, float vy, float scaleX,
                float scaleY);
// Updates and draws every shot of the list, deleting those that died.
void UpdateShots(CPZList<CShot>* list);
