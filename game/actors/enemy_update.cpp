// The once-per-frame step of a live enemy: position modes, steering, screen
// and limit events, map contact, clocks, the parts pass with the parts'
// collisions, wrecks, emitters, the hero relation and the HUD markers.
#include <cmath>
#include <cstdlib>

#include <algorithm>

#include "engine/bitmap_font.h"
#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/ini_file.h"
#include "engine/level_factors.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite_object.h"
#include "engine/text_utils.h"
#include "engine/tile_type.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/behavior.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/emitter.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_index.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/weapon.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"

namespace {

// Ends the restarts in a frame where events keep rebuilding the parts; without a bound such a
// behaviour would hang the game.
constexpr int kMaxPassRestarts = 16;

int RandomSide() {
    return (rand() & 1) ? 1 : -1;
}

// The side follows the direction of motion; with no horizontal speed there is nothing to go by, so
// it is drawn at random.
int SideOf(float vx) {
    return vx < 0.0f ? -1 : (vx > 0.0f ? 1 : RandomSide());
}

} // namespace

// Runs one frame: events, then place and motion or the wreck step, then parts, emitters and
// markers. It returns -1 when the enemy is out before its parts were handled, else 0. FireEvent
// can rebuild the parts or end the enemy, which is why Gone() is asked and the sprite fetched
// again after so many steps.
int CEnemy::Update() {
    partsRebuilt = 0;
    // This also catches an enemy whose main part was deleted by the parts pass of the frame
    // before.
    if (!mainPart || !node) {
        active = 0;
        return -1;
    }
    if (!active)
        return -1;
    FireGlobalEvents();
    if (Gone())
        return -1;
    CPZSpriteObject* s = MainSprite();
    // Vertical scroll is applied to every enemy before its mode is looked at; modes that set y
    // outright overwrite it. The target moves along so that the distance to it stays the same.
    s->y -= g_ScrollDeltaY;
    targetY -= g_ScrollDeltaY;
    // A wreck skips steering, timers and map contact, but its parts are still updated and drawn
    // below, also in the frame in which it is crushed.
    if (mainPart->state == PART_WRECK) {
        if (UpdateWreck() < 0)
            return -1;
    } else if (StepAlive() < 0) {
        return -1;
    }
    UpdateParts();
    // The parts pass may have deleted the main part, and everything further down reads it.
    if (!mainPart)
        return 0;
    // After the parts, so the emitters get the place the sprite has at the end of the frame. Slots
    // without a mount are null although they lie below emitorCount.
    for (int i = 0; i < type->emitorCount && i < kEnemyEmitorSlots; ++i)
        if (emitors[i] && mainPart->sprite)
            emitors[i]->Update(mainPart->sprite);
    CheckHeroRelation();
    DrawHudMarkers();
    // The range test guards the array index; the default of -1 counts nowhere.
    if (type->weaponBlocker >= 0 && type->weaponBlocker < kEnemyBlockerClasses)
        ++g_WeaponBlockerCounts[type->weaponBlocker];
    return 0;
}

// Events may rebuild the parts; the main sprite is fetched again after each.
CPZSpriteObject* CEnemy::MainSprite() const {
    return mainPart ? mainPart->sprite : nullptr;
}

bool CEnemy::Gone() const {
    return !active || !MainSprite();
}

// The changed script globals and a change of the hero's fire.
void CEnemy::FireGlobalEvents() {
    // g_LastHeroFire is only compared here, not updated, so one enemy's step does not hide the
    // change from the next.
    const CHero* hero = EnemyHero0();
    for (int g = 0; g < kScriptGlobalCount; ++g)
        if (g_ScriptGlobalChanged[g])
            FireEvent(BEH_EV_ON_GLOBAL + g, g_ScriptGlobals[g], 0);
    if (hero && hero->fire != g_LastHeroFire)
        FireEvent(BEH_EV_ON_HERO_FIRE, hero->fire, 0);
}

