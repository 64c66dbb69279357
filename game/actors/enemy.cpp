/*
 * Creates, moves, destroys and frees the enemies held in g_EnemyLists. SpawnEnemy builds an enemy
 * from its type through Init and CreateParts; SetPath and SetBehavior then give it a route and a
 * script. During an update, Move steers the main part's sprite from node to node and raises events
 * through FireEvent, and the commands run by an event may replace the parts or end the path. Code
 * that raises an event therefore reads mainPart and node again afterwards, and replaced parts wait
 * in retiredParts until the update is over. Clearing active is how an enemy leaves the game:
 * UpdateEnemyList then removes it.
 */
#include "game/actors/enemy.h"
#include "game/actors/enemy_index.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "engine/bitmap_font.h"
#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/behavior.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/emitter.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/actors/path.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/weapon.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"

CPZList<CEnemy>* g_EnemyLists[kEnemyListCount] = {nullptr, nullptr, nullptr};

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr int kBountyDevice = 18;
constexpr int kBountyMedalStep = 9;

// Colours of the debug path's markers (0xAABBGGRR): the nodes ahead, their
// numbers, the target, the main part and the limit rectangle.
constexpr uint32_t kPathNodeColour = 0xffffc864u;
constexpr uint32_t kPathLabelColour = 0xff003232u;
constexpr uint32_t kPathTargetColour = 0xff0000ffu;
constexpr uint32_t kPathMainPartColour = 0xff00ffffu;
constexpr uint32_t kPathLimitColour = 0x96788cffu;

// Puts a new item of the type into the hero's cargo, making the item list on first use. The item
// belongs to this function until it is added, so it is deleted when the type cannot be set.
void GiveItem(CHero* hero, int itemType) {
    if (!hero || itemType < 0 || !g_ShopItemTypes)
        return;
    CShopItem* item = new CShopItem();
    if (item->SetType(g_ShopItemTypes->GetAt(itemType)) < 0) {
        delete item;
        return;
    }
    item->state = ITEM_STATE_CARGO;
    if (!hero->items)
        hero->items = new CPZList<CShopItem>();
    hero->items->Add(item, true);
}

} // namespace

// The scaled offset is cut to whole pixels before it is added: a hot spot of 15 at scale 0.5 adds
// 7, not 7.5.
float EnemyHotSpotX(const CPZSpriteObject* object) {
    return object->x + static_cast<int>(object->hotX * object->scaleX);
}

float EnemyHotSpotY(const CPZSpriteObject* object) {
    return object->y + static_cast<int>(object->hotY * object->scaleY);
}

// Traces are limited to bosses and to a debug level above 1, so ordinary enemies do not flood the
// console.
bool EnemyTracesOn(const CEnemy* enemy) {
    return g_ConsoleHooks.exists() && g_DebugFlags.debuger > 1 && enemy && enemy->type &&
           enemy->type->enemyClass == kEnemyClassBoss;
}

void EnemyConsoleLine(const char* format, ...) {
    if (!g_ConsoleHooks.exists())
        return;
    // Longer text is cut at 255 characters by vsnprintf. The finished line is printed through "%s"
    // so that a percent sign in it is not taken as a format.
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    ConsolePrint("%s", line);
}

CHero* EnemyHero0() {
    return g_Heroes[0];
}

// A device counts as held only when its count is exactly 1. The level is written only on success,
// so the caller has to set its own default; a null level pointer is allowed.
bool HeroHoldsDevice(const CHero* hero, int device, int* level) {
    if (!hero || device < 0 || device >= kEnemyHeroDevices)
        return false;
    const CShopItem* item = hero->devices[device];
    if (!item || item->count != 1)
        return false;
    if (level)
        *level = item->level;
    return true;
}

const char* EnemyTypeName(const CEnemy* enemy) {
    return enemy && enemy->type ? enemy->type->name : "";
}

const char* EnemyBehaviorName(const CEnemy* enemy) {
    return enemy && enemy->behavior ? enemy->behavior->name : "<none>";
}

