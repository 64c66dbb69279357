/*
 * Keeps the ship's equipment in step: device levels give the flight, heat and hull parameters, and
 * inventory items placed in weapon sets become mounted weapons. The inventory list owns the items,
 * the sets hold pointers to them by slot index, and the weapons are built from the current set, so
 * weapons and sets go before the items. Init creates the device items that SetDevice and
 * SetShipModel then change. A change of model remaps the sets by slot kind, recomputes the
 * parameters and rebuilds the weapons.
 */
#include "game/actors/hero.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/emitter.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/weapon.h"
#include "game/state/checkpoint.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/profile_save.h"

int g_HeroFollowSpeed = 200;
int& g_VerticalFollowSpeed = g_HeroFollowSpeed;

namespace {

// The order must match HeroSound, because LoadSounds stores each result under the index of its
// name.
const char* const kHeroSoundNames[kHeroSounds] = {
    "HERO_HIT_0",   "HERO_HIT_1",           "HERO_OVERHEAT",       "HERO_SHIELD_HIT",
    "HERO_WARNING", "HERO_PROPELLER_START", "HERO_PROPELLER_STOP", "HERO_PROPELLER_GO",
    "HERO_REMCON",  "HERO_WEAPONSET_TURN"};

// D0..D4 and D20 are always held and priced at level 0.
bool IsBaseDevice(int device) {
    return device <= DEV_WINGS || device == DEV_FRAME;
}

bool IsFrontKind(int kind) {
    return kind >= SLOT_FRONT_0 && kind <= SLOT_FRONT_2;
}

// Empties a set's table without touching the items.
void ClearSlots(CWeaponSet* set) {
    // The table is released with free, so it has to come from the malloc family. Pointer and count
    // are reset together so that CopyWeaponSet can fill the set again from empty.
    free(set->slots.items);
    set->slots.items = nullptr;
    set->slots.count = 0;
}

// The product is cut toward zero: a price of 999 at a factor of 0.5 gives 499.
int PriceAt(const CShopItemType* type, int level, float factor) {
    return static_cast<int>(type->price[ClampShopItemLevel(type, level)] * factor);
}

// On failure the half-made object is deleted here, so a caller has only null to test and nothing
// to release.
CPZSpriteObject* LoadEffect(const char* path, int frames, int w, int h) {
    CPZSpriteObject* object = new CPZSpriteObject();
    if (object->CreateSprite(path, frames, w, h) != 0) {
        delete object;
        return nullptr;
    }
    return object;
}

CPZTexture* LoadPicture(const char* path) {
    CPZTexture* t = new CPZTexture();
    if (t->Load(path, PZ_COLOUR_KEY) != 0) {
        delete t;
        return nullptr;
    }
    return t;
}

// Takes the pointer by reference so that the caller's member ends up null, which makes a second
// call do nothing. DeleteAll frees the weapons before the array itself goes.
void DeleteWeapons(CPZArray<CWeapon>*& weapons) {
    if (!weapons)
        return;
    weapons->DeleteAll();
    delete weapons;
    weapons = nullptr;
}

} // namespace

// The table may have holes, so its length is not the number of items. SelectWeaponSet tests the
// stored count instead of the slots, so a change to the slots shows there only after this call.
int CWeaponSet::Count() {
    count = 0;
    for (int i = 0; i < slots.count; ++i)
        if (slots.items[i])
            ++count;
    return count;
}

