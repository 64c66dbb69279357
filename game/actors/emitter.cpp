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

// Pairs of millisecond or percent values read into two floats.
struct PairKey {
    const char* key;
    float CEmitorType::*first;
    float CEmitorType::*second;
    float factor;
};

const PairKey kPairKeys[] = {
    {"delay", &CEmitorType::delayMin, &CEmitorType::delayMax, 0.001f},
    {"anim_delay", &CEmitorType::animDelayMin, &CEmitorType::animDelayMax, 0.001f},
    {"scroll_factor", &CEmitorType::scrollFactorX, &CEmitorType::scrollFactorY, 0.01f},
    {"share_speed", &CEmitorType::shareSpeedX, &CEmitorType::shareSpeedY, 0.01f},
    {"scale", &CEmitorType::scaleMin, &CEmitorType::scaleMax, 0.01f},
    {"scale_change", &CEmitorType::scaleChangeMin, &CEmitorType::scaleChangeMax, 0.01f},
    {"rotation", &CEmitorType::rotationMin, &CEmitorType::rotationMax, 0.01f},
};

// 1 handled, 0 not this key, PZ_FAIL on error.
int ReadKey(CPZIniFile& ini, CEmitorType* t) {
    const char* key = ini.key;
    CPZIList v;
    if (strcasecmp(key, "particle") == 0) {
        if (AddParticleTypeToList(&t->particles, ini.value) < 0) {
            ini.Error("Unable to set particle = %s. Undefined [Particle]?", ini.value);
            return PZ_FAIL;
        }
        return 1;
    }
    for (const PairKey& k : kPairKeys) {
        if (strcasecmp(key, k.key) != 0)
            continue;
        if (ini.GetIntList(k.key, &v, 2) < 0)
            return PZ_FAIL;
        t->*k.first = v.data[0] * k.factor;
        t->*k.second = v.data[1] * k.factor;
        return 1;
    }
    if (strcasecmp(key, "share_scale") == 0) {
        if (ini.GetIntList(key, &v, 1) < 0)
            return PZ_FAIL;
        t->shareScale = v.data[0];
    } else if (strcasecmp(key, "blood") == 0) {
        int b = 0;
        ini.GetInt(key, &b);
        t->blood = static_cast<unsigned char>(b & 0xFF);
    } else if (strcasecmp(key, "impact_mode") == 0) {
        ini.GetInt(key, &t->impactMode);
    } else if (strcasecmp(key, "alpha") == 0) {
        if (ini.GetIntList(key, &v, 1) < 0)
            return PZ_FAIL;
        if (v.data[0] >= 0)
            t->alpha = v.data[0];
    } else if (strcasecmp(key, "share_alpha") == 0) {
        if (ini.GetIntList(key, &v, 1) < 0)
            return PZ_FAIL;
        if (v.data[0] < 0 || v.data[0] > 100) {
            ini.Error("Key share_alpha out of range %i <> (0 - 100 %%)", v.data[0]);
            return PZ_FAIL;
        }
        t->shareAlpha = v.data[0] * 0.01f;
    } else if (strcasecmp(key, "alpha_delay") == 0) {
        if (ini.GetIntList(key, &v, 1) < 0)
            return PZ_FAIL;
        t->alphaDelay = v.data[0] * 0.001f;
    } else if (strcasecmp(key, "color") == 0) {
        if (ini.GetIntList(key, &v, 3) < 0)
            return PZ_FAIL;
        t->color = 0xFF000000u + (static_cast<unsigned>(v.data[2]) & 255u) * 65536u +
                   (static_cast<unsigned>(v.data[1]) & 255u) * 256u +
                   (static_cast<unsigned>(v.data[0]) & 255u);
    } else if (strcasecmp(key, "gravity") == 0) {
        ini.GetInt(key, &t->gravity);
    } else if (strcasecmp(key, "layer") == 0) {
        int layer = 0;
        ini.GetInt(key, &layer);
        if (static_cast<unsigned>(layer) >= static_cast<unsigned>(kParticleLayerCount)) {
            ini.Error("Wrong level number - %i is out of range [0-%i] for [emitor = %s]", layer,
                      kParticleLayerCount, t->name);
            return PZ_FAIL;
        }
        t->layer = layer;
    } else if (strcasecmp(key, "speed") == 0) {
        if (ini.GetIntList(key, &v, 4) < 0)
            return PZ_FAIL;
        t->speedXMin = static_cast<float>(v.data[0]);
        t->speedYMin = static_cast<float>(v.data[1]);
        t->speedXMax = static_cast<float>(v.data[2]);
        t->speedYMax = static_cast<float>(v.data[3]);
    } else {
        return 0;
    }
    return 1;
}

} // namespace

