/*
 * Carries out a trigger's command list against the running level. ExecuteTrigger walks the
 * commands in order and either sets a global or calls a Run helper that acts on enemies, texts,
 * particles, scrolling, music or medals. The two entry points by index look the trigger up first;
 * ExecuteTriggerByIndex also sets the source enemy and origin for the run, which the kill and
 * secret commands read. All runs share one depth counter, and the record of found secrets lasts
 * until ForgetFoundSecrets is called.
 */
#include "game/level/trigger_execution.h"

#include <stdlib.h>

#include <algorithm>

#include "engine/external_text.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/sound.h"
#include "engine/text_utils.h"
#include "game/actors/behavior.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/actors/particle.h"
#include "game/actors/particle_field.h"
#include "game/actors/path.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/level/statistics.h"
#include "game/level/triggers.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "game/state/scroll.h"
#include "platform/bass.h"

namespace {

constexpr int kHeroSlots = 2;
constexpr int kGroundWithHero = 5;      // enemy type ground value: moves along with hero 0
constexpr int kDamageKillBase = 100000; // kill values above it damage by the excess
constexpr int kMaxMusicVolume = 100;
constexpr float kDegreesToRadians = 0.017453294f;

// The secrets found in the running level: the secret command (trigger index
// and the command's place in it) and the origin that ran it. A level holds
// few; should this ever fill, the secrets beyond it count at every run, and
// the level's number still caps them.
struct FoundSecret {
    int trigger, command;
    uint64_t origin;
};
constexpr int kFoundSecretsKept = 512;
FoundSecret g_FoundSecrets[kFoundSecretsKept];
// Entries at or past this count are stale and not read, so setting it to 0 empties the table.
int g_FoundSecretCount = 0;

// True the first time the secret command n of trigger is run from its
// origin in this level. A run that names no origin (a tile, a weapon, the
// console) is told by its place in the level.
bool FirstFind(const CTrigger* trigger, int n, int x, int y) {
    // Stays -1 for a trigger that is not in g_Triggers; such triggers are then told apart only by
    // command and origin.
    int index = -1;
    for (int i = 0; g_Triggers && i < g_Triggers->count; ++i)
        if (g_Triggers->items[i] == trigger)
            index = i;
    uint64_t origin = g_TriggerOrigin;
    // Adding the scroll position turns the screen point into a level point, so the same spot
    // matches after the screen has moved. With x = 100 and g_LevelX = 2000, 2100 goes to bits 24
    // to 47 and the level y to bits 0 to 23; the masks keep a negative coordinate from spilling
    // into its neighbour.
    if (origin == 0) {
        const uint32_t levelX = static_cast<uint32_t>(x + static_cast<int>(g_LevelX));
        const uint32_t levelY = static_cast<uint32_t>(y + static_cast<int>(g_LevelY));
        origin = kTriggerOriginPlace | static_cast<uint64_t>(levelX & 0xffffffu) << 24 |
                 (levelY & 0xffffffu);
    }
    for (int i = 0; i < g_FoundSecretCount; ++i) {
        const FoundSecret& f = g_FoundSecrets[i];
        if (f.trigger == index && f.command == n && f.origin == origin)
            return false;
    }
    if (g_FoundSecretCount < kFoundSecretsKept)
        g_FoundSecrets[g_FoundSecretCount++] = {index, n, origin};
    return true;
}

// Kill command values.
enum KillMode { KILL_IN_RECT = 1, KILL_PLACED = 2, KILL_ALL = 3 };
// End-level command values; any other value goes on to the next level.
enum EndLevelMode { END_LOST = 0, END_FLY_OUT = 1, END_TALLY = 2 };

// One counter for all triggers, so a chain in which A starts B and B starts A is bounded as well.
int g_TriggerDepth = 0; // runs in progress, over all triggers

template <class F> void ForEachHero(F f) {
    for (int i = 0; i < kHeroSlots; ++i)
        if (g_Heroes[i])
            f(g_Heroes[i]);
}

void RunEnemy(CTrigger* trigger, const CTriggerCommand* c, int n, int runX, int runY,
              int hitPower) {
    // Layer value: list and end (the head of a list is drawn behind the rest).
    int list = 1;
    // The default is the tail of list 1, which layer 0 and unlisted values such as 4 keep. The
    // layer key accepts only 0 to 4, so the negative cases come from the behind key, which fills
    // the same slot.
    bool atTail = true;
    switch (c->GetParam(PARAM_LAYER)) {
    case -2:
        list = 0;
        atTail = false;
        break;
    case -1:
        list = 0;
        break;
    case 1:
        atTail = false;
        break;
    case 2:
        list = 2;
        break;
    case 3:
        list = 2;
        atTail = false;
        break;
    default:
        break;
    }
    CEnemy* enemy = SpawnEnemy(c->value, atTail, list);
    if (!enemy) {
        ConsolePrint("! Execute [Trigger = %s]: Command(%i) - Unable to add [enemy = %s]",
                     trigger->name, n, c->name);
        return;
    }
    // The pos slots are two corners, x1, y1, x2, y2. A two-value line such as 100, 50 is stored as
    // 100, 50, 100, 50, which narrows the range to one point.
    const int x = RandInt(c->GetParam(PARAM_POS), c->GetParam(PARAM_POS + 2));
    const int y = RandInt(c->GetParam(PARAM_POS + 1), c->GetParam(PARAM_POS + 3));
    // With 2 both coordinates are level positions; with any other positive value x is a screen
    // position and only y is a level one; otherwise both are offsets from the run point. A level y
    // of 1500 with g_LevelY at 1400 lands at screen y 100.
    const int placement = c->GetParam(PARAM_ABSOLUTE);
    if (placement == 2)
        enemy->SetPosition(x - g_LevelX, y - g_LevelY);
    else if (placement > 0)
        enemy->SetPosition(static_cast<float>(x), y - g_LevelY);
    else
        enemy->SetPosition(static_cast<float>(runX + x), static_cast<float>(runY + y));

    // A negative hitPower leaves the spawned enemy's own values. Otherwise the parts list only
    // fills in parts whose hitPower is 0, while the main part takes the new value whatever it had.
    if (hitPower >= 0) {
        for (int i = 0; enemy->parts && i < enemy->parts->count; ++i) {
            CEnemyPart* part = enemy->parts->items[i];
            if (part && part->hitPower == 0)
                part->hitPower = hitPower;
        }
        if (enemy->mainPart)
            enemy->mainPart->hitPower = hitPower;
    }
    if (enemy->type && enemy->type->ground == kGroundWithHero && g_Heroes[0]) {
        enemy->heroOffsetX = runX + x - g_Heroes[0]->x;
        enemy->heroOffsetY = runY + y - g_Heroes[0]->y;
    }
    const int path = c->GetParam(PARAM_PATH);
    if (path >= 0)
        enemy->SetPath(g_Paths ? g_Paths->GetAt(path) : nullptr);
    // The index starts at -1 and is filled by ResolveTriggerBehaviors, which therefore has to run
    // after loading and before the first enemy command.
    enemy->SetBehavior(g_Behaviors ? g_Behaviors->GetAt(c->behaviorIndex) : nullptr);

    const int pirate = c->GetParam(PARAM_PIRATE);
    // Each hero holding the device gets its own roll of one in pirate, and the first success ends
    // the loop. With pirate = 4 and two such heroes the chance is about 1 - 3/4 * 3/4 = 7/16; 1 is
    // certain and 0 or less skips the loop.
    for (int i = 0; i < kHeroSlots && pirate > 0; ++i) {
        if (!g_Heroes[i] || !HeroHoldsDevice(g_Heroes[i], DEV_BOUNTY, nullptr))
            continue;
        if (pirate == 1 || rand() % pirate == 0) {
            enemy->bounty = 1;
            break;
        }
    }
}

void RunText(const CTriggerCommand* c) {
    // The fourth pos slot is the font index here; a value outside the font table falls back to
    // kFontMessage.
    const int font = c->GetParam(PARAM_POS + 3);
    CLevelText* text =
        new CLevelText(g_Fonts[font >= 0 && font < kGameFontCount ? font : kFontMessage]);
    text->SetText(c->text ? c->text->text : "");
    text->mode = c->GetParam(PARAM_STATE);
    text->red = c->GetParam(PARAM_COLOR);
    text->green = c->GetParam(PARAM_COLOR + 1);
    text->blue = c->GetParam(PARAM_COLOR + 2);
    text->fadeSpeed = c->GetParam(PARAM_SPEED);
    // An x of -1 keeps the position the text object already has.
    if (c->GetParam(PARAM_POS) != -1)
        text->x = static_cast<float>(c->GetParam(PARAM_POS));
    text->y = static_cast<float>(c->GetParam(PARAM_POS + 1));
    // Milliseconds to seconds: 2500 becomes 2.5.
    text->timer = c->GetParam(PARAM_TIMER) * 0.001f;
    // With four pos values the third keeps the texts already shown.
    if (!g_LevelTexts)
        g_LevelTexts = new CPZList<CLevelText>();
    else if (c->GetParam(PARAM_POS + 2) <= 0)
        g_LevelTexts->Clear(true);
    g_LevelTexts->Add(text, true);
}

void RunParticle(const CTrigger* trigger, const CTriggerCommand* c, int n, int runX, int runY) {
    int x = RandInt(c->GetParam(PARAM_POS), c->GetParam(PARAM_POS + 2));
    int y = RandInt(c->GetParam(PARAM_POS + 1), c->GetParam(PARAM_POS + 3));
    // Absolute particles are placed in screen coordinates; unlike RunEnemy, no value here
    // subtracts the scroll position.
    if (c->GetParam(PARAM_ABSOLUTE) <= 0) {
        x += runX;
        y += runY;
    }
    // Slots 0 and 2 bound the x speed, 1 and 3 the y speed. The reader fills missing values with
    // 0, so a line of 50, 100 gives x the bounds 50 and 0 and y the bounds 100 and 0.
    const float vx =
        static_cast<float>(RandInt(c->GetParam(PARAM_SPEED), c->GetParam(PARAM_SPEED + 2)));
    const float vy =
        static_cast<float>(RandInt(c->GetParam(PARAM_SPEED + 1), c->GetParam(PARAM_SPEED + 3)));
    // Scales are percentages: 80 to 120 gives factors from 0.8 to 1.2, drawn separately for each
    // axis.
    const float scaleX = RandInt(c->GetParam(PARAM_SCALE), c->GetParam(PARAM_SCALE + 2)) * 0.01f;
    const float scaleY =
        RandInt(c->GetParam(PARAM_SCALE + 1), c->GetParam(PARAM_SCALE + 3)) * 0.01f;
    CParticle* particle = AddParticle(c->GetParam(PARAM_LAYER), c->value, static_cast<float>(x),
                                      static_cast<float>(y), vx, vy, scaleX, scaleY, true);
    if (!particle) {
        ConsolePrint("! Execute [Trigger = %s]: Command(%i) - Unable to add [particle = %i]",
                     trigger->name, n, c->value);
        return;
    }
    particle->rotationSpeed =
        RandInt(c->GetParam(PARAM_ROTATE), c->GetParam(PARAM_ROTATE + 1)) * kDegreesToRadians;
    particle->gravity = c->GetParam(PARAM_GRAVITY);
    particle->loops = c->GetParam(PARAM_LOOP_COUNT);
    particle->InitAlphaFade();
}

void RunEndLevel(const CTriggerCommand* c) {
    // Only the lost and tally endings use the delay; flying out and going to the next level start
    // at once.
    const float delay = c->GetParam(PARAM_TIMER) * 0.001f;
    switch (c->value) {
    case END_LOST:
        BeginLevelEnd(delay);
        break;
    case END_FLY_OUT:
        ForEachHero([](CHero* h) { h->StartFlyOut(); });
        break;
    case END_TALLY:
        TallyLevelStatistics(delay);
        break;
    default:
        RunGameFlowCommand(kGameFlowNextLevel, 0);
        break;
    }
}

void RunKill(const CTrigger* trigger, const CTriggerCommand* c, int runX, int runY) {
    float left = static_cast<float>(c->GetParam(PARAM_POS));
    float top = static_cast<float>(c->GetParam(PARAM_POS + 1));
    if (c->GetParam(PARAM_ABSOLUTE) == 0) {
        left += runX;
        top += runY;
    }
    // Slots 2 and 3 are a size here, not a second corner as in RunEnemy.
    const float width = static_cast<float>(c->GetParam(PARAM_POS + 2));
    const float height = static_cast<float>(c->GetParam(PARAM_POS + 3));
    const int mode = c->value;
    for (int l = 0; l < kEnemyListCount; ++l) {
        if (!g_EnemyLists[l])
            continue;
        // The loop reads e->next after Destroy and Damage, so an enemy has to stay allocated and
        // linked while this walk runs.
        for (CEnemy* e = g_EnemyLists[l]->head; e; e = e->next) {
            CEnemyPart* main = e->mainPart;
            // Bonus enemies are spared in every mode, KILL_ALL included.
            if (!main || (e->type && e->type->bonus != 0))
                continue;
            if (main->state != PART_ALIVE && main->state != PART_WRECK)
                continue;
            // Tested before the source enemy and the rectangle, so this mode ignores both and
            // destroys the source enemy too.
            if (mode == KILL_ALL) {
                e->Destroy(nullptr);
                continue;
            }
            if (e == trigger->sourceEnemy)
                continue;
            if (!main->sprite || main->sprite->HitRect(left, top, width, height) < 0)
                continue;
            if (mode == KILL_PLACED) {
                if (e->positionMode == 2) {
                    e->Destroy(nullptr);
                    // Set after Destroy so that PART_GONE is the state that remains; the main part
                    // is fetched and checked again because Destroy ran in between.
                    if (e->mainPart)
                        e->mainPart->state = PART_GONE;
                }
            } else if (mode == KILL_IN_RECT) {
                e->Destroy(nullptr);
            } else if (mode > kDamageKillBase) {
                // A value of 100250 deals 250 damage. Values from 4 to 100000, and those below 1,
                // match no branch and do nothing.
                main->Damage(mode - kDamageKillBase, true);
            }
        }
    }
}

void RunScrollSpeed(const CTriggerCommand* c) {
    g_ScrollSpeedTarget = static_cast<float>(c->value);
    const int accel = c->GetParam(PARAM_SPEED);
    // With a positive acceleration only the target and rate are set here; otherwise the rate is
    // cleared and the new speed applies at once.
    if (accel > 0) {
        g_ScrollAccel = static_cast<float>(accel);
    } else {
        g_ScrollAccel = 0.0f;
        SetScrollSpeed(g_ScrollSpeedTarget);
    }
}

void RunMusicVolume(const CTriggerCommand* c) {
    const int speed = c->GetParam(PARAM_SPEED);
    // A negative speed means no fade: any fade in progress is stopped first so it cannot go on
    // changing the volume set here. The -1 arguments leave the channel's frequency and pan alone.
    if (speed < 0) {
        g_MusicFade.speed = 0;
        BASS_ChannelSetAttributes(g_MusicStream, -1, c->value, -1);
        return;
    }
    int target = c->value;
    if (target < 0)
        target = 0;
    if (target > kMaxMusicVolume)
        target = kMaxMusicVolume;
    g_MusicFade.target = target;
    int volume = 0;
    // The fade starts from the volume the channel really has; if the query fails, the previous
    // fade value remains the start.
    if (BASS_ChannelGetAttributes(g_MusicStream, nullptr, &volume, nullptr))
        g_MusicFade.current = static_cast<float>(volume);
    g_MusicFade.speed = speed;
}

void RunAddMedal(const CTriggerCommand* c) {
    CHero* hero = g_Heroes[0];
    const int medal = c->value;
    if (!hero || medal < 0 || medal >= kHeroMedals)
        return;
    // The item file need not hold all 24 medal types after MEDAL_0.
    const int type = g_MedalTypeIndex + medal;
    // Medal item types follow one another from g_MedalTypeIndex, so with a base of 40 medal 3 is
    // type 43. The check comes before both updates, so a medal without a type changes neither the
    // items nor the count.
    if (g_MedalTypeIndex < 0 || !g_ShopItemTypes || !g_ShopItemTypes->GetAt(type)) {
        Log("ExecuteTrigger - no item type for medal %i", medal);
        return;
    }
    hero->AddItem(type);
    ++hero->medals[medal];
}

} // namespace

