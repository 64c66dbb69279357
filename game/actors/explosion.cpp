/*
 * Loads explosion definitions from an ini file and bursts them into particles at run time.
 * LoadExplosions turns records into CExplosionType objects in one global list, each holding groups
 * of particle settings that small reader functions fill from key tables. CreateExplosion picks a
 * type by its index in that list and passes it through SpawnAt, which converts the owner's
 * geometry, to Spawn, which fires the trigger, creates the particles and plays a sound. Loading
 * has to come first. The types are shared templates, and SpawnAt writes the owner's angle and
 * alpha into them just before Spawn reads them.
 */
#include "game/actors/explosion.h"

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
#include "engine/sound.h"
#include "engine/sprite_object.h"
#include "engine/text_utils.h"
#include "game/actors/emitter.h"
#include "game/actors/particle.h"
#include "game/state/game_settings.h"
#include "platform/profile.h"

// Stays null until the first [Explosion] record is read. A type's position here is the index
// CreateExplosion takes, so removing or reordering entries would make indices already handed out
// point at other explosions.
CPZArray<CExplosionType>* g_ExplosionTypes = nullptr;

namespace {

// Radians per degree: an angle of 90 in the file is stored as about 1.5708, the unit cosf and sinf
// expect.
constexpr float kDegree = 0.017453294f;

// Allows one trigger per explosion: a second line fails and leaves the first name and offsets as
// they were. The name comes from the key's suffix, while the value holds the X and Y offsets that
// Spawn adds to the explosion centre.
int ReadTrigger(CPZIniFile& ini, CExplosionType& t, int lo, int hi) {
    CPZIList v;
    if (ini.LimitedList(&v, 2, lo, hi) < 0)
        return PZ_FAIL;
    if (t.triggerName) {
        ini.Error("Parameter trigger already defined for [explosion = %s]", t.name);
        return PZ_FAIL;
    }
    t.triggerName = new CPZString(ini.keySuffix);
    t.triggerX = v.data[0];
    t.triggerY = v.data[1];
    return 0;
}

// Only zero or nonzero matters to Spawn. The mask turns -1 into 255, which still counts as set.
int ReadBlood(CPZIniFile& ini, CExplosionType& t, int lo, int hi) {
    t.blood = static_cast<unsigned char>(ini.LimitedValue(lo, hi) & 0xFF);
    return 0;
}

int ReadSound(CPZIniFile& ini, CExplosionType& t, int, int) {
    // With sound off the line is accepted without looking the name up, so the explosion simply
    // gets no sound list and Spawn stays silent.
    if (!g_SoundOn)
        return 0;
    const int id = FindSound(ini.value);
    if (id < 0) {
        LogError("Unable to set sound = %s for [explosion = %s]", ini.value, t.name);
        return PZ_FAIL;
    }
    // The list is created on the first sound line and later lines add to it; Spawn plays one entry
    // picked at random.
    if (!t.sounds)
        t.sounds = new CPZIList();
    t.sounds->Add(id);
    return 0;
}

constexpr int kSpan = kIniSpanLimit;

// Keys of an [Explosion] itself: trigger offsets and flags within the span
// limit (blood keeps the low byte of its number).
const KeyRow<CExplosionType> kTypeKeys[] = {
    {"trigger", nullptr, -kSpan, kSpan, ReadTrigger},
    {"alpha_source", &CExplosionType::alphaSource, -kSpan, kSpan, nullptr},
    {"blood", nullptr, -kSpan, kSpan, ReadBlood},
    {"share_rotation", &CExplosionType::shareRotation, -kSpan, kSpan, nullptr},
    {"sound", nullptr, 0, 0, ReadSound},
};

int ReadParticle(CPZIniFile& ini, CExplosionGroup& g, int, int) {
    if (AddParticleTypeToList(&g.particles, ini.value) < 0) {
        ini.Error("Unable to set 'particle = %s' - undefined [Particle]", ini.value);
        return PZ_FAIL;
    }
    return 0;
}

int ReadEmitor(CPZIniFile& ini, CExplosionGroup& g, int, int) {
    // The index is stored before it is tested. After a failed lookup it is negative, which Spawn
    // reads as no emitter to attach.
    g.emitor = FindEmitorType(ini.value);
    if (g.emitor < 0) {
        ini.Error("Unable to set 'emitor = %s' - undefined [Emitor]", ini.value);
        return PZ_FAIL;
    }
    return 0;
}

// The file gives thousandths, so 1500 is stored as 1.5.
int ReadAlphaDelay(CPZIniFile& ini, CExplosionGroup& g, int lo, int hi) {
    g.alphaDelay = ini.LimitedValue(lo, hi) * 0.001f;
    return 0;
}

int ReadAnimDelay(CPZIniFile& ini, CExplosionGroup& g, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, 0.001f, {&g.animDelayMin, &g.animDelayMax});
}
// Percentages: 100 becomes a factor of 1.0 and 50 becomes 0.5.
int ReadScrollFactor(CPZIniFile& ini, CExplosionGroup& g, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, 0.01f, {&g.scrollFactorX, &g.scrollFactorY});
}
int ReadBaseSpeed(CPZIniFile& ini, CExplosionGroup& g, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&g.baseSpeedX, &g.baseSpeedY});
}
int ReadColour(CPZIniFile& ini, CExplosionGroup& g, int, int) {
    CPZIList list;
    if (ini.GetIntList(ini.key, &list, 4) < 0)
        return PZ_FAIL;
    // Colour channels keep their low byte.
    const int* v = list.data;
    // The fourth number lands in the top byte, which Spawn reads as the starting alpha; the first
    // lands in the lowest. For example 1, 2, 3, 255 packs to 0xFF030201. Masking each channel
    // keeps an oversized number from spilling into its neighbour.
    g.color = ((static_cast<unsigned>(v[3]) & 255u) << 24) +
              (static_cast<unsigned>(v[2]) & 255u) * 65536u +
              (static_cast<unsigned>(v[1]) & 255u) * 256u + (static_cast<unsigned>(v[0]) & 255u);
    return 0;
}
int ReadEmitorRect(CPZIniFile& ini, CExplosionGroup& g, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&g.emitorX1, &g.emitorY1, &g.emitorX2, &g.emitorY2});
}
int ReadOffset(CPZIniFile& ini, CExplosionGroup& g, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&g.offsetX1, &g.offsetY1, &g.offsetX2, &g.offsetY2});
}
int ReadAngle(CPZIniFile& ini, CExplosionGroup& g, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, kDegree, {&g.angle});
}
int ReadRotation(CPZIniFile& ini, CExplosionGroup& g, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, kDegree, {&g.rotationMin, &g.rotationMax});
}
// The numbers are ordered by corner, not by axis: X min, Y min, X max, Y max. With 50, 60, 100,
// 120 the X scale is drawn from 0.5 to 1.0 and the Y scale from 0.6 to 1.2. Scale change and speed
// use the same order, though speed is not multiplied.
int ReadScale(CPZIniFile& ini, CExplosionGroup& g, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, 0.01f, {&g.scaleXMin, &g.scaleYMin, &g.scaleXMax, &g.scaleYMax});
}
int ReadScaleChange(CPZIniFile& ini, CExplosionGroup& g, int lo, int hi) {
    return ini.ReadNumbers(
        lo, hi, 0.01f,
        {&g.scaleChangeXMin, &g.scaleChangeYMin, &g.scaleChangeXMax, &g.scaleChangeYMax});
}
int ReadSpeed(CPZIniFile& ini, CExplosionGroup& g, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&g.speedXMin, &g.speedYMin, &g.speedXMax, &g.speedYMax});
}

