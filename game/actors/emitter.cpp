/*
 * Loads emitter types from an ini file and runs the emitters that use them. Loading sends the keys
 * of a record through kEmitorKeys, whose readers check the values and convert file units into the
 * seconds and fractions used at run time. The types stay in g_EmitorTypes, while a CEmitor holds a
 * plain pointer to its type beside its own timer and rectangle, so the types must outlive the
 * emitters. After Init, Update runs once a frame; when the timer runs out it makes one particle,
 * fills it from the type and places it on the owner.
 */
#include "game/actors/emitter.h"

#include <math.h>
#include <stdlib.h>
#include <strings.h>

#include "engine/game_config.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/text_utils.h"
#include "game/actors/particle.h"
#include "game/state/game_settings.h"
#include "platform/profile.h"

CPZArray<CEmitorType>* g_EmitorTypes = nullptr;

CEmitorType::CEmitorType() = default;

CEmitorType::~CEmitorType() {
    delete particles;
}

int FindEmitorType(const char* name) {
    return FindByName(g_EmitorTypes, name, [](const CEmitorType& t) { return t.name; });
}

namespace {

// Two millisecond (divisor 1000) or percent (100) values of the key, held
// to lo..hi, into the members first and second.
template <float CEmitorType::*first, float CEmitorType::*second, int divisor>
int ReadPair(CPZIniFile& ini, CEmitorType& t, int lo, int hi) {
    // File values are whole numbers scaled by 1/divisor: a delay of 250 with divisor 1000 is
    // stored as 0.25 seconds, a scale of 150 with divisor 100 as 1.5.
    return ini.ReadNumbers(lo, hi, 1.0f / divisor, {&(t.*first), &(t.*second)});
}

int ReadParticle(CPZIniFile& ini, CEmitorType& t, int, int) {
    // The key may be repeated: the list gathers the particle types, and Update picks one at random
    // for a new particle.
    if (AddParticleTypeToList(&t.particles, ini.value) < 0) {
        ini.Error("Unable to set particle = %s. Undefined [Particle]?", ini.value);
        return PZ_FAIL;
    }
    return 0;
}

// The one number of the key (exactly one), held to lo..hi; PZ_FAIL after the
// count's line error.
int OneNumber(CPZIniFile& ini, int lo, int hi, int* out) {
    return ini.ReadNumbers(lo, hi, {out});
}

int ReadShareScale(CPZIniFile& ini, CEmitorType& t, int lo, int hi) {
    return OneNumber(ini, lo, hi, &t.shareScale);
}

int ReadBlood(CPZIniFile& ini, CEmitorType& t, int lo, int hi) {
    t.blood = static_cast<unsigned char>(ini.LimitedValue(lo, hi) & 0xFF);
    return 0;
}

int ReadAlpha(CPZIniFile& ini, CEmitorType& t, int lo, int hi) {
    int alpha = 0;
    if (OneNumber(ini, lo, hi, &alpha) < 0)
        return PZ_FAIL;
    // A negative alpha is accepted but leaves the value the type already has, 255 by default.
    if (alpha >= 0)
        t.alpha = alpha;
    return 0;
}

int ReadShareAlpha(CPZIniFile& ini, CEmitorType& t, int lo, int hi) {
    int share = 0;
    if (OneNumber(ini, lo, hi, &share) < 0)
        return PZ_FAIL;
    // Negative values must not get through, because a shareAlpha below 0 means that the owner's
    // alpha is not shared. A share of 50 is stored as 0.5.
    if (share < 0 || share > 100) {
        ini.Error("Key share_alpha out of range %i <> (0 - 100 %%)", share);
        return PZ_FAIL;
    }
    t.shareAlpha = share * 0.01f;
    return 0;
}

int ReadAlphaDelay(CPZIniFile& ini, CEmitorType& t, int lo, int hi) {
    int ms = 0;
    if (OneNumber(ini, lo, hi, &ms) < 0)
        return PZ_FAIL;
    t.alphaDelay = ms * 0.001f;
    return 0;
}

int ReadColour(CPZIniFile& ini, CEmitorType& t, int, int) {
    CPZIList v;
    if (ini.GetIntList(ini.key, &v, 3) < 0)
        return PZ_FAIL;
    // The first number goes into the lowest byte and the alpha byte is always 255: 255, 128, 0
    // becomes 0xFF0080FF. The masks keep an oversized number from spilling into the next channel.
    t.color = 0xFF000000u + (static_cast<unsigned>(v.data[2]) & 255u) * 65536u +
              (static_cast<unsigned>(v.data[1]) & 255u) * 256u +
              (static_cast<unsigned>(v.data[0]) & 255u);
    return 0;
}

int ReadLayer(CPZIniFile& ini, CEmitorType& t, int lo, int hi) {
    const int layer = ini.LimitedValue(lo, hi);
    // The unsigned comparison rejects negative layers too, since they turn into very large
    // numbers.
    if (static_cast<unsigned>(layer) >= static_cast<unsigned>(kParticleLayerCount)) {
        ini.Error("Wrong level number - %i is out of range [0-%i] for [emitor = %s]", layer,
                  kParticleLayerCount, t.name);
        return PZ_FAIL;
    }
    t.layer = layer;
    return 0;
}

int ReadSpeed(CPZIniFile& ini, CEmitorType& t, int lo, int hi) {
    // The order in the file is x min, y min, x max, y max, not a min and max pair for one axis
    // after the other.
    return ini.ReadNumbers(lo, hi, 1.0f, {&t.speedXMin, &t.speedYMin, &t.speedXMax, &t.speedYMax});
}

// Keys of an [Emitor]: delays, percentages, angles, speeds, flags and the
// layer within the span limit (share_alpha and layer then checked against
// their own ranges; blood keeps the low byte).
const KeyRow<CEmitorType> kEmitorKeys[] = {
    {"particle", nullptr, 0, 0, ReadParticle},
    {"delay", nullptr, -kIniSpanLimit, kIniSpanLimit,
     ReadPair<&CEmitorType::delayMin, &CEmitorType::delayMax, 1000>},
    {"anim_delay", nullptr, -kIniSpanLimit, kIniSpanLimit,
     ReadPair<&CEmitorType::animDelayMin, &CEmitorType::animDelayMax, 1000>},
    {"scroll_factor", nullptr, -kIniSpanLimit, kIniSpanLimit,
     ReadPair<&CEmitorType::scrollFactorX, &CEmitorType::scrollFactorY, 100>},
    {"share_speed", nullptr, -kIniSpanLimit, kIniSpanLimit,
     ReadPair<&CEmitorType::shareSpeedX, &CEmitorType::shareSpeedY, 100>},
    {"scale", nullptr, -kIniSpanLimit, kIniSpanLimit,
     ReadPair<&CEmitorType::scaleMin, &CEmitorType::scaleMax, 100>},
    {"scale_change", nullptr, -kIniSpanLimit, kIniSpanLimit,
     ReadPair<&CEmitorType::scaleChangeMin, &CEmitorType::scaleChangeMax, 100>},
    {"rotation", nullptr, -kIniSpanLimit, kIniSpanLimit,
     ReadPair<&CEmitorType::rotationMin, &CEmitorType::rotationMax, 100>},
    {"share_scale", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadShareScale},
    {"blood", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadBlood},
    {"impact_mode", &CEmitorType::impactMode, -kIniSpanLimit, kIniSpanLimit, nullptr},
    {"alpha", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadAlpha},
    {"share_alpha", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadShareAlpha},
    {"alpha_delay", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadAlphaDelay},
    {"color", nullptr, 0, 0, ReadColour},
    {"gravity", &CEmitorType::gravity, -kIniSpanLimit, kIniSpanLimit, nullptr},
    {"layer", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadLayer},
    {"speed", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadSpeed},
};

} // namespace

