/*
 * Carries one part of an enemy from setup to its end: it is built from its type, takes hits,
 * turns, scales, draws, shoots and finally becomes a wreck or is gone. CEnemy::HitTest finds the
 * parts an object overlaps and passes the power to Damage, which lowers the hit points and at most
 * marks the part destroyed. Scoring, explosions and the spread to other parts happen in Kill.
 * Damage and Kill set the flash that Draw then fades. Init has to come before Damage or Kill,
 * since both read the part's type without a check.
 */
#include "game/actors/enemy_part.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/bitmap_font.h"
#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/ini_file.h"
#include "engine/level_factors.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite_object.h"
#include "engine/text_utils.h"
#include "engine/tile_type.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/behavior.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_index.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/score_number.h"
#include "game/actors/shot.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

int RandomSide() {
    return (rand() & 1) ? 1 : -1;
}

// An object with no horizontal speed gets a random side, so the result is -1 or 1 and never 0.
int SideOf(float vx) {
    return vx < 0.0f ? -1 : (vx > 0.0f ? 1 : RandomSide());
}

bool Renderer() {
    return g_Screen && g_Screen->renderer;
}

} // namespace

CEnemyPart::CEnemyPart(CEnemy* owner)
    : animFrom(0), animTo(0), wreckFrom(-1), wreckTo(-1), wreckSpin(0), enemy(owner), type(nullptr),
      sprite(nullptr), soundChannel(0), volume(0.0f), targetVolume(0), volumeSpeed(0.0f),
      rotationRate(0.0f), contactTimer(0.0f), hp(0), state(PART_ALIVE), hitCount(0), hitPower(0),
      immortal(0), rotationMode(0), flash(0.0f), targetAngle(-1.0f), targetScaleX(1.0f),
      targetScaleY(1.0f), scaleSpeedX(0.0f), scaleSpeedY(0.0f), spin(0.0f), scored(0), killing(0) {}

// The part owns its sprite, but not its type or its enemy. Channel 0 stands for no sound.
CEnemyPart::~CEnemyPart() {
    delete sprite;
    if (g_SoundOn && soundChannel)
        SoundStopChannel(soundChannel);
}

bool CEnemyPart::IsMain() const {
    return type && type->main;
}

// May run again on the same part: the old sprite is deleted and scored is cleared, so the part can
// pay its score again. It leaves state alone; a new part is alive from the constructor. The type
// is kept by pointer and must outlive the part.
int CEnemyPart::Init(CEnemyPartType* partType) {
    type = partType;
    delete sprite;
    sprite = new CPZSpriteObject(partType->sprite);
    scored = 0;
    animFrom = partType->animFrom;
    animTo = partType->animTo;
    wreckFrom = partType->wreckFrom;
    wreckTo = partType->wreckTo;
    immortal = partType->immortal;
    hp = partType->hp;
    hitPower = partType->hitPower;
    rotationRate = partType->rotationSpeed;
    rotationMode = partType->rotationMode;
    flash = 0.0f;
    sprite->SetFrames(animFrom, animTo);
    sprite->gravity = 0;
    sprite->scaleX = partType->scaleX;
    sprite->scaleY = partType->scaleY;
    sprite->angle = partType->angle;
    if (partType->sound >= 0)
        soundChannel = PlaySoundAt(partType->sound, EnemyHotSpotX(sprite), partType->soundLoop, -1);
    return 0;
}