// The value -1 in the limits stands for no limit. The type starts as null, so the first
// CreateParts call cannot mistake its type for the present one.
CEnemy::CEnemy()
    : type(nullptr), emitors{}, mainPart(nullptr), parts(nullptr), speed(0.0f), targetSpeed(0.0f),
      acceleration(0.0f), limitLeft(-1), limitTop(-1), limitRight(-1), limitBottom(-1),
      hitResume(0), timerResume(0), totalTimerResume(0), flags(0), destroyed(0), randomPeriod(0.0f),
      randomRange(0), positionMode(0), heroOffsetX(0.0f), heroOffsetY(0.0f), anchorX(0.0f),
      anchorY(0.0f), ramTimer(0.0f), timer(0.0f), totalTimer(0.0f),
      remconSlide(g_Screen ? static_cast<float>(g_Screen->width) : 800.0f), remconValue(-666.0f),
      remconCount(-666.0f), remconText(-1), timerOn(1), nodeTimer(99999.0f), limitMode(0),
      explosionLayer(1), homing(0), wreckPower(0),
      bounty(0), cycleMin{-1, -1, -1, -1, -1}, cycleMax{-1, -1, -1, -1, -1},
      cycleTimer{-1.0f, -1.0f, -1.0f, -1.0f, -1.0f}, cycleCount{}, hitSide(0),
      shotLevelCollision(1), shotHitsEnemies(0), behaviorChanged(0), killCounted(0), active(0),
      partsRebuilt(0), randomTimer(0.0f), pathRotation(0.0f), hideOffset(0), nodesPassed(0),
      nodeCounter(-1), pathScaleX(1.0f), pathScaleY(1.0f), huntTarget(nullptr), path(nullptr),
      behavior(nullptr), desiredHeading(0.0f), heading(0.0f), turnRate(0.0f), targetX(0.0f),
      targetY(0.0f), heroRelation(0), node(nullptr) {}

CEnemy::~CEnemy() {
    if (parts) {
        parts->DeleteAll();
        delete parts;
    }
    // Parts replaced since the last update are no longer in the parts array and have to be freed
    // separately.
    FreeRetiredParts();
    for (CEmitor*& e : emitors) {
        delete e;
        e = nullptr;
    }
}

void CEnemy::FreeRetiredParts() {
    for (CEnemyPart* p : retiredParts)
        delete p;
    retiredParts.clear();
}

CEnemyPart* CEnemy::GetPart(int n) const {
    return parts ? parts->GetAt(n) : nullptr;
}

// Compares addresses and never reads the part, so it can also be asked about a part that
// CreateParts has already replaced.
bool CEnemy::HasPart(const CEnemyPart* part) const {
    if (!parts || !part)
        return false;
    for (int i = 0; i < parts->count; ++i)
        if (parts->items[i] == part)
            return true;
    return false;
}

int CEnemy::Init(CEnemyType* newType) {
    // The parts come first: this call sets type and mainPart, which the lines below depend on. On
    // failure SpawnEnemy deletes the enemy.
    if (CreateParts(newType, false) < 0)
        return PZ_FAIL;
    hitResume = 0;
    SetPositionMode(type->ground);
    active = 1;
    targetX = targetY = 0.0f;
    heading = type->pathAngle;
    turnRate = type->pathTurnRate;
    acceleration = 0.0f;
    speed = targetSpeed = 100.0f;
    wreckPower = type->wreckPower;
    // The class is used as an array index, so values outside the counter table are left uncounted.
    if (type->weaponBlocker >= 0 && type->weaponBlocker < kEnemyBlockerClasses)
        ++g_WeaponBlockerCounts[type->weaponBlocker];
    return 0;
}

