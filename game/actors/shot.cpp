/*
 * Reads shot types from a file and runs the live shots made from them. LoadShotTypes fills
 * g_ShotTypes through a table of key readers, and each entry lends its sheet, sounds and motion
 * settings to the shots that FireShot appends to a list. UpdateShots then moves, tests and draws
 * each shot once a frame and deletes it when its state has become 0. A live shot keeps a pointer
 * to its type, so the types have to outlive the shots. Sprite sheets and sounds are looked up by
 * name while the file is read, so they must be loaded before it.
 */
#include "game/actors/shot.h"

#include <math.h>
#include <stdlib.h>
#include <strings.h>

#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "game/actors/emitter.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_index.h"
#include "game/actors/enemy_part.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/sprite_types.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"
#include "platform/profile.h"

CPZArray<CShotType>* g_ShotTypes = nullptr;
CPZList<CShot>* g_ShotLists[kShotListCount] = {nullptr, nullptr};

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kRectColour = 0x78E63296u;
constexpr int kEventShotKind = 35;
constexpr int kEventRemcon = 36;
constexpr int kMaulDevice = 7;

// Gives the global query object or, while there is none, a local one that lives as long as the
// program. Either way the object is reused, so it still holds the last caller's settings and
// result until it is reset.
CPZTileCollision& SharedQuery() {
    static CPZTileCollision fallback;
    return g_CollisionQuery ? *g_CollisionQuery : fallback;
}

// Looks at the first hero's timer alone, whoever fired the shot.
bool QuadDamage() {
    return g_Heroes[0] && g_Heroes[0]->quad_damage_time > 0.0f;
}

// The sprite key may stand anywhere in a section, so a type can be checked only when the next
// [Shot] header or the end of the file is reached. A null t passes, because the first header has
// no type before it.
bool CheckSprite(CPZIniFile& ini, const CShotType* t) {
    if (t && !t->sprite) {
        ini.FileError("[Shot = %s] without sprite key", t->name);
        return false;
    }
    return true;
}

// True when text is a number below zero.
bool IsNegativeNumber(const char* text) {
    // strtol leaves end at text when it finds no digits, which tells a sound name from a number:
    // "-1" gives true, "3" and "boom" give false.
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    return end != text && v < 0;
}

int ReadEmitor(CPZIniFile& ini, CShotType& t, int, int) {
    if (t.emitor_name) {
        ini.Error("Key 'emitor' already defined for [Shot = %s]", t.name);
        return PZ_FAIL;
    }
    t.emitor_name = new CPZString(ini.value);
    return 0;
}

// Takes four numbers for the rectangle and an optional fifth for the layer; with four, the layer
// keeps its default of 1. A failed read comes back negative and is reported as a count of 0.
int ReadEmitorPos(CPZIniFile& ini, CShotType& t, int lo, int hi) {
    CPZIList v;
    const int n = ini.LimitedList(&v, 0, lo, hi);
    if (n != 4 && n != 5) {
        ini.Error("Wrong param count (%i <> 4 or 5) in key emitor_pos)", n < 0 ? 0 : n);
        return PZ_FAIL;
    }
    t.x = v.data[0];
    t.y = v.data[1];
    t.w = v.data[2];
    t.h = v.data[3];
    if (n == 5)
        t.emitor_layer = v.data[4];
    return 0;
}

int ReadSprite(CPZIniFile& ini, CShotType& t, int, int) {
    if (t.sprite) {
        ini.Error("Sprite is alrerady defined for [Shot = %s]", t.name);
        return PZ_FAIL;
    }
    t.sprite = FindSpriteTypeByName(ini.value);
    if (!t.sprite) {
        ini.Error("Unable to set sprite = %s for [Shot = %s]", ini.value, t.name);
        return PZ_FAIL;
    }
    return 0;
}

// The key may be repeated, and each line adds one entry to the list from which Explode draws at
// random. A negative number is stored as -1, a silent entry: two sounds and one -1 leave about a
// third of the hits without a sound. With sound off the line is passed over, so its name is not
// checked either.
int ReadSoundHit(CPZIniFile& ini, CShotType& t, int, int) {
    if (!g_SoundOn)
        return 0;
    int id = -1;
    if (!IsNegativeNumber(ini.value)) {
        id = FindSound(ini.value);
        if (id < 0) {
            ini.Error("Unable to set 'sound_hit = %s' for [Shot = %s]", ini.value, t.name);
            return PZ_FAIL;
        }
    }
    if (!t.hit_sounds)
        t.hit_sounds = new CPZIList();
    t.hit_sounds->Add(id);
    return 0;
}

