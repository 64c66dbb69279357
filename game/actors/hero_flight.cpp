// The hero in flight: the per-frame step, steering by keyboard, mouse and
// joystick, fly-in and fly-out, the autopilot, death with the optional
// ejection, the jet-pack modes, and the Hero.txt lists.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/ini_file.h"
#include "engine/input.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle.h"
#include "game/actors/path.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/weapon.h"
#include "game/state/checkpoint.h"
#include "game/state/frontend_state.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"

// Update runs first the timers, jet pack and autopilot, then one of the states: fly-in (1),
// fly-out (2), death (3) or normal flight (0). Normal flight turns controls into speed, speed into
// movement with tile checks, and the result into a tilt frame and ram damage. Autopilot, fly-in
// and ejection work by setting vx and vy. Die starts the death sequence, and UpdateDeath either
// ejects the pilot through SetJetPackMode, which returns to state 0, or ends the level. LoadDefs
// has to supply the explosions before a hero can die properly.
float g_MouseSteerX = 0.0f;
float g_MouseSteerY = 0.0f;

namespace {

constexpr float kPi = 3.14159265f;

// Control slots by role.
constexpr int kUp[] = {kControlUp, kControlUp + 1, kControlUp + 2};
constexpr int kDown[] = {kControlDown, kControlDown + 1, kControlDown + 2};
constexpr int kLeft[] = {kControlLeft, kControlLeft + 1, kControlLeft + 2};
constexpr int kRight[] = {kControlRight, kControlRight + 1, kControlRight + 2};
constexpr int kFireFirst = kControlFire, kFireLast = kControlFire + 4;
constexpr int kAngleUp[] = {kControlAngleUp, kControlAngleUp + 1, kControlAngleUp + 2};
constexpr int kAngleDown[] = {kControlAngleDown, kControlAngleDown + 1, kControlAngleDown + 2};
constexpr int kSlowTime[] = {kControlSlowTime, kControlSlowTime + 1, kControlSlowTime + 2};
// Number of weapon sets, and of the keys that follow kControlWeaponSet.
constexpr int kWeaponSets = 5;

// True for as long as the key is down, for steering and fire; ControlHit is for actions that
// should happen once per press.
bool ControlHeld(int slot) {
    const int code = g_Controls[slot] & 0xFFFF;
    return g_Input && code != 0 && g_Input->GetKeyState(code) != 0;
}

bool ControlHit(int slot) {
    const int code = g_Controls[slot] & 0xFFFF;
    return g_Input && code != 0 && g_Input->KeyHit(code, false);
}

// The array is taken by reference so that its length N is known and the loop covers the whole
// list.
template <size_t N> bool AnyHit(const int (&slots)[N]) {
    for (int s : slots)
        if (ControlHit(s))
            return true;
    return false;
}

bool DeviceHeld(const CHero* hero, int device) {
    const CShopItem* d = hero->devices[device];
    return d && d->count > 0;
}

// Stops at zero rather than passing it: 3 with a step of 5 gives 0, not -2. Without that, a
// coasting ship would tremble around standstill.
float TowardZero(float v, float step) {
    if (v > 0.0f)
        return std::max(0.0f, v - step);
    if (v < 0.0f)
        return std::min(0.0f, v + step);
    return v;
}

// A new emitter of the type a look-up found, with its spawn offset; null for
// a failed look-up.
CEmitor* NewEmitor(int type, int ox, int oy) {
    if (type < 0)
        return nullptr;
    CEmitor* e = new CEmitor();
    // A type number beyond the table gives Init a null type rather than a read past the end.
    e->Init(g_EmitorTypes && type < g_EmitorTypes->count ? g_EmitorTypes->items[type] : nullptr);
    e->x = ox;
    e->y = oy;
    return e;
}

} // namespace