// Returns 1 only when this call uses up this part's own hit points; the result of damage passed on
// to hitPart is dropped. Both parts lose the full power. The passed-on call has redirect false, so
// two parts that name each other cannot recurse. The subtraction is done in long long so that it
// cannot overflow before the clamp.
int CEnemyPart::Damage(int power, bool redirect) {
    if (state != PART_ALIVE)
        return 0;
    if (immortal == 0) {
        if (redirect && type->hitPart >= 0) {
            CEnemyPart* other = enemy->GetPart(type->hitPart);
            if (other)
                other->Damage(power, false);
        }
        // A negative power heals; the hit points stay within the amount limit.
        hp = IniClamp(static_cast<long long>(hp) - power, -kIniAmountLimit, kIniAmountLimit);
        if (IsMain() && type->hp > 0) {
            // What is left after the hit, so 30 of 40 gives 75. It falls below 0 on overkill, as
            // -10 of 40 gives -25, and passes 100 when healing exceeds the type's hit points.
            const int percent =
                static_cast<int>(static_cast<float>(hp) / static_cast<float>(type->hp) * 100.0f);
            enemy->hitResume = enemy->FireEvent(BEH_EV_ON_HIT, percent, enemy->hitResume);
            // An enemy_def in on_hit retires this part; the new parts take no
            // part in this hit.
            if (!enemy->HasPart(this))
                return 0;
        }
        if (hp < 1) {
            state = PART_DESTROYED;
            return 1;
        }
    }
    // An immortal value of 1 still flashes like a normal part though it loses nothing. From 2 up
    // the part sets only its own flash, which Draw does not show.
    if (immortal < 2 && IsMain() && redirect)
        enemy->FlashParts();
    else
        flash = 1.0f;
    return 0;
}

// With firstOnly the first part hit ends the test; otherwise every overlapping alive part takes
// the full power and the last one is returned, or null on a miss. The parts list and its count are
// read anew on each pass because Damage can fire an event that replaces the parts.
CEnemyPart* CEnemy::HitTest(CPZSpriteObject* object, int power, bool firstOnly) {
    CEnemyPart* last = nullptr;
    for (int i = 0; parts && i < parts->count; ++i) {
        CEnemyPart* p = parts->items[i];
        if (!p || p->state != PART_ALIVE || !p->sprite || p->sprite->Collide(object) < 0)
            continue;
        g_EnemyIndex.NoteHit(object, this, p);
        // Set before Damage, so that an event fired from there already finds the side of this hit.
        hitSide = SideOf(object->vx);
        p->Damage(power, true);
        if (firstOnly)
            return p;
        last = p;
    }
    return last;
}