// The sound's name is the part of the key after the dot and the value is the loop flag, so
// sound.NAME = 1 plays NAME in a loop from the shot's creation.
int ReadSound(CPZIniFile& ini, CShotType& t, int, int) {
    if (!g_SoundOn)
        return 0;
    const int id = FindSound(ini.keySuffix);
    if (id < 0) {
        ini.Error("Unable to set 'sound.%s' for [Shot = %s]", ini.keySuffix, t.name);
        return PZ_FAIL;
    }
    int loop = 0;
    ini.GetInt(ini.key, &loop);
    t.sound = id;
    t.sound_loop = loop != 0 ? 1 : 0;
    return 0;
}

int ReadExplosion(CPZIniFile& ini, CShotType& t, int, int) {
    lstrcpyn(t.explosion_name, ini.value, sizeof t.explosion_name);
    return 0;
}

int ReadBlendMode(CPZIniFile& ini, CShotType& t, int lo, int hi) {
    if (!t.sprite) {
        ini.Error("Unable to set blend_mode before sprite definition.");
        return PZ_FAIL;
    }
    // The mode is written into the sheet itself, not into the shot type, so it changes the drawing
    // of everything else that uses the same sheet.
    t.sprite->blendMode = ini.LimitedValue(lo, hi);
    return 0;
}

// The first number is the speed in hundredths of a radian per second and the second is the limit
// in degrees: 180, 90 gives 1.8 radians per second and a limit of about 1.57 radians.
int ReadRotation(CPZIniFile& ini, CShotType& t, int lo, int hi) {
    CPZIList v;
    if (ini.LimitedList(&v, 2, lo, hi) < 0)
        return PZ_FAIL;
    t.rotation_speed = v.data[0] * 0.01f;
    t.rotation_limit = v.data[1] * kPi / 180.0f;
    return 0;
}

int ReadScrollFactor(CPZIniFile& ini, CShotType& t, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, 0.01f, {&t.scroll_factor_x, &t.scroll_factor_y});
}

int ReadExplosionOffset(CPZIniFile& ini, CShotType& t, int lo, int hi) {
    int* o = t.explosion_offset;
    return ini.ReadNumbers(lo, hi, {&o[0], &o[1], &o[2]});
}

// Keys of a [Shot]. A loop count of 0 ends the animation after its pass;
// every other number is a kind, mode, offset, speed, angle or percentage
// within the span limit.
const KeyRow<CShotType> kShotKeys[] = {
    {"emitor", nullptr, 0, 0, ReadEmitor},
    {"emitor_pos", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadEmitorPos},
    {"sprite", nullptr, 0, 0, ReadSprite},
    {"sound_hit", nullptr, 0, 0, ReadSoundHit},
    {"sound", nullptr, 0, 0, ReadSound},
    {"explosion", nullptr, 0, 0, ReadExplosion},
    {"loop_count", &CShotType::loop_count, 0, kIniLoopLimit, nullptr},
    {"colli_type", &CShotType::colli_type, -kIniSpanLimit, kIniSpanLimit, nullptr},
    {"kind", &CShotType::kind, -kIniSpanLimit, kIniSpanLimit, nullptr},
    {"gravity", &CShotType::gravity, -kIniSpanLimit, kIniSpanLimit, nullptr},
    {"blend_mode", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadBlendMode},
    {"penetration", &CShotType::penetration, -kIniSpanLimit, kIniSpanLimit, nullptr},
    {"rotation", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadRotation},
    {"scroll_factor", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadScrollFactor},
    {"explosion_offset", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadExplosionOffset},
};

} // namespace

CShotType::CShotType() = default;

// The sheet is left alone because g_SpriteTypes owns it.
CShotType::~CShotType() {
    delete hit_sounds;
    delete emitor_name;
}

int FindShotType(const char* name) {
    return FindByName(g_ShotTypes, name, [](const CShotType& t) { return t.name; });
}