// Builds the parts and emitters of a type, for a new enemy or to turn a living one into another
// type. Asking for the present type succeeds without any change. With keepPlace the new main part
// takes over the position, speed, gravity and hit points of the old one. On failure the enemy
// already has the new type and may have only some of its parts.
int CEnemy::CreateParts(CEnemyType* newType, bool keepPlace) {
    if (!newType)
        return PZ_FAIL;
    if (newType == type)
        return 0;
    type = newType;

    bool kept = false;
    float keptX = 0, keptY = 0, keptVx = 0, keptVy = 0;
    int keptGravity = 0, keptHp = 0;
    // The values are copied now because mainPart is cleared before the new parts are made.
    if (keepPlace && mainPart && mainPart->sprite) {
        const CPZSpriteObject* s = mainPart->sprite;
        keptX = s->x;
        keptY = s->y;
        keptVx = s->vx;
        keptVy = s->vy;
        keptGravity = s->gravity;
        keptHp = mainPart->hp;
        kept = true;
    }

    // The old parts may still be in use by the code that raised the running
    // event; they are deleted after the enemy's update.
    if (parts) {
        for (int i = 0; i < parts->count; ++i)
            if (parts->items[i])
                retiredParts.push_back(parts->items[i]);
        delete parts;
    }
    parts = new CPZArray<CEnemyPart>();
    // Cleared so that the check after the loop tells whether the new type itself supplied a main
    // part.
    mainPart = nullptr;

    const int count = type->parts ? type->parts->count : 0;
    for (int n = 0; n < count; ++n)
        if (!AddPart(n))
            return PZ_FAIL;
    // Nothing can be moved without a main part, so the enemy is also marked for removal from its
    // list.
    if (!mainPart) {
        active = 0;
        return -1;
    }

    for (int i = 0; i < kEnemyEmitorSlots; ++i) {
        delete emitors[i];
        emitors[i] = nullptr;
        const CEmitorRef* mount = type->emitors[i];
        if (!mount || mount->emitorType < 0 || !g_EmitorTypes)
            continue;
        CEmitorType* emitorType = g_EmitorTypes->GetAt(mount->emitorType);
        if (!emitorType)
            continue;
        CEmitor* e = new CEmitor();
        // Init resets the rectangle and the layer, so the values of the mount must be set after
        // it.
        e->Init(emitorType);
        e->layer = mount->layer;
        e->x = mount->x;
        e->y = mount->y;
        e->w = mount->w;
        e->h = mount->h;
        emitors[i] = e;
    }

    const CPZSprite* sheet = mainPart->sprite ? mainPart->sprite->sheet : nullptr;
    // One frame width to the left: a sheet with frames 64 wide gives -64, and a missing sheet
    // gives 0.
    hideOffset = -(sheet ? sheet->frameW : 0);

    if (kept && mainPart->sprite) {
        CPZSpriteObject* s = mainPart->sprite;
        s->x = keptX;
        s->y = keptY;
        s->vx = keptVx;
        s->vy = keptVy;
        s->gravity = keptGravity;
        // The new type's starting hit points are overwritten, so a damaged enemy does not heal by
        // changing its type.
        mainPart->hp = keptHp;
    }

    pathRotation = type->pathRotation;
    flags = type->collision;
    partsRebuilt = 1;
    heroRelation = 666;
    return 0;
}

CEnemyPart* CEnemy::AddPart(int n) {
    CEnemyPartType* partType = type && type->parts ? type->parts->GetAt(n) : nullptr;
    if (!partType)
        return nullptr;
    if (!parts)
        parts = new CPZArray<CEnemyPart>();
    CEnemyPart* part = new CEnemyPart(this);
    part->Init(partType);
    // Stored at the index of its part type, so that GetPart(n) matches entry n of the type's part
    // list. When several part types are marked main, the last one wins.
    if (!parts->SetAt(n, part)) {
        delete part;
        return nullptr;
    }
    if (partType->main)
        mainPart = part;
    return part;
}

// Places the enemy on the screen and makes that place its target as well. The fraction of the main
// layer's scroll is added to x: at scroll 120.75, x = 100 becomes 100.75.
void CEnemy::SetPosition(float x, float y) {
    float phase = 0.0f;
    if (g_MainLayer)
        phase = g_MainLayer->scrollX - std::trunc(g_MainLayer->scrollX);
    const float sx = x + phase;
    targetX = sx;
    targetY = y;
    if (mainPart && mainPart->sprite) {
        mainPart->sprite->x = sx;
        mainPart->sprite->y = y;
        // The sprite has moved outside the update loop, so its index entry must be refreshed here.
        g_EnemyIndex.Refresh(this);
    }
    nodesPassed = 0;
    totalTimerResume = -1;
    // The anchor is the place in level coordinates, in whole pixels: x 100.75 at level position
    // 120.75 gives 100 + 120.75, cut to 220.
    anchorX = static_cast<float>(static_cast<int>(static_cast<int>(sx) + g_LevelX));
    anchorY = static_cast<float>(static_cast<int>(static_cast<int>(y) + g_LevelY));
}

void CEnemy::SetPositionMode(int mode) {
    CPZSpriteObject* s = mainPart ? mainPart->sprite : nullptr;
    // On a change from mode 2 to mode 0 the node's offset is counted again from where the sprite
    // is now. The test needs the old mode, so it must come before the assignment.
    if (mode == 0 && positionMode == 2 && node && s) {
        targetX = node->x * pathScaleX + s->x;
        targetY = node->y * pathScaleY + s->y;
    }
    positionMode = mode;
    if (mode != 0 && s) {
        anchorX = std::trunc(g_LevelX) + s->x;
        anchorY = s->y + g_LevelY;
    }
}