// Devices stay null until Init and weapon sets until ResetEquipment, while the item list is made
// by ClearInventory or the first AddItem. Methods that may run earlier therefore test these
// pointers.
CHero::CHero()
    : engine_fire(nullptr), wing_lines(nullptr), engine_flare(nullptr), nano_fx(nullptr),
      shield_fx(nullptr), propeller(nullptr), jetpack_sprite(nullptr),
      jetpack_fire(nullptr), maul{nullptr, nullptr, nullptr}, maul_flare(nullptr),
      jetpack_flare(nullptr), ship_sprite(nullptr), model(nullptr), shell_particle(-1),
      max_hull(2000), hull(2000.0f), score(0), cash(0), level_end_called(0),
      damage_emitor(nullptr), medals{}, level_medals{}, overheat_emitor(nullptr), max_heat(1000),
      heat(0.0f), cool_time(0.0f), quad_damage_time(0.0f), hull_bonus_time(0.0f),
      heat_bonus_time(0.0f), maul_angle(0.0f), invulnerable_time(0.0f), cooling(20), ram_power(250),
      face(0), maul_explosion(-1), magneto_explosion(-1),
      overheated(0), maul_hit_time{0.0f, 0.0f, 0.0f}, ram_damage_factor(1.0f), acceleration(2000),
      max_speed(400), hit_flash(0.0f), ram_cooldown(0.0f), weapons(new CPZArray<CWeapon>()),
      bomb_weapon(nullptr), curr_ws(0), controllable(1), remcon_shot(0), remcon_time(0.0f),
      propeller_state(0), jetpack_mode(0), eject_time(0.0f), jetpack_emitor(nullptr),
      nano_rate(0), totals{}, secrets{}, combo(0), combo_time(0.0f), remcon_interval(0.1f),
      nano_limit(0.0f), sell_factor(1.0f), atarix(0), old_ship_model(-1), items(nullptr),
      particle_hit(nullptr), devices{}, weapon_sets{}, autopilot_node(nullptr),
      autopilot_path(nullptr), autopilot_target{0.0f, 0.0f}, autopilot_speed(0.0f),
      fire_angle(0.0f), fire(0), stuck_frames(0), jetpack_gun(-1), flame_scale(0.0f),
      flame_step(10), explosions(nullptr), death_step(0), death_time(0.0f), loop_channels{} {
    for (int& s : sounds)
        s = -1;
    for (int& d : old_devices)
        d = -1;
    const CExternalText* text = FindExternalText("HERO_DEFAULT_NAME");
    const char* source = text && text->text ? text->text : "Unkown Hero";
    // The precision of 15 leaves room for the terminating zero in the 16-byte name; a longer text
    // is cut.
    snprintf(name, sizeof name, "%.15s", source);
}

CHero::~CHero() {
    // The base never owns the hero's sheets; let go of them before deleting.
    ownsSheet = false;
    SetSprite(nullptr, false);
    delete engine_fire;
    delete engine_flare;
    delete wing_lines;
    delete propeller;
    delete explosions;
    delete jetpack_sprite;
    delete jetpack_fire;
    delete jetpack_flare;
    delete maul_flare;
    delete nano_fx;
    delete shield_fx;
    for (CShopItem*& d : devices) {
        delete d;
        d = nullptr;
    }
    // The first ball owns the sheet the other two draw from, so it is deleted last.
    delete maul[2];
    delete maul[1];
    delete maul[0];
    // Deletes the weapons, sets and emitters too, and leaves a valid item list even if there was
    // none, which is why the list is used below without a null test.
    ClearInventory();
    items->Clear(true);
    delete items;
    items = nullptr;
    DeleteWeapons(weapons);
    delete ship_sprite;
}

