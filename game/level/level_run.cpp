/*
 * Puts a loaded level into its starting state and then moves it frame by frame. StartLevel copies
 * the checkpoint record into the shared globals, equips each hero and arms the weapons, so a start
 * at the beginning and one further in take the same path. StepScroll eases the speed and passes
 * the distance to AdvanceScroll, which clamps the position or hands it to LoopLevel; the quake
 * runs last and leaves its factor for the next frame. Slow time and the movie bars are small state
 * machines, driven by one global state each.
 */
#include "game/level/level_run.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle_field.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/weapon.h"
#include "game/level/level_hooks.h"
#include "game/level/level_settings.h"
#include "game/level/profile_save.h"
#include "game/level/starters.h"
#include "game/level/statistics.h"
#include "game/level/trigger_execution.h"
#include "game/level/typewriter_text.h"
#include "game/state/checkpoint.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "platform/bass.h"

float g_SlowTimeTimer = 0.0f;

namespace {

constexpr int kFail = static_cast<int>(0x80004005u);
// Marks both loopJump and loopAnchor as unset; 0 could not, being an ordinary scroll position.
constexpr int kNoLoopJump = -666;
constexpr float kMovieBarMax = 64.0f;
constexpr float kMovieBarSpeed = 100.0f; // pixels per second
constexpr float kSlowTimeScale = 0.25f;

int ScreenWidth() {
    return g_Screen ? g_Screen->width : 800;
}

int ScreenHeight() {
    return g_Screen ? g_Screen->height : 600;
}

// Null for an index outside the list, so a saved or level-given index may be passed unchecked.
CHeroModel* HeroModelAt(int index) {
    if (!g_HeroModels || index < 0 || index >= g_HeroModels->count)
        return nullptr;
    return g_HeroModels->items[index];
}

int HeroModelIndex(const CHeroModel* model) {
    for (int i = 0; model && g_HeroModels && i < g_HeroModels->count; ++i)
        if (g_HeroModels->items[i] == model)
            return i;
    return -1;
}

// A level that forces no ship model gives back the one saved when a forcing
// level took it; a forcing level saves the hero's own model and device levels
// (once) and mounts its model.
void ApplyForcedShipModel(CHero* hero) {
    if (g_LevelHeroModel < 0) {
        if (hero->old_ship_model < 0)
            return;
        hero->SetShipModel(HeroModelAt(hero->old_ship_model));
        hero->BuildShipBitmaps();
        // Every hero takes its level limits from hero 0's device types; a device hero 0 lacks
        // gives the limit 0.
        CHero* first = g_Heroes[0];
        for (int d = 0; d < kHeroDevices; ++d) {
            if (!hero->devices[d])
                continue;
            const CShopItem* limit = first ? first->devices[d] : nullptr;
            const int maxLevel = limit && limit->type ? limit->type->max_level : 0;
            hero->SetDevice(d, hero->old_devices[d], maxLevel);
        }
        // Without this mark cleared, the next level that forces nothing would put the old device
        // levels back over whatever the hero has gained since.
        hero->old_ship_model = -1;
        return;
    }
    // On a second forcing level in a row the hero already flies a forced model, and saving again
    // would overwrite its own.
    if (hero->old_ship_model < 0) {
        for (int d = 0; d < kHeroDevices; ++d) {
            const CShopItem* item = hero->devices[d];
            // A device with count 0 is stored as -1, the same form the profile writes for a device
            // not owned.
            hero->old_devices[d] = item && item->count != 0 ? item->level : -1;
        }
        hero->old_ship_model = HeroModelIndex(hero->model);
    }
    CHeroModel* forced = HeroModelAt(g_LevelHeroModel);
    if (hero->model != forced) {
        hero->SetShipModel(forced);
        hero->BuildShipBitmaps();
    }
}

void NewLevelTexts() {
    if (g_LevelTexts) {
        g_LevelTexts->Clear(true);
        delete g_LevelTexts;
    }
    g_LevelTexts = new CPZList<CLevelText>();
}

} // namespace