// Keys of a <group> of an explosion. Loop counts lie within 0..kIniLoopLimit
// (the endless count); every other number is a layer, position, speed,
// time, angle or percentage within the span limit.
const KeyRow<CExplosionGroup> kGroupKeys[] = {
    {"layer", &CExplosionGroup::layer, -kSpan, kSpan, nullptr},
    {"particle", nullptr, 0, 0, ReadParticle},
    {"emitor", nullptr, 0, 0, ReadEmitor},
    {"density", &CExplosionGroup::density, -kSpan, kSpan, nullptr},
    {"gravity", &CExplosionGroup::gravity, -kSpan, kSpan, nullptr},
    {"loop_count", &CExplosionGroup::loopCount, 0, kIniLoopLimit, nullptr},
    {"alpha_change", &CExplosionGroup::alphaChange, -kSpan, kSpan, nullptr},
    {"emitor_layer", &CExplosionGroup::emitorLayer, -kSpan, kSpan, nullptr},
    {"alpha_delay", nullptr, -kSpan, kSpan, ReadAlphaDelay},
    {"anim_delay", nullptr, -kSpan, kSpan, ReadAnimDelay},
    {"scroll_factor", nullptr, -kSpan, kSpan, ReadScrollFactor},
    {"base_speed", nullptr, -kSpan, kSpan, ReadBaseSpeed},
    {"color", nullptr, 0, 0, ReadColour},
    {"emitor_rect", nullptr, -kSpan, kSpan, ReadEmitorRect},
    {"offset", nullptr, -kSpan, kSpan, ReadOffset},
    {"angle", nullptr, -kSpan, kSpan, ReadAngle},
    {"rotation", nullptr, -kSpan, kSpan, ReadRotation},
    {"scale", nullptr, -kSpan, kSpan, ReadScale},
    {"scale_change", nullptr, -kSpan, kSpan, ReadScaleChange},
    {"speed", nullptr, -kSpan, kSpan, ReadSpeed},
};