// Stops at the first failure and returns PZ_FAIL. What was loaded by then stays in the members,
// where the destructor releases it.
int CHero::Init() {
    nano_fx = LoadEffect("DATA\\HERO\\SPECIAL\\nanoFX.bmp", 6, 50, 32);
    if (!nano_fx)
        return PZ_FAIL;
    nano_fx->SetFrameTime(0.05f);

    shield_fx = LoadEffect("DATA\\HERO\\SPECIAL\\shieldFX.bmp", 4, -1, -1);
    if (!shield_fx)
        return PZ_FAIL;
    shield_fx->scaleX = 1.5f;
    shield_fx->sheet->blendMode = 1;
    shield_fx->SetFrameTime(0.06f);
    shield_fx->state = 0;

    propeller = LoadEffect("DATA\\HERO\\propeller.bmp", 8, -1, -1);
    if (!propeller)
        return PZ_FAIL;

    maul[0] = LoadEffect("DATA\\HERO\\SPECIAL\\maul.tga", 1, -1, -1);
    if (!maul[0])
        return PZ_FAIL;
    // These two borrow the sheet of the first ball, so the picture is loaded once and the first
    // must outlive them.
    maul[1] = new CPZSpriteObject(maul[0]->sheet);
    maul[2] = new CPZSpriteObject(maul[0]->sheet);

    maul_flare = LoadEffect("DATA\\HERO\\SPECIAL\\maul_flare.bmp", 1, -1, -1);
    if (!maul_flare)
        return PZ_FAIL;
    maul_flare->sheet->blendMode = 1;

    wing_lines = LoadPicture("DATA\\HERO\\Wingline.tga");
    if (!wing_lines)
        return PZ_FAIL;

    jetpack_sprite = new CPZSprite();
    if (jetpack_sprite->Load("DATA\\HERO\\jetpack.bmp", 1, -1, -1) != 0)
        return PZ_FAIL;

    jetpack_flare = LoadPicture("DATA\\HERO\\jetpackflare.bmp");
    if (!jetpack_flare)
        return PZ_FAIL;

    jetpack_fire = LoadEffect("DATA\\HERO\\jetpackfire.bmp", 3, -1, -1);
    if (!jetpack_fire)
        return PZ_FAIL;
    jetpack_fire->SetFrameTime(0.03f);

    // The number in the type name is the device's index, so D6 becomes devices[6], the entry
    // DEV_NANO refers to.
    for (int i = 0; i < kHeroDevices; ++i) {
        char typeName[16];
        snprintf(typeName, sizeof typeName, "D%i", i);
        delete devices[i];
        devices[i] = CreateShopItemByName(typeName);
        if (!devices[i]) {
            LogError("Unable to add device [item = %s]", typeName);
            return PZ_FAIL;
        }
        devices[i]->state = ITEM_STATE_DEVICE;
    }
    return 0;
}

int CHero::LoadSounds() {
    for (int i = 0; i < kHeroSounds; ++i)
        sounds[i] = FindSound(kHeroSoundNames[i]);
    return 0;
}

// A zero marks a loop that is not playing. Zeroing each entry after the stop keeps a second call
// from stopping the same channel again.
void CHero::StopSounds() {
    for (uint32_t& channel : loop_channels) {
        if (channel)
            SoundStopChannel(channel);
        channel = 0;
    }
}

// The result alone doesn't show whether a device is held: a bad index, a missing item and a device
// removed by SetDevice give 0, while SetShipModel stores -1 for one the model lacks. The item's
// count tells held from not held.
int CHero::GetDeviceLevel(int device) const {
    if (device < 0 || device >= kHeroDevices || !devices[device])
        return 0;
    return devices[device]->level;
}

int CHero::CheckDevices() {
    if (!devices[0]) {
        LogError("Hero device[0] are not defined");
        return PZ_FAIL;
    }
    return 0;
}

// A negative level means not held and is stored as level 0 with count 0. Values derived from the
// fire angle, remote control and nano devices are refreshed here, and the ship parameters after
// any accepted change.
void CHero::SetDevice(int device, int level, int maxLevel) {
    if (device < 0 || device >= kHeroDevices || !devices[device])
        return;
    CShopItem* d = devices[device];
    d->level = level >= 0 ? level : 0;
    d->count = level >= 0 ? 1 : 0;
    if (device == DEV_FIRE_ANGLE) {
        UpdateFireAngle();
    } else if (device == DEV_REMCON) {
        // Each level shortens the interval by 0.035: level 0 gives 0.2 and level 2 gives 0.13.
        remcon_interval = 0.2f - 0.035f * level;
    } else if (device == DEV_NANO) {
        // A maxLevel of 0 or below switches the nano values off even for a held device. Otherwise
        // level 1 gives a rate of 50 and a limit of 0.65, and from level 3 on the limit is capped
        // at 1.
        if (d->count != 0 && maxLevel > 0) {
            nano_rate = 25 * (level + 1);
            nano_limit = 0.3f + 0.35f * level;
            if (nano_limit > 1.0f)
                nano_limit = 1.0f;
        } else {
            nano_rate = 0;
            nano_limit = 0.0f;
        }
    }
    UpdateShipParams();
}

