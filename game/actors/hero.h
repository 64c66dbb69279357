// The player's ship: its effect sprites, ship model and 21 devices whose
// levels set the ship's parameters, the inventory of owned items, five weapon
// sets mapping items to the model's slots, the weapons mounted from the
// current set, the ship's value and the new-game reset. Flight, damage and
// drawing live in further sources of the same class.
#pragma once

#include <cstdint>

#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/sprite_object.h"

class CEmitor;
class CHeroModel;
class CHeroModelSlot;
class CNode;
class CPath;
class CPZIList;
class CPZSprite;
class CPZTexture;
class CPZTile;
class CShopItem;
class CWeapon;

constexpr int kHeroDevices = 21; // D0..D20
constexpr int kHeroWeaponSets = 5;
constexpr int kHeroMedals = 24;
constexpr int kHeroSounds = 10;
constexpr int kHeroNameSize = 16;
constexpr int kHeroMaulBalls = 3;
constexpr int kHeroLoopChannels = 3;  // overheat, remote control, propeller
constexpr int kNewGameExitCode = 789; // a new game without device D0

// Devices by number.
enum HeroDevice {
    DEV_BASE = 0,
    DEV_HULL = 1,
    DEV_NOSE = 2,
    DEV_ENGINE = 3,
    DEV_WINGS = 4,
    DEV_SHIELD = 5,
    DEV_NANO = 6,
    DEV_MAUL = 7,
    DEV_MAGNETO = 8,
    DEV_UNUSED = 9,
    DEV_EJECT = 10,
    DEV_WEAPON_SETS = 11,
    DEV_FIRE_ANGLE = 12,
    DEV_REMCON = 13,
    DEV_BOSS_BAR = 14,
    DEV_PROGRESS = 15,
    DEV_SLOW_TIME = 16,
    DEV_HUD = 17,
    DEV_BOUNTY = 18,
    DEV_ATARIX = 19,
    DEV_FRAME = 20,
};

// Indices of CHero::sounds.
enum HeroSound {
    HERO_SND_HIT_0 = 0,
    HERO_SND_HIT_1,
    HERO_SND_OVERHEAT,
    HERO_SND_SHIELD_HIT,
    HERO_SND_WARNING,
    HERO_SND_PROPELLER_START,
    HERO_SND_PROPELLER_STOP,
    HERO_SND_PROPELLER_GO,
    HERO_SND_REMCON,
    HERO_SND_WEAPONSET_TURN,
};

// Inventory items per slot of the current model; the set owns only its table.
class CWeaponSet {
public:
    CWeaponSet() = default;
    ~CWeaponSet() = default;
    CWeaponSet(const CWeaponSet&) = delete;
    CWeaponSet& operator=(const CWeaponSet&) = delete;

    // Recounts the non-empty slots into count.
    int Count();

    CPZArray<CShopItem> slots;
    int count = 0;
};

class CHero : public CPZSpriteObject {
public:
    CHero();
    ~CHero();
    CHero(const CHero&) = delete;
    CHero& operator=(const CHero&) = delete;

    // Effect sprites and the 21 device items. 0 or 0x80004005.
    int Init();
    int LoadSounds();
    void StopSounds();

    int GetDeviceLevel(int device) const;
    int CheckDevices();
    void SetDevice(int device, int level, int maxLevel);
    int UpdateShipParams();
    void UpdateFireAngle();
    int GetShipValue() const;
    int GetShipValueForModel(const CHeroModel* other) const;

    void AddItem(int typeIndex);
    void ClearInventory();
    void ResetEquipment(bool keepScore);
    void NewGame(bool resetFace);

    void RecountWeaponSets();
    CHeroModelSlot* GetItemSlot(const CShopItem* item) const;
    void RemoveItemFromWeaponSets(const CShopItem* item);
    int ReplaceWeaponInSet(CShopItem* item, CShopItem* other);
    void SelectWeaponSet(int index, bool force, bool requireItems, bool playSound);
    void CopyWeaponSet(int from, int to);
    int ReBuildWeaponsByWeaponSet();
    void SetShipModel(CHeroModel* newModel);

    // Composes the ship sheet and engine pictures of the current model and
    // device levels. 0 or 0x80004005 (the old sheet stays).
    int BuildShipBitmaps();
    // 0, 0, 15, 15 in the jet-pack modes, else the model's crect.
    void SetCollisionBox();