// Switches the script and starts it. The timers and the node counter are reset before the events
// fire, so that commands run by on_init act on a fresh state and are not overwritten.
void CEnemy::SetBehavior(CBehavior* newBehavior) {
    if (EnemyTracesOn(this))
        EnemyConsoleLine("@ behavior = %s in [Enemy = %s]",
                         newBehavior ? newBehavior->name : "<none>", EnemyTypeName(this));
    behavior = newBehavior;
    timer = 0.0f;
    nodeCounter = -1;
    timerResume = -1;
    heroRelation = 666;
    for (float& t : cycleTimer)
        t = -1.0f;
    FireEvent(BEH_EV_ON_INIT, -1, 0);
    // The script learns the present globals right after on_init. This relies on the event numbers
    // for the globals following each other from BEH_EV_IF_GLOBAL. Each value is read just before
    // its event, so a change made by an earlier one is seen.
    for (int g = 0; g < kScriptGlobalCount; ++g)
        FireEvent(BEH_EV_IF_GLOBAL + g, g_ScriptGlobals[g], 0);
}

// Kills the parts on each call, apart from the one given, but hands out the rewards only once,
// guarded by destroyed.
void CEnemy::Destroy(CEnemyPart* except) {
    if (parts) {
        for (int i = 0; i < parts->count; ++i) {
            CEnemyPart* p = parts->items[i];
            if (p && p != except)
                p->Kill(true);
        }
    }
    if (destroyed) {
        ramTimer = 0.0f;
        return;
    }
    destroyed = 1;

    CHero* hero = EnemyHero0();
    if (hero && type) {
        // The bounty needs the hero's bounty device and a valid item type. A medal is added when
        // the total reaches a multiple of 9, such as 9 or 18.
        if (HeroHoldsDevice(hero, kBountyDevice, nullptr) && type->bountyItem >= 0 &&
            g_ShopItemTypes && g_ShopItemTypes->GetAt(type->bountyItem)) {
            GiveItem(hero, type->bountyItem);
            ++hero->totals[3];
            if (hero->totals[3] % kBountyMedalStep == 0)
                ++hero->level_medals[2];
        }
        if (type->destroyItems && type->destroyItems->count > 0) {
            // One entry is drawn at random, so an item listed twice is twice as likely.
            const int pick = type->destroyItems->data[rand() % type->destroyItems->count];
            GiveItem(hero, pick);
        }
        if (type->enemyClass == kEnemyClassBoss)
            hero->level_medals[1] = 1;
    }
    ramTimer = 0.0f;
}

void CEnemy::FlashParts() {
    if (!parts)
        return;
    for (int i = 0; i < parts->count; ++i) {
        CEnemyPart* p = parts->items[i];
        // Only living parts whose sprite has registered a collision light up.
        if (p && p->state == PART_ALIVE && p->sprite && p->sprite->collCount > 0)
            p->flash = 1.0f;
    }
}

// Creates an enemy of the type and adds it to one of the lists. Type and list are checked before
// anything is created, so a null result leaves the lists and the spawn statistics unchanged.
CEnemy* SpawnEnemy(int typeIndex, bool atTail, int list) {
    CEnemyType* t = g_EnemyTypes ? g_EnemyTypes->GetAt(typeIndex) : nullptr;
    if (!t) {
        LogError("Unable to add undefined enemy type #%i", typeIndex);
        return nullptr;
    }
    if (list < 0 || list >= kEnemyListCount || !g_EnemyLists[list]) {
        LogError("Unable to add enemy to undefined list #%i", list);
        return nullptr;
    }
    CEnemy* e = new CEnemy();
    if (e->Init(t) < 0) {
        delete e;
        return nullptr;
    }
    if (list == 2)
        e->explosionLayer = 3;
    static uint32_t s_lastSerial = 0;
    // The counter is raised first, so the first enemy gets serial 1 and a serial of 0 can be told
    // apart from it.
    e->serial = ++s_lastSerial;
    g_EnemyLists[list]->Add(e, atTail);
    // Bodies are tested first: a body of the ground class counts as a body and not as a ground
    // enemy.
    if (t->body == 1)
        ++g_LevelStats[kStatBodiesSpawned];
    else if (t->enemyClass == kEnemyClassGround)
        ++g_LevelStats[kStatGroundSpawned];
    else if (t->enemyClass == kEnemyClassAir)
        ++g_LevelStats[kStatAirSpawned];
    return e;
}