// Each parameter is the model's base plus the device level times the model's step. Without a model
// the previous values stay.
int CHero::UpdateShipParams() {
    if (!model)
        return 0;
    const int l2 = GetDeviceLevel(DEV_NOSE);
    // SetShipModel stores -1 for a device the model lacks; used in the formula it would subtract a
    // step, so the plain base values apply.
    if (l2 < 0) {
        cooling = model->nose_factor[2];
        max_heat = model->nose_factor[0];
    } else {
        cooling = model->nose_factor[2] + l2 * model->nose_factor[3];
        max_heat = model->nose_factor[0] + l2 * model->nose_factor[1];
    }
    max_speed = model->engine_factor[0] + GetDeviceLevel(DEV_ENGINE) * model->engine_factor[1];
    acceleration = model->wing_factor[0] + GetDeviceLevel(DEV_WINGS) * model->wing_factor[1];
    max_hull = model->hull_factor[0] + GetDeviceLevel(DEV_HULL) * model->hull_factor[1];
    // max_hull has just been computed afresh, so repeated calls don't double it again. With a base
    // of 1000, a step of 250 and level 2 it is 1500, doubled to 3000. The current hull is left
    // alone.
    if (g_Difficulty == 0)
        max_hull *= 2;
    if (damage_emitor) {
        damage_emitor->x = model->damage_emitor[0];
        damage_emitor->y = model->damage_emitor[1];
        damage_emitor->w = model->damage_emitor[2];
        damage_emitor->h = model->damage_emitor[3];
    }
    // The factor is about 4/9, so a max_speed of 450 gives a follow speed of 200.
    // g_VerticalFollowSpeed refers to the same variable and changes with it.
    g_HeroFollowSpeed = static_cast<int>(max_speed * 0.44444445f);
    return 0;
}

void CHero::UpdateFireAngle() {
    static const float kAngles[] = {0.0f, 0.2f, 0.75f, 1.57f, 2.2f};
    const int level = GetDeviceLevel(DEV_FIRE_ANGLE);
    // Levels outside 1 to 4 give 0, which also keeps the table index in range.
    fire_angle = level >= 1 && level <= 4 ? kAngles[level] : 0.0f;
}

// The ship's own price counts in full, while devices are scaled by sell_factor. Weapons in the
// inventory are not part of the sum.
int CHero::GetShipValue() const {
    int value = model && model->ship_item ? model->ship_item->price[0] : 0;
    for (int i = 0; i < kHeroDevices; ++i) {
        const CShopItem* d = devices[i];
        // SetDevice leaves level 0 on a device that is not held, so count must be tested as well,
        // or such devices would add their level 0 price.
        if (d && d->type && d->level >= 0 && d->count != 0)
            value += PriceAt(d->type, d->level, sell_factor);
    }
    return value;
}

// Values the current devices as they would be on the other model, without changing them.
int CHero::GetShipValueForModel(const CHeroModel* other) const {
    if (!other)
        return 0;
    int value = other->ship_item ? other->ship_item->price[0] : 0;
    for (int i = 0; i < kHeroDevices; ++i) {
        const CShopItem* d = devices[i];
        const int entry = other->DeviceLevels(i);
        if (entry == 0 || !d || !d->type || d->count == 0 || d->level < 0)
            continue;
        int priced;
        if (IsBaseDevice(i))
            priced = 0;
        else
            priced = d->level < entry ? d->level : entry - 1;
        value += PriceAt(d->type, priced, sell_factor);
    }
    return value;
}