// Turns the part into a wreck, or into nothing when it has no wreck frames or force is set, then
// pays the score and sets off the explosions. The killing flag stops a chain of explodeParts that
// leads back here from recursing without end.
void CEnemyPart::Kill(bool force) {
    if (killing)
        return;
    killing = 1;
    CEnemyType* enemyType = enemy->type;
    CHero* hero = EnemyHero0();

    // killCounted belongs to the enemy, so it is counted once even if its main part is killed
    // again or replaced.
    if (g_LevelType == kLevelMission && IsMain() && !enemy->killCounted && enemyType) {
        enemy->killCounted = 1;
        if (enemyType->body == 1) {
            ++g_LevelStats[kStatBodyCount];
            if (hero) {
                ++hero->combo;
                // Only an expired timer is set to half a second; further kills while it runs raise
                // the combo without extending it.
                if (hero->combo_time <= 0.0f)
                    hero->combo_time = 0.5f;
            }
        } else if (enemyType->body == 0 &&
                   (enemy->flags & (ENEMY_HERO_CONTACT | ENEMY_PLAYER_SHOTS))) {
            if (enemyType->enemyClass == kEnemyClassGround)
                ++g_LevelStats[kStatGroundKills];
            else if (enemyType->enemyClass == kEnemyClassAir)
                ++g_LevelStats[kStatAirKills];
        }
    }

    if (wreckFrom < 0 || force) {
        state = PART_GONE;
    } else if (state == PART_ALIVE || state == PART_DESTROYED || state == PART_HIDDEN) {
        if (sprite) {
            sprite->gravity = 2 * g_DefaultGravity;
            sprite->SetFrames(wreckFrom, wreckTo);
            const float wreckAngle = enemyType ? enemyType->wreckAngle : 0.0f;
            // An angle above wreckAngle is taken one turn down first. With wreckAngle 0, an angle
            // of 1 becomes about -5.28, which is outside the tested range, so wreckSpin is 1.
            if (sprite->angle > wreckAngle)
                sprite->angle -= kTwoPi;
            if (IsMain())
                wreckSpin =
                    (wreckAngle < sprite->angle && sprite->angle < wreckAngle + kTwoPi) ? -1 : 1;
        }
        state = PART_WRECK;
        contactTimer = 0.0f;
    } else {
        // Already a wreck, or gone although it has wreck frames: nothing more happens, and the
        // flag is released before leaving.
        killing = 0;
        return;
    }

    // The number appears at the middle of the scaled frame, 10 pixels up: a frame 32 wide at scale
    // 1.5 puts it 24 right of sprite->x. scored keeps a second Kill from paying again.
    if (type->score != 0 && !scored && sprite) {
        const int points = type->score * (enemy->bounty ? 5 : 1);
        const int fw = sprite->sheet ? sprite->sheet->frameW : 0;
        const int fh = sprite->sheet ? sprite->sheet->frameH : 0;
        const int x = static_cast<int>(sprite->x + static_cast<int>(fw * sprite->scaleX) / 2);
        const int y = static_cast<int>(sprite->y + static_cast<int>(fh * sprite->scaleY) / 2 - 10);
        AddScore(hero, points, x, y);
        scored = 1;
    }
    for (int e : type->explosions)
        Explode(e, type->quake);
    flash = 1.0f;

    if (type->explodeParts) {
        for (int i = 0; i < type->explodeParts->count; ++i) {
            const int n = type->explodeParts->data[i];
            if (n < 0)
                continue;
            CEnemyPart* other = enemy->GetPart(n);
            // Parts that are hidden, destroyed or already wrecks are passed over. The others are
            // killed without force, so each may leave its own wreck.
            if (other && !other->killing &&
                (other->state == PART_GONE || other->state == PART_ALIVE))
                other->Kill(false);
        }
    }
    killing = 0;
}

void CEnemyPart::Explode(int explosionIndex, int quake) {
    if (explosionIndex < 0 || !sprite)
        return;
    const TriggerOriginScope origin(kTriggerOriginEnemy | enemy->serial);
    CreateExplosion(sprite, type ? type->exploRect : nullptr, explosionIndex,
                    enemy->explosionLayer);
    // Takes the larger value, so a weak explosion does not cut short a stronger quake: 5 stays 5
    // when quake is 3.
    g_Quake = std::max(g_Quake, static_cast<float>(quake));
}

// Places this part's hot spot at the parent's, plus the type's offset turned by the parent's
// angle. With the parent's at (100, 50) and an offset of (10, 0), angle 0 gives (110, 50) and a
// quarter turn gives (100, 40), as y grows downward. Each term is cut to whole pixels by itself.
void CEnemyPart::AttachToParent(CEnemyPart* parent) {
    if (!parent || !parent->sprite || !sprite || !type)
        return;
    const CPZSpriteObject* ps = parent->sprite;
    const float a = ps->angle;
    const float ox = static_cast<float>(type->offsetX), oy = static_cast<float>(type->offsetY);
    const int px = static_cast<int>(EnemyHotSpotX(ps)), py = static_cast<int>(EnemyHotSpotY(ps));
    sprite->x =
        static_cast<float>(px - static_cast<int>(sprite->hotX * sprite->scaleX) +
                           static_cast<int>(std::cos(a) * ox) + static_cast<int>(std::sin(a) * oy));
    sprite->y =
        static_cast<float>(py - static_cast<int>(sprite->hotY * sprite->scaleY) -
                           static_cast<int>(std::sin(a) * ox) + static_cast<int>(std::cos(a) * oy));
}

