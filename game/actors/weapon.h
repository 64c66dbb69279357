// Weapons of the player's ship: the definitions read from the weapon file
// (ten upgrade levels each, one or more fire streams), and the weapons the
// hero mounts on its ship model's slots, which arm, aim, sweep, track, fire
// their streams, reload their magazines and report the heat they produced.
#pragma once

#include "engine/pz_array.h"

class CEmitor;
class CHero;
class CPZSprite;
class CPZSpriteObject;
class CShopItem;
class CShopItemType;

constexpr int kWeaponLevels = 10;        // per-level tables hold levels 0..9
constexpr int kWeaponBlockerClasses = 4; // weapon_blocker classes 0..3
constexpr int kWeaponNameSize = 48;
constexpr float kWeaponNoAngle = -666.0f; // an angle the file did not give

// Update results besides the heat of a volley.
constexpr int kWeaponNoStreams = -6666;
constexpr int kWeaponNothingFired = -9999;

// The weapon file every level load reads.
constexpr const char* WEAPON_FILE = "DATA\\DEFS\\weapon.txt";

// One fire stream of a weapon definition; per-level values indexed 0..9.
class CFireDef {
public:
    CFireDef();
    ~CFireDef() = default;
    CFireDef(const CFireDef&) = delete;
    CFireDef& operator=(const CFireDef&) = delete;

    int shot_layer;     // non-zero: shot list 0, else 1
    int track;          // non-zero: aim each shot at the nearest enemy
    int shot_collision; // map collision mode of each shot
    float start_angle;  // fixed sprite angle of the shots; kWeaponNoAngle: face the flight
    float angle_from[kWeaponLevels]; // radians, relative to the weapon's aim
    float angle_to[kWeaponLevels];
    float angle_speed[kWeaponLevels]; // > 0 sweep, -1 random per shot, else fixed
    int heat[kWeaponLevels];
    int shot[kWeaponLevels];  // shot type index, -1 none
    int state[kWeaponLevels]; // > 0: the stream fires at this level
    int power[kWeaponLevels];
    float shot_delay[kWeaponLevels]; // seconds
    int shot_x[kWeaponLevels], shot_y[kWeaponLevels];
    int shot_origin[kWeaponLevels]; // 0 from the mount (turned), else from the hero's hot spot
    int shot_speed[kWeaponLevels];
    int emitor[kWeaponLevels]; // muzzle emitter type, -1 none
    int emitor_x[kWeaponLevels], emitor_y[kWeaponLevels];
    int trigger[kWeaponLevels]; // level trigger run on each volley, -1 none
    int trigger_x[kWeaponLevels], trigger_y[kWeaponLevels];
    float scale_w_start[kWeaponLevels], scale_h_start[kWeaponLevels];
    float scale_w_end[kWeaponLevels], scale_h_end[kWeaponLevels];
    float scale_w_rate[kWeaponLevels], scale_h_rate[kWeaponLevels];
    float alpha[kWeaponLevels];
    float alpha_rate[kWeaponLevels];
    float alpha_delay[kWeaponLevels]; // seconds
    float start_delay[kWeaponLevels]; // seconds after arming
};

// One [Weapon = NAME] section of the weapon file.
class CWeaponDef {
public:
    CWeaponDef();
    // Frees the fire definitions (FreeWeaponDefs) unless that was done already.
    ~CWeaponDef();
    CWeaponDef(const CWeaponDef&) = delete;
    CWeaponDef& operator=(const CWeaponDef&) = delete;

    // Per level: the active stream with the smallest shot delay (the earlier
    // on a tie) becomes the lead stream; a level without one keeps its value.
    void SelectLeadStreams();
    // What the level link does after the file was read: levels without a
    // fire sound take the nearest lower level's, streams' levels without an
    // angle the nearest lower given angle (0, 0, 0 below the first), then
    // SelectLeadStreams.
    void CompleteLevels();