// Reads the hero's lists of hit particles, explosions and emitters. Key names ignore case, and
// unknown keys are passed over.
int CHero::LoadDefs(const char* path) {
    // The explosion list is built anew, as adding to the old one would lengthen the death sequence
    // with each load.
    if (explosions) {
        delete explosions;
        explosions = nullptr;
    }
    CPZIniFile ini;
    if (ini.Open(path, "CHero::LoadDefs") != 0)
        return PZ_FAIL;
    int result = 0;
    // Taken once, but it shows the value of the current key inside the callback, because the
    // reader fills the same buffer for each line.
    const char* name = ini.value;
    // A type of a list key: appended, or the error for an unknown name.
    auto addType = [&](CPZIList*& list, int type, const char* key) {
        if (type < 0) {
            ini.Error("Unable to set %s = %s.", key, name);
            result = PZ_FAIL;
            return;
        }
        if (!list)
            list = new CPZIList();
        list->Add(type);
    };
    // An emitter key, allowed once; repeated is the message for a second one.
    auto setEmitor = [&](CEmitor*& emitor, int offsetX, const char* key, const char* repeated) {
        if (emitor) {
            ini.Error("%s", repeated);
            result = PZ_FAIL;
        } else if (!(emitor = NewEmitor(FindEmitorType(name), offsetX, 0))) {
            ini.Error("Unable to set %s = %s.", key, name);
            result = PZ_FAIL;
        }
    };
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind != CPZIniFile::KIND_KEY)
            return 0;
        if (strcasecmp(ini.key, "particle_hit") == 0)
            addType(particle_hit, FindParticleType(name), "particle_hit");
        else if (strcasecmp(ini.key, "emitor_overheat") == 0)
            setEmitor(overheat_emitor, 27, "emitor_overheat",
                      "Key overheat_emitor is already defined");
        else if (strcasecmp(ini.key, "emitor_damage") == 0)
            setEmitor(damage_emitor, 0, "emitor_damage", "Key  emitor damage is already defined");
        else if (strcasecmp(ini.key, "explosion") == 0)
            addType(explosions, FindExplosionType(name), "explosion");
        // Once an error has set result, this returns the failure for later keys too, so a good
        // line cannot hide a bad one.
        return result;
    });
    if (read < 0)
        result = PZ_FAIL;
    // The death sequence ejects or ends the level two explosions before its
    // end; with fewer than three it would have no room to show the death.
    if (result == 0 && (!explosions || explosions->count < 3)) {
        ini.FileError("At least 3 explosions must be listed (%i found)",
                      explosions ? explosions->count : 0);
        result = PZ_FAIL;
    }
    return result;
}

// Looks the shell particle up by name and keeps its number for UpdateWeapons, which ejects no
// shells while it is negative.
int CHero::ResetParticleNumbers() {
    shell_particle = FindParticleType("HERO_SHELL");
    if (shell_particle < 0) {
        LogError("CHero::ResetParticleNumbers: Undefined particle HERO_SHELL");
        return PZ_FAIL;
    }
    return 0;
}