int StartLevel() {
    if (!g_CheckPoint) {
        LogError("StartLevel: no checkpoint record");
        return kFail;
    }
    CCheckPoint& record = *g_CheckPoint;
    g_Quake = 0.0f;
    g_LevelY = 0.0f;
    ForgetFoundSecrets();
    // The record keeps the counters in its own order; kCheckPointCounterOrder[v] is the counter
    // that value v belongs to.
    for (int v = 0; v < kCheckPointLevelValues; ++v)
        g_LevelStats[kCheckPointCounterOrder[v]] = record.levelValues[0][v];
    g_LevelX = static_cast<float>(record.checkX[0]);
    g_LoopCount = 0;

    for (int slot = 0; slot < 2; ++slot) {
        CHero* hero = g_Heroes[slot];
        if (!hero)
            continue;
        hero->stuck_frames = 0;
        // Every way into a level comes here after the load that freed the
        // definitions the hero's equipment was built on. A hero that cannot
        // be equipped whole still flies: its weapons are rebuilt whatever
        // failed, and every effect it lacks is one it checks for.
        if (AttachHeroToLevel(hero) != 0) {
            LogError("StartLevel: unable to equip hero %i for the level", slot);
            // Only the explosions of its death end the level when it dies.
            if (!hero->explosions || hero->explosions->count == 0) {
                LogError("StartLevel: hero %i has no explosion for its death, which could never "
                         "end the level",
                         slot);
                return kFail;
            }
        }
        ApplyForcedShipModel(hero);
        g_LevelMenuHooks.loadHeroShipBitmaps();
        // A negative height stands for none recorded. The default goes into the record itself,
        // from where StartFlyIn takes it below.
        if (record.checkY[slot] < 0)
            record.checkY[slot] = static_cast<int>(g_HeroStartY);
        hero->combo = 0;
        hero->combo_time = 0.0f;
        hero->StartFlyIn(static_cast<float>(record.checkY[slot]));
        // Looked up by name at each start, because the index belongs to the definitions of the
        // loaded level. Unlike incomplete equipment, a missing type ends the start.
        hero->remcon_shot = FindShotType("SHOT_REMCON");
        if (hero->remcon_shot < 0) {
            LogError("Undefined [shot = SHOT_REMCON] for hero remcon device");
            return kFail;
        }
        hero->StopSounds();
    }

    g_LevelMenuHooks.resetOpenCount();
    g_HeroControl = 1;
    g_HeroVisibility = 1;
    g_MedalRevealCount = 0;
    g_MedalRevealTimer = 0.0f;
    g_TimeScale = 1.0f;
    g_SlowTimeTimer = 0.0f;
    g_SlowTimeState = 0;
    g_SlowTimeMs = 0;
    g_LastHeroFire = 0;

    if (g_LevelX != 0.0f) {
        ResetStarterCursor();
        Log("Level starts from the checkpoint at %i, %i", record.checkX[0], record.checkY[0]);
    }
    NewLevelTexts();

    for (CHero* hero : g_Heroes) {
        if (!hero || !hero->weapons)
            continue;
        for (int i = 0; i < hero->weapons->count; ++i)
            if (CWeapon* weapon = hero->weapons->items[i])
                weapon->ArmForLevelStart();
    }

    for (CHero* hero : g_Heroes) {
        if (!hero)
            continue;
        if (hero->ResetParticleNumbers() < 0)
            return kFail;
        for (int& m : hero->level_medals)
            m = 0;
        // No hero starts below 30 percent of its hull: with a max_hull of 200, a hull of 20
        // becomes 60 and one of 150 stays.
        hero->hull = std::max(hero->hull, 0.3f * static_cast<float>(hero->max_hull));
        hero->BuildShipBitmaps();
        if (g_DebugFlags.immortal || g_LevelType != kLevelMission)
            hero->hull = static_cast<float>(hero->max_hull);
    }

    DrawTypewriterText(true);
    FillParticleFields();
    for (int& count : g_WeaponBlockerCounts)
        count = 0;
    // Stops at the smaller of the two sizes, so neither the record nor the script globals are
    // overrun if one constant changes.
    for (int g = 0; g < kScriptGlobalCount && g < kCheckPointScriptGlobals; ++g) {
        g_ScriptGlobals[g] = record.scriptGlobals[0][g];
        g_ScriptGlobalChanged[g] = record.changedFlags[0][g];
    }
    // State 2 with full height means the bars are already closed, so a title level shows them from
    // its first frame without the closing movement.
    if (g_LevelType == kLevelTitle) {
        g_MovieBarHeight = kMovieBarMax;
        g_MovieBarState = 2;
    } else {
        g_MovieBarHeight = 0.0f;
        g_MovieBarState = 0;
    }
    if (g_Input)
        g_Input->SetLatches(0);
    g_LevelMenuHooks.resetForLevel();
    return 0;
}