// Whether the key belongs to an explosion at all (outside one it is an error line).
bool IsKnownKey(CPZIniFile& ini) {
    for (const auto& row : kTypeKeys)
        if (ini.IsKey(row.key))
            return true;
    for (const auto& row : kGroupKeys)
        if (ini.IsKey(row.key))
            return true;
    return false;
}

} // namespace

CExplosionGroup::CExplosionGroup() = default;

// The group owns its particle list; the emitter is only an index, so nothing else needs freeing.
CExplosionGroup::~CExplosionGroup() {
    delete particles;
}

CExplosionType::CExplosionType() = default;

CExplosionType::~CExplosionType() {
    // The groups are held by pointer, so they are deleted before the array that lists them. The
    // sound list and trigger name may be null, which delete accepts.
    if (groups) {
        groups->DeleteAll();
        delete groups;
    }
    delete sounds;
    delete triggerName;
}

// The returned group stays owned by this explosion and must not be deleted by the caller. The
// array is made on first use, so a null groups pointer means that no group was ever added.
CExplosionGroup* CExplosionType::AddGroup() {
    if (!groups)
        groups = new CPZArray<CExplosionGroup>();
    CExplosionGroup* g = new CExplosionGroup();
    groups->Add(g);
    return g;
}

// A result of zero or more is the index to pass to CreateExplosion; a negative one means no such
// name, and CreateExplosion turns that into a null result.
int FindExplosionType(const char* name) {
    return FindByName(g_ExplosionTypes, name, [](const CExplosionType& t) { return t.name; });
}

// The callback handles records, subrecords and plain keys in turn. The current explosion and group
// are kept outside it so that they carry over from one line to the next.
int LoadExplosions(const char* path) {
    CPZIniFile ini;
    CExplosionType* cur = nullptr;
    CExplosionGroup* group = nullptr;
    return ini.ReadKeys(path, "LoadExplosions", [&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD) {
            if (strcasecmp(ini.key, "explosion") != 0)
                return 0;
            if (FindExplosionType(ini.value) >= 0) {
                ini.Error("[Explosion = %s] already defined", ini.value);
                return PZ_FAIL;
            }
            if (!g_ExplosionTypes)
                g_ExplosionTypes = new CPZArray<CExplosionType>();
            cur = new CExplosionType();
            lstrcpyn(cur->name, ini.value, sizeof cur->name);
            g_ExplosionTypes->Add(cur);
            // Drops the previous explosion's group; otherwise group keys placed before the first
            // <group> of this record would change the earlier explosion.
            group = nullptr;
            return 0;
        }
        if (ini.lineKind == CPZIniFile::KIND_SUBRECORD) {
            if (strcasecmp(ini.key, "group") != 0)
                return 0;
            if (!cur) {
                ini.Error("Key '%s' outside of an [Explosion] record ignored", ini.key);
                return 0;
            }
            group = cur->AddGroup();
            return 0;
        }
        // Tested before the check for a current explosion, so local sounds may be declared outside
        // any [Explosion] record.
        if (strcasecmp(ini.key, "local_sound") == 0) {
            if (AddSound(ini.value, ini.keySuffix) != 0) {
                ini.Error("Unable to load local sound.%s", ini.keySuffix);
                return PZ_FAIL;
            }
            return 0;
        }
        if (!cur) {
            // Only keys that belong to explosions are reported here; other keys outside a record
            // pass silently.
            if (IsKnownKey(ini))
                ini.Error("Key '%s' outside of an [Explosion] record ignored", ini.key);
            return 0;
        }
        // The explosion's own keys are tried first, and a nonzero result settles the line. Zero
        // falls through to the open group, if there is one. A sound line below a <group> therefore
        // still applies to the whole explosion.
        const int taken = ini.ApplyKeyRows(kTypeKeys, *cur);
        if (taken != 0 || !group)
            return taken;
        return ini.ApplyKeyRows(kGroupKeys, *group);
    });
}