void CHero::AddItem(int typeIndex) {
    CShopItemType* type = g_ShopItemTypes ? g_ShopItemTypes->GetAt(typeIndex) : nullptr;
    CShopItem* item = new CShopItem();
    // An unknown index can leave type null; an item that refuses its type is deleted and the
    // inventory stays as it was.
    if (item->SetType(type) != 0) {
        delete item;
        return;
    }
    item->state = ITEM_STATE_CARGO;
    if (!items)
        items = new CPZList<CShopItem>();
    items->Add(item, true);
}

// Also drops the global bonus levels. Afterwards the weapons and the sets are null, so
// ResetEquipment has to run before items can be put in a set again.
void CHero::ClearInventory() {
    delete particle_hit;
    particle_hit = nullptr;
    delete overheat_emitor;
    overheat_emitor = nullptr;
    delete damage_emitor;
    damage_emitor = nullptr;
    delete jetpack_emitor;
    jetpack_emitor = nullptr;

    delete g_BonusLevels;
    g_BonusLevels = nullptr;
    g_BonusIndex = -1;

    // Points at one of the weapons deleted just below, so it must not outlive them.
    bomb_weapon = nullptr;
    fire = 0;
    DeleteWeapons(weapons);
    for (CWeaponSet*& set : weapon_sets) {
        // Frees only the slot table; the items in it are deleted with the list below, once no set
        // refers to them.
        delete set;
        set = nullptr;
    }

    if (items)
        items->Clear(true);
    else
        items = new CPZList<CShopItem>();
    g_MenuHooks.forgetShownItem();
}

// Creates just the sets that are missing and keeps the contents of existing ones. The weapon array
// ends up empty until ReBuildWeaponsByWeaponSet runs. Medals are cleared even when the score is
// kept.
void CHero::ResetEquipment(bool keepScore) {
    if (!keepScore) {
        g_GameLoop = g_DebugFlags.finishCount;
        score = 0;
    }
    for (CWeaponSet*& set : weapon_sets)
        if (!set)
            set = new CWeaponSet();
    memset(medals, 0, sizeof medals);
    memset(level_medals, 0, sizeof level_medals);
    curr_ws = 0;
    jetpack_mode = 0;
    // Weapons still mounted here are owned by the old table.
    bomb_weapon = nullptr;
    DeleteWeapons(weapons);
    weapons = new CPZArray<CWeapon>();
    old_ship_model = -1;
    for (int i = 0; i < kHeroDevices; ++i) {
        old_devices[i] = -1;
        // Base devices become held at level 0 and the others not held. The maxLevel of -1 also
        // brings the nano rate and limit to 0.
        SetDevice(i, IsBaseDevice(i) ? 0 : -1, -1);
    }
}

void CHero::NewGame(bool resetFace) {
    ClearInventory();
    // The sets are null at this point, so this call has nothing to remap and builds no weapons.
    // The model must still be chosen before ResetEquipment, whose SetDevice calls compute the
    // parameters from it.
    SetShipModel(g_HeroModels ? g_HeroModels->GetAt(0) : nullptr);
    ResetEquipment(false);
    if (CheckDevices() != 0)
        RequestShutDown(kNewGameExitCode);

    memset(totals, 0, sizeof totals);
    memset(secrets, 0, sizeof secrets);
    combo = 0;
    combo_time = 0.0f;
    atarix = 0;
    // In 64 bits: no difficulty an int holds overflows it.
    const long long startCash = 100000 - 20000LL * g_Difficulty;
    // Difficulty 0 starts with 100000, 2 with 60000, and 5 or more with nothing.
    cash = startCash < 0 ? 0 : startCash > INT_MAX ? INT_MAX : static_cast<int>(startCash);
    if (resetFace)
        face = 0;
    memset(g_BonusOffers, 0, sizeof g_BonusOffers);
    memset(medals, 0, sizeof medals);
    memset(level_medals, 0, sizeof level_medals);

    // The weapon joins the inventory first, which owns it from then on. It is marked mounted only
    // if the model has a SLOT_FRONT_2 slot; otherwise it stays in the cargo.
    if (CShopItem* weapon = CreateShopItemByName("DAISYCUTTER")) {
        weapon->state = ITEM_STATE_CARGO;
        items->Add(weapon, true);
        CWeaponSet* set = weapon_sets[curr_ws];
        for (int j = 0; set && model && j < model->slots.count; ++j) {
            const CHeroModelSlot* slot = model->slots.items[j];
            if (slot && slot->kind == SLOT_FRONT_2) {
                // Set index and model slot index are the same number, which GetItemSlot and the
                // weapon rebuild rely on.
                set->slots.SetAt(j, weapon);
                set->Count();
                weapon->state = ITEM_STATE_MOUNTED;
                break;
            }
        }
    }
    CheckDevices();
    if (g_CheckPoint)
        g_CheckPoint->Reset();
}