void StartLevelSounds() {
    BASS_Start();
    // BASS_Start plays a stream that has never played; with level music off
    // it is stopped, so that later resumes pass it over too.
    if (g_MusicStream && g_LevelMusic)
        SoundStreamPlay(g_MusicStream, true);
    else if (g_MusicStream)
        SoundStreamStop(g_MusicStream);
    for (int sound : g_AmbientSounds)
        if (sound >= 0)
            PlaySound(sound, true, -1, -1);
}

void StepScroll() {
    const float dt = FrameTime();
    // The min and max stop the speed exactly on its target instead of swinging around it: from 40
    // toward 60 at 100 per second, a frame of 0.15 s ends at 55 and the next at 60. An
    // acceleration of 0 leaves the speed unchanged.
    if (g_ScrollSpeed < g_ScrollSpeedTarget)
        g_ScrollSpeed = std::min(g_ScrollSpeed + g_ScrollAccel * dt, g_ScrollSpeedTarget);
    else if (g_ScrollSpeed > g_ScrollSpeedTarget)
        g_ScrollSpeed = std::max(g_ScrollSpeed - g_ScrollAccel * dt, g_ScrollSpeedTarget);
    AdvanceScroll(g_ScrollSpeed * g_ScrollFactor * dt);
    UpdateQuake();
}

void AdvanceScroll(float delta) {
    const float old = g_LevelX;
    const float next = old + delta;
    if (next < 0.0f) {
        g_LevelX = 0.0f;
    } else if (g_MainLayer) {
        // The last position at which the screen is still filled: 100 tiles of 32 pixels on an 800
        // pixel screen give 3200 - 800 = 2400. A layer narrower than the screen makes this
        // negative, and the max below then holds the view at 0.
        const float end =
            static_cast<float>(g_MainLayer->width * g_MainLayer->TileWidth() - ScreenWidth());
        if (next <= end)
            g_LevelX = next;
        else if (g_EditorMode || g_MainLayer->loopJump == kNoLoopJump)
            g_LevelX = std::max(end, 0.0f);
        else {
            // The overshoot is kept before the jump, so the loop loses no pixels: an end of 2400,
            // a next of 2403 and a jump of -800 give 1603.
            g_LevelX = next;
            LoopLevel();
        }
    } else {
        g_LevelX = next;
    }
    // Measured after clamping and looping, so it is 0 while the view is stopped at an end and
    // contains the jump in a frame that loops.
    g_ScrollDeltaX = g_LevelX - old;
}

void LoopLevel() {
    if (!g_MainLayer || g_MainLayer->loopJump == kNoLoopJump)
        return;
    // Added as it stands, so a jump back to the left is a negative loopJump.
    g_LevelX += static_cast<float>(g_MainLayer->loopJump);
    for (int i = 0; g_Layers && i < g_Layers->count; ++i) {
        CPZTileMap* layer = g_Layers->items[i];
        if (!layer || layer == g_MainLayer || layer->loopJump == kNoLoopJump)
            continue;
        // The first jump remembers where the layer stood; later ones correct for how far scrollX
        // has moved since. With a loopJump of -800 and a first jump at scrollX 1200 the offset is
        // -800; a second at 1500 gives -800 - 1500 + 1200 = -1100.
        if (layer->loopAnchor == kNoLoopJump) {
            layer->loopAnchor = static_cast<int>(layer->scrollX);
            layer->offsetX = layer->loopJump;
        } else {
            layer->offsetX = static_cast<int>(static_cast<float>(layer->loopJump) - layer->scrollX +
                                              static_cast<float>(layer->loopAnchor));
        }
    }
    ++g_LoopCount;
    ResetStarterCursor();
}

void ClampVerticalScroll(float delta) {
    const float next = g_LevelY + delta;
    // Without a main layer the range shrinks to 0 alone, which holds the view at the top.
    const float limit =
        g_MainLayer ? static_cast<float>(std::max(0, g_MainLayer->maxScrollY)) : 0.0f;
    if (next < 0.0f)
        g_LevelY = 0.0f;
    else if (next > limit)
        g_LevelY = limit;
    else
        g_LevelY = next;
}