// Appends to the types already loaded. After a failure the types read so far stay in the table,
// including the one whose key was wrong.
int LoadShotTypes(const char* path) {
    CPZIniFile ini;
    if (ini.Open(path, "LoadShotTypes") != 0)
        return PZ_FAIL;
    CShotType* cur = nullptr;
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD) {
            if (strcasecmp(ini.key, "shot") != 0)
                return 0;
            // A new header closes the section before it, so the previous type is checked here.
            if (!CheckSprite(ini, cur))
                return PZ_FAIL;
            // The search covers types from files read earlier too. A second type of the same name
            // could never be found, since the lookup stops at the first.
            if (FindShotType(ini.value) >= 0) {
                ini.Error("[Shot = %s] already defined", ini.value);
                return PZ_FAIL;
            }
            if (!g_ShotTypes)
                g_ShotTypes = new CPZArray<CShotType>();
            cur = new CShotType();
            lstrcpyn(cur->name, ini.value, sizeof cur->name);
            // Added before its keys are read, so the table owns the type even when one of those
            // keys fails.
            g_ShotTypes->Add(cur);
            return 0;
        }
        if (!cur || ini.lineKind != CPZIniFile::KIND_KEY)
            return 0;
        return ini.ApplyKeyRows(kShotKeys, *cur);
    });
    if (read < 0)
        return PZ_FAIL;
    // No header follows the last type, so its check is made here; a file without a [Shot] passes.
    return CheckSprite(ini, cur) ? 0 : PZ_FAIL;
}

// Copies the loop count and gravity, starts the type's sound and builds the emitter when the type
// names a valid one. Power, side, scale and fading keep the defaults of the class until whoever
// fired the shot sets them.
CShot::CShot(CShotType* shotType) : CPZSpriteObject(shotType->sprite), type(shotType) {
    loops = shotType->loop_count;
    gravity = shotType->gravity;
    if (shotType->sound >= 0)
        sound_channel = PlaySound(shotType->sound, shotType->sound_loop != 0, -1, -1);
    CEmitorType* et = g_EmitorTypes ? g_EmitorTypes->GetAt(shotType->emitorType) : nullptr;
    if (et) {
        emitor = new CEmitor();
        emitor->Init(et);
        emitor->x = shotType->x;
        emitor->y = shotType->y;
        emitor->w = shotType->w;
        emitor->h = shotType->h;
        emitor->layer = shotType->emitor_layer;
    }
}

CShot::~CShot() {
    delete emitor;
    SoundStopChannel(sound_channel);
}

// The rates are plain magnitudes; whether an axis grows or shrinks follows from the side on which
// its target lies. On reaching the target the scale is set to it exactly and the rate to 0, which
// ends the work for that axis and prevents swinging around the target. A scale already at its
// target takes the second branch, is put back at once and does not move the shot.
void CShot::UpdateScale() {
    const float dt = FrameTime();
    struct Axis {
        float& scale;
        float& rate;
        float target;
        float& position;
        int half;
    };
    Axis axes[2] = {
        {scaleX, scale_rate_x, scale_target_x, x, sheet ? sheet->frameW / 2 : 0},
        {scaleY, scale_rate_y, scale_target_y, y, sheet ? sheet->frameH / 2 : 0},
    };
    for (Axis& a : axes) {
        if (a.rate <= 0.0f)
            continue;
        const float old = a.scale;
        if (a.scale < a.target) {
            a.scale += a.rate * dt;
            if (a.scale >= a.target) {
                a.scale = a.target;
                a.rate = 0.0f;
            }
        } else {
            a.scale -= a.rate * dt;
            if (a.scale <= a.target) {
                a.scale = a.target;
                a.rate = 0.0f;
            }
        }
        // The position is the corner of the picture, so half of the growth is taken off it to hold
        // the centre still. With a frame 64 wide, going from scale 1.0 to 1.5 moves x by 0.5 * 32
        // = 16 to the left.
        a.position -= (a.scale - old) * a.half;
    }
}

void CShot::Explode() {
    CreateExplosion(this, nullptr, type->explosion, 1);
    SoundStopChannel(sound_channel);
    // Zeroed so that the destructor does not stop the same channel number a second time.
    sound_channel = 0;
    const CPZIList* sounds = type->hit_sounds;
    if (sounds && sounds->count > 0) {
        const int id = sounds->data[rand() % sounds->count];
        if (id >= 0)
            PlaySoundAt(id, static_cast<int>(hotX * scaleX) + x, false, -1);
    }
    // Only marks the shot as dead. UpdateShots deletes it after Update has returned, so the
    // members can still be read until then.
    state = 0;
}

