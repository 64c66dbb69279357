// Ship models of the player's ship, read once at start-up from the model
// file: the part pictures the ship sheet is composed of, effect positions,
// the base and step of each device-driven parameter, which devices the model
// carries and up to which level, and its weapon slots.
#pragma once

#include "engine/pz_array.h"

class CPZIList;
class CPZString;
class CShopItemType;

constexpr int kHeroModelMaxSlots = 16;
constexpr int kHeroModelMaxSlotKind = 5;
constexpr int kEngineFireLevels = 6; // engine-fire offsets for D3 levels 0..5

// The model file start-up reads.
constexpr const char* HERO_MODEL_FILE = "DATA\\DEFS\\hero_model.txt";

enum HeroSlotKind {
    SLOT_FRONT_0 = 0,
    SLOT_FRONT_1 = 1,
    SLOT_FRONT_2 = 2,
    SLOT_REAR = 3,
    SLOT_MISSILES = 4,
    SLOT_BOMBS = 5,
};

// One weapon slot of a model.
class CHeroModelSlot {
public:
    CHeroModelSlot();

    int kind;
    int desc_offset;     // hangar label offset, -999 none
    float angle;         // firing direction, radians
    int offset_big[2];   // on the big hangar picture
    int offset_small[2]; // relative to the ship in flight
};

class CHeroModel {
public:
    CHeroModel();
    // Frees the name, the picture names, the device list and the slots.
    ~CHeroModel();
    CHeroModel(const CHeroModel&) = delete;
    CHeroModel& operator=(const CHeroModel&) = delete;

    // Levels the model allows of device i; 0 when it does not carry it.
    int DeviceLevels(int device) const;

    CPZString* name;
    int engine_fire_pos[kEngineFireLevels][2];
    int big_pos[2];
    int big_engine_pos[2];
    int big_nose_pos[2];
    int wing_lines_pos[4]; // x1 = -1: no wing lines
    int shell_pos[2];
    int propeller_pos[2]; // x = -666: no propeller
    int remcon_pos[2];
    int overheat_pos[2];
    int shield_pos[2];
    int nano_pos[2];
    int circulus_pos[4]; // centre x, y, radii x, y
    float shield_scale[2];
    float nano_scale[2];
    int damage_emitor[4]; // x, y, w, h
    int engine_factor[2]; // speed base, step (D3)
    int wing_factor[2];   // acceleration base, step (D4)
    int nose_factor[4];   // heat base, step, cooling base, step (D2)
    int hull_factor[2];   // hull base, step (D1)
    int device_count;
    int anim_mode[2]; // mode, frame time ms
    int ground_collision;
    CPZIList* device_state;         // owned; levels per device, null none
    CPZArray<CHeroModelSlot> slots; // owned slots
    CPZString* bitmap_big;
    CPZString* bitmap_small;
    CPZString* nose_bitmap_big;
    CPZString* nose_bitmap_small;
    CPZString* engine_bitmap_small;
    CPZString* engine_bitmap_big;
    CPZString* engine_fire_bitmap;
    CPZString* engine_flare_bitmap;
    CShopItemType* ship_item; // not owned; set by the item type resolver
    int crect[4];
};

extern CPZArray<CHeroModel>* g_HeroModels; // null before the first load

// Replaces g_HeroModels by the models of the file. 0, or 0x80004005 after
// the reader logged the cause (models read before the error stay).
int LoadHeroModels(const char* path);
// Index of the first model named name (no regard to case); -1 when none.
int FindHeroModel(const char* name);
// Deletes every model and the table.
void FreeHeroModels();