// The order matters: UpdateJetPack and UpdateAutopilot set the speeds that the rest of the step
// uses and caps.
void CHero::Update() {
    const float dt = FrameTime();
    if (invulnerable_time > 0.0f)
        invulnerable_time -= dt;
    UpdateJetPack();
    if (autopilot_path)
        UpdateAutopilot();
    if (state == 1) {
        UpdateFlyIn();
        return;
    }
    // With an autopilot path, a fly-out goes through normal flight until the path ends.
    // UpdateAutopilot clears the path above, so the acceleration out of the level can begin in the
    // same frame.
    if (state == 2 && !autopilot_path) {
        UpdateFlyOut();
        return;
    }
    if (state == 3) {
        UpdateDeath();
        return;
    }
    HandleControls();
    const float m = static_cast<float>(max_speed);
    // Capped after the controls, so one long frame of acceleration cannot exceed max_speed.
    vx = std::max(-m, std::min(m, vx));
    vy = std::max(-m, std::min(m, vy));
    hit_flash -= 4.0f * dt;
    ram_cooldown -= 4.0f * dt;

    int pushResult = 0;
    CPZTile* touched = CollideWithMap(2, &pushResult, 1);
    if (touched) {
        ++stuck_frames;
        // Being caught in tiles is fatal at the eleventh frame in a row; a single free frame
        // starts the count again.
        if (stuck_frames > 10 && !g_DebugFlags.masterOfUniverse)
            Die();
    } else {
        stuck_frames = 0;
    }

    CPZTileCollision* query = g_CollisionQuery;
    // The two axes are moved and tested separately. A tile ahead cancels the horizontal step but
    // leaves the vertical one, so the ship slides along walls instead of sticking.
    x += vx * dt;
    if (query) {
        query->Reset();
        query->heroFilter = 1;
        query->mode = 2;
        if (g_LevelCollisionHooks.collide(this, query) > 0) {
            // The step has to be taken back before vx is cleared, or there would be nothing left
            // to subtract.
            x -= vx * dt;
            vx = 0.0f;
            touched = query->hitTile;
        }
    }
    const float screenW = g_Screen ? static_cast<float>(g_Screen->width) : 800.0f;
    const float screenH = g_Screen ? static_cast<float>(g_Screen->height) : 600.0f;
    const float frameW = sheet ? static_cast<float>(sheet->frameW) : 0.0f;
    if (x < 0.0f) {
        x = 0.0f;
        vx = 0.0f;
    } else if (x > screenW - frameW) {
        x = screenW - frameW;
        vx = 0.0f;
    }

    y += vy * dt;
    if (query) {
        query->Reset();
        query->heroFilter = 1;
        query->mode = 2;
        if (g_LevelCollisionHooks.collide(this, query) > 0) {
            touched = query->hitTile;
            // At the left screen edge an upward step into a tile is kept, while other blocked
            // steps are taken back. The tile still counts as touched.
            if (x > 0.0f || vy > 0.0f) {
                y -= vy * dt;
                vy = 0.0f;
            }
        }
    }

    const float follow = static_cast<float>(g_HeroFollowSpeed);
    const float top = static_cast<float>(collRects[0].top);
    const float height = static_cast<float>(collRects[0].bottom - collRects[0].top);
    // At the top edge the ship keeps an upward speed of up to the follow speed while the level can
    // still scroll that way; at the end of the level it stops. The bottom edge works the same way.
    if (y < -top) {
        y = -top;
        vy = g_LevelY > 0.0f ? std::max(vy, -follow) : 0.0f;
    } else if (y > screenH - height) {
        y = screenH - height;
        const bool canScrollDown = g_MainLayer && g_MainLayer->maxScrollY > g_LevelY;
        vy = canScrollDown ? std::min(vy, follow) : 0.0f;
    }

    if (model && model->anim_mode[0] == 1) {
        Animate();
    } else if (propeller_state != 0) {
        // A running propeller keeps the ship level, whatever its vertical speed.
        frame = 2;
    } else if (vy > 2.0f * m / 3.0f) {
        frame = 0;
    } else if (vy > m / 3.0f) {
        frame = 1;
    } else if (vy >= -m / 3.0f) {
        frame = 2;
    } else if (vy >= -2.0f * m / 3.0f) {
        frame = 3;
    } else {
        frame = 4;
    }

    // Done last, with the final position, because RamTile places its sparks from x and y. A pilot
    // with a jet pack takes no ram damage.
    if (touched && jetpack_mode == 0)
        RamTile(touched);
    UpdateSoundPan();
}

// Switches weapon sets by key in missions and in the hangar. With the menu shown and Ctrl held,
// the current set is copied to the chosen one instead.
void CHero::HandleWeaponSetKeys() {
    if (g_LevelType != kLevelMission && g_LevelType != kLevelHangar)
        return;
    const bool ctrl = g_Input && (g_Input->GetKeyState(kKeyRightCtrl) != kKeyUp ||
                                  g_Input->GetKeyState(kKeyLeftCtrl) != kKeyUp);
    for (int i = 0; i < kWeaponSets; i++) {
        const CShopItem* device = devices[DEV_WEAPON_SETS];
        if (jetpack_mode != 0 || !device || device->count == 0 ||
            i > GetDeviceLevel(DEV_WEAPON_SETS) + 1)
            break;
        if (!g_Input || !g_Input->KeyHit(g_Controls[kControlWeaponSet + i] & 0xffff, false))
            continue;
        if (g_FrontEnd.Shows(kCatchAtarix))
            continue;
        if (g_FrontEnd.Shows(kCatchMenu) && ctrl) {
            CopyWeaponSet(curr_ws, i);
            continue;
        }
        SelectWeaponSet(i, false, !g_FrontEnd.menuOpen, true);
        g_MenuHooks.weaponSetSelected();
    }
}