int ExecuteTrigger(CTrigger* trigger, int x, int y, int hitPower) {
    if (!trigger)
        return -1;
    // Checked before the counter is raised, so a refused run leaves it untouched; with 16 runs in
    // progress the next one is turned away.
    if (g_TriggerDepth >= kMaxTriggerDepth) {
        ConsolePrint("! Trigger [%s] nested more than %i deep - not run", trigger->name,
                     kMaxTriggerDepth);
        return -1;
    }
    if (g_BloodDisabled && trigger->blood)
        return 0;
    if (!trigger->commands)
        return -1;

    // The destructor lowers the counter on every way out, including the early return for an
    // unknown command. A missed decrement would use up one level of nesting for good.
    struct Depth {
        Depth() { ++g_TriggerDepth; }
        ~Depth() { --g_TriggerDepth; }
    } depth;
    int n = 0;
    // n is both the result and the command's place in the list, by which FirstFind tells two
    // secret commands of one trigger apart.
    for (const CTriggerCommand* c = trigger->commands->head; c; c = c->next, ++n) {
        switch (c->type) {
        case TRIG_ENEMY:
            RunEnemy(trigger, c, n, x, y, hitPower);
            break;
        case TRIG_HERO_WEAPONS: {
            const int enabled = c->GetParam(PARAM_STATE);
            ForEachHero([enabled](CHero* h) { h->controllable = enabled; });
            break;
        }
        case TRIG_HERO_PROPELLER: {
            const int value = c->value;
            ForEachHero([value](CHero* h) { h->SetPropeller(value); });
            break;
        }
        case TRIG_HERO_CONTROL:
            g_HeroControl = c->value;
            break;
        case TRIG_HERO_VISIBILITY:
            g_HeroVisibility = c->value;
            break;
        case TRIG_AUTOPILOT: {
            CPath* path = g_Paths ? g_Paths->GetAt(c->value) : nullptr;
            // The reader presets this slot to 200 for an autopilot command, so a missing speed
            // line still gives a speed.
            const float speed = static_cast<float>(c->GetParam(PARAM_SPEED));
            ForEachHero([path, speed](CHero* h) { h->SetAutopilotPath(path, speed); });
            break;
        }
        case TRIG_TEXT:
            RunText(c);
            break;
        case TRIG_PARTICLE:
            RunParticle(trigger, c, n, x, y);
            break;
        case TRIG_END_LEVEL:
            RunEndLevel(c);
            break;
        case TRIG_KILL:
            RunKill(trigger, c, x, y);
            break;
        case TRIG_SCROLL_SPEED:
            RunScrollSpeed(c);
            break;
        case TRIG_MOVIE_BAR:
            g_MovieBarState = c->value;
            break;
        case TRIG_MUSIC_VOLUME:
            RunMusicVolume(c);
            break;
        case TRIG_MUSIC:
            MusicPlay(c->name, true);
            break;
        case TRIG_FIELD_DELAY:
            if (CParticleField* field =
                    g_ParticleFields ? g_ParticleFields->GetAt(c->value) : nullptr)
                field->SetDelay(c->GetParam(PARAM_TIMER), c->GetParam(PARAM_SPEED));
            break;
        case TRIG_SECRET: {
            // A repeated find only leaves the switch: the remaining commands still run and this
            // one still counts in the result.
            if (!FirstFind(trigger, n, x, y))
                break;
            // Found secrets never pass the number the level has.
            const long long found = static_cast<long long>(g_LevelStats[kStatSecrets]) + c->value;
            // With 4 secrets found, a value of 3 and 5 in the level, the sum 7 is cut to 5; a
            // negative value cannot take the count below 0. The sum is made in long long so it
            // cannot overflow before the cut.
            g_LevelStats[kStatSecrets] =
                static_cast<int>(std::max(0LL, std::min<long long>(found, g_SecretCount)));
            break;
        }
        case TRIG_SLOW_TIME:
            // Replaces the time left from an earlier slow-time command instead of adding to it.
            g_SlowTimeMs = c->value;
            g_SlowTimeState = 1;
            break;
        case TRIG_ADD_MEDAL:
            RunAddMedal(c);
            break;
        default:
            // Commands before the unknown one keep their effects; nothing is rolled back.
            LogError("ExecuteTrigger - unknown command type(%i) #%i", c->type, n);
            return -1;
        }
    }
    return n;
}

