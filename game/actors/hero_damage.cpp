// What hurts and heals the hero and how its weapons fire: hits through the
// shield, tile rams, nano repair and damage smoke, bonus pick-ups, heat with
// overheating, spent shells, expiring trial weapons and the remote control.
#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/text_utils.h"
#include "engine/tile_type.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/weapon.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "game/state/scroll.h"

namespace {

// Hull and heat are the two budgets shared by this code. Hit and RamTile drain the hull, while
// UpdateEffects and ApplyBonus restore it; shield hits and firing weapons both add heat.
// UpdateWeapons turns that heat into overheating and cooling, steps the weapons and drops those
// whose trial has run out. RamTile hands its damage to Hit, which starts the death sequence once
// the hull is gone. Looping sounds are kept by slot in loop_channels, 0 for overheating and 1 for
// the remote control, so a loop is started again only after its slot has fallen silent.
constexpr float kPi = 3.14159265f;
// Both ends are inclusive, so AnyControlHeld scans five slots for the bombs and five for the
// remote control.
constexpr int kBombFirst = kControlBomb, kBombLast = kControlBomb + 4;
constexpr int kRemconFirst = kControlRemcon, kRemconLast = kControlRemcon + 4;

// A device slot may be null, and a filled one still has no effect while its count is 0.
bool DeviceHeld(const CHero* hero, int device) {
    const CShopItem* d = hero->devices[device];
    return d && d->count > 0;
}

// The key code sits in the low 16 bits of a control slot; code 0 means that no key is assigned and
// is skipped. Without an input object nothing counts as held.
bool AnyControlHeld(int first, int last) {
    if (!g_Input)
        return false;
    for (int s = first; s <= last; ++s) {
        const int code = g_Controls[s] & 0xFFFF;
        if (code != 0 && g_Input->GetKeyState(code) != 0)
            return true;
    }
    return false;
}

// The model carries device i when its device list gives it a level.
bool ModelLists(const CHeroModel* model, int device) {
    return model && model->device_state && model->device_state->count > device &&
           model->device_state->data[device] >= 1;
}

// The expiry message: the bundle text with the first %s replaced by name;
// the bundle text is never used as a printf format.
void ShowExpiredText(const CShopItem* item) {
    char name[256] = "";
    const CShopItemType* type = item->type;
    const char* source = nullptr;
    if (type && type->longName && type->longName->text)
        source = type->longName->text;
    else if (type && type->name && type->name->text)
        source = type->name->text;
    if (source) {
        size_t i = 0;
        // Stops after 255 characters to leave room for the terminator. The cast to unsigned char
        // is needed because toupper is undefined for negative values, which non-ASCII bytes give
        // where char is signed.
        for (; source[i] && i + 1 < sizeof name; ++i)
            name[i] = static_cast<char>(toupper(static_cast<unsigned char>(source[i])));
        name[i] = '\0';
    }
    const char* format = GetText(MSG_WEAPON_EXPIRED);
    char text[512];
    if (!format)
        format = "%s";
    // With the text "Lost: %s!" and the name laser, the part before the marker is "Lost: ", the
    // name goes in as LASER, and at + 2 skips the marker and leaves "!".
    const char* at = strstr(format, "%s");
    if (at)
        snprintf(text, sizeof text, "%.*s%s%s", static_cast<int>(at - format), format, name,
                 at + 2);
    else
        snprintf(text, sizeof text, "%s", format);

    ShowLevelMessage(g_Fonts[kFontSmall], text, 220.0f, 255, 200, 150);
}

} // namespace