void UpdateEnemyList(CPZList<CEnemy>* list) {
    if (!list)
        return;
    const CPZQuadBatchScope batch;
    CEnemy* e = list->head;
    while (e) {
        e->Update();
        // Code that raised an event during Update may still have been using the replaced parts; by
        // now that call has returned.
        e->FreeRetiredParts();
        if (!e->active || !e->mainPart) {
            // The index lets go of the enemy before the list does, so that it does not keep a
            // pointer to a removed enemy.
            g_EnemyIndex.Forget(e);
            list->Remove(e, true);
            g_EnemyIndex.AcceptListChange();
        } else {
            g_EnemyIndex.Refresh(e);
            // The next pointer is read only after Update, so an enemy added at the tail of this
            // list during the pass is updated in the same pass.
            e = e->next;
        }
    }
}

// The enemies go before the type and behaviour tables because they hold pointers into both. The
// loop variable is a reference, so the global list pointers really become null.
void FreeEnemyData() {
    for (CPZList<CEnemy>*& list : g_EnemyLists) {
        if (!list)
            continue;
        list->Clear(true);
        delete list;
        list = nullptr;
    }
    DeleteTable(g_EnemyTypes);
    DeleteTable(g_Behaviors);
}

// A null path ends the enemy. A path without nodes leaves node null, and the enemy is then
// deactivated by NextNode once nodeTimer runs out. The node counters are not reset here.
void CEnemy::SetPath(CPath* newPath) {
    if (!newPath) {
        active = 0;
        return;
    }
    path = newPath;
    node = path->nodes ? path->nodes->head : nullptr;
    if (node) {
        SetNodeTarget(node);
        nodeTimer = node->time;
    }
    if (EnemyTracesOn(this))
        EnemyConsoleLine("@ set_path = %s (scale: %.2f, %.2f) in [behavior = %s] [Enemy = %s]",
                         path->name, pathScaleX, pathScaleY, EnemyBehaviorName(this),
                         EnemyTypeName(this));
}

// Turns a node into a target point on the screen, measured from where the sprite is at the moment
// of the call.
void CEnemy::SetNodeTarget(CNode* target) {
    if (!target)
        return;
    CPZSpriteObject* s = mainPart ? mainPart->sprite : nullptr;
    const float x = s ? s->x : 0.0f, y = s ? s->y : 0.0f;
    CHero* hero = EnemyHero0();
    switch (target->kind) {
    case NODE_ABSOLUTE:
    case NODE_ABSOLUTE_DIRECT:
        // An absolute node has x in screen and y in level coordinates: y = 900 at level position
        // 400 gives a target of 500.
        targetX = static_cast<float>(target->x);
        targetY = target->y - g_LevelY;
        break;
    case NODE_HERO_POS:
        if (hero) {
            targetX = EnemyHotSpotX(hero);
            targetY = EnemyHotSpotY(hero);
        } else {
            targetX = x;
            targetY = y;
        }
        break;
    case NODE_HERO_HUNT:
    case NODE_HERO_HUNT_X:
    case NODE_HERO_HUNT_Y:
        // The point 16 pixels up and left is only a starting value. UpdateHuntTarget replaces it
        // on a later Move, on one axis alone for the X and Y kinds.
        huntTarget = hero;
        targetX = x - 16.0f;
        targetY = y - 16.0f;
        break;
    default:
        // A negative path scale mirrors the route: from x = 200, an offset of 50 at scale -1 leads
        // to 150.
        targetX = x + target->x * pathScaleX;
        targetY = y + target->y * pathScaleY;
        break;
    }
}

// Moves on to the following node, or deactivates the enemy at the end of the path. Pass true only
// when the sprite has reached its target, since it is then set exactly onto it.
void CEnemy::NextNode(bool arrived) {
    if (!node) {
        active = 0;
        return;
    }
    CNode* following = node->next;
    if (!following) {
        if (EnemyTracesOn(this))
            EnemyConsoleLine("@ END of PATH %s, node_timer = %.2f, in [Enemy = %s]",
                             path ? path->name : "", nodeTimer, EnemyTypeName(this));
        active = 0;
        ++nodesPassed;
        ++nodeCounter;
        return;
    }
    if (following->kind == NODE_LOOP) {
        // A loop node is only a marker: the path goes on at its first node and the loop node never
        // becomes the current one. Both counters stand at 1 after this step.
        following = path && path->nodes ? path->nodes->head : nullptr;
        nodesPassed = nodeCounter = 0;
    }
    // The snap must come before SetNodeTarget. Relative offsets are measured from the sprite, so
    // small misses would otherwise add up along the path. After a timeout the next offset starts
    // from wherever the sprite is.
    if (arrived && mainPart && mainPart->sprite) {
        mainPart->sprite->x = targetX;
        mainPart->sprite->y = targetY;
    }
    // Cleared first, because SetNodeTarget sets it again when the new node is a hunt.
    huntTarget = nullptr;
    SetNodeTarget(following);
    node = following;
    nodeTimer = following->time;
    ++nodesPassed;
    ++nodeCounter;
}