// The step of an enemy that is not a wreck: its place, the screen and limit
// events, map contact, clocks and the path's rotation. -1 when it goes.
int CEnemy::StepAlive() {
    // A mode outside 0 to 6 is treated as 0, free movement.
    const int mode = positionMode >= 0 && positionMode <= 6 ? positionMode : 0;
    PlaceByMode(mode);
    // These modes set both coordinates, so steering and the sprite's own move are left out. Their
    // limits are compared with the screen position, -1 meaning unset, and the left limit wins if
    // both are met.
    if (mode == 2 || mode == 5 || mode == 6) {
        CPZSpriteObject* s = MainSprite();
        if (type->checkScreenPos && limitMode == 2) {
            if (limitLeft != -1 && limitLeft >= s->x)
                FireEvent(BEH_EV_ON_LIMIT_LEFT, 0, 0);
            else if (limitRight != -1 && limitRight <= s->x)
                FireEvent(BEH_EV_ON_LIMIT_RIGHT, 0, 0);
        }
    } else if (MoveAndMeetLimits() < 0) {
        return -1;
    }
    if (Gone())
        return -1;
    // Ends the enemy quietly, with no call to Destroy.
    if (LeftThePlayField(mode)) {
        active = 0;
        return -1;
    }
    if ((flags & ENEMY_MAP_PUSH) && PushAgainstMap() < 0)
        return -1;
    if ((flags & ENEMY_TILE_CONTACT) && TouchTiles() < 0)
        return -1;
    // The three clocks run in this order and may each fire events; the test after them is needed
    // because FollowPathRotation reads the main part.
    RunRandomEvent();
    RunCycles();
    RunTimers();
    if (Gone())
        return -1;
    FollowPathRotation();
    return 0;
}

// Position modes: 1 scrolls with the level, 2 and 4 hold to a level place (4
// only in x), 3 only in y, 5 rides with the hero, 6 stands on the screen.
void CEnemy::PlaceByMode(int mode) {
    CPZSpriteObject* s = MainSprite();
    const CHero* hero = EnemyHero0();
    switch (mode) {
    case 1:
        // Only this mode scrolls x; y was already moved in Update for every mode.
        s->x -= g_ScrollDeltaX;
        targetX -= g_ScrollDeltaX;
        break;
    case 2:
        // The level position is cut to whole pixels: anchor 1000 at level x 200.7 gives 800. Left
        // of the edge half a pixel is taken off, so anchor 100 at 130.5 gives -30.5.
        s->x = anchorX - std::trunc(g_LevelX);
        if (anchorX - g_LevelX <= 0.0f)
            s->x -= 0.5f;
        s->y = anchorY - g_LevelY;
        break;
    case 3:
        s->y = anchorY - g_LevelY;
        break;
    case 4:
        // As in mode 2 but with a full pixel, starting half a pixel past the edge: anchor 100 at
        // 130.5 gives -31. y keeps its scrolled and moved value.
        s->x = anchorX - std::trunc(g_LevelX);
        if (anchorX - g_LevelX <= -0.5f)
            s->x -= 1.0f;
        break;
    case 5:
        // Without a hero the enemy stays where it is.
        if (hero) {
            s->x = hero->x + heroOffsetX;
            s->y = hero->y + heroOffsetY;
        }
        break;
    case 6:
        s->x = anchorX;
        s->y = anchorY;
        break;
    default:
        break;
    }
}

// The steering and the sprite's own move, then the screen edges' and the
// limits' events. -1 when an event ended the enemy.
int CEnemy::MoveAndMeetLimits() {
    // Steering comes first because it sets what the sprite's own move then carries out, and it may
    // end the enemy, so the sprite is fetched only afterwards.
    Move();
    if (Gone())
        return -1;
    CPZSpriteObject* s = MainSprite();
    s->Move();
    const int frameW = s->sheet ? s->sheet->frameW : 0;
    // Fires in each frame the sprite is past an edge, not just on crossing it. The right edge
    // counts from the sprite's left side: with a frame 64 wide the event starts above 736.
    if (s->x < 0.0f)
        FireEvent(BEH_EV_ON_SCREEN_LEFT, 0, 0);
    else if (s->x > 800.0f - frameW)
        FireEvent(BEH_EV_ON_SCREEN_RIGHT, 0, 0);
    if (Gone())
        return -1;
    s = MainSprite();
    // Mode 2 hands over to HoldToSideLimits; otherwise limits are level positions. At level x 900
    // a sprite at 600 reaches a right limit of 1500. Negative limits are unset.
    if (limitMode == 2) {
        HoldToSideLimits(s);
    } else {
        if (limitLeft >= 0 && limitLeft >= s->x + g_LevelX)
            FireEvent(BEH_EV_ON_LIMIT_LEFT, 0, 0);
        else if (limitRight >= 0 && limitRight <= s->x + g_LevelX)
            FireEvent(BEH_EV_ON_LIMIT_RIGHT, 0, 0);
    }
    return 0;
}