// Ejection, film bars and invulnerability end the call before any flash, sound or spark. Damage of
// 0 or less costs no hull but still sets the flash.
void CHero::Hit(int damage, float px, float py, uint8_t sparks) {
    if (eject_time != 0.0f || g_MovieBarHeight > 0.0f || invulnerable_time > 0.0f)
        return;
    const float shipX = x + static_cast<int>(hotX * scaleX);
    if (damage > 0 && sparks && particle_hit && particle_hit->count > 0) {
        const int type = particle_hit->data[rand() % particle_hit->count];
        if (CParticle* p = AddParticle(1, type, px, py, -80.0f, -20.0f, 1.0f, 1.0f, true)) {
            p->rotationSpeed = RandFloat(-3.0f, 3.0f);
            p->SetScaleChange(1.2f, 1.2f);
            p->SetFrameTime(0.025f);
        }
    }
    // The shield needs both the model's device list and a held item; otherwise the full damage
    // goes to the hull below.
    if (ModelLists(model, DEV_SHIELD) && damage > 0 && DeviceHeld(this, DEV_SHIELD)) {
        // A running shield effect is left to finish, so rapid hits neither restart the animation
        // nor stack the sound. UpdateEffects sets the state back to 0 at the end of the animation.
        if (shield_fx && shield_fx->state != 1) {
            shield_fx->frame = 0;
            shield_fx->SetFrames(0, shield_fx->lastFrame);
            shield_fx->loops = 1;
            shield_fx->state = 1;
            PlaySoundAt(sounds[HERO_SND_SHIELD_HIT], shipX, false, -1);
        }
        const CShopItem* shield = devices[DEV_SHIELD];
        const int maxLevel =
            shield->type && shield->type->max_level > 0 ? shield->type->max_level : 1;
        // The shield takes at most half of the damage. With level 1, max_level 4 and damage 50, f
        // is 2 / 4 + 0.1 = 0.6, so 15 points are absorbed, the hull loses 35 and the heat rises by
        // 150.
        const float f = std::min(1.0f, (shield->level + 1) / static_cast<float>(maxLevel) + 0.1f);
        const int absorbed = static_cast<int>(damage * f * 0.5f);
        hull -= static_cast<float>(damage - absorbed);
        if (!(cool_time > 0.0f))
            heat += 10.0f * absorbed;
        heat = std::min(heat, static_cast<float>(max_heat));
    } else if (damage > 0) {
        hull -= static_cast<float>(damage);
        PlaySoundAt(sounds[rand() % 2 ? HERO_SND_HIT_1 : HERO_SND_HIT_0], shipX, false, -1);
    }
    hit_flash = 1.0f;
    // Outside missions, or with the debug flag, the hull is refilled and the return skips the
    // death test, so hits show their effects but cannot kill.
    if (g_DebugFlags.immortal || g_LevelType != kLevelMission) {
        hull = static_cast<float>(max_hull);
        return;
    }
    if (hull <= 0.0f) {
        hull = 0.0f;
        // Hits during the death sequence must not start it again.
        if (state != 3)
            Die();
    }
}

// One ram hurts both sides: the tile takes ram_power, and the hero takes the tile's hitPower
// scaled by ram_damage_factor. The tile is hit even when Hit ignores the hero's share.
void CHero::RamTile(CPZTile* tile) {
    if (ram_cooldown > 0.0f || !model || !model->ground_collision || !tile || !tile->type)
        return;
    int damage = static_cast<int>(tile->type->hitPower * ram_damage_factor);
    if (DeviceHeld(this, DEV_MAGNETO)) {
        CreateExplosion(this, nullptr, magneto_explosion, 1);
        // The magneto leaves a tenth, cut to a whole number: 25 becomes 2, and anything below 10
        // becomes 0, which Hit treats as a flash without loss of hull.
        damage /= 10;
    }
    tile->TakeHit(ram_power);

    const CPZRect r = sheet ? sheet->collRects[0] : CPZRect{0, 0, 0, 0};
    const int w = tile->sheet ? tile->sheet->frameW : 0;
    const int h = tile->sheet ? tile->sheet->frameH : 0;
    float px, py;
    // Picks one of four fixed points on the ship for the sparks by comparing the tile's centre
    // with the ship's collision box, so that they appear roughly on the side that touched.
    if (tile->x + w / 2 > x + r.right) {
        if (tile->y + h / 2 > y + r.bottom) {
            px = x + 10.0f;
            py = y + 40.0f;
        } else {
            px = x + 60.0f;
            py = y + 20.0f;
        }
    } else if (y >= tile->y + h / 4) {
        px = x + 15.0f;
        py = y + 10.0f;
    } else {
        px = x + 20.0f;
        py = y + 40.0f;
    }
    Hit(damage, px, py, 1);
    // Update lowers this by 4 per second, so contact with tiles can hurt again after a quarter of
    // a second.
    ram_cooldown = 1.0f;
}