void ForgetFoundSecrets() {
    g_FoundSecretCount = 0;
}

CTrigger* ExecuteTriggerByIndex(int index, int x, int y, int hitPower, CEnemy* sourceEnemy) {
    CTrigger* trigger = g_Triggers ? g_Triggers->GetAt(index) : nullptr;
    if (!trigger) {
        ConsolePrint("!Execution of trigger #%i failed", index);
        return nullptr;
    }
    // The trigger object is shared by all its runs, so a nested run for another enemy must put the
    // outer run's source back, or the outer kill commands would spare the wrong enemy.
    CEnemy* saved = trigger->sourceEnemy;
    trigger->sourceEnemy = sourceEnemy;
    // With a source enemy, secrets are keyed by its serial; without one the origin already in
    // force is kept. The object has to live through the ExecuteTrigger call below.
    const TriggerOriginScope origin(sourceEnemy ? kTriggerOriginEnemy | sourceEnemy->serial
                                                : g_TriggerOrigin);
    // The result is dropped, so the caller gets the trigger back even when the run was refused or
    // stopped early.
    ExecuteTrigger(trigger, x, y, hitPower);
    trigger->sourceEnemy = saved;
    return trigger;
}

int ExecuteTriggerAtIndex(int index, int x, int y, int hitPower) {
    CTrigger* trigger = g_Triggers ? g_Triggers->GetAt(index) : nullptr;
    if (!trigger) {
        ConsolePrint("!Execution of trigger #%i failed", index);
        return -1;
    }
    // Neither source enemy nor origin is changed, so a call made during another run keeps that
    // run's origin for its secrets.
    return ExecuteTrigger(trigger, x, y, hitPower);
}