void CHero::RecountWeaponSets() {
    for (CWeaponSet* set : weapon_sets)
        if (set)
            set->Count();
}

// Looks in the current set alone, so an item placed only in another set gives null.
CHeroModelSlot* CHero::GetItemSlot(const CShopItem* item) const {
    const CWeaponSet* set =
        curr_ws >= 0 && curr_ws < kHeroWeaponSets ? weapon_sets[curr_ws] : nullptr;
    if (!set || !item || !model)
        return nullptr;
    for (int i = 0; i < set->slots.count; ++i)
        if (set->slots.items[i] == item)
            return model->slots.GetAt(i);
    return nullptr;
}

// Slots are emptied in place, not closed up, because their position ties them to the model's
// slots. A weapon already built from the item stays until the next rebuild.
void CHero::RemoveItemFromWeaponSets(const CShopItem* item) {
    for (CWeaponSet* set : weapon_sets) {
        if (!set)
            continue;
        for (int i = 0; i < set->slots.count; ++i)
            if (item && set->slots.items[i] == item)
                set->slots.items[i] = nullptr;
        set->Count();
    }
}

// With slots A, B, C, exchanging A and B first puts B in slot 0, then finds the old B in slot 1,
// puts A there and returns 1. A null other empties the slot of item and returns its index.
int CHero::ReplaceWeaponInSet(CShopItem* item, CShopItem* other) {
    CWeaponSet* set = curr_ws >= 0 && curr_ws < kHeroWeaponSets ? weapon_sets[curr_ws] : nullptr;
    if (!set)
        return -1;
    bool exchanged = false;
    for (int i = 0; i < set->slots.count; ++i) {
        CShopItem* held = set->slots.items[i];
        if (!held)
            continue;
        // The slot is tested for other first: once it holds item it must not
        // be swapped back.
        if (held == other) {
            set->slots.items[i] = item;
            if (exchanged)
                return i;
            exchanged = true;
        } else if (held == item) {
            set->slots.items[i] = other;
            if (other)
                other->state = ITEM_STATE_MOUNTED;
            if (exchanged || !other) {
                set->Count();
                return i;
            }
            exchanged = true;
        }
    }
    return -1;
}

// Pass force to select the current set again, for instance to rebuild its weapons after its slots
// changed; without it that call does nothing.
void CHero::SelectWeaponSet(int index, bool force, bool requireItems, bool playSound) {
    if (index < 0 || index >= kHeroWeaponSets || !weapon_sets[index])
        return;
    if (!force && index == curr_ws)
        return;
    CWeaponSet* set = weapon_sets[index];
    if (requireItems && set->count <= 0)
        return;
    // The whole inventory goes to cargo first and the chosen set is marked after that, so an item
    // held only by other sets ends as cargo.
    for (CShopItem* it = items ? items->head : nullptr; it; it = it->next)
        it->state = ITEM_STATE_CARGO;
    for (int i = 0; i < set->slots.count; ++i)
        if (set->slots.items[i])
            set->slots.items[i]->state = ITEM_STATE_MOUNTED;
    // Must be set before the rebuild, which reads the set through curr_ws.
    curr_ws = index;
    ReBuildWeaponsByWeaponSet();
    if (playSound)
        g_MenuHooks.playSound(kMenuSoundSwitch);
}