// A negative acceleration sets the speed at once. Otherwise the sign is chosen to lead toward the
// new speed: from 100 to 60 at 20, acceleration becomes -20 and the change takes two seconds. An
// acceleration of 0 leaves the present speed as it is.
void CEnemy::SetSpeed(float newSpeed, float newAcceleration) {
    if (newAcceleration < 0.0f) {
        speed = newSpeed;
        acceleration = 0.0f;
    } else if (speed < newSpeed) {
        acceleration = newAcceleration;
    } else if (speed > newSpeed) {
        acceleration = -newAcceleration;
    } else {
        acceleration = 0.0f;
    }
    targetSpeed = newSpeed;
}

// The limits are compared with the sprite's screen x, and the left one wins if both apply. The
// event may replace the parts, so the caller must not go on using its sprite pointer.
void CEnemy::HoldToSideLimits(CPZSpriteObject* s) {
    if (limitLeft != -1 && limitLeft >= s->x) {
        s->x = static_cast<float>(limitLeft);
        FireEvent(BEH_EV_ON_LIMIT_LEFT, 0, 0);
    } else if (limitRight != -1 && limitRight <= s->x) {
        s->x = static_cast<float>(limitRight);
        FireEvent(BEH_EV_ON_LIMIT_RIGHT, 0, 0);
    }
}

// One frame of steering: the speed and the target are updated first, then the node is changed if
// its time is up or its target is reached, and last the heading is turned into the sprite's
// velocity. A sprite with gravity skips all this and goes through Fall.
void CEnemy::Move() {
    if (!mainPart || !mainPart->sprite)
        return;
    if (mainPart->sprite->gravity != 0) {
        Fall();
        return;
    }
    ApproachTargetSpeed();
    UpdateHuntTarget();
    const float dt = FrameTime();
    nodeTimer -= dt;
    if (nodeTimer <= 0.0f) {
        // On a timeout the event comes before the step, so it carries the counter of the node
        // being left. On arrival further down the step comes first and the event carries the
        // raised counter.
        FireEvent(BEH_EV_ON_NODE, nodeCounter, 0);
        NextNode(false);
    }
    CPZSpriteObject* s = nullptr;
    // The event may have ended the path or replaced the parts, so node and sprite are read anew.
    if (!node || !mainPart || !(s = mainPart->sprite))
        return;

    // One frame's travel plus a pixel, so that a fast enemy cannot jump over its target unnoticed:
    // at speed 100 and 0.02 seconds it is 3 pixels.
    const float tolerance = dt * speed + 1.0f;
    auto within = [&](float x, float y) {
        return targetX - tolerance <= x && x <= targetX + tolerance && targetY - tolerance <= y &&
               y <= targetY + tolerance;
    };
    // The test relies on the order of the node kinds: one placed between NODE_RELATIVE and
    // NODE_HERO_POS also ends on arrival, while the hunt kinds end by time alone.
    if (node->kind >= NODE_RELATIVE && node->kind <= NODE_HERO_POS && within(s->x, s->y)) {
        NextNode(true);
        FireEvent(BEH_EV_ON_NODE, nodeCounter, 0);
        if (!node || !mainPart || !(s = mainPart->sprite))
            return;
    }
    if (node->kind == NODE_HERO_HUNT && within(s->x, s->y)) {
        CHero* hero = EnemyHero0();
        // On a hero standing still the hunter stops dead. Without the early return the lines below
        // would give it speed again and make it jitter around the target.
        if (hero && hero->vx == 0.0f && hero->vy == 0.0f) {
            s->x = targetX;
            s->y = targetY;
            s->vx = s->vy = 0.0f;
            return;
        }
    }
    // Headings run from 0 to two pi, with 0 pointing left, pi right and half pi down. For a target
    // straight to the right atan2 gives 0, the heading is pi, and -cos(pi) makes vx positive.
    desiredHeading = kPi - std::atan2(targetY - s->y, targetX - s->x);
    const int kind = node->kind;
    // A negative turn rate means no limit on turning; the direct node kinds ignore the rate and
    // head straight for the target.
    if (turnRate >= 0.0f && kind != NODE_DIRECT && kind != NODE_ABSOLUTE_DIRECT)
        TurnTowardDesiredHeading(turnRate * dt);
    else
        heading = desiredHeading;
    s->vx = kind == NODE_HERO_HUNT_Y ? 0.0f : -std::cos(heading) * speed;
    s->vy = kind == NODE_HERO_HUNT_X ? 0.0f : std::sin(heading) * speed;
}