// A falling enemy off either side, or a held one behind the left edge.
bool CEnemy::LeftThePlayField(int mode) const {
    const CPZSpriteObject* s = MainSprite();
    const float screenW = g_Screen ? static_cast<float>(g_Screen->width) : 800.0f;
    // The right side counts only after ten seconds, so an enemy that starts beyond that edge has
    // time to come in. The left side counts at once.
    if (s->gravity != 0 && ((s->x > screenW && totalTimer > 10.0f) || s->x < hideOffset))
        return true;
    return (mode == 2 || mode == 4) && s->x < hideOffset;
}

// The map pushes the enemy back: a wall or floor fires the collision event,
// being stuck inside ends the enemy with its main part. -1 when it goes.
int CEnemy::PushAgainstMap() {
    const float dt = FrameTime();
    CPZSpriteObject* s = MainSprite();
    int kind = 0;
    s->CollideWithMap(1, &kind, 0);
    // Kinds 1 and 2 are contacts the enemy survives, and the kind is passed to the event as its
    // value. Any other non-zero kind ends the enemy.
    if (kind == 1 || kind == 2) {
        FireEvent(BEH_EV_ON_COLLISION, kind, 0);
        if (Gone())
            return -1;
        s = MainSprite();
        // Done after the event and on the fetched sprite, so it also cancels a vertical speed the
        // event has set.
        if (kind == 2)
            s->vy = 0.0f;
    } else if (kind != 0) {
        // Stuck in the map: the enemy goes with its main part.
        mainPart->state = PART_GONE;
        active = 0;
        return -1;
    }
    // The limit is 60 pixels a second scaled to the frame, which keeps the test independent of
    // frame rate: at 0.02 seconds, dy must exceed 1.2.
    if (s->gravity > 0 && s->dy > 60.0f * dt)
        FireEvent(BEH_EV_ON_FALL, -1, 0);
    return Gone() ? -1 : 0;
}

// A tile touched takes the main part's hit and hits back.
int CEnemy::TouchTiles() {
    int kind = 0;
    CPZTile* tile = MainSprite()->CollideWithMap(1, &kind, 0);
    if (!tile)
        return 0;
    // The tile is hit first, while the main part is sure to exist; the damage that follows may
    // destroy it. A tile without a type deals 0.
    tile->TakeHit(mainPart->hitPower);
    mainPart->Damage(tile->type ? tile->type->hitPower : 0, true);
    return Gone() ? -1 : 0;
}

void CEnemy::RunRandomEvent() {
    // A range of 0 or less, or a negative period, switches the event off. A period of exactly 0
    // raises it every frame.
    if (randomRange <= 0 || randomPeriod < 0.0f)
        return;
    bool raise = randomPeriod == 0.0f;
    if (!raise) {
        randomTimer -= FrameTime();
        raise = randomTimer <= 0.0f;
    }
    if (!raise)
        return;
    // The range is inclusive: 3 gives 0, 1, 2 or 3.
    const int v = rand() % (randomRange + 1);
    FireEvent(BEH_EV_ON_RANDOM, v, 0);
    if (EnemyTracesOn(this))
        EnemyConsoleLine("@ <ON_RANDOM = %i> in [behavior = %s] [Enemy = %s]", v,
                         EnemyBehaviorName(this), EnemyTypeName(this));
    // Read after the event, so a period changed by the behaviour applies from the next wait on.
    randomTimer = randomPeriod;
}

void CEnemy::RunCycles() {
    const float dt = FrameTime();
    for (int n = 0; n < kEnemyCycleCount; ++n) {
        // A timer at or below 0 marks a cycle that is not running.
        if (cycleTimer[n] <= 0.0f)
            continue;
        cycleTimer[n] -= dt;
        if (cycleTimer[n] <= 0.0f) {
            ++cycleCount[n];
            // The count is raised before the call and passed less one, so the behaviour sees 0 for
            // the first round.
            FireEvent(BEH_EV_ON_CYCLE + n, cycleCount[n] - 1, -1);
            // A new random length each round, in milliseconds turned into seconds: bounds of 500
            // and 1500 give waits of 0.5 to 1.5.
            cycleTimer[n] = RandInt(cycleMin[n], cycleMax[n]) * 0.001f;
        }
    }
}