    CPZSprite* fire_sprite; // muzzle-flash sheet, not owned; null = none
    char name[kWeaponNameSize];
    int shell_type;
    int blocker_class; // -1 none
    int blocker_limit;
    int fire_sprite_x, fire_sprite_y;
    int lead_stream[kWeaponLevels];
    int sound_fire[kWeaponLevels];    // sound id, -1 none
    int magazine[kWeaponLevels];      // 0 = no magazine
    float reload_time[kWeaponLevels]; // seconds per reloaded round
    float sound_time[kWeaponLevels];  // > 0: looping fire sound held this long
    CPZArray<CFireDef>* streams;      // owned with its fire definitions; null before the first
};

class CWeapon;

// The live state of one fire stream of a mounted weapon.
class CWeaponStream {
public:
    CWeaponStream();
    ~CWeaponStream();
    CWeaponStream(const CWeaponStream&) = delete;
    CWeaponStream& operator=(const CWeaponStream&) = delete;

    // Timer, angle, sweep direction and muzzle emitter for the weapon's level. 0.
    int Init(CWeapon* owner, CFireDef* fireDef);
    // One frame of the stream at the mount position (x, y): 1 when it fired.
    int Fire(float x, float y, CHero* hero);
    // timer -= frame time; true when it has run out.
    bool CountDown();
    void UpdateAngle();
    // Points the stream at the nearest enemy from (x, y); false when none.
    bool TrackTarget(float x, float y);

    CFireDef* def;
    float timer; // seconds to the next shot
    CWeapon* weapon;
    CEmitor* emitor; // owned, or null
    float angle;     // radians
    float phase;     // sweep phase
    int sweep;       // 1 rising range, -1 falling, 0 a fixed angle
    int level;
};

// A weapon mounted on the hero; owned by the hero's weapon table.
class CWeapon {
public:
    CWeapon();
    // Stops the looping fire sound, deletes the muzzle flash and the streams.
    ~CWeapon();
    CWeapon(const CWeapon&) = delete;
    CWeapon& operator=(const CWeapon&) = delete;

    // Binds the definition and builds one stream per fire definition; the
    // magazine starts empty. 0, or 0x80004005 for no definition (unchanged).
    int Init(CHero* owner, CWeaponDef* weaponDef, CShopItem* fromItem);
    // A disabled muzzle-flash object on the definition's sheet, if it has one.
    void SetSprite();
    void StartFiring();
    void StopFiring();
    // One frame: the heat of the streams that fired, minus one;
    // kWeaponNothingFired when blocked or silent this frame; kWeaponNoStreams
    // without streams.
    int Update(CHero* owner);
    void ClearStreams();
    // The level start's arming: empty magazine, a full reload time, each
    // stream's timer at its start delay, armed.
    void ArmForLevelStart();

    CWeaponDef* def;
    CPZSpriteObject* fire_sprite;     // owned
    CPZArray<CWeaponStream>* streams; // owned
    int level;
    int offset_x, offset_y; // mount position relative to the hero
    int rounds;
    float reload_timer;
    float aim_angle; // pi = straight ahead
    int silent;
    unsigned int sound_channel; // looping fire sound, 0 none
    float sound_timer;
    int slot_kind; // 0-2 front, 3 rear, 4 missiles, 5 bombs
    int started;   // the streams are armed
    CShopItem* item;
    CShopItemType* item_type;
    CHero* hero;
    int state; // 0 idle, 1 firing, 2 released
};

extern CPZArray<CWeaponDef>* g_WeaponDefs; // null until a weapon file is read
// Live enemies per weapon-blocker class in this frame.
extern int g_WeaponBlockerCounts[kWeaponBlockerClasses];

// Appends the definitions of the file to g_WeaponDefs. 0, or 0x80004005
// after the reader logged the cause (what was read so far stays).
int LoadWeapons(const char* path);
// Index of the first definition named name (no regard to case); -1 when none.
int FindWeaponDef(const char* name);
// Deletes the fire definitions of one definition and its stream table.
void FreeWeaponDefs(CWeaponDef* def);
// Deletes every definition and the table.
void FreeAllWeaponDefs();
