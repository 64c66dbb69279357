/*
 * Runs the records of an enemy's behaviour. FireEvent walks the list of one event from a given
 * position, picks records by comparing their parameter with the event's value, and hands them to
 * ExecuteCommand, which changes the enemy, its parts or the level's state. The returned position
 * lets a caller resume a list in order, while -1 means there is no such list or the behaviour was
 * replaced. Script globals and their changed flags are shared by all enemies.
 */
#include "game/actors/behavior_interpreter.h"

#include <cmath>

#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/sound.h"
#include "engine/sprite_object.h"
#include "engine/text_utils.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/behavior.h"
#include "game/actors/emitter.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/path.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/profile_save.h"
#include "game/state/scroll.h"

int g_ScriptGlobals[kScriptGlobalCount] = {0, 0, 0, 0, 0};
// Set to 1 by a global command, even one that leaves the value as it was, and back to 0 when an
// on_global record matches.
int g_ScriptGlobalChanged[kScriptGlobalCount] = {0, 0, 0, 0, 0};
// Number of FireEvent calls now walking a list, over all enemies together.
int g_EventDepth = 0;

namespace {

constexpr float kDegToRad = 0.017453294f;

// How a record's parameter is matched. Time and Threshold stop at the first record that is not yet
// due, so they need lists sorted by parameter, ascending and descending; the others look at the
// whole list.
enum class Rule { Time, Threshold, Equal, Collision, Cycle, Global };

// Events not named here fall to Time. on_global and if_global compare alike but are kept apart,
// because on_global alone clears the changed flag.
Rule RuleOf(int event) {
    if (event == BEH_EV_ON_HIT)
        return Rule::Threshold;
    if (event >= BEH_EV_ON_CYCLE && event < BEH_EV_ON_CYCLE + 5)
        return Rule::Cycle;
    if (event >= BEH_EV_ON_GLOBAL && event < BEH_EV_ON_GLOBAL + 5)
        return Rule::Global;
    if (event == BEH_EV_ON_COLLISION)
        return Rule::Collision;
    if (event == BEH_EV_ON_NODE || event == BEH_EV_ON_DESTROY || event == BEH_EV_ON_RANDOM ||
        event == BEH_EV_ON_HERO_FIRE || (event >= BEH_EV_IF_GLOBAL && event < BEH_EV_IF_GLOBAL + 5))
        return Rule::Equal;
    return Rule::Time;
}

// Reads a record by position; positions beyond its length read as 0.
struct Record {
    const CPZIList* list;
    // Optional trailing operands can thus be left out of a script line; a case that must tell a
    // missing one from a 0 asks count().
    int operator[](int pos) const { return pos >= 0 && pos < list->count ? list->data[pos] : 0; }
    int count() const { return list->count; }
};

// Indexed by the code's distance from BEH_CMD_GLOBAL, so the three codes must stay consecutive and
// in this order.
const char* const kGlobalTraces[3] = {"@ global.%i = %i in [Enemy = %s]",
                                      "@ plus_global.%i = %i in [Enemy = %s]",
                                      "@ minus_global.%i = %i in [Enemy = %s]"};

} // namespace