void CEnemy::RunTimers() {
    const float dt = FrameTime();
    if (timerOn) {
        timer += dt;
        // The event's value is the time in whole milliseconds, 1.25 seconds as 1250. What
        // FireEvent returns is handed back to it next frame as the point to go on from.
        timerResume = FireEvent(BEH_EV_ON_TIMER, static_cast<int>(timer * 1000.0f), timerResume);
    }
    totalTimer += dt;
    const int r =
        FireEvent(BEH_EV_ON_TOTAL_TIMER, static_cast<int>(totalTimer * 1000.0f), totalTimerResume);
    // Unlike the switchable timer, the total timer keeps the further of the two points, so its
    // resume point is never set back here.
    if (r >= totalTimerResume)
        totalTimerResume = r;
}

// A path's rotation turns the main part toward its heading: at once when
// negative, else at that rate.
void CEnemy::FollowPathRotation() {
    // Zero means the path does not turn the part, and a part with a rotation mode of its own is
    // left to that mode.
    if (pathRotation == 0.0f || mainPart->rotationMode != 0)
        return;
    CPZSpriteObject* s = MainSprite();
    if (pathRotation < 0.0f) {
        s->angle = heading;
    } else {
        // RotateToward takes its speed from the part, so the path's rate is lent for one call and
        // the part's own put back.
        const float own = mainPart->rotationRate;
        mainPart->rotationRate = pathRotation;
        mainPart->RotateToward(heading);
        mainPart->rotationRate = own;
    }
}

// The boss bar, the remote-control target and the pirate marker, for the
// hero's detector devices.
void CEnemy::DrawHudMarkers() {
    if (!g_HudHooks.exists())
        return;
    CHero* hero = EnemyHero0();
    const int state = mainPart->state;
    int level = -1;
    const bool detector = HeroHoldsDevice(hero, DEV_BOSS_BAR, &level) && level >= 0 &&
                          type->enemyClass == kEnemyClassBoss;
    // The debug flag shows the bar for enemies of any class, the device only for bosses. Hidden
    // parts still show it, while the two markers below need a living main part.
    if ((state == PART_ALIVE || state == PART_HIDDEN) &&
        (detector || g_DebugFlags.superdetector != 0))
        g_HudHooks.drawPercentBar(mainPart);
    if (state == PART_ALIVE) {
        if (HeroHoldsDevice(hero, DEV_REMCON, nullptr) && remconValue >= 0.0f)
            g_HudHooks.drawRemconTarget(this);
        if (HeroHoldsDevice(hero, DEV_BOUNTY, nullptr) && bounty > 0)
            g_HudHooks.drawPirateMarker(this);
    }
}

void CEnemy::CheckHeroRelation() {
    const CHero* hero = EnemyHero0();
    if (!hero || !mainPart || !mainPart->sprite)
        return;
    const CPZSpriteObject* s = mainPart->sprite;
    const float ex = EnemyHotSpotX(s), ey = EnemyHotSpotY(s);
    const float hx = EnemyHotSpotX(hero), hy = EnemyHotSpotY(hero);
    // Packs both comparisons into 1 to 4: odd means the enemy is level with or right of the hero,
    // above 2 means it is higher on the screen. An enemy at (300, 100) and a hero at (200, 400)
    // give 3.
    const int r = (ex >= hx ? 1 : 2) + (ey < hy ? 2 : 0);
    // 666, set when a behaviour or type is given, counts as left of and above.
    const int old = heroRelation == 666 ? 4 : heroRelation;
    // With no earlier relation there is nothing to compare, so this frame only records it.
    if (old <= 0) {
        heroRelation = r;
        return;
    }
    // The events name the hero's side: even to odd means the enemy is now on the right, so the
    // hero is on the left. Both axes can change at once, and going from 4 to 1 fires left and up.
    if (old % 2 == 0 && r % 2 == 1)
        FireEvent(BEH_EV_ON_HERO_LEFT, -1, 0);
    else if (old % 2 == 1 && r % 2 == 0)
        FireEvent(BEH_EV_ON_HERO_RIGHT, -1, 0);
    if (old > 2 && r <= 2)
        FireEvent(BEH_EV_ON_HERO_UP, -1, 0);
    else if (old <= 2 && r > 2)
        FireEvent(BEH_EV_ON_HERO_DOWN, -1, 0);
    heroRelation = r;
}

// A parent that does not exist, or a part naming itself, falls back to the main part. The result
// is null once the main part is gone.
static CEnemyPart* ParentOf(CEnemy* enemy, CEnemyPart* part) {
    CEnemyPart* parent = part->type ? enemy->GetPart(part->type->parentPart) : nullptr;
    if (!parent || parent == part)
        parent = enemy->mainPart;
    return parent;
}