void FollowHeroVertically() {
    CHero* hero = g_Heroes[0];
    if (!hero) {
        g_ScrollDeltaY = 0.0f;
        return;
    }
    const float dt = FrameTime();
    const int h = ScreenHeight() / 2;
    const float y = hero->y;
    const float old = g_LevelY;
    const float most = static_cast<float>(g_VerticalFollowSpeed) * dt;
    // On a 600 pixel screen the band is 250 to 270 and the target 260. A hero at 290 asks for 290
    // - 300 + 40 = 30 pixels, but at 120 pixels per second a frame of 0.05 s allows 6. Aiming at
    // the middle of the band, not its edge, keeps small movements from starting the scroll again.
    if (y > static_cast<float>(h - 30))
        ClampVerticalScroll(std::min(y - static_cast<float>(h) + 40.0f, most));
    else if (y < static_cast<float>(h - 50))
        ClampVerticalScroll(std::max(y - static_cast<float>(h) + 40.0f, -most));
    g_ScrollDeltaY = g_LevelY - old;
    // The hero's y is relative to the view, so it gives back what the view moved. Using the
    // clamped delta leaves the hero alone when the view is stopped at a limit.
    hero->y -= g_ScrollDeltaY;
}

void UpdateQuake() {
    // Below this amplitude the wobble ends and the factor returns to exactly 1. At 4 per second a
    // quake of 2.25 lasts half a second. While it is strong the factor can turn negative (an
    // amplitude of 2 swings between 4.5 and -2.5), so the view may briefly run backward.
    if (g_Quake > 0.25f) {
        const float dt = FrameTime();
        g_ScrollFactor = 1.0f + 1.75f * g_Quake * std::cos(g_QuakePhase);
        g_QuakePhase += 70.0f * dt;
        g_Quake -= 4.0f * dt;
    } else {
        g_ScrollFactor = 1.0f;
    }
}

void UpdateSlowTime(float dt) {
    switch (g_SlowTimeState) {
    case 0:
        return;
    case 1:
        // Tested before subtracting, so the scale never drops under its floor. From 1.0 the way
        // down to 0.25 takes 0.375 s; the way back, at half the rate, takes 0.75 s.
        if (g_TimeScale - 2.0f * dt <= kSlowTimeScale) {
            g_TimeScale = kSlowTimeScale;
            g_SlowTimeTimer = static_cast<float>(g_SlowTimeMs) * 0.001f;
            g_SlowTimeState = 2;
        } else {
            g_TimeScale -= 2.0f * dt;
        }
        break;
    case 2:
        // The hold counts unscaled time, so a g_SlowTimeMs of 1500 lasts 1.5 real seconds however
        // slowly the level runs.
        g_SlowTimeTimer -= dt;
        if (g_SlowTimeTimer <= 0.0f) {
            g_SlowTimeTimer = 0.0f;
            g_SlowTimeState = 3;
        }
        break;
    default:
        if (g_TimeScale + dt >= 1.0f) {
            g_TimeScale = 1.0f;
            g_SlowTimeState = 0;
        } else {
            g_TimeScale += dt;
        }
        break;
    }
    // The last step back to 1.0 is applied too, so no sound stays slowed.
    SoundUpdateFrequencies();
}

void UpdateMovieBars() {
    const float dt = FrameTime();
    // State 1 closes the bars, 2 holds them closed and a negative state opens them; the full 64
    // pixels take 0.64 s.
    if (g_MovieBarState == 1) {
        g_MovieBarHeight += kMovieBarSpeed * dt;
        if (g_MovieBarHeight > kMovieBarMax) {
            g_MovieBarHeight = kMovieBarMax;
            g_MovieBarState = 2;
        }
    } else if (g_MovieBarState < 0) {
        g_MovieBarHeight -= kMovieBarSpeed * dt;
        if (g_MovieBarHeight <= 0.0f) {
            g_MovieBarHeight = 0.0f;
            g_MovieBarState = 0;
            return;
        }
    }
    CPZTexture* patch = g_MenuHooks.texture(kMenuTextureHelpBar);
    if (!patch)
        return;
    const int w = ScreenWidth(), h = ScreenHeight();
    // One small patch is stretched over both bars. At 800 x 600 and full height they cover rows 0
    // to 64 and 536 to 600.
    const CPZRect source = {16, 0, 32, 16};
    const CPZRect top = {0, 0, w, static_cast<int>(g_MovieBarHeight)};
    const CPZRect bottom = {0, static_cast<int>(static_cast<float>(h) - g_MovieBarHeight), w, h};
    patch->Blt(&top, &source, 0xff000000u, 0);
    patch->Blt(&bottom, &source, 0xff000000u, 0);
}