// Runs what is due from start on and returns the position of the first record left waiting, or the
// list's length when the walk reached the end. Passing that result back as start keeps timed
// records from running twice.
int CEnemy::FireEvent(int event, int value, int start) {
    if (!behavior || event < 0 || event >= kBehaviorEventCount)
        return -1;
    CPZArray<CPZIList>* list = behavior->events[event];
    if (!list)
        return -1;
    if (start >= list->count)
        return start;
    // Ends a chain of commands that fire events in turn. Returning start unchanged marks nothing
    // as done, so the same records can be tried again.
    if (g_EventDepth >= kMaxEventDepth) {
        EnemyConsoleLine("! Event %i nested more than %i deep in [Enemy = %s] - not run", event,
                         kMaxEventDepth, EnemyTypeName(this));
        return start;
    }

    const Rule rule = RuleOf(event);
    ++g_EventDepth;
    int result = list->count;
    for (int i = start; i < list->count; ++i) {
        // A negative start begins at the first record.
        if (i < 0)
            continue;
        const CPZIList* record = list->items[i];
        if (!record)
            continue;
        const int p = record->count > 1 ? record->data[1] : 0;
        bool run = false;
        switch (rule) {
        case Rule::Threshold:
            // For a falling value: with parameters 80, 50, 20 and value 60, the record at 80 runs,
            // the one at 50 stops the walk, and 1 is returned.
            if (p < value) {
                result = i;
                goto done;
            }
            run = true;
            break;
        case Rule::Time:
            // For a rising value: with parameters 100, 100, 500 and value 250, two records run and
            // 2 is returned. A negative value switches the comparison off and runs the rest of the
            // list.
            if (value >= 0 && p > value) {
                result = i;
                goto done;
            }
            run = true;
            break;
        case Rule::Equal:
            run = p == value;
            break;
        case Rule::Collision:
            // Value 3 matches whatever the parameter is; other values need an equal one.
            run = value == 3 || p == value;
            break;
        case Rule::Cycle:
            // A negative parameter runs the record at any value.
            run = p == value || (record->count > 1 && p < 0);
            break;
        case Rule::Global:
            if (p == value) {
                // Cleared before the command runs, so a command that writes this same global marks
                // it as changed again.
                g_ScriptGlobalChanged[event - BEH_EV_ON_GLOBAL] = 0;
                run = true;
            }
            break;
        }
        // The list being walked belongs to the behaviour just replaced, so its remaining records
        // are dropped, and -1 says that positions in it no longer count. Other results, failures
        // included, do not stop the walk.
        if (run && ExecuteCommand(record) == kCommandNewBehavior) {
            result = -1;
            goto done;
        }
    }
// Every way out after the increment passes here, which keeps the depth balanced.
done:
    --g_EventDepth;
    return result;
}