// Copies pointers, not items, so one item can then be in several sets.
void CHero::CopyWeaponSet(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= kHeroWeaponSets || to >= kHeroWeaponSets)
        return;
    CWeaponSet* source = weapon_sets[from];
    CWeaponSet* target = weapon_sets[to];
    if (!source || !target)
        return;
    // Starting from an empty table keeps slots beyond the source's length from surviving in the
    // target.
    ClearSlots(target);
    for (int i = 0; i < source->slots.count; ++i)
        target->slots.SetAt(i, source->slots.items[i]);
    target->Count();
    SelectWeaponSet(to, false, false, true);
}

// Returns the number of weapons built, or -1 without a current set, in which case the old weapons
// are left as they are.
int CHero::ReBuildWeaponsByWeaponSet() {
    CWeaponSet* set = curr_ws >= 0 && curr_ws < kHeroWeaponSets ? weapon_sets[curr_ws] : nullptr;
    if (!set)
        return -1;
    DeleteWeapons(weapons);
    weapons = new CPZArray<CWeapon>();
    bomb_weapon = nullptr;

    int built = 0;
    for (int i = 0; i < set->slots.count; ++i) {
        CShopItem* item = set->slots.items[i];
        const CHeroModelSlot* slot = model ? model->slots.GetAt(i) : nullptr;
        if (!item || !slot)
            continue;
        CWeapon* weapon = new CWeapon();
        weapon->offset_x = slot->offset_small[0];
        weapon->offset_y = slot->offset_small[1];
        weapon->slot_kind = slot->kind;
        weapon->aim_angle = slot->angle;
        weapon->level = item->level;
        CWeaponDef* def =
            item->type && g_WeaponDefs ? g_WeaponDefs->GetAt(item->type->modelIndex) : nullptr;
        // An item without a usable definition is logged and skipped; it stays in its set and the
        // remaining slots are still built.
        if (!def || weapon->Init(this, def, item) != 0) {
            Log("CHero::ReBuildWeaponsByWeaponSet: Unable to init weapon by [item =  %s]",
                item->type && item->type->name && item->type->name->text ? item->type->name->text
                                                                         : "");
            delete weapon;
            continue;
        }
        weapon->SetSprite();
        weapons->Add(weapon);
        ++built;
        // With several bomb slots filled, the last one built is kept.
        if (slot->kind == SLOT_BOMBS)
            bomb_weapon = weapon;
    }

    // One fire sound per sound id: the first weapon with it plays it, unless
    // a later one fires faster.
    struct Played {
        int sound;
        float delay;
    };
    std::vector<Played> played;
    for (int w = 0; w < weapons->count; ++w) {
        CWeapon* weapon = weapons->items[w];
        // Silent is the starting state, so a weapon skipped below for lack of streams stays that
        // way.
        weapon->silent = 1;
        if (!weapon->streams || weapon->streams->count == 0 || !weapon->def->streams)
            continue;
        // The level indexes the sound and delay tables directly, so it has to be within their
        // range.
        const int level = weapon->level;
        const int sound = weapon->def->sound_fire[level];
        // Ends as the shortest delay among the weapon's streams at its level: 0.3 and 0.12 give
        // 0.12. Null streams are passed over.
        float fastest = 1e30f;
        for (int s = 0; s < weapon->def->streams->count; ++s)
            if (const CFireDef* fd = weapon->def->streams->items[s])
                if (fd->shot_delay[level] < fastest)
                    fastest = fd->shot_delay[level];
        Played* record = nullptr;
        for (Played& p : played)
            if (p.sound == sound)
                record = &p;
        if (!record) {
            // Growing the vector may move its entries, but this happens only when record is null,
            // so no pointer into it is used afterwards.
            played.push_back({sound, fastest});
            weapon->silent = 0;
        } else if (fastest < record->delay) {
            record->delay = fastest;
            weapon->silent = 0;
        }
    }
    return built;
}