void CEnemy::UpdateParts() {
    // Drawing waits until every state and angle of the frame is settled, and it also happens when
    // the pass broke off early.
    RunPartsPass();
    DrawParts();
}

// States, collisions and animation of each part. An event that rebuilds the
// parts or changes the behaviour starts the pass again (a few times at most).
void CEnemy::RunPartsPass() {
    behaviorChanged = 0;
    // Outside the loop, so a restarted pass does not count the same frame time twice.
    ramTimer -= FrameTime();
    int restarts = 0;
    auto restart = [&](int& i) {
        if (++restarts > kMaxPassRestarts)
            return false;
        // The loop's own increment brings this to 0, so the pass begins again with the first part.
        i = -1;
        return true;
    };

    for (int i = 0; parts && i < parts->count; ++i) {
        CEnemyPart* p = parts->items[i];
        if (!p)
            continue;
        if (p->state == PART_GONE) {
            if (p == mainPart)
                mainPart = nullptr;
            // The slot is emptied, not removed, because part numbers are indexes into this table.
            parts->items[i] = nullptr;
            delete p;
            continue;
        }
        // A hidden part keeps following its parent and a hidden main part keeps animating, but
        // neither collides nor fires the animation event.
        if (p->state == PART_HIDDEN) {
            if (mainPart && p != mainPart)
                p->AttachToParent(ParentOf(this, p));
            else if (p == mainPart && p->sprite)
                p->sprite->Animate();
            continue;
        }
        if (p->state == PART_DESTROYED) {
            // Kill comes before the events, so the behaviour already finds the part as a wreck,
            // gone or revived. From the first event on, p may have been deleted, hence HasPart
            // before each use.
            p->Kill(false);
            FireEvent(hitSide == -1 ? BEH_EV_ON_DESTROY_LEFT : BEH_EV_ON_DESTROY_RIGHT, i, 0);
            if (HasPart(p)) {
                if (p->soundChannel)
                    SoundStopChannel(p->soundChannel);
                p->soundChannel = 0;
            }
            FireEvent(BEH_EV_ON_DESTROY, i, 0);
            // A new behaviour makes the remaining work of this pass out of date. The flag is
            // cleared first, or the next destroyed part would restart the pass again.
            if (behaviorChanged) {
                behaviorChanged = 0;
                if (restart(i))
                    continue;
                break;
            }
            if (!HasPart(p)) {
                // The parts were rebuilt by the destroy events.
                if (restart(i))
                    continue;
                break;
            }
            // A fatal part takes the whole enemy with it and ends the pass. The anchor is set to
            // the place of death in the level, which UpdateWreck needs for wrecks that stay put:
            // level x 500.5 and sprite x 120 give 620.
            if (p->type->fatal) {
                Destroy(p);
                if (mainPart && mainPart->sprite) {
                    anchorX = std::trunc(g_LevelX) + mainPart->sprite->x;
                    anchorY = mainPart->sprite->y + g_LevelY;
                }
                break;
            }
            // Only a part that an event brought back to life, or one left as a wreck, goes on to
            // the steps below.
            if (p->state != PART_ALIVE && p->state != PART_WRECK)
                continue;
        }

        // Before the collision test, so the part is tested where its parent is now.
        if (p != mainPart && mainPart)
            p->AttachToParent(ParentOf(this, p));
        if (p->state == PART_ALIVE) {
            if (!g_EditorMode) {
                // The result is not needed: a part destroyed here keeps that state and is killed
                // when the next pass reaches it. What matters is whether a contact event rebuilt
                // the parts.
                p->CheckCollisions();
                if (!HasPart(p)) {
                    if (restart(i))
                        continue;
                    break;
                }
            }
            if (p->type->shareAnim == kEnemyShareAnimOwn || !mainPart || p == mainPart) {
                // A return of 3 marks the end of the animation; that event may rebuild the parts
                // like the ones above.
                if (p->sprite->Animate() == 3) {
                    FireEvent(BEH_EV_ON_ANIM_END, i, 0);
                    if (partsRebuilt || !HasPart(p)) {
                        partsRebuilt = 0;
                        if (restart(i))
                            continue;
                        break;
                    }
                }
            } else if (mainPart->sprite) {
                // shareAnim is a distance in frames: with the main part on frame 4 and a value of
                // 8, this part shows frame 12.
                p->sprite->frame = mainPart->sprite->frame + p->type->shareAnim;
            }
        }
        // Parts that share rotation get their angle in DrawParts, and UpdateWreck turns a wreck,
        // so neither is tracked here.
        if (p->state != PART_WRECK && (p->type->shareRotation == 0 || p == mainPart))
            p->Track();
    }
}