// Returns the shared type itself, not a new instance, so the caller must not delete it. Null means
// a bad index, no loaded explosions or no owner.
CExplosionType* CreateExplosion(CPZSpriteObject* owner, const int* rect, int index, int layer) {
    if (index < 0 || !g_ExplosionTypes || !owner)
        return nullptr;
    CExplosionType* t = g_ExplosionTypes->GetAt(index);
    if (!t)
        return nullptr;
    int box[4];
    // Without a rectangle the owner's sprite frame is used, centred on zero: a 33 by 20 frame
    // gives -16, -10, 16, 10. An owner without a sheet gives an empty box, which Spawn treats as
    // one pixel wide and high.
    if (!rect) {
        const int w = owner->sheet ? owner->sheet->frameW : 0;
        const int h = owner->sheet ? owner->sheet->frameH : 0;
        box[0] = -w / 2;
        box[1] = -h / 2;
        box[2] = w / 2;
        box[3] = h / 2;
        rect = box;
    }
    t->SpawnAt(owner, rect, layer);
    return t;
}

// The rectangle is relative to the owner's hot spot and in unscaled units. Both it and the hot
// spot are scaled and cut to whole pixels: a hot spot of 5 at scale 1.5 moves the centre by 7.
void CExplosionType::SpawnAt(CPZSpriteObject* owner, const int* rect, int layer) {
    const int scaled[4] = {
        static_cast<int>(rect[0] * owner->scaleX),
        static_cast<int>(rect[1] * owner->scaleY),
        static_cast<int>(rect[2] * owner->scaleX),
        static_cast<int>(rect[3] * owner->scaleY),
    };
    const float cx = owner->x + static_cast<int>(owner->hotX * owner->scaleX);
    const float cy = owner->y + static_cast<int>(owner->hotY * owner->scaleY);
    // Alpha and angle go into the shared type, so they hold only until its next SpawnAt. They must
    // be set before Spawn, which reads them for each particle.
    if (alphaSource)
        ownerAlpha = static_cast<int>(owner->colour >> 24);
    angle = owner->angle;
    Spawn(cx, cy, scaled, layer);
}