// A null model is ignored. The device items are adjusted first, then the sets, while model still
// names the old ship.
void CHero::SetShipModel(CHeroModel* newModel) {
    if (!newModel)
        return;
    for (int i = 0; i < kHeroDevices; ++i) {
        CShopItem* d = devices[i];
        if (!d)
            continue;
        const int entry = newModel->DeviceLevels(i);
        // The entry is the number of levels the model offers. With 3 levels a device at level 4
        // drops to 2; base devices restart at level 0 whatever they had.
        if (entry <= 0) {
            d->count = 0;
            d->level = -1;
        } else if (IsBaseDevice(i)) {
            d->count = 1;
            d->level = 0;
        } else if (d->level >= entry) {
            d->level = entry - 1;
        }
    }

    for (CWeaponSet*& set : weapon_sets) {
        if (!set)
            continue;
        CWeaponSet* mapped = new CWeaponSet();
        for (int i = 0; i < set->slots.count; ++i) {
            CShopItem* item = set->slots.items[i];
            if (!item)
                continue;
            // The kind of slot an item sat in is known only from the old model, so the remapping
            // has to finish before model is replaced.
            const CHeroModelSlot* oldSlot = model ? model->slots.GetAt(i) : nullptr;
            if (!oldSlot) {
                // No longer in any set: back to the cargo bay.
                item->state = ITEM_STATE_CARGO;
                continue;
            }
            const int kind = oldSlot->kind;
            int target = -1;
            // The first pass wants a free slot of the same kind. The second, for front items only,
            // accepts any free front slot, so an item from SLOT_FRONT_0 can move to SLOT_FRONT_2,
            // while a bomb without a bomb slot goes to cargo.
            for (int pass = 0; pass < 2 && target < 0; ++pass) {
                if (pass == 1 && !IsFrontKind(kind))
                    break;
                for (int j = 0; j < newModel->slots.count && target < 0; ++j) {
                    const CHeroModelSlot* slot = newModel->slots.items[j];
                    // The new table starts empty, so this relies on GetAt giving null past its
                    // end. A slot already taken is not given out twice.
                    if (!slot || mapped->slots.GetAt(j))
                        continue;
                    if (pass == 0 ? slot->kind == kind : IsFrontKind(slot->kind))
                        target = j;
                }
            }
            if (target < 0)
                item->state = ITEM_STATE_CARGO;
            else
                mapped->slots.SetAt(target, item);
        }
        mapped->Count();
        delete set;
        set = mapped;
    }

    // Both calls below read the new model, for its factors and its slots, so it must be set before
    // them.
    model = newModel;
    heat = 0.0f;
    UpdateShipParams();
    ReBuildWeaponsByWeaponSet();
    // The emitter may be missing, as ClearInventory deletes it.
    if (overheat_emitor) {
        overheat_emitor->x = model->overheat_pos[0];
        overheat_emitor->y = model->overheat_pos[1];
    }
}

void CHero::SetCollisionBox() {
    CPZRect box;
    if (jetpack_mode != 0) {
        box = {0, 0, 15, 15};
    } else if (model) {
        // crect holds position and size, turned here into edges: 10, 5, 30, 40 becomes 10, 5, 40,
        // 45.
        box = {model->crect[0], model->crect[1], model->crect[0] + model->crect[2],
               model->crect[1] + model->crect[3]};
    } else {
        // With neither a jet-pack mode nor a model the previous box and count stay in force.
        return;
    }
    collRects[0] = box;
    collCount = 1;
}