    // Flight: the per-frame step, steering, fly-in and fly-out, autopilot,
    // death with ejection, jet-pack modes, and the Hero.txt lists.
    int LoadDefs(const char* path);
    int ResetParticleNumbers();
    void Update();
    void HandleControls();
    // The weapon-set keys (control slots kControlWeaponSet..+4) in a mission
    // or the hangar: sets up to the weapon-set device's level + 1, none in the
    // jet-pack modes; with the menu shown and Ctrl held a key copies the
    // current set into its set, else selects it (an empty set only while the
    // menu is fully open). Nothing while the ATARIX terminal takes the keys.
    void HandleWeaponSetKeys();
    void StartFlyIn(float startY);
    void UpdateFlyIn();
    void StartFlyOut();
    void UpdateFlyOut();
    void SetAutopilotPath(CPath* path, float speed);
    void UpdateAutopilot();
    void Die();
    void UpdateDeath();
    void SetJetPackMode(int mode, int level);
    void UpdateJetPack();

    // Damage, heat and firing.
    void Hit(int damage, float px, float py, uint8_t sparks);
    void RamTile(CPZTile* tile);
    void ApplyBonus(int kind);
    void UpdateEffects();
    int UpdateWeapons();
    void UpdateRemcon();

    // Drawing, propeller and maul.
    void Draw();
    void DrawWingLines(uint8_t front);
    void SetPropeller(int s);
    void UpdatePropeller();
    void UpdateMaul();
    void UpdateSoundPan();

    CPZTexture* engine_fire;
    CPZTexture* wing_lines;
    CPZTexture* engine_flare;
    CPZSpriteObject* nano_fx;
    CPZSpriteObject* shield_fx;
    CPZSpriteObject* propeller;
    CPZSprite* jetpack_sprite; // owned
    CPZSpriteObject* jetpack_fire;
    CPZSpriteObject* maul[kHeroMaulBalls]; // the first owns the shared sheet
    CPZSpriteObject* maul_flare;
    CPZTexture* jetpack_flare;
    CPZSprite* ship_sprite; // owned; the base's sheet pointer never owns it
    CHeroModel* model;
    int shell_particle;
    int max_hull;
    float hull;
    int score;
    int cash;
    int level_end_called;
    char name[kHeroNameSize];
    CEmitor* damage_emitor;
    int medals[kHeroMedals];
    int level_medals[kHeroMedals];
    CEmitor* overheat_emitor;
    int max_heat;
    float heat;
    float cool_time;
    float quad_damage_time;
    float hull_bonus_time; // seconds of the hull clock's bonus glow
    float heat_bonus_time; // seconds of the heat clock's bonus glow
    float maul_angle;
    float invulnerable_time;
    int cooling;
    int ram_power;
    int face;
    int maul_explosion;
    int magneto_explosion;
    uint8_t overheated;
    float maul_hit_time[kHeroMaulBalls];
    float ram_damage_factor;
    int acceleration;
    int max_speed;
    float hit_flash;
    float ram_cooldown;
    CPZArray<CWeapon>* weapons; // owned with its weapons
    CWeapon* bomb_weapon;
    int curr_ws;
    int controllable;
    int remcon_shot;
    float remcon_time;
    int propeller_state;
    int jetpack_mode; // 0 ship, 1 jet pack, 2 ejected
    float eject_time;
    CEmitor* jetpack_emitor;
    int nano_rate;
    int totals[4];
    int secrets[2];
    int combo;
    float combo_time;
    float remcon_interval;
    float nano_limit;
    float sell_factor;
    int sounds[kHeroSounds];
    int atarix;
    int old_ship_model;
    int old_devices[kHeroDevices];
    CPZList<CShopItem>* items; // owned with its items
    CPZIList* particle_hit;
    CShopItem* devices[kHeroDevices];
    CWeaponSet* weapon_sets[kHeroWeaponSets];
    CNode* autopilot_node;
    CPath* autopilot_path;
    float autopilot_target[2];
    float autopilot_speed;
    float fire_angle;
    int fire;
    int stuck_frames;
    int jetpack_gun;
    float flame_scale;
    int flame_step;
    CPZIList* explosions;
    int death_step;
    float death_time;
    uint32_t loop_channels[kHeroLoopChannels];

private:
    // --- steps of Draw (hero_drawing.cpp) ---
    void DrawPilot();
    void DrawShip();
    void DrawEngineFire(int fireX, int fireY);
    void DrawQuadDamageGlow();
};

// Vertical follow speed of the level's scrolling and the hero's screen limits.
extern int g_HeroFollowSpeed;
extern int& g_VerticalFollowSpeed; // the same value under the level side's name

// The hero definitions file.
constexpr const char* HERO_DEFS_FILE = "DATA\\DEFS\\Hero.txt";

// Mouse steering accumulators, -100..100, returning to 0 over time.
extern float g_MouseSteerX;
extern float g_MouseSteerY;
// Alpha of the wing-line streaks (-80..200) and phase of the quad-damage glow.
extern float g_WingLineAlpha;
extern float g_GlowPhase;