// spin is added whatever the rotation settings are. Rotation mode 1 keeps following the hero's
// centre; the other modes run to targetAngle and then clear rotationRate, which ends the turn.
void CEnemyPart::Track() {
    if (!sprite)
        return;
    const float dt = FrameTime();
    if (spin != 0.0f)
        sprite->angle += spin * dt;
    if (rotationRate == 0.0f)
        return;
    if (rotationMode == 1) {
        const CHero* hero = EnemyHero0();
        if (!hero)
            return;
        const int fw = hero->sheet ? hero->sheet->frameW : 0;
        const int fh = hero->sheet ? hero->sheet->frameH : 0;
        RotateTowardPoint(hero->x + fw / 2, hero->y + fh / 2);
        return;
    }
    sprite->angle += rotationRate * dt;
    if ((rotationRate > 0.0f && sprite->angle > targetAngle) ||
        (rotationRate < 0.0f && sprite->angle < targetAngle)) {
        sprite->angle = targetAngle;
        rotationRate = 0.0f;
    }
}

// Turns by one frame's step the shorter way round to target, which is expected from 0 up to a full
// turn. a keeps the sign of the sprite's angle, while c is the same direction from 0 to a full
// turn and serves for the comparisons.
void CEnemyPart::RotateToward(float target) {
    if (!sprite)
        return;
    float a = sprite->angle;
    while (a > kTwoPi)
        a -= kTwoPi;
    while (a <= -kTwoPi)
        a += kTwoPi;
    float c = a;
    while (c < 0.0f)
        c += kTwoPi;
    while (c >= kTwoPi)
        c -= kTwoPi;
    const float step = rotationRate * FrameTime();
    // The target in the range of a: from -1 toward 5 the turn ends at about -1.28, not at 5, so
    // the angle does not jump by a turn.
    const float stop = a < 0.0f ? target - kTwoPi : target;

    if (target > c && target - c < kPi) {
        a = c + step >= target ? stop : a + step;
    } else if (c > target && c - target <= kPi) {
        a = c - step <= target ? stop : a - step;
    } else if (target - c > kPi) {
        // The last two cases cross zero, so the target is shifted by a turn for the test. From 6.1
        // toward 0.2 the limit is about 6.48: a step of 0.1 gives 6.2, a step of 0.5 lands on 0.2.
        a = c - step <= target - kTwoPi ? stop : a - step;
    } else if (c - target > kPi) {
        a = c + step >= target + kTwoPi ? stop : a + step;
    }
    // The limits apply to the signed angle, so rotationMin may be negative.
    sprite->angle =
        std::min(std::max(a, type ? type->rotationMin : a), type ? type->rotationMax : a);
}

void CEnemyPart::RotateTowardPoint(float px, float py) {
    if (sprite)
        RotateToward(sprite->GetAngleTo(px, py));
}

void CEnemyPart::UpdateScale() {
    if (!sprite)
        return;
    const float dt = FrameTime();
    // Moves value at rate per second from either side and lands exactly on target. A rate of 0
    // means at rest, so arrival clears it.
    auto ease = [dt](float& value, float target, float& rate) {
        if (rate <= 0.0f)
            return;
        if (value < target) {
            value += rate * dt;
            if (value >= target) {
                value = target;
                rate = 0.0f;
            }
        } else {
            value -= rate * dt;
            if (value <= target) {
                value = target;
                rate = 0.0f;
            }
        }
    };
    ease(sprite->scaleX, targetScaleX, scaleSpeedX);
    ease(sprite->scaleY, targetScaleY, scaleSpeedY);
}