// A falling enemy: held to the side limits, gone below the screen (a body),
// landed on the top or bottom limit.
void CEnemy::Fall() {
    CPZSpriteObject* s = mainPart->sprite;
    // While falling, the heading follows the velocity, and 0 means straight down here, unlike in
    // Move.
    if (pathRotation != 0.0f)
        heading = std::atan2(s->vx, s->vy);
    HoldToSideLimits(s);
    // HoldToSideLimits may have fired an event that replaced the parts.
    if (!mainPart || !(s = mainPart->sprite))
        return;
    const float screenH = g_Screen ? static_cast<float>(g_Screen->height) : 600.0f;
    if (type && type->body == 1 && s->y > screenH + 50.0f) {
        active = 0;
        return;
    }
    // The limit is in level coordinates: 500 at level position 420 puts the sprite at y = 80. With
    // gravity back at 0, the next Move steers along the path again.
    if (limitTop >= 0 && limitTop >= s->y + g_LevelY) {
        s->y = limitTop - g_LevelY;
        s->gravity = 0;
        s->vy = 0.0f;
        return;
    }
    if (limitBottom >= 0 && s->y + g_LevelY >= limitBottom) {
        s->y = limitBottom - g_LevelY;
        s->gravity = 0;
        s->vy = 0.0f;
    }
}

// The speed changes by the acceleration until it reaches the target speed.
void CEnemy::ApproachTargetSpeed() {
    const float dt = FrameTime();
    if (acceleration > 0.0f) {
        speed += acceleration * dt;
        // The speed is held at the target so that it does not overshoot, and acceleration returns
        // to 0 to end the change.
        if (speed >= targetSpeed) {
            speed = targetSpeed;
            acceleration = 0.0f;
        }
    } else if (acceleration < 0.0f) {
        speed += acceleration * dt;
        if (speed <= targetSpeed) {
            speed = targetSpeed;
            acceleration = 0.0f;
        }
    }
}

// The heading turns by step the short way round toward the desired one.
void CEnemy::TurnTowardDesiredHeading(float step) {
    // A difference of more than pi means that the way through zero is shorter. From 0.2 toward 6.0
    // the heading falls, wraps to just below two pi, and then comes down to 6.0 in the ordinary
    // branch, which stops it there.
    if (heading < desiredHeading) {
        if (desiredHeading - heading <= kPi) {
            heading += step;
            if (heading > desiredHeading)
                heading = desiredHeading;
        } else {
            heading -= step;
            if (heading < 0.0f)
                heading += kTwoPi;
        }
    } else if (heading > desiredHeading) {
        if (heading - desiredHeading <= kPi) {
            heading -= step;
            if (heading < desiredHeading)
                heading = desiredHeading;
        } else {
            heading += step;
            if (heading > kTwoPi)
                heading -= kTwoPi;
        }
    }
}

void CEnemy::UpdateHuntTarget() {
    CPZSpriteObject* s = mainPart ? mainPart->sprite : nullptr;
    if (!s)
        return;
    // Homing takes the place of hunting and of the limits below. When no enemy is found, the last
    // target stays.
    if (homing != 0) {
        CEnemy* nearest = FindNearestEnemy(EnemyHotSpotX(s), EnemyHotSpotY(s), this, homing);
        if (nearest) {
            targetX = EnemyHotSpotX(nearest->mainPart->sprite);
            targetY = EnemyHotSpotY(nearest->mainPart->sprite);
        }
        return;
    }
    if (huntTarget && node) {
        const CHero* hero = huntTarget;
        // The enemy's own hot spot offset is taken off because Move compares the sprite's x and y:
        // with the hero's hot spot at 400 and an own offset of 32, the target is 368 plus the
        // type's hunt offset.
        if (node->kind == NODE_HERO_HUNT || node->kind == NODE_HERO_HUNT_X)
            targetX = EnemyHotSpotX(hero) - s->hotX * s->scaleX + (type ? type->huntOffsetX : 0);
        if (node->kind == NODE_HERO_HUNT || node->kind == NODE_HERO_HUNT_Y)
            targetY = EnemyHotSpotY(hero) - s->hotY * s->scaleY + (type ? type->huntOffsetY : 0);
    }
    // Mode 2 reads the side limits as screen positions, mode 1 as level positions: a limit of 1000
    // at level position 700 holds the target at 300. Other modes leave x free.
    if (limitMode == 2) {
        if (limitLeft != -1 && limitLeft >= targetX)
            targetX = static_cast<float>(limitLeft);
        else if (limitRight != -1 && limitRight <= targetX)
            targetX = static_cast<float>(limitRight);
    } else if (limitMode == 1) {
        if (limitLeft != -1 && limitLeft >= targetX + g_LevelX)
            targetX = limitLeft - g_LevelX;
        else if (limitRight != -1 && limitRight <= targetX + g_LevelX)
            targetX = limitRight - g_LevelX;
    }
    // The top and bottom limits are level positions in all modes, and a negative value switches
    // them off.
    if (limitTop >= 0 && limitTop >= targetY + g_LevelY)
        targetY = limitTop - g_LevelY;
    else if (limitBottom >= 0 && limitBottom <= targetY + g_LevelY)
        targetY = limitBottom - g_LevelY;
}