int LoadEmitorTypes(const char* path) {
    CPZIniFile ini;
    if (ini.Open(path, "LoadEmitorTypes") != 0)
        return PZ_FAIL;
    CEmitorType* cur = nullptr;
    int defined = 0;
    while (ini.ReadKey() > 0) {
        if (ini.lineKind == CPZIniFile::KIND_RECORD) {
            if (strcasecmp(ini.key, "emitor") != 0)
                continue;
            if (FindEmitorType(ini.value) >= 0) {
                ini.Error("[Emitor = %s] already defined", ini.value);
                return PZ_FAIL;
            }
            if (!g_EmitorTypes)
                g_EmitorTypes = new CPZArray<CEmitorType>();
            cur = new CEmitorType();
            lstrcpyn(cur->name, ini.value, sizeof cur->name);
            g_EmitorTypes->Add(cur);
            ++defined;
            continue;
        }
        if (!cur || ini.lineKind != CPZIniFile::KIND_KEY)
            continue;
        if (ReadKey(ini, cur) < 0)
            return PZ_FAIL;
    }
    if (defined == 0 || !g_EmitorTypes) {
        LogError("Empty emitor file %s", path);
        return 0;
    }
    for (int i = 0; i < g_EmitorTypes->count; ++i) {
        const CEmitorType* t = g_EmitorTypes->items[i];
        if (t && (!t->particles || t->particles->count == 0)) {
            ini.FileError("[Emitor = %s] without specified paricle key", t->name);
            return PZ_FAIL;
        }
    }
    return 0;
}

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
    if (!enabled || !t || !owner || (t->blood && g_BloodDisabled) || !t->particles ||
        t->particles->count == 0)
        return;
    timer -= FrameTime();
    if (timer > 0.0f)
        return;
    timer = RandFloat(t->delayMin, t->delayMax);

    float s = RandFloat(t->scaleMin, t->scaleMax);
    if (t->shareScale == 1)
        s *= owner->scaleX;
    else if (t->shareScale == 2)
        s *= owner->scaleY;
    const float vx = direction * RandFloat(t->speedXMin, t->speedXMax) + t->shareSpeedX * owner->vx;
    const float vy = RandFloat(t->speedYMin, t->speedYMax) + t->shareSpeedY * owner->vy;
    const int particleType = t->particles->data[rand() % t->particles->count];

    CParticle* p = AddParticle(layer, particleType, 0.0f, 0.0f, vx, vy, s, s, false);
    if (!p)
        return;
    p->SetScaleChange(RandFloat(t->scaleChangeMin, t->scaleChangeMax), -666.0f);
    p->gravity = t->gravity;
    p->colour = t->color;
    p->impactMode = t->impactMode;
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
    const float ox = x * sx + (w > 0 ? rand() % (w + 1) : 0);
    const float oy = y * sy + (h > 0 ? rand() % (h + 1) : 0);
    const int pHotX = p->sheet ? p->sheet->hotX : 0;
    const int pHotY = p->sheet ? p->sheet->hotY : 0;
    const float baseX = owner->x + static_cast<int>(owner->hotX * sx) - pHotX * p->scaleX;
    const float baseY = owner->y + static_cast<int>(owner->hotY * sy) - pHotY * p->scaleY;
    const float c = cosf(a), sn = sinf(a);
    p->x = baseX + ox * c + oy * sn;
    p->y = baseY - ox * sn + oy * c;
}