// Also advances the contact timer, scaling, flash and sound volume, so it should run once per
// frame; a second call would make them all run twice as fast.
void CEnemyPart::Draw() {
    if (!type || !sprite)
        return;
    const float dt = FrameTime();
    contactTimer -= dt;
    UpdateScale();
    flash -= 8.0f * dt;

    // A full flash of 1 fades in an eighth of a second. After one frame of 1/60 s it is about
    // 0.87, which makes c 238 and the channel lowered by 20 218.
    const bool tinted = !(immortal > 1 || flash <= 0.0f || flash >= 1.0f);
    if (tinted) {
        const uint32_t c = static_cast<uint32_t>(static_cast<int>(flash * 127.0f + 128.0f));
        sprite->colour =
            0xff000000u + ((c - 20) & 0xff) * 0x10000u + (c & 0xff) * 0x100u + (c & 0xff);
        if (Renderer())
            CPZScreen::SetTexEnvCombine2x();
    } else {
        sprite->colour = 0xffffffffu;
    }
    if (sprite->angle == 0.0f && sprite->scaleX == 1.0f && sprite->scaleY == 1.0f)
        sprite->Draw(-1);
    else if (sprite->angle == 0.0f)
        sprite->DrawScaled(sprite->scaleX, sprite->scaleY, -1);
    else
        sprite->DrawRotated(sprite->scaleX, sprite->scaleY, -1);
    // Puts the normal mode back, or the sprites drawn next would be tinted with the flash's mode.
    if (tinted && Renderer())
        CPZScreen::SetTexEnvModulate();

    if (soundChannel && SoundIsActive(soundChannel) == 1) {
        // A positive volumeSpeed glides to the target and a negative one jumps there. Both clear
        // it on arrival, so the value from before is kept to send the final volume too.
        const float speedAtStart = volumeSpeed;
        if (volumeSpeed > 0.0f) {
            const float t = static_cast<float>(targetVolume);
            if (volume < t)
                volume = std::min(t, volume + volumeSpeed * dt);
            else
                volume = std::max(t, volume - volumeSpeed * dt);
            if (volume == t)
                volumeSpeed = 0.0f;
        } else if (volumeSpeed < 0.0f) {
            volume = static_cast<float>(targetVolume);
            volumeSpeed = 0.0f;
        }
        if (speedAtStart != 0.0f)
            SoundSetChannelVolume(soundChannel, static_cast<int>(volume));
        SoundSetPanByX(soundChannel, EnemyHotSpotX(sprite));
    }
}

static void DressShot(CShot* shot, const CEnemy* enemy, int power) {
    shot->collision_mode = enemy->shotLevelCollision;
    shot->hits_enemies = enemy->shotHitsEnemies;
    shot->power = power;
}

CShot* CEnemyPart::SpawnShot(int shotType, float x, float y, int listFlag, int power, float vx,
                             float vy) {
    CPZList<CShot>* list = g_ShotLists[listFlag ? 0 : 1];
    if (!list)
        return nullptr;
    CShot* shot = FireShot(list, shotType, x, y, vx, vy, 1.0f, 1.0f);
    if (!shot)
        return nullptr;
    DressShot(shot, enemy, power);
    // Angle 0 faces left, as in SpawnShotAt: a speed of (-100, 0) gives 0 and (0, 100), straight
    // down, gives a quarter turn.
    shot->angle = kPi - std::atan2(vy, vx);
    return shot;
}

// along runs in the direction the part faces and across at right angles to it. At angle 0, along
// 10 and across 5 start the shot 10 left of and 5 below the hot spot, and a shotSpeed of 200 sends
// it left.
CShot* CEnemyPart::SpawnShotAt(int shotType, float along, float across, int listFlag, int power,
                               float shotSpeed) {
    if (!sprite)
        return nullptr;
    CPZList<CShot>* list = g_ShotLists[listFlag ? 0 : 1];
    if (!list)
        return nullptr;
    const float a = sprite->angle;
    const float dx = -std::cos(a), dy = std::sin(a);
    const float x = EnemyHotSpotX(sprite) + along * dx + across * std::sin(a);
    const float y = EnemyHotSpotY(sprite) + along * dy + across * std::cos(a);
    CShot* shot = FireShot(list, shotType, x, y, shotSpeed * dx, shotSpeed * dy, 1.0f, 1.0f);
    if (!shot)
        return nullptr;
    DressShot(shot, enemy, power);
    shot->angle = a;
    return shot;
}