void CShot::Update() {
    const int w = sheet ? sheet->frameW : 0;
    // Taken before the shot drifts or moves, so that HitTheLevel gets the whole way covered in
    // this frame. The point followed is the right end of the unscaled frame's top edge.
    const float oldX = x + w, oldY = y;
    // Every shot follows the vertical scroll in full, and the type's factor comes on top: a delta
    // of 2 with a factor of 0.5 takes 2 + 1 = 3 off y. Horizontally the factor alone counts.
    y -= g_ScrollDeltaY;
    x -= g_ScrollDeltaX * type->scroll_factor_x;
    y -= g_ScrollDeltaY * type->scroll_factor_y;
    UpdateScale();
    Move();
    Turn();
    // The rest of the frame still runs for a shot that has left the screen; the state takes effect
    // in UpdateShots.
    if (OffScreen())
        state = 0;
    // Enemies are tested for shots of both sides, with the flags inside choosing who can be hit,
    // while heroes are tested only for enemy fire. After a hit the frame ends here, without
    // animation, fade or drawing.
    if (HitAnEnemy() || (!hits_enemies && HitAHero()))
        return;
    if (collision_mode != 0 && HitTheLevel(oldX, oldY))
        return;
    // Fade also writes the colour used for drawing, so it has to come before DrawRotated.
    if (Animate() > 2 || !Fade()) {
        state = 0;
        return;
    }
    DrawRotated(scaleX, scaleY, -1);
    if (emitor)
        emitor->Update(this);
    if (g_ShowRects > 1)
        DrawCollision(kRectColour);
}

// The type's spin up to its limit, or a falling shot along its path.
void CShot::Turn() {
    // A type with its own spin ignores its flight direction. The limit carries a sign like the
    // speed, so each direction is compared with it from its own side.
    if (type->rotation_speed != 0.0f) {
        angle += type->rotation_speed * FrameTime();
        if (type->rotation_speed > 0.0f && angle >= type->rotation_limit)
            angle = type->rotation_limit;
        else if (type->rotation_speed < 0.0f && angle <= type->rotation_limit)
            angle = type->rotation_limit;
    } else if (gravity > 0) {
        // Turns the picture along the velocity. Angle 0 belongs to a shot flying left, where
        // atan2f gives pi; flying right gives pi, and straight down gives pi / 2.
        angle = kPi - atan2f(vy, vx);
    }
}

// Past an edge it moves toward (a falling shot may go over the top).
bool CShot::OffScreen() const {
    // Each edge counts only for a shot that is not moving away from it, so one created outside can
    // still fly in. A shot 32 wide moving left is gone at x = -32, when its unscaled frame has
    // fully left. One with gravity may rise above the top, since it will come down again.
    const int w = sheet ? sheet->frameW : 0;
    const int h = sheet ? sheet->frameH : 0;
    const int sw = g_Screen ? g_Screen->width : 800;
    const int sh = g_Screen ? g_Screen->height : 600;
    return (vx >= 0.0f && x >= sw) || (vy >= 0.0f && y >= sh) || (vx <= 0.0f && x <= -w) ||
           (gravity <= 0 && vy <= 0.0f && y <= -h);
}

// The first enemy in list order that the shot hits takes it; true then.
bool CShot::HitAnEnemy() {
    bool hit = false;
    g_EnemyIndex.ForEach(this, [&](CEnemy* e) {
        if (!(e->flags & (hits_enemies ? ENEMY_PLAYER_SHOTS : ENEMY_ENEMY_SHOTS)))
            return false;
        // A remote-control shot does no damage; it tests with power 0 and takes one off the
        // enemy's counter. A counter of 3 needs three shots, and the third fires the event.
        // Enemies whose counter is used up are passed through.
        if (hits_enemies && type->kind == kShotKindRemcon) {
            if (e->remconCount <= 0.0f || !e->HitTest(this, 0, true))
                return false;
            e->remconCount -= 1.0f;
            if (e->remconCount <= 0.0f)
                e->FireEvent(kEventRemcon, 0, 0);
            Explode();
            return hit = true;
        }
        // Multiplied as a 64-bit number and then clamped, so that a large power cannot overflow:
        // 50 becomes 200.
        const int hitPower = hits_enemies && QuadDamage()
                                 ? IniClamp(power * 4LL, -kIniAmountLimit, kIniAmountLimit)
                                 : power;
        CEnemyPart* part = e->HitTest(this, hitPower, true);
        if (!part)
            return false;
        // HitTest has already dealt the damage, so a part that is no longer alive may have been
        // killed by this very shot. With penetration 2 the shot then flies on, but true is still
        // returned, so it hits one enemy at most in a frame.
        if (!(part->state != PART_ALIVE && type->penetration == 2))
            Explode();
        e->FireEvent(kEventShotKind, type->kind, 0);
        return hit = true;
    });
    return hit;
}

