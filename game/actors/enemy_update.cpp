// The once-per-frame step of a live enemy: position modes, steering, screen
// and limit events, map contact, clocks, the parts pass, emitters, the hero
// relation and the HUD markers.
#include <cmath>
#include <cstdlib>

#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/text_utils.h"
#include "engine/tile_type.h"
#include "game/actors/behavior.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/emitter.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/actors/weapon.h"
#include "game/level/game_frame.h"
#include "game/level/hud.h"
#include "game/level/scroll.h"
#include "game/level/settings.h"

namespace {

constexpr int kBossDetectorDevice = 14;
constexpr int kRemconDevice = 13;
constexpr int kPirateDevice = 18;

} // namespace

int CEnemy::Update() {
    partsRebuilt = 0;
    if (!mainPart || !node) {
        active = 0;
        return -1;
    }
    if (!active)
        return -1;

    CHero* hero = EnemyHero0();
    const float dt = EnemyFrameTime();
    // Events may rebuild the parts; the main sprite is fetched again after each.
    auto main = [this]() -> CPZSpriteObject* { return mainPart ? mainPart->sprite : nullptr; };
    auto gone = [this, &main]() {
        if (!active || !main())
            return true;
        return false;
    };

    for (int g = 0; g < kScriptGlobalCount; ++g)
        if (g_ScriptGlobalChanged[g])
            FireEvent(BEH_EV_ON_GLOBAL + g, g_ScriptGlobals[g], 0);
    if (hero && hero->fire != g_LastHeroFire)
        FireEvent(BEH_EV_ON_HERO_FIRE, hero->fire, 0);
    if (gone())
        return -1;

    CPZSpriteObject* s = main();
    s->y -= g_ScrollDeltaY;
    targetY -= g_ScrollDeltaY;

    if (mainPart->state == PART_WRECK) {
        if (UpdateWreck() < 0)
            return -1;
    } else {
        const int mode = positionMode >= 0 && positionMode <= 6 ? positionMode : 0;
        switch (mode) {
        case 1:
            s->x -= g_ScrollDeltaX;
            targetX -= g_ScrollDeltaX;
            break;
        case 2:
            s->x = anchorX - std::trunc(g_LevelX);
            if (anchorX - g_LevelX <= 0.0f)
                s->x -= 0.5f;
            s->y = anchorY - g_LevelY;
            break;
        case 3:
            s->y = anchorY - g_LevelY;
            break;
        case 4:
            s->x = anchorX - std::trunc(g_LevelX);
            if (anchorX - g_LevelX <= -0.5f)
                s->x -= 1.0f;
            break;
        case 5:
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

        if (mode == 2 || mode == 5 || mode == 6) {
            if (type->checkScreenPos && limitMode == 2) {
                if (limitLeft != -1 && limitLeft >= s->x)
                    FireEvent(BEH_EV_ON_LIMIT_LEFT, 0, 0);
                else if (limitRight != -1 && limitRight <= s->x)
                    FireEvent(BEH_EV_ON_LIMIT_RIGHT, 0, 0);
            }
        } else {
            Move();
            if (gone())
                return -1;
            s = main();
            s->Move();
            const int frameW = s->sheet ? s->sheet->frameW : 0;
            if (s->x < 0.0f)
                FireEvent(BEH_EV_ON_SCREEN_LEFT, 0, 0);
            else if (s->x > 800.0f - frameW)
                FireEvent(BEH_EV_ON_SCREEN_RIGHT, 0, 0);
            if (gone())
                return -1;
            s = main();
            if (limitMode == 2) {
                if (limitLeft != -1 && limitLeft >= s->x) {
                    s->x = static_cast<float>(limitLeft);
                    FireEvent(BEH_EV_ON_LIMIT_LEFT, 0, 0);
                } else if (limitRight != -1 && limitRight <= s->x) {
                    s->x = static_cast<float>(limitRight);
                    FireEvent(BEH_EV_ON_LIMIT_RIGHT, 0, 0);
                }
            } else {
                if (limitLeft >= 0 && limitLeft >= s->x + g_LevelX)
                    FireEvent(BEH_EV_ON_LIMIT_LEFT, 0, 0);
                else if (limitRight >= 0 && limitRight <= s->x + g_LevelX)
                    FireEvent(BEH_EV_ON_LIMIT_RIGHT, 0, 0);
            }
        }
        if (gone())
            return -1;
        s = main();

        const float screenW = g_Screen ? static_cast<float>(g_Screen->width) : 800.0f;
        if (s->gravity != 0 && ((s->x > screenW && totalTimer > 10.0f) || s->x < hideOffset)) {
            active = 0;
            return -1;
        }
        if ((mode == 2 || mode == 4) && s->x < hideOffset) {
            active = 0;
            return -1;
        }

        if (flags & ENEMY_MAP_PUSH) {
            int kind = 0;
            s->CollideWithMap(1, &kind, 0);
            if (kind == 1 || kind == 2) {
                FireEvent(BEH_EV_ON_COLLISION, kind, 0);
                if (gone())
                    return -1;
                s = main();
                if (kind == 2)
                    s->vy = 0.0f;
            } else if (kind != 0) {
                // Stuck in the map: the enemy goes with its main part.
                mainPart->state = PART_GONE;
                active = 0;
                return -1;
            }
            if (s->gravity > 0 && s->dy > 60.0f * dt)
                FireEvent(BEH_EV_ON_FALL, -1, 0);
            if (gone())
                return -1;
            s = main();
        }

        if (flags & ENEMY_TILE_CONTACT) {
            int kind = 0;
            CPZTile* tile = s->CollideWithMap(1, &kind, 0);
            if (tile) {
                tile->TakeHit(mainPart->hitPower);
                mainPart->Damage(tile->type ? tile->type->hitPower : 0, true);
                if (gone())
                    return -1;
                s = main();
            }
        }

        if (randomRange > 0 && randomPeriod >= 0.0f) {
            bool raise = randomPeriod == 0.0f;
            if (!raise) {
                randomTimer -= dt;
                raise = randomTimer <= 0.0f;
            }
            if (raise) {
                const int v = rand() % (randomRange + 1);
                FireEvent(BEH_EV_ON_RANDOM, v, 0);
                if (EnemyTracesOn(this))
                    EnemyConsoleLine("@ <ON_RANDOM = %i> in [behavior = %s] [Enemy = %s]", v,
                                     EnemyBehaviorName(this), EnemyTypeName(this));
                randomTimer = randomPeriod;
            }
        }

        for (int n = 0; n < kEnemyCycleCount; ++n) {
            if (cycleTimer[n] <= 0.0f)
                continue;
            cycleTimer[n] -= dt;
            if (cycleTimer[n] <= 0.0f) {
                ++cycleCount[n];
                FireEvent(BEH_EV_ON_CYCLE + n, cycleCount[n] - 1, -1);
                cycleTimer[n] = RandInt(cycleMin[n], cycleMax[n]) * 0.001f;
            }
        }

        if (timerOn) {
            timer += dt;
            timerResume =
                FireEvent(BEH_EV_ON_TIMER, static_cast<int>(timer * 1000.0f), timerResume);
        }
        totalTimer += dt;
        const int r = FireEvent(BEH_EV_ON_TOTAL_TIMER, static_cast<int>(totalTimer * 1000.0f),
                                totalTimerResume);
        if (r >= totalTimerResume)
            totalTimerResume = r;
        if (gone())
            return -1;
        s = main();

        if (pathRotation != 0.0f && mainPart->rotationMode == 0) {
            if (pathRotation < 0.0f) {
                s->angle = heading;
            } else {
                const float own = mainPart->rotationRate;
                mainPart->rotationRate = pathRotation;
                mainPart->RotateToward(heading);
                mainPart->rotationRate = own;
            }
        }
    }

    UpdateParts();
    if (!mainPart)
        return 0;
    if (!active)
        return -1;

    for (int i = 0; i < type->emitorCount && i < kEnemyEmitorSlots; ++i)
        if (emitors[i] && mainPart->sprite)
            emitors[i]->Update(mainPart->sprite);

    CheckHeroRelation();

    if (g_Hud) {
        const int state = mainPart->state;
        int level = -1;
        const bool detector = HeroHoldsDevice(hero, kBossDetectorDevice, &level) && level >= 0 &&
                              type->enemyClass == 2;
        if ((state == PART_ALIVE || state == PART_HIDDEN) &&
            (detector || g_DebugFlags.superdetector != 0))
            g_Hud->DrawPercentBar(mainPart);
        if (state == PART_ALIVE) {
            if (HeroHoldsDevice(hero, kRemconDevice, nullptr) && remconValue >= 0.0f)
                g_Hud->DrawRemconTarget(this);
            if (HeroHoldsDevice(hero, kPirateDevice, nullptr) && bounty > 0)
                g_Hud->DrawPirateMarker(this);
        }
    }

    if (type->weaponBlocker >= 0 && type->weaponBlocker < kEnemyBlockerClasses)
        ++g_WeaponBlockerCounts[type->weaponBlocker];
    return 0;
}

void CEnemy::CheckHeroRelation() {
    const CHero* hero = EnemyHero0();
    if (!hero || !mainPart || !mainPart->sprite)
        return;
    const CPZSpriteObject* s = mainPart->sprite;
    const float ex = EnemyHotSpotX(s), ey = EnemyHotSpotY(s);
    const float hx = EnemyHotSpotX(hero), hy = EnemyHotSpotY(hero);
    const int r = (ex >= hx ? 1 : 2) + (ey < hy ? 2 : 0);
    // 666, set when a behaviour or type is given, counts as left of and above.
    const int old = heroRelation == 666 ? 4 : heroRelation;
    if (old <= 0) {
        heroRelation = r;
        return;
    }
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