// The parts in order, the ones that share their parent's rotation turned to
// it; with the rectangles shown, their collision rectangles and numbers.
void CEnemy::DrawParts() {
    for (int i = 0; parts && i < parts->count; ++i) {
        CEnemyPart* p = parts->items[i];
        if (!p || p->state == PART_HIDDEN || !p->sprite)
            continue;
        // The angle is read from the parent as it stands now, so a parent that itself shares
        // rotation must come earlier in the table to pass on this frame's angle.
        if (p != mainPart && p->type->shareRotation) {
            CEnemyPart* parent = ParentOf(this, p);
            if (parent && parent->sprite)
                p->sprite->angle = parent->sprite->angle;
        }
        p->Draw();
        if (g_ShowRects) {
            const uint32_t colour = p->state == PART_WRECK ? 0x7864e664u
                                    : p->immortal == 0     ? 0x78e63296u
                                                           : 0x780000ffu;
            p->sprite->DrawCollision(colour);
            if (g_Fonts[kFontSmall]) {
                char label[16];
                snprintf(label, sizeof label, "%i", p->type->number);
                g_Fonts[kFontSmall]->Print(static_cast<int>(EnemyHotSpotX(p->sprite)),
                                           static_cast<int>(EnemyHotSpotY(p->sprite)), label,
                                           0xdcffffffu, 0);
            }
        }
    }
}

// Tests heroes, then the level, then other enemies, and stops at the first result that decides the
// part's fate. After such a result the part may be deleted, so no member is touched before
// returning.
int CEnemyPart::CheckCollisions() {
    if (state != PART_ALIVE || !sprite || !type)
        return 0;
    CHero* hero0 = EnemyHero0();
    int power = hitPower;
    // Multiplied in 64 bits so that the product cannot overflow before it is clamped: 250 becomes
    // 1000. Tiles and other enemies feel the raised power, while the hero's own hit in TouchHero
    // uses the plain hitPower.
    if (hero0 && hero0->quad_damage_time > 0.0f)
        power = IniClamp(power * 4LL, -kIniAmountLimit, kIniAmountLimit);
    if (enemy->flags & ENEMY_HERO_CONTACT) {
        for (int slot = 0; slot < 2; ++slot) {
            CHero* hero = g_Heroes[slot];
            if (!hero || hero->state != 0)
                continue;
            const int r = TouchHero(hero);
            if (r >= 0)
                return r;
        }
    }
    bool contact = false;
    if (!g_EditorMode && g_CollisionQuery)
        contact = HitTheLevel(power);
    if ((enemy->flags & ENEMY_MISSILE) && !(enemy->flags & ENEMY_UNTOUCHABLE) &&
        contactTimer <= 0.0f) {
        const int result = HitOtherEnemies(power, contact);
        if (result >= 0)
            return result;
    }
    // The 0.2 seconds keep a part that stays in contact from hitting again every frame, as both
    // steps above look at contactTimer.
    if (contact) {
        flash = 1.0f;
        contactTimer = 0.2f;
    }
    return 0;
}