void CExplosionType::Spawn(float cx, float cy, const int* r, int layer) {
    // Comes before the groups check, so an explosion without groups still fires its trigger,
    // though it returns before the sound step.
    if (trigger >= 0)
        g_TriggerHooks.executeDirect(trigger, static_cast<int>(triggerX + cx),
                                     static_cast<int>(triggerY + cy), -1);
    if (!groups)
        return;
    // Disabled blood suppresses only the particles; the trigger and the sound still happen.
    if (!(blood && g_BloodDisabled)) {
        // At least 1, because both sizes are divisors in the speed calculation below.
        const int w = r[2] - r[0] > 1 ? r[2] - r[0] : 1;
        const int h = r[3] - r[1] > 1 ? r[3] - r[1] : 1;
        // Declared outside the group loop, so a group's own layer also carries on to later groups
        // that set none. Called with layer 2, spawning groups with layers 0, 5, 0 use 2, 5, 5.
        int spawnLayer = layer;
        for (int gi = 0; gi < groups->count; ++gi) {
            const CExplosionGroup* g = groups->items[gi];
            if (!g || !g->particles || g->particles->count == 0)
                continue;
            // A positive density is a spacing, so larger values give fewer particles: a 64 by 64
            // box at density 16 gives 64 / 16 + 1 = 5. A negative density is an exact count, so -3
            // gives 3, and zero gives one.
            int n = 1;
            if (g->density > 0)
                n = static_cast<int>(sqrtf(static_cast<float>(w * h)) / g->density) + 1;
            else if (g->density < 0)
                n = -g->density;
            for (int i = 0; i < n; ++i) {
                int px, py;
                // A first X offset above 998 means the group has no area of its own and scatters
                // over the explosion's box. Only this one value is tested, not the other three.
                if (g->offsetX1 <= 998) {
                    px = RandInt(static_cast<int>(g->offsetX1 + cx),
                                 static_cast<int>(g->offsetX2 + cx));
                    py = RandInt(static_cast<int>(g->offsetY1 + cy),
                                 static_cast<int>(g->offsetY2 + cy));
                } else {
                    px = RandInt(static_cast<int>(r[0] + cx), static_cast<int>(r[2] + cx));
                    py = RandInt(static_cast<int>(r[1] + cy), static_cast<int>(r[3] + cy));
                }
                // Distance from the centre in half box sizes, so particles fly outward, faster the
                // further out they start. In a box from -16 to 16, a particle 8 pixels right of
                // centre gets 2 * 8 / 32 = 0.5, and a drawn speed of 100 becomes 50 before the
                // base speed is added. A group's own offset area can lie outside the box and give
                // factors beyond 1.
                const float dx = 2.0f * (px - cx) / w;
                const float dy = 2.0f * (py - cy) / h;
                float vx = dx * RandInt(g->speedXMin, g->speedXMax) + g->baseSpeedX;
                float vy = dy * RandInt(g->speedYMin, g->speedYMax) + g->baseSpeedY;
                if (shareRotation) {
                    vx = cosf(angle) * vx;
                    vy = -sinf(angle) * vy;
                }
                if (g->layer >= 1)
                    spawnLayer = g->layer;
                // The modulo relies on the check at the top of the loop that skips groups with an
                // empty particle list.
                const int type = g->particles->data[rand() % g->particles->count];
                const float sx = RandFloat(g->scaleXMin, g->scaleXMax);
                const float sy = RandFloat(g->scaleYMin, g->scaleYMax);
                CParticle* p = AddParticle(spawnLayer, type, static_cast<float>(px),
                                           static_cast<float>(py), vx, vy, sx, sy, true);
                if (!p)
                    continue;
                p->gravity = g->gravity;
                p->loops = g->loopCount;
                p->alphaHold = g->alphaDelay;
                p->colour = g->color;
                // Without a positive minimum the particle keeps the frame timing it was created
                // with.
                if (g->animDelayMin > 0.0f) {
                    p->frameTime = RandFloat(g->animDelayMin, g->animDelayMax);
                    p->frameTimer = p->frameTime;
                }
                // The owner's alpha replaces the top byte of the group colour when alpha_source is
                // set.
                p->alpha = alphaSource ? static_cast<float>(ownerAlpha)
                                       : static_cast<float>(g->color >> 24);
                p->rotationSpeed = RandFloat(g->rotationMin, g->rotationMax);
                // A negative alpha_change is a switch, not a rate: the particle sets up its own
                // fade instead.
                if (g->alphaChange < 0)
                    p->InitAlphaFade();
                else
                    p->alphaFall = static_cast<float>(g->alphaChange);
                p->angle = g->angle;
                p->scrollFactorX = g->scrollFactorX;
                p->scrollFactorY = g->scrollFactorY;
                p->scaleChangeX = RandFloat(g->scaleChangeXMin, g->scaleChangeXMax);
                p->scaleChangeY = RandFloat(g->scaleChangeYMin, g->scaleChangeYMax);
                if (g->emitor >= 0) {
                    if (CEmitor* e = p->AttachEmitter(g->emitor)) {
                        // The file gives two corners while the emitter wants a position and size:
                        // -5, -5, 5, 10 becomes a 10 by 15 area at -5, -5.
                        e->x = g->emitorX1;
                        e->y = g->emitorY1;
                        e->w = g->emitorX2 - g->emitorX1;
                        e->h = g->emitorY2 - g->emitorY1;
                        // -666 marks an unset layer and leaves the emitter's own one in place.
                        if (g->emitorLayer != -666)
                            e->layer = g->emitorLayer;
                    }
                }
            }
        }
    }
    if (sounds && sounds->count > 0)
        PlaySoundAt(sounds->data[rand() % sounds->count], cx, false, -1);
}