// Types read before an error stay in g_EmitorTypes, so a failed load can leave a partly filled
// table.
int LoadEmitorTypes(const char* path) {
    CPZIniFile ini;
    if (ini.Open(path, "LoadEmitorTypes") != 0)
        return PZ_FAIL;
    CEmitorType* cur = nullptr;
    int defined = 0;
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD) {
            if (strcasecmp(ini.key, "emitor") != 0)
                return 0;
            // The check covers the whole table, so a name loaded from an earlier file also counts
            // as a duplicate.
            if (FindEmitorType(ini.value) >= 0) {
                ini.Error("[Emitor = %s] already defined", ini.value);
                return PZ_FAIL;
            }
            if (!g_EmitorTypes)
                g_EmitorTypes = new CPZArray<CEmitorType>();
            cur = new CEmitorType();
            lstrcpyn(cur->name, ini.value, sizeof cur->name);
            // The type joins the table before its keys are read, so it stays reachable even when a
            // later key fails.
            g_EmitorTypes->Add(cur);
            ++defined;
            return 0;
        }
        if (!cur || ini.lineKind != CPZIniFile::KIND_KEY)
            return 0;
        return ini.ApplyKeyRows(kEmitorKeys, *cur);
    });
    if (read < 0)
        return PZ_FAIL;
    // A file without emitters is logged but is not a failure.
    if (defined == 0 || !g_EmitorTypes) {
        LogError("Empty emitor file %s", path);
        return 0;
    }
    // Types without particles are refused here, after the whole file is read, because the particle
    // key may stand anywhere in its record.
    for (int i = 0; i < g_EmitorTypes->count; ++i) {
        const CEmitorType* t = g_EmitorTypes->items[i];
        if (t && (!t->particles || t->particles->count == 0)) {
            ini.FileError("[Emitor = %s] without specified paricle key", t->name);
            return PZ_FAIL;
        }
    }
    return 0;
}