// An enemy's shot on a hero's maul balls or the hero; true when it hit.
bool CShot::HitAHero() {
    for (CHero* hero : g_Heroes) {
        if (!hero || hero->state != 0)
            continue;
        int level = 0;
        // The balls are tested before the hero and take the shot in his place. Level 0 has one
        // ball and level 2 has balls 0 to 2, up to kHeroMaulBalls; with the jetpack on they do not
        // count.
        if (hero->jetpack_mode == 0 && HeroHoldsDevice(hero, kMaulDevice, &level)) {
            const int last = level < kHeroMaulBalls - 1 ? level : kHeroMaulBalls - 1;
            for (int i = 0; i <= last; ++i) {
                CPZSpriteObject* ball = hero->maul[i];
                if (ball && ball->Collide(this) >= 0) {
                    CreateExplosion(ball, nullptr, hero->maul_explosion, 1);
                    Explode();
                    return true;
                }
            }
        }
        if (Collide(hero) >= 0) {
            hero->Hit(power, x, y, 0);
            Explode();
            return true;
        }
    }
    return false;
}

// The tile on the way from the old place (type 0, 2) or under the shot (1,
// 2) takes the hit; true when the shot exploded on it.
bool CShot::HitTheLevel(float oldX, float oldY) {
    const int w = sheet ? sheet->frameW : 0;
    CPZTile* tile = nullptr;
    if (type->colli_type == 0 || type->colli_type == 2) {
        float hx = 0.0f, hy = 0.0f;
        tile = g_LevelCollisionHooks.collideSegment(oldX, oldY, x + w, y, &hx, &hy,
                                                    collision_mode == 1);
    }
    if (type->colli_type == 1 || type->colli_type == 2) {
        CPZTileCollision& query = SharedQuery();
        // The query is shared, so an earlier caller's result has to be cleared before the settings
        // for this shot go in.
        query.Reset();
        query.firstOnly = 0;
        // Modes 1 and 3 are passed on, and every other value becomes 2.
        query.mode = collision_mode == 1 ? 1 : collision_mode == 3 ? 3 : 2;
        g_LevelCollisionHooks.collide(this, &query);
        tile = query.hitTile;
    }
    if (!tile)
        return false;
    const int hitPower =
        QuadDamage() ? IniClamp(power * 4LL, -kIniAmountLimit, kIniAmountLimit) : power;
    // With penetration 1 a positive result from TakeHit lets the shot fly on; otherwise any tile
    // found stops it.
    if (tile->TakeHit(hitPower) > 0 && type->penetration == 1)
        return false;
    Explode();
    return true;
}

// After its delay the shot fades; false once it is clear.
bool CShot::Fade() {
    // Alpha falls by alpha_rate units a second once the delay is over: from 255 at a rate of 510
    // the shot lasts half a second more. A rate of 0 keeps it visible for good.
    const float dt = FrameTime();
    alpha_delay -= dt;
    if (alpha_delay < 0.0f) {
        alpha -= dt * alpha_rate;
        if (alpha <= 0.0f)
            return false;
    }
    // Alpha is the top byte over plain white, so it has to lie within 0 to 255; 128.5 is cut to
    // 128 and gives 0x80FFFFFF.
    colour = static_cast<uint32_t>(static_cast<int>(alpha)) << 24 | 0xFFFFFFu;
    return true;
}

CShot* FireShot(CPZList<CShot>* list, int typeIndex, float x, float y, float vx, float vy,
                float scaleX, float scaleY) {
    CShotType* type = g_ShotTypes ? g_ShotTypes->GetAt(typeIndex) : nullptr;
    if (!list || !type)
        return nullptr;
    CShot* shot = new CShot(type);
    shot->scaleX = scaleX;
    shot->scaleY = scaleY;
    const int halfW = type->sprite ? type->sprite->frameW / 2 : 0;
    const int halfH = type->sprite ? type->sprite->frameH / 2 : 0;
    // Turns the centre into the corner that the sprite code works with: a sheet 64 wide at scale
    // 0.5 fired at x = 100 starts at 100 - 32 * 0.5 = 84. The half size is a whole number, so an
    // odd width loses half a pixel.
    shot->x = x - halfW * scaleX;
    shot->y = y - halfH * scaleY;
    shot->vx = vx;
    shot->vy = vy;
    list->Add(shot, true);
    return shot;
}

CShot* FireShot(int list, int type, float x, float y, float vx, float vy, float scaleX,
                float scaleY) {
    if (list < 0 || list >= kShotListCount)
        return nullptr;
    return FireShot(g_ShotLists[list], type, x, y, vx, vy, scaleX, scaleY);
}

// Deletes shots while walking the list. A deleted shot's next can no longer be read, so the loop
// relies on Remove to leave s at the following shot and steps on by itself only when the shot
// stays.
void UpdateShots(CPZList<CShot>* list) {
    if (!list)
        return;
    const CPZQuadBatchScope batch;
    CShot* s = list->head;
    while (s) {
        s->Update();
        if (s->state == 0)
            list->Remove(s, true);
        else
            s = s->next;
    }
}