// Finds the enemy closest to the point among those that player shots can hit and whose main part
// is alive and on screen. Modes other than 0 and 1 find nothing.
CEnemy* FindNearestEnemy(float x, float y, CEnemy* exclude, int mode) {
    if (mode != 0 && mode != 1)
        return nullptr;
    CEnemy* best = nullptr;
    float bestDistance = 99999.0f;
    for (CPZList<CEnemy>* list : g_EnemyLists) {
        if (!list)
            continue;
        for (CEnemy* e = list->head; e; e = e->next) {
            if (e == exclude || !(e->flags & ENEMY_PLAYER_SHOTS) || !e->type || e->type->body == 2)
                continue;
            CEnemyPart* main = e->mainPart;
            if (!main || main->state != PART_ALIVE || !main->sprite)
                continue;
            if (mode == 1) {
                // Mode 1 skips weak enemies, judged by the type's hit points without the level
                // factor. At factor 2, 30 points count as 15 and pass, while 20 count as 10 and do
                // not. A factor of 0 is read as 1 to avoid the division.
                const float factor = g_EnemyHpFactor != 0.0f ? g_EnemyHpFactor : 1.0f;
                if (!main->type || main->type->hp / factor <= 10.0f)
                    continue;
            }
            const CPZSpriteObject* s = main->sprite;
            const int w = s->sheet ? s->sheet->frameW : 0, h = s->sheet ? s->sheet->frameH : 0;
            // A sprite partly over the left or top edge still counts as on screen. The area is a
            // fixed 800 by 600, whatever the real screen size.
            if (s->x < -w || s->x >= 800.0f || s->y < -h || s->y >= 600.0f)
                continue;
            const float d = s->GetDistanceTo(x, y);
            // With equal distances the enemy met first in list order is kept.
            if (d < bestDistance) {
                bestDistance = d;
                best = e;
            }
        }
    }
    return best;
}

void CEnemy::DrawDebugPath() {
    if (!mainPart || !mainPart->sprite)
        return;
    CPZTexture* picture = g_ConsoleHooks.picture();
    CPZBitmapFont* font = g_Fonts[kFontSmall];
    char label[16];
    // The marker picture and the font are both optional, and whichever is missing is left out.
    auto mark = [&](int px, int py, uint32_t colour, const char* text) {
        if (picture)
            picture->BltAt(px, py, nullptr, colour, 0);
        if (font)
            font->Print(px + 5, py + 4, text, kPathLabelColour, 0);
    };
    // Each node's offset as the file gives it, from the target point on.
    int px = static_cast<int>(targetX), py = static_cast<int>(targetY);
    int drawn = 0;
    for (CNode* n = node; n; n = n->next) {
        snprintf(label, sizeof label, "%i", drawn++);
        mark(px, py, kPathNodeColour, label);
        if (n->next) {
            px += n->next->x;
            py += n->next->y;
        }
    }
    mark(static_cast<int>(targetX), static_cast<int>(targetY), kPathTargetColour, "x");
    // After the loop, drawn is the number of nodes left, shown beside the main part.
    snprintf(label, sizeof label, "%i", drawn);
    mark(static_cast<int>(mainPart->sprite->x), static_cast<int>(mainPart->sprite->y),
         kPathMainPartColour, label);
    // The limits are turned from level into screen positions. Limits that are not set are both -1,
    // so no rectangle is drawn for them.
    if (picture && limitLeft < limitRight) {
        const CPZRect box = {
            static_cast<int>(limitLeft - g_LevelX), static_cast<int>(limitTop - g_LevelY),
            static_cast<int>(limitRight - g_LevelX), static_cast<int>(limitBottom - g_LevelY)};
        picture->Blt(&box, nullptr, kPathLimitColour, 0);
    }
}