// Turns keys, mouse and joystick into changes of vx and vy; the limits are applied in Update. An
// early return leaves fire at its last value, so UpdateWeapons tests g_HeroControl for itself.
void CHero::HandleControls() {
    if (jetpack_mode == 2 || !g_HeroControl)
        return;
    const float dt = FrameTime();
    // With the jet pack's 5000 and a limit of 280, full speed is reached in 0.056 seconds.
    const float a = acceleration * dt;

    int mdx = 0, mdy = 0;
    if (g_Input)
        g_Input->GetMouseDelta(mdx, mdy);
    // Mouse movement fills a store of at most 100 per axis that drains with time, and any rest
    // steers like a held key. At a sensitivity of 200 a full store lasts half a second.
    g_MouseSteerX = std::max(-100.0f, std::min(100.0f, g_MouseSteerX + mdx));
    g_MouseSteerY = std::max(-100.0f, std::min(100.0f, g_MouseSteerY + mdy));
    const float back = g_MouseSensitivity * dt;
    g_MouseSteerX = TowardZero(g_MouseSteerX, back);
    g_MouseSteerY = TowardZero(g_MouseSteerY, back);

    if (!g_EditorMode && g_Heroes[0] && DeviceHeld(g_Heroes[0], DEV_SLOW_TIME) &&
        !g_FrontEnd.Shows(kCatchMenu) && AnyHit(kSlowTime)) {
        g_SlowTimeState = 1;
        g_SlowTimeMs = 2000;
    }

    int jx = 0, jy = 0;
    if (g_Input)
        g_Input->GetJoystickDelta(jx, jy);
    const int t = g_Input ? g_Input->joy_delta : 0;
    const bool console = g_FrontEnd.Shows(kCatchConsole);

    // The joystick has to pass joy_delta, its dead zone. When both directions are given, right
    // wins here and down wins below.
    const bool right = ControlHeld(kRight[0]) || ControlHeld(kRight[1]) || ControlHeld(kRight[2]) ||
                       g_MouseSteerX > 0.0f || jx > t;
    const bool left = ControlHeld(kLeft[0]) || ControlHeld(kLeft[1]) || ControlHeld(kLeft[2]) ||
                      g_MouseSteerX < 0.0f || jx < -t;
    if (right)
        vx += a;
    else if (left)
        vx -= a;
    else
        vx = TowardZero(vx, a);

    // While the console is shown, the first key for up and down does not steer; the other two
    // still do.
    const bool down = (!console && ControlHeld(kDown[0])) || ControlHeld(kDown[1]) ||
                      ControlHeld(kDown[2]) || g_MouseSteerY > 0.0f || jy > t;
    const bool up = (!console && ControlHeld(kUp[0])) || ControlHeld(kUp[1]) ||
                    ControlHeld(kUp[2]) || g_MouseSteerY < 0.0f || jy < -t;
    if (down)
        vy += a;
    else if (up)
        vy -= a;
    else
        vy = TowardZero(vy, a);

    fire = 0;
    for (int s = kFireFirst; s <= kFireLast; ++s)
        if (ControlHeld(s))
            fire = 1;

    CShopItem* angleDevice = devices[DEV_FIRE_ANGLE];
    if (!g_FrontEnd.waitingForKey && DeviceHeld(this, DEV_FIRE_ANGLE)) {
        // Levels run from 0 to max_level - 1. An item without a type gets 0 here, so its level
        // cannot be raised.
        const int maxLevel = angleDevice->type ? angleDevice->type->max_level : 0;
        bool changed = false;
        if (AnyHit(kAngleUp) && angleDevice->level < maxLevel - 1) {
            ++angleDevice->level;
            changed = true;
        } else if (AnyHit(kAngleDown) && angleDevice->level > 0) {
            --angleDevice->level;
            changed = true;
        }
        if (changed) {
            UpdateFireAngle();
            PlaySoundAt(sounds[HERO_SND_WEAPONSET_TURN], x + static_cast<int>(hotX * scaleX), false,
                        -1);
            if (g_FrontEnd.Shows(kCatchMenu) && g_FrontEnd.shownItem == angleDevice)
                g_MenuHooks.loadItemPicture(0);
        }
    }
}