// The hero's maul, then a ram (or a bonus taken, or the checkpoint). The
// pass's result when the touch ends it, else -1.
int CEnemyPart::TouchHero(CHero* hero) {
    CEnemyType* enemyType = enemy->type;
    int level = -1;
    // The flash doubles as a pause between maul hits, and a hero in jetpack mode does not use the
    // maul.
    if (flash <= 0.0f && hero->jetpack_mode == 0 && HeroHoldsDevice(hero, DEV_MAUL, &level) &&
        level >= 0) {
        // Levels above 2 still swing three mauls but hit harder: level 3 gives 350 each. Bonus
        // enemies are left out, and more than one maul can hit in the same frame.
        for (int k = 0; k <= std::min(level, 2); ++k) {
            if (enemyType->bonus != 0 || !hero->maul[k] || sprite->Collide(hero->maul[k]) < 0)
                continue;
            enemy->hitSide = RandomSide();
            if (enemyType->oneHit == 1) {
                state = PART_DESTROYED;
                return 1;
            }
            Damage(200 + 50 * level, true);
            CreateExplosion(hero->maul[k], nullptr, hero->maul_explosion, 1);
            // Damage may have removed the part, so membership is asked before state is read.
            if (!enemy->HasPart(this) || state != PART_ALIVE)
                return 0;
        }
    }
    // ramTimer belongs to the enemy, so one ram blocks all its parts for the 0.2 seconds set
    // below.
    if (enemy->ramTimer > 0.0f || state != PART_ALIVE || sprite->Collide(hero) < 0)
        return -1;
    if (enemyType->bonus == 0) {
        hero->Hit(hitPower, hero->x + RandInt(40, 60), hero->y + RandInt(20, 40), 1);
    } else if (enemyType->bonus == 9) {
        const CPZSpriteObject* ms = enemy->mainPart ? enemy->mainPart->sprite : sprite;
        // Stores a level position one screen width left of the enemy: level x 2000 and sprite x
        // 500 give 1700.
        g_LevelFlowHooks.saveCheckpoint(hero, static_cast<int>(g_LevelX + ms->x - 800.0f),
                                        static_cast<int>(g_LevelY + ms->y));
    } else {
        hero->ApplyBonus(enemyType->bonus);
    }
    enemy->hitSide = SideOf(hero->vx);
    enemy->ramTimer = 0.2f;
    // Any non-zero oneHit dies on touching the hero, whereas mauls, tiles and missiles ask for
    // exactly 1.
    if (enemyType->oneHit != 0) {
        state = PART_DESTROYED;
        return 1;
    }
    return Damage(hero->ram_power, true);
}

// A tile hit (the part dies on a tile that survives, unless immortal) or the
// tile damage the enemy deals; true on contact.
bool CEnemyPart::HitTheLevel(int power) {
    CEnemyType* enemyType = enemy->type;
    CPZTileCollision* q = g_CollisionQuery;
    // The query object is shared, so the settings and results of its last user have to be cleared
    // first.
    q->Reset();
    q->mode = 2;
    if (contactTimer < 0.0f && (enemy->flags & ENEMY_TILE_HIT)) {
        if (g_LevelCollisionHooks.collide(sprite, q) > 0 && q->hitTile) {
            if (enemyType->oneHit == 1)
                state = PART_DESTROYED;
            CPZTile* tile = q->hitTile;
            int survived = 1;
            // A tile of solid 1 survives without being hit; others take the hit and survive when
            // TakeHit returns 0.
            if (!tile->type || tile->type->solid != 1)
                survived = tile->TakeHit(power) == 0 ? 1 : 0;
            if (survived && immortal == 0)
                state = PART_DESTROYED;
            return true;
        }
    } else if (enemy->flags & (ENEMY_TILE_DAMAGE | ENEMY_TILE_DAMAGE4)) {
        q->mode = (enemy->flags & ENEMY_TILE_DAMAGE) ? 3 : 4;
        q->hitPower = power;
        q->firstOnly = 0;
        // hitCount lets the part damage tiles once; hits on other enemies raise the same counter.
        if (hitCount == 0 && contactTimer <= 0.0f && g_LevelCollisionHooks.collide(sprite, q) > 0) {
            ++hitCount;
            return true;
        }
    }
    return false;
}

// A missile's hits on the other enemies near it; the pass's result when a
// hit ends it, else -1 (contact set on a hit).
int CEnemyPart::HitOtherEnemies(int power, bool& contact) {
    CEnemyType* enemyType = enemy->type;
    const bool firstOnly = !(enemy->flags & ENEMY_TILE_DAMAGE);
    int result = -1; // set when a hit ends the pass
    // Returning true from the callback ends the search and false goes on to the next enemy near
    // the sprite.
    g_EnemyIndex.ForEach(sprite, [&](CEnemy* e) {
        if (e == enemy || !(e->flags & (ENEMY_HERO_CONTACT | ENEMY_PLAYER_SHOTS)) ||
            (e->flags & ENEMY_UNTOUCHABLE))
            return false;
        // HitTest both finds the part and applies the power to it; null means a miss.
        CEnemyPart* hit = e->HitTest(sprite, power, firstOnly);
        if (!hit)
            return false;
        if (e->type && e->type->oneHit == 1)
            hit->state = PART_DESTROYED;
        // A one-hit missile is used up by its first victim, so the search ends here and contact
        // stays unset.
        if (power > 0 && enemyType->oneHit == 1) {
            if (IsMain() && enemyType->surfaceExplosion == 1 && hit->sprite)
                LandOnSurface(hit->sprite);
            state = PART_DESTROYED;
            result = 1;
            return true;
        }
        // A mortal missile pays for each hit with its own power, so it can pass through several
        // enemies only while its hit points last.
        if (immortal == 0)
            Damage(power, true);
        contact = true;
        ++hitCount;
        e->FireEvent(BEH_EV_ON_SHOT_KIND, enemyType->kind, 0);
        // Its own damage may have rebuilt this enemy's parts; then nothing of this part may be
        // read again and the result is 0.
        if (!enemy->HasPart(this)) {
            result = 0;
            return true;
        }
        return false;
    });
    return result;
}