// Runs the repair, shield and smoke effects of the ship; a dying hero and a pilot out of the ship
// get none of them.
void CHero::UpdateEffects() {
    if (state == 3 || jetpack_mode != 0)
        return;
    const float dt = FrameTime();
    if (nano_fx && nano_fx->state == 1) {
        nano_fx->Animate();
        const float limit = nano_limit * max_hull;
        // Repair waits until the heat is down to zero and stops at nano_limit, a share of
        // max_hull. The step that would pass the limit sets the hull to it exactly and draws no
        // effect.
        if (DeviceHeld(this, DEV_NANO) && hull < limit && !(heat > 0.0f)) {
            const float repaired = hull + nano_rate * dt;
            if (repaired <= limit) {
                hull = repaired;
                nano_fx->x = x + (model ? model->nano_pos[0] : 0);
                nano_fx->y = y + (model ? model->nano_pos[1] : 0);
                nano_fx->DrawScaled(-1.0f, -1.0f, -1);
            } else {
                hull = limit;
            }
        }
    }
    if (shield_fx && shield_fx->state == 1) {
        if (shield_fx->Animate() == 3) {
            shield_fx->state = 0;
        } else {
            // The position is taken anew at drawing time, so the effect stays on the moving ship.
            shield_fx->x = x + (model ? model->shield_pos[0] : 0);
            shield_fx->y = y + (model ? model->shield_pos[1] : 0);
            shield_fx->DrawScaled(-1.0f, -1.0f, -1);
        }
    }
    // Smoke starts below two sevenths of the hull: with max_hull 700, below 200.
    if (damage_emitor && hull < max_hull * 0.2857143f && damage_emitor->w > 0)
        damage_emitor->Update(this);
}

// Applies a picked-up bonus by its number; numbers without a case change nothing.
void CHero::ApplyBonus(int kind) {
    switch (kind) {
    case 1:
        // Capped at the maximum: a hull of 350 out of 400 would reach 450 and ends at 400.
        hull = std::min(static_cast<float>(max_hull), hull + max_hull / 4);
        break;
    case 2:
        hull = std::min(static_cast<float>(max_hull), hull + max_hull / 2);
        break;
    case 3:
        hull = static_cast<float>(max_hull);
        break;
    case 4:
    case 5:
    case 6: {
        const int points = kind == 4 ? 2500 : kind == 5 ? 5000 : 10000;
        score += points;
        g_LevelStats[kStatMoney] += points;
        break;
    }
    case 7:
        cool_time = 20.0f;
        // 75 percent lies below the 80 percent at which UpdateWeapons ends overheating, so the
        // next update also stops the warning sound. While cool_time runs, neither shots nor shield
        // hits add heat.
        heat = std::min(heat, 0.75f * max_heat);
        overheated = 0;
        break;
    case 8:
        invulnerable_time = 10.0f;
        break;
    case 10:
        quad_damage_time = 20.0f;
        break;
    default:
        break;
    }
}