// Places the ship left of the screen and clears what a previous flight may have left: autopilot,
// bonus times, flash and propeller. Hull and heat come from the checkpoint if there is one, and
// otherwise stay as they are.
void CHero::StartFlyIn(float startY) {
    x = -130.0f;
    y = startY;
    vx = 250.0f;
    vy = 0.0f;
    remcon_time = 0.0f;
    state = 1;
    frame = 2;
    if (g_CheckPoint) {
        hull = g_CheckPoint->startHull[0];
        heat = g_CheckPoint->startHeat[0];
    }
    controllable = 1;
    autopilot_path = nullptr;
    autopilot_node = nullptr;
    hit_flash = 0.0f;
    ram_cooldown = 0.0f;
    cool_time = 0.0f;
    quad_damage_time = 0.0f;
    invulnerable_time = 0.0f;
    SetPropeller(0);
    UpdateFireAngle();
}

void CHero::UpdateFlyIn() {
    const float dt = FrameTime();
    x += vx * dt;
    if (x >= -20.0f)
        vx = std::max(vx - 230.0f * dt, 10.0f);
    if (x >= 60.0f) {
        x = 60.0f;
        vx = vy = 0.0f;
        state = 0;
        // The hangar menu opens by itself on the first arrival, before it has been opened at all.
        if (g_LevelType == kLevelHangar && g_FrontEnd.menuOpenings == 0)
            g_MenuHooks.open();
    }
    if (model && model->anim_mode[0] == 1)
        Animate();
}

// The wind-down request does nothing if no propeller is running. level_end_called is cleared so
// that UpdateFlyOut can report this exit.
void CHero::StartFlyOut() {
    level_end_called = 0;
    controllable = 0;
    SetPropeller(-1);
    state = 2;
}

void CHero::UpdateFlyOut() {
    const float dt = FrameTime();
    frame = 2;
    x += vx * dt;
    vx = std::min(vx + 500.0f * dt, 2000.0f);
    // The flag makes the report happen once, although the ship stays beyond 700 in the following
    // frames.
    if (!level_end_called && x >= 700.0f) {
        level_end_called = 1;
        g_LevelFlowHooks.tallyStatistics(6.2f);
    }
    if (model && model->anim_mode[0] == 1)
        Animate();
}

namespace {

// Aims the autopilot at its node; without one the autopilot ends and the
// ship stops (false).
bool AimAutopilot(CHero& hero) {
    if (!hero.autopilot_node) {
        hero.autopilot_path = nullptr;
        hero.vx = hero.vy = 0.0f;
        return false;
    }
    hero.autopilot_target[0] = static_cast<float>(hero.autopilot_node->x);
    hero.autopilot_target[1] = static_cast<float>(hero.autopilot_node->y);
    return true;
}

} // namespace

// Starts at the first node of the path; a null path switches the autopilot off and leaves the
// current speed alone.
void CHero::SetAutopilotPath(CPath* path, float speed) {
    autopilot_path = path;
    autopilot_speed = speed;
    if (!path) {
        autopilot_node = nullptr;
        return;
    }
    autopilot_node = path->nodes ? path->nodes->head : nullptr;
    AimAutopilot(*this); // nothing to fly to: the autopilot ends at once
}

void CHero::UpdateAutopilot() {
    // The tolerance is one frame's travel plus half a pixel, so the ship cannot jump back and
    // forth over a node. At speed 300 and 0.02 seconds it is 6.5.
    const float e = autopilot_speed * FrameTime() + 0.5f;
    const float px = x + static_cast<int>(hotX * scaleX);
    const float py = y + static_cast<int>(hotY * scaleY);
    if (fabsf(px - autopilot_target[0]) <= e && fabsf(py - autopilot_target[1]) <= e) {
        // Moves on by one node per call; after the last one AimAutopilot clears the path and stops
        // the ship.
        autopilot_node = autopilot_node ? autopilot_node->next : nullptr;
        if (!AimAutopilot(*this))
            return;
    }
    const float t = atan2f(autopilot_target[1] - py, autopilot_target[0] - px);
    vx = autopilot_speed * cosf(t);
    vy = autopilot_speed * sinf(t);
}

// Sets the sequence up and leaves the explosions to UpdateDeath. A death_time of 0 makes the first
// one due at the next step.
void CHero::Die() {
    death_time = 0.0f;
    death_step = 0;
    controllable = 0;
    state = 3;
    ++totals[2];
    g_Quake = 7.0f;
}