// A surface explosion stops on the rectangle it hit.
void CEnemyPart::LandOnSurface(const CPZSpriteObject* hs) {
    // An index outside the table falls back to the first rectangle.
    const int r =
        hs->lastHitRect >= 0 && hs->lastHitRect < PZ_SPRITE_MAX_RECTS ? hs->lastHitRect : 0;
    sprite->vx = sprite->vy = 0.0f;
    // Puts the bottom of its own first rectangle one pixel above the top of the one hit: y 300,
    // top 10 and own bottom 40 give 269.
    sprite->y = hs->y + hs->collRects[r].top - sprite->collRects[0].bottom - 1.0f;
}

// Returns -1 when the wreck has left the screen or lost its sprite, else 1, also in the frame that
// ends it, so that its parts get a last pass.
int CEnemy::UpdateWreck() {
    CPZSpriteObject* s = mainPart ? mainPart->sprite : nullptr;
    if (!s) {
        active = 0;
        return -1;
    }
    const float screenH = g_Screen ? static_cast<float>(g_Screen->height) : 600.0f;
    if (s->y > screenH) {
        active = 0;
        return -1;
    }
    // A wreck with a mode stays at its anchor and scrolls with the level. It neither falls nor
    // crushes, and ends once it is past hideOffset on the left.
    if (type->wreckMode) {
        float x = anchorX - std::trunc(g_LevelX);
        if (x <= -0.5f)
            x -= 0.5f;
        s->x = x;
        s->y = anchorY - g_LevelY;
        if (s->x <= hideOffset) {
            active = 0;
            return -1;
        }
        return 1;
    }

    s->Move();
    if (s->vy > 800.0f)
        s->vy = 800.0f;
    bool crushed = false;
    g_EnemyIndex.ForEach(s, [&](CEnemy* e) {
        if (e == this || !(e->flags & ENEMY_CRUSHABLE) || (e->flags & ENEMY_UNTOUCHABLE))
            return false;
        // Enemies take the type's full wreck power, while tiles below face the enemy's remaining
        // wreckPower.
        CEnemyPart* hit = e->HitTest(s, type->wreckPower, true);
        if (!hit)
            return false;
        e->hitSide = hit->sprite && EnemyHotSpotX(hit->sprite) >= EnemyHotSpotX(s) ? 1 : -1;
        // A part that survives the blow stops the wreck; one that breaks lets it fall on. The
        // search continues either way, so every enemy touched is hit.
        if (hit->state == PART_ALIVE)
            crushed = true;
        return false;
    });

    CPZTileCollision query;
    query.mode = 2;
    query.hitPower = wreckPower;
    query.firstOnly = 0;
    if (g_LevelCollisionHooks.collide(s, &query) > 0) {
        // Breaking through costs the query's maxHp: 1000 less 300 leaves 700 for the next tiles,
        // and the wreck ends at 0. A tile that holds ends it at once.
        if (query.allDestroyed) {
            wreckPower -= query.maxHp;
            if (wreckPower <= 0) {
                wreckPower = 0;
                crushed = true;
            }
        } else {
            crushed = true;
        }
    }

    // Turns only while falling, in the direction of wreckSpin's sign. The clamp keeps the last
    // step from overshooting: at 1.39 with a step of 0.02 and a wreckAngle of 1.4, the angle
    // becomes 1.4.
    if (mainPart->wreckSpin != 0 && s->vy > 0.0f) {
        const float step = type->wreckSpinSpeed * FrameTime();
        if (mainPart->wreckSpin < 0)
            s->angle = std::max(type->wreckAngle, s->angle - step);
        else
            s->angle = std::min(type->wreckAngle, s->angle + step);
    }

    if (crushed) {
        Destroy(nullptr);
        active = 0;
    }
    return 1;
}