// Steps the weapons once per frame and settles the heat afterwards. A freeze returns first, so
// timers, heat and weapons all stand still.
int CHero::UpdateWeapons() {
    if (g_Freeze)
        return 0;
    const float dt = FrameTime();
    const float shipX = x + static_cast<int>(hotX * scaleX);
    const float maxHeat = static_cast<float>(max_heat);

    // Overheating begins at the maximum and ends at 80 percent of it, which keeps the guns from
    // flickering on and off at the limit. With max_heat 100 they stop at 100 and fire again at 80.
    if (heat >= maxHeat) {
        if (!SoundIsActive(loop_channels[0]))
            loop_channels[0] = PlaySoundAt(sounds[HERO_SND_OVERHEAT], shipX, true, -1);
        overheated = 1;
    }
    if (heat < 0.0f)
        heat = 0.0f;
    if (heat <= 0.8f * maxHeat) {
        SoundStopChannel(loop_channels[0]);
        overheated = 0;
    }
    if (cool_time > 0.0f)
        cool_time -= dt;

    const bool mayFire = g_HeroControl && controllable && !g_FrontEnd.Shows(kCatchConsole);
    const bool bombsHeld = AnyControlHeld(kBombFirst, kBombLast);
    bool firing = false, shell = false;
    for (int i = 0; weapons && i < weapons->count;) {
        CWeapon* w = weapons->items[i];
        if (!w) {
            ++i;
            continue;
        }
        const int k = w->slot_kind;
        // Missiles still fire while overheated. Bombs have their own controls and ignore both the
        // fire key and overheating.
        const bool start =
            mayFire && ((k != SLOT_BOMBS && fire && (!overheated || k == SLOT_MISSILES)) ||
                        (k == SLOT_BOMBS && bombsHeld));
        if (start) {
            w->StartFiring();
            // Bombs do not count as firing, so dropping them does not hold up the cooling below.
            if (k != SLOT_BOMBS)
                firing = true;
        } else {
            w->StopFiring();
        }
        const int r = w->Update(this);
        // A result of 0 or more is a shot and its heat. Other negative results, apart from the two
        // special codes, are shots that take heat away, though not once the heat is at its
        // maximum.
        if (r >= 0) {
            if (!(cool_time > 0.0f))
                heat += static_cast<float>(r);
            heat = std::min(heat, maxHeat);
            shell = shell || (w->def && w->def->shell_type);
        } else if (r != kWeaponNoStreams && r != kWeaponNothingFired) {
            if (heat < maxHeat)
                heat = std::max(0.0f, heat + r);
            shell = shell || (w->def && w->def->shell_type);
        }

        CShopItem* item = w->item;
        // An expired trial item leaves the weapon sets and goes to the cargo. The item itself
        // lives on; just the weapon built from it is deleted, after bomb_weapon has let go of it.
        if (item && item->trial < 0) {
            RemoveItemFromWeaponSets(item);
            item->state = ITEM_STATE_CARGO;
            ShowExpiredText(item);
            if (bomb_weapon == w)
                bomb_weapon = nullptr;
            delete w;
            // Closes the gap and leaves i as it is, because the next weapon has moved into this
            // place and would otherwise be skipped.
            for (int j = i; j + 1 < weapons->count; ++j)
                weapons->items[j] = weapons->items[j + 1];
            --weapons->count;
            continue;
        }
        ++i;
    }

    // An overheated ship cools even while missiles are being fired.
    if (!(firing && !overheated))
        heat = std::max(0.0f, heat - cooling * dt);

    // One shell per frame at most, however many weapons fired. A negative number means that
    // ResetParticleNumbers found no such particle.
    if (shell && shell_particle >= 0) {
        const float sx = x + (model ? model->shell_pos[0] : 0);
        const float sy = y + (model ? model->shell_pos[1] : 0);
        const float svy = RandFloat(-100.0f, -75.0f);
        if (CParticle* p = AddParticle(1, shell_particle, sx, sy, -20.0f, svy, 1.0f, 1.0f, true)) {
            p->alphaHold = 1.0f;
            p->gravity = g_DefaultGravity;
            p->loops = 16;
            p->rotationSpeed = RandFloat(6.0f, 8.0f);
            p->scrollFactorX = 0.0f;
            p->InitAlphaFade();
        }
    }
    if (overheated && overheat_emitor)
        overheat_emitor->Update(this);
    return 0;
}

// Fires remote-control shots at a fixed interval while one of its keys is held, with a looping
// sound in slot 1.
void CHero::UpdateRemcon() {
    if (!DeviceHeld(this, DEV_REMCON) || g_EditorMode || g_FrontEnd.Shows(kCatchMenu))
        return;
    if (jetpack_mode != 0) {
        SoundStopChannel(loop_channels[1]);
        return;
    }
    remcon_time -= FrameTime();
    if (remcon_time > 0.0f)
        return;
    if (!AnyControlHeld(kRemconFirst, kRemconLast)) {
        SoundStopChannel(loop_channels[1]);
        // Cleared so that time below zero cannot pile up while no key is held and be paid back as
        // a burst.
        remcon_time = 0.0f;
        return;
    }
    const float shipX = x + static_cast<int>(hotX * scaleX);
    if (!SoundIsActive(loop_channels[1]))
        loop_channels[1] = PlaySoundAt(sounds[HERO_SND_REMCON], shipX, true, -1);
    // Adding keeps the overshoot and with it the average rate: at -0.02 and an interval of 0.1 the
    // next shot is due in 0.08 seconds.
    remcon_time += remcon_interval;

    // A quarter of the ship's speed is passed on, and the angle below is worked out from the same
    // sum so that the sprite matches its path.
    const float svx = 400.0f + 0.25f * vx;
    const float px = x + (model ? model->remcon_pos[0] : 60);
    const float py = y + (model ? model->remcon_pos[1] : 30);
    CShot* shot = FireShot(1, remcon_shot, px, py, svx, 280.0f, 0.5f, 0.5f);
    if (!shot)
        return;
    shot->hits_enemies = 1;
    shot->power = 0;
    shot->collision_mode = 1;
    shot->scale_target_x = shot->scale_target_y = 2.0f;
    shot->scale_rate_x = shot->scale_rate_y = 1.5f;
    shot->angle = kPi - atan2f(280.0f, svx);
}