// A null type is allowed and gives an emitter that Update skips. Init clears the rectangle and
// takes the type's layer, so an owner's own placement has to be set after this call, as
// CEnemy::CreateParts does.
void CEmitor::Init(CEmitorType* emitorType) {
    type = emitorType;
    timer = emitorType ? RandFloat(emitorType->delayMin, emitorType->delayMax) : 0.0f;
    x = y = w = h = 0;
    enabled = 1;
    direction = 1;
    layer = emitorType ? emitorType->layer : 0;
}

void CEmitor::Update(CPZSpriteObject* owner) {
    const CEmitorType* t = type;
    // The empty list test also protects the modulo by the particle count further down.
    if (!enabled || !t || !owner || (t->blood && g_BloodDisabled) || !t->particles ||
        t->particles->count == 0)
        return;
    timer -= FrameTime();
    if (timer > 0.0f)
        return;
    // The new delay starts from this frame and the overshoot is dropped, so one call makes at most
    // one particle. It is set before AddParticle, so a failed attempt waits a full delay as well.
    timer = RandFloat(t->delayMin, t->delayMax);

    float s = RandFloat(t->scaleMin, t->scaleMax);
    if (t->shareScale == 1)
        s *= owner->scaleX;
    else if (t->shareScale == 2)
        s *= owner->scaleY;
    // The direction mirrors only the emitter's own horizontal speed, not the share taken from the
    // owner. With direction -1, speed 50, share 0.5 and an owner moving at 100, vx is -50 + 50 =
    // 0.
    const float vx = direction * RandFloat(t->speedXMin, t->speedXMax) + t->shareSpeedX * owner->vx;
    const float vy = RandFloat(t->speedYMin, t->speedYMax) + t->shareSpeedY * owner->vy;
    const int particleType = t->particles->data[rand() % t->particles->count];

    // The particle starts at 0, 0 because its final place depends on its own sheet and scale,
    // which are known only once it exists.
    CParticle* p = AddParticle(layer, particleType, 0.0f, 0.0f, vx, vy, s, s, false);
    if (!p)
        return;
    p->SetScaleChange(RandFloat(t->scaleChangeMin, t->scaleChangeMax), -666.0f);
    p->gravity = t->gravity;
    p->colour = t->color;
    p->impactMode = t->impactMode;
    // The owner's alpha is the top byte of its colour: 128 with a share of 0.5 gives 64.
    p->alpha = t->shareAlpha >= 0.0f ? (owner->colour >> 24) * t->shareAlpha
                                     : static_cast<float>(t->alpha);
    p->alphaHold = t->alphaDelay;
    if (t->animDelayMin > 0.0f) {
        p->frameTime = RandFloat(t->animDelayMin, t->animDelayMax);
        p->frameTimer = p->frameTime;
    }
    p->InitAlphaFade();
    p->scrollFactorX = t->scrollFactorX;
    p->scrollFactorY = t->scrollFactorY;
    if (t->rotationMin != -666.0f)
        p->rotationSpeed = RandFloat(t->rotationMin, t->rotationMax);

    const float a = owner->angle;
    const float sx = owner->scaleX, sy = owner->scaleY;
    // A random point of the rectangle, both edges included: w = 10 adds 0 to 10. The owner's scale
    // applies to x and y but not to this random part.
    const float ox = x * sx + (w > 0 ? rand() % (w + 1) : 0);
    const float oy = y * sy + (h > 0 ? rand() % (h + 1) : 0);
    const int pHotX = p->sheet ? p->sheet->hotX : 0;
    const int pHotY = p->sheet ? p->sheet->hotY : 0;
    // Taking off the particle's own scaled hot spot puts that hot spot, not the sprite's corner,
    // on the emission point.
    const float baseX = owner->x + static_cast<int>(owner->hotX * sx) - pHotX * p->scaleX;
    const float baseY = owner->y + static_cast<int>(owner->hotY * sy) - pHotY * p->scaleY;
    const float c = cosf(a), sn = sinf(a);
    // The offset turns with the owner around its hot spot. At a quarter turn (c = 0, sn = 1) an
    // offset of 10, 0 becomes 0, -10, which is up on the screen.
    p->x = baseX + ox * c + oy * sn;
    p->y = baseY - ox * sn + oy * c;
}