// Carries out one record. Operands start at position 2, or at 3 when the command stores an index.
// A command whose part or sprite is missing does nothing and still reports done, so scripts may
// address parts that are gone.
int CEnemy::ExecuteCommand(const CPZIList* list) {
    const Record r{list};
    const int code = list->count > 0 ? list->data[0] : 0;
    const int index = r[kBehRecordIndex];
    // Read afresh on each call, because a command such as enemy_def can replace the parts between
    // two records.
    CPZSpriteObject* ms = mainPart ? mainPart->sprite : nullptr;

    // Commands addressed to part N (the index) or to the part named by the
    // first operand.
    auto partAt = [&](int n) -> CEnemyPart* {
        // A part without a sprite counts as missing, so the cases below can use the sprite
        // unchecked.
        CEnemyPart* p = GetPart(n);
        return p && p->sprite ? p : nullptr;
    };

    switch (code) {
    case BEH_CMD_SPEED:
        SetSpeed(static_cast<float>(r[2]), static_cast<float>(r[3]));
        return kCommandDone;
    case BEH_CMD_ANIM_RANGE:
        if (CEnemyPart* p = partAt(index))
            if (p->state == PART_ALIVE || p->state == PART_HIDDEN)
                p->sprite->SetFrames(r[3], r[4]);
        return kCommandDone;
    case BEH_CMD_WRECK_RANGE:
        if (CEnemyPart* p = partAt(index)) {
            p->wreckFrom = r[3];
            p->wreckTo = r[4];
        }
        return kCommandDone;
    case BEH_CMD_ANIM_DELAY:
        // Drawn once from the range, in thousandths: 40, 60 gives a frame time from 0.04 to 0.06.
        if (CEnemyPart* p = partAt(index))
            p->sprite->frameTime = RandInt(r[3], r[4]) * 0.001f;
        return kCommandDone;
    case BEH_CMD_ANIM_FRAME:
        if (CEnemyPart* p = partAt(index)) {
            p->sprite->frame = r[3];
            p->sprite->dir = 1;
            // A negative second operand changes just the frame and the direction, leaving the
            // loops and the timer running as they were.
            if (r[4] >= 0) {
                p->sprite->loops = r[4];
                p->sprite->frameTimer = p->sprite->frameTime;
                p->sprite->finished = 0;
            }
        }
        return kCommandDone;
    case BEH_CMD_IMMORTAL:
        if (CEnemyPart* p = partAt(index))
            p->immortal = r[3];
        return kCommandDone;
    case BEH_CMD_ANIM_LOOP:
        if (CEnemyPart* p = partAt(index)) {
            p->sprite->pingPong = r[3];
            p->sprite->loops = r[4];
        }
        return kCommandDone;
    case BEH_CMD_CRECT:
        if (CEnemyPart* p = partAt(index)) {
            const int rect = r[3];
            if (rect < 0 || rect >= PZ_SPRITE_MAX_RECTS)
                return kCommandDone;
            CPZSpriteObject* s = p->sprite;
            // Length 5 is the two-integer form, which clears the rectangle. The count moves at its
            // end alone: with a count of 2, setting rectangle 2 makes it 3 and clearing rectangle
            // 1 makes it 1. Clearing rectangle 0 leaves 2, and setting rectangle 4 stores it
            // without raising the count.
            if (r.count() == 5) {
                s->collRects[rect] = CPZRect{0, 0, -1, -1};
                if (rect == s->collCount - 1)
                    s->collCount = rect;
            } else {
                s->collRects[rect] = CPZRect{r[4], r[5], r[6], r[7]};
                if (rect == s->collCount)
                    s->collCount = rect + 1;
            }
        }
        return kCommandDone;
    case BEH_CMD_COLLISION:
        flags = DecodeEnemyCollision(r[2], r[3], r[4]);
        return kCommandDone;
    case BEH_CMD_EXPLOSION:
        if (CEnemyPart* p = partAt(r[3]))
            p->Explode(index, r[4]);
        return kCommandDone;
    case BEH_CMD_TRIGGER:
        if (ms)
            g_TriggerHooks.execute(index, static_cast<int>(ms->x + r[3]),
                                   static_cast<int>(ms->y + r[4]), -1, this);
        return kCommandDone;
    case BEH_CMD_RANDOM:
        randomRange = r[2];
        randomPeriod = randomTimer = r[3] * 0.001f;
        return kCommandDone;
    case BEH_CMD_FLIP:
        if (CEnemyPart* p = partAt(index)) {
            const int v = r[3];
            // Values 1, 2 and 3 become 2, 4 and 6; anything else removes the flip.
            p->sprite->flip = v == 1 ? 2 : v == 2 ? 4 : v == 3 ? 6 : 0;
        }
        return kCommandDone;
    case BEH_CMD_GRAVITY:
        if (!ms)
            return kCommandDone;
        // -1 switches gravity off and leaves the speeds alone.
        if (r[2] == -1) {
            ms->gravity = 0;
            return kCommandDone;
        }
        ms->gravity = r[2];
        // The lower bounds come first, then the upper ones, and a lower bound of -1 keeps the
        // present speed. gravity = 300, -50, -200, 50, -100 draws vx from -50 to 50 and vy from
        // -200 to -100.
        if (r[3] != -1)
            ms->vx = static_cast<float>(RandInt(r[3], r[5]));
        if (r[4] != -1)
            ms->vy = static_cast<float>(RandInt(r[4], r[6]));
        return kCommandDone;
    case BEH_CMD_HOMING:
        homing = r[2];
        return kCommandDone;
    case BEH_CMD_SHOT_COLLISION:
        shotLevelCollision = r[2];
        shotHitsEnemies = r[3];
        return kCommandDone;
    case BEH_CMD_PATH: {
        CPath* p = g_Paths ? g_Paths->GetAt(index) : nullptr;
        if (!p) {
            EnemyConsoleLine("! Unable to set path = %i for enemy.", index);
            return kCommandNoPath;
        }
        SetPath(p);
        if (mainPart && mainPart->sprite)
            mainPart->sprite->gravity = 0;
        return kCommandDone;
    }
    case BEH_CMD_NODE_COUNTER:
        // Stored one lower than written: node_counter = 3 leaves 2.
        nodeCounter = r[2] - 1;
        return kCommandDone;
    case BEH_CMD_ROTATION_CENTER:
        if (CEnemyPart* p = partAt(index)) {
            p->sprite->hotX = r[3];
            p->sprite->hotY = r[4];
        }
        return kCommandDone;
    case BEH_CMD_BEHAVIOR: {
        CBehavior* b = g_Behaviors ? g_Behaviors->GetAt(index) : nullptr;
        if (!b) {
            EnemyConsoleLine("! Unable to set behavior = %i for enemy.", index);
            return kCommandNoBehavior;
        }
        SetBehavior(b);
        behaviorChanged = 1;
        // This result makes FireEvent give up the old behaviour's list.
        return kCommandNewBehavior;
    }
    case BEH_CMD_PATH_SCALE:
        // Ranges in hundredths, lower pair first: 50, 80, 150, 120 draws X from 0.5 to 1.5 and Y
        // from 0.8 to 1.2.
        pathScaleX = RandInt(r[2], r[4]) * 0.01f;
        pathScaleY = RandInt(r[3], r[5]) * 0.01f;
        return kCommandDone;
    case BEH_CMD_SCALE_W:
    case BEH_CMD_SCALE_H:
        if (CEnemyPart* p = partAt(index)) {
            const bool w = code == BEH_CMD_SCALE_W;
            const float target = r[3] * 0.01f;
            // A negative speed applies the scale at once. Otherwise the sprite is left as it is
            // and just the goal is set: 150, 25 gives a target of 1.5 and a speed of 0.25.
            if (r[4] < 0) {
                (w ? p->sprite->scaleX : p->sprite->scaleY) = target;
            } else {
                (w ? p->targetScaleX : p->targetScaleY) = target;
                (w ? p->scaleSpeedX : p->scaleSpeedY) = r[4] * 0.01f;
            }
        }
        return kCommandDone;
    case BEH_CMD_PATH_ANGLE:
        // 0..359 sets the heading, 360 and above resets it to 0, and a negative angle keeps it, so
        // a script can change the turn rate alone.
        if (r[2] >= 0 && r[2] <= 359)
            heading = r[2] * kDegToRad;
        else if (r[2] >= 360)
            heading = 0.0f;
        turnRate = r[3] * kDegToRad;
        return kCommandDone;
    case BEH_CMD_PATH_ROTATION:
        // 1 is a mode and not an angle, stored as 2.0; other values are degrees.
        pathRotation = r[2] == 1 ? 2.0f : r[2] * kDegToRad;
        // An explicit -1 keeps the sprite's angle. A missing second operand reads as 0 and so
        // turns the sprite to 0.
        if (ms && !(r.count() > 3 && r[3] == -1))
            ms->angle = r[3] * kDegToRad;
        return kCommandDone;
    case BEH_CMD_PERMANENT_ROTATION:
        if (CEnemyPart* p = partAt(index))
            p->spin = RandInt(r[3], r[4]) * 0.01f;
        return kCommandDone;
    case BEH_CMD_GLOBAL:
    case BEH_CMD_PLUS_GLOBAL:
    case BEH_CMD_MINUS_GLOBAL: {
        const int v = r[3];
        if (g_DebugFlags.debuger != 0)
            EnemyConsoleLine(kGlobalTraces[code - BEH_CMD_GLOBAL], index, v, EnemyTypeName(this));
        // Checked after the trace, so a number out of range still shows up there.
        if (index < 0 || index >= kScriptGlobalCount)
            return kCommandDone;
        if (code == BEH_CMD_GLOBAL)
            g_ScriptGlobals[index] = v;
        else if (code == BEH_CMD_PLUS_GLOBAL)
            g_ScriptGlobals[index] += v;
        else
            g_ScriptGlobals[index] -= v;
        g_ScriptGlobalChanged[index] = 1;
        return kCommandDone;
    }
    case BEH_CMD_GROUND:
        SetPositionMode(r[2]);
        return kCommandDone;
    case BEH_CMD_RELATIVE_MOVE:
        if (ms) {
            ms->x += r[2];
            ms->y += r[3];
        }
        // The anchor moves by the same amount as the sprite, keeping the distance between them,
        // and it moves even when there is no main part.
        anchorX += r[2];
        anchorY += r[3];
        return kCommandDone;
    case BEH_CMD_DEST_ROTATION:
        if (CEnemyPart* p = partAt(index)) {
            const int angle = r[3], rate = r[4];
            // A rate of -1 turns the part at once and is tested first, so it also decides when
            // both operands are -1. With another rate, angle -1 selects mode 1, which has no
            // target angle; 90, 50 selects mode 0 with a target of about 1.57 and a rate of 0.5.
            if (rate == -1) {
                p->sprite->angle = angle * kDegToRad;
                p->rotationRate = 0.0f;
            } else if (angle == -1) {
                p->rotationMode = 1;
                p->targetAngle = -1.0f;
                p->rotationRate = rate * 0.01f;
            } else {
                p->rotationMode = 0;
                p->targetAngle = angle * kDegToRad;
                p->rotationRate = rate * 0.01f;
            }
        }
        return kCommandDone;
    case BEH_CMD_SHOOT:
        if (CEnemyPart* p = partAt(r[2]))
            p->SpawnShotAt(r[8], static_cast<float>(r[3]), static_cast<float>(r[4]), r[5], r[6],
                           static_cast<float>(r[7]));
        return kCommandDone;
    case BEH_CMD_SHOOT_XY:
        if (CEnemyPart* p = partAt(r[2]))
            p->SpawnShot(r[9], p->sprite->x + r[3], p->sprite->y + r[4], r[5], r[6],
                         static_cast<float>(r[7]), static_cast<float>(r[8]));
        return kCommandDone;
    case BEH_CMD_PART_RESPAWN: {
        // Uses GetPart and not partAt, since a part without a sprite may be addressed here, and a
        // part that does not exist is added.
        CEnemyPart* p = GetPart(index);
        if (!p)
            p = AddPart(index);
        if (p)
            p->state = r[3];
        return kCommandDone;
    }
    case BEH_CMD_PART_SOUND:
        if (CEnemyPart* p = partAt(r[3])) {
            // The part has one channel, so the old sound stops before the new one takes its place;
            // index -1 ends there.
            if (p->soundChannel)
                SoundStopChannel(p->soundChannel);
            p->soundChannel = 0;
            if (index < 0)
                return kCommandDone;
            const float x = EnemyHotSpotX(p->sprite);
            // A positive operand starts the sound at volume 0, from where part_volume can raise
            // it; otherwise it starts at 100.
            if (r[4] > 0) {
                p->soundChannel = PlaySoundAt(index, x, true, 0);
                p->volume = 0.0f;
            } else {
                p->soundChannel = PlaySoundAt(index, x, false, 100);
                p->volume = 100.0f;
            }
        }
        return kCommandDone;
    case BEH_CMD_PART_VOLUME:
        if (CEnemyPart* p = partAt(index)) {
            // Negative values leave the volume or its target unchanged, but the speed is always
            // taken: -1, 80, 20 keeps the present volume and sets target 80 with speed 20.
            if (r[3] >= 0) {
                p->volume = static_cast<float>(r[3]);
                SoundSetChannelVolume(p->soundChannel, r[3]);
            }
            if (r[4] >= 0)
                p->targetVolume = r[4];
            p->volumeSpeed = static_cast<float>(r[5]);
        }
        return kCommandDone;
    case BEH_CMD_PLAY_SOUND:
        if (ms)
            PlaySoundAt(index, EnemyHotSpotX(ms), false, -1);
        return kCommandDone;
    case BEH_CMD_PART_STATE:
        if (CEnemyPart* p = partAt(index)) {
            p->state = r[3];
            if (g_DebugFlags.debuger > 0 && type && type->enemyClass == kEnemyClassBoss)
                EnemyConsoleLine("@ part_state.%i = %i in [Enemy = %s]", index, r[3],
                                 EnemyTypeName(this));
        }
        return kCommandDone;
    case BEH_CMD_EMITOR:
        if (index >= 0 && index < kEnemyEmitorSlots && emitors[index])
            emitors[index]->enabled = r[3];
        return kCommandDone;
    case BEH_CMD_TIMER_STATE:
        timerOn = r[2];
        return kCommandDone;
    case BEH_CMD_CYCLE_TIMER:
        if (index >= 0 && index < kEnemyCycleCount) {
            cycleMin[index] = r[3];
            cycleMax[index] = r[4];
            // The bounds are kept as written, while the running timer is in thousandths of them:
            // 1500, 3000 starts it between 1.5 and 3.0.
            cycleTimer[index] = RandInt(r[3], r[4]) * 0.001f;
            cycleCount[index] = 0;
        }
        return kCommandDone;
    case BEH_CMD_PATH_LIMIT: {
        const int mode = r[6];
        if (mode == 0) {
            const float sx = ms ? ms->x : 0.0f, sy = ms ? ms->y : 0.0f;
            // Mode 0 is relative to where the main part is now, turned into level coordinates
            // once: left -100 with the sprite at x 300 and g_LevelX 1000 gives 1200. The result no
            // longer depends on the sprite, so it is stored as mode 1, the same as limits written
            // in level coordinates.
            limitLeft = static_cast<int>(r[2] + sx + g_LevelX);
            limitTop = static_cast<int>(r[3] + sy + g_LevelY);
            limitRight = static_cast<int>(r[4] + sx + g_LevelX);
            limitBottom = static_cast<int>(r[5] + sy + g_LevelY);
            limitMode = 1;
        } else {
            limitLeft = r[2];
            limitTop = r[3];
            limitRight = r[4];
            limitBottom = r[5];
            limitMode = mode == 1 ? 1 : 2;
        }
        return kCommandDone;
    }
    case BEH_CMD_HIDE_OFFSET:
        hideOffset = r[2];
        return kCommandDone;
    case BEH_CMD_REMCON:
        remconValue = remconCount = static_cast<float>(r[2]);
        remconText = r[3];
        return kCommandDone;
    case BEH_CMD_ENEMY_DEF: {
        CEnemyType* t = g_EnemyTypes ? g_EnemyTypes->GetAt(index) : nullptr;
        if (!t) {
            EnemyConsoleLine("! Unable to change enemy_def to undefined type %i.", index);
            return kCommandDone;
        }
        CreateParts(t, true);
        // FireEvent does not stop on this result, so the records that follow act on the new parts.
        return kCommandNewParts;
    }
    case BEH_CMD_BONUS_OFFER:
        if (index >= 0 && index < kBonusOfferCount)
            g_BonusOffers[index] = r[3];
        return kCommandDone;
    case BEH_CMD_BONUS_LEVEL: {
        // Replaces the level's whole list. The operands start at position 2 because this command
        // stores no index, and the position in the list goes back to -1.
        delete g_BonusLevels;
        g_BonusLevels = new CPZIList();
        for (int i = 2; i < r.count(); ++i)
            g_BonusLevels->Add(r[i]);
        g_BonusIndex = -1;
        return kCommandDone;
    }
    case BEH_CMD_HP:
        if (CEnemyPart* p = partAt(index))
            p->hp = r[3];
        return kCommandDone;
    default:
        LogError("Unknown command %i", code);
        // Reported to the caller, but FireEvent goes on with the next record.
        return PZ_FAIL;
    }
}