void CHero::UpdateDeath() {
    const int count = explosions ? explosions->count : 0;
    if (death_step >= count)
        return;
    death_time -= FrameTime();
    if (death_time > 0.0f)
        return;
    // The pause between explosions is random, from 0.01 to just under 0.25 seconds.
    death_time = (rand() % 1200) * 0.0002f + 0.01f;
    CreateExplosion(this, nullptr, explosions->data[death_step], 0);
    ++death_step;
    // Tested once per step, so the end can neither be missed nor repeated.
    if (death_step != std::max(1, count - 2))
        return;
    g_Quake = 10.0f;
    // An ejection needs the device and a hero still in the ship, so a pilot who dies with the jet
    // pack ends the level. Without an ejection state 3 stays and the remaining explosions follow.
    if (DeviceHeld(this, DEV_EJECT) && jetpack_mode == 0) {
        SetJetPackMode(2, GetDeviceLevel(DEV_EJECT));
        state = 0;
        controllable = 1;
    } else {
        g_LevelFlowHooks.beginLevelEnd(6.0f);
    }
}

// Mode 0 puts the hero back into the ship, 1 is flight with the jet pack, and 2 is the ejection
// that leads to 1.
void CHero::SetJetPackMode(int mode, int level) {
    jetpack_mode = mode;
    // Only an ejection decides the level's jet pack; loading a profile in a
    // ship level must not mount one later.
    if (mode == 2) {
        if (level < 0)
            level = GetDeviceLevel(DEV_EJECT);
        if (g_JetpackLevel < 0 && level >= 0)
            g_JetpackLevel = level;
    }
    if (mode == 0) {
        if (ship_sprite)
            SetSprite(ship_sprite, false);
        SetCollisionBox();
        UpdateShipParams();
        eject_time = 0.0f;
        return;
    }
    max_speed = 280;
    acceleration = 5000;
    if (jetpack_sprite)
        SetSprite(jetpack_sprite, false);
    SetCollisionBox();
    if (mode == 2) {
        vy = -600.0f;
        vx = 0.0f;
        eject_time = 1.5f;
        x += 30.0f;
        // The pilot starts with a full hull of its own: level 2 gives 400, and a negative level
        // counts as 0.
        max_hull = 200 + 100 * std::max(0, level);
        hull = static_cast<float>(max_hull);
    }
    if (overheat_emitor) {
        overheat_emitor->x = -15;
        overheat_emitor->y = -16;
    }

    if (!weapons)
        weapons = new CPZArray<CWeapon>();
    weapons->DeleteAll();
    // DeleteAll has just freed the weapon this pointed to, if any, so it must not be kept.
    bomb_weapon = nullptr;
    CWeaponDef* def = nullptr;
    if (g_WeaponDefs && jetpack_gun >= 0 && jetpack_gun < g_WeaponDefs->count)
        def = g_WeaponDefs->items[jetpack_gun];
    // g_JetpackLevel is negative until an ejection has set it; the gun then uses level 0.
    const int gunLevel = std::max(0, std::min(kWeaponLevels - 1, g_JetpackLevel));
    CWeapon* gun = new CWeapon();
    gun->level = gunLevel;
    gun->Init(this, def, nullptr);
    // Set again after Init, so the chosen level holds whatever Init does to it.
    gun->level = gunLevel;
    gun->offset_x = 16;
    gun->offset_y = 10;
    gun->slot_kind = 1;
    gun->aim_angle = kPi;
    gun->silent = 0;
    gun->SetSprite();
    weapons->Add(gun);
}

void CHero::UpdateJetPack() {
    if (jetpack_mode != 1 && jetpack_mode != 2)
        return;
    const float dt = FrameTime();
    // Held at exactly 0, because Hit ignores damage for as long as this is not 0; a negative rest
    // would leave the pilot unhurt for good.
    eject_time = std::max(0.0f, eject_time - dt);
    if (jetpack_mode != 2)
        return;
    if (eject_time <= 0.0f) {
        jetpack_mode = 1;
        vy = 0.0f;
        // Gives the pilot two more seconds of blinking and protection from hits, now with the
        // controls working.
        eject_time = 2.0f;
    } else {
        // Pulls the pilot down again. Update caps the launch speed of -600 at max_speed, set to
        // 280, so an unhindered climb lasts about 280 / 400 = 0.7 seconds, and the emitter stops
        // with it.
        vy += 400.0f * dt;
    }
    if (vy < 0.0f && jetpack_emitor)
        jetpack_emitor->Update(this);
}
