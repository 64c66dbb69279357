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

CPZArray<CExplosionType>* g_ExplosionTypes = nullptr;

namespace {

constexpr float kDegree = 0.017453294f;

// 1 handled, 0 not a key of the type, PZ_FAIL on error.
int ReadTypeKey(CPZIniFile& ini, CExplosionType* t) {
    const char* key = ini.key;
    if (strcasecmp(key, "trigger") == 0) {
        CPZIList v;
        if (ini.GetIntList(key, &v, 2) < 0)
            return PZ_FAIL;
        if (t->triggerName) {
            ini.Error("Parameter trigger already defined for [explosion = %s]", t->name);
            return PZ_FAIL;
        }
        t->triggerName = new CPZString(ini.keySuffix);
        t->triggerX = v.data[0];
        t->triggerY = v.data[1];
    } else if (strcasecmp(key, "alpha_source") == 0) {
        ini.GetInt(key, &t->alphaSource);
    } else if (strcasecmp(key, "blood") == 0) {
        int b = 0;
        ini.GetInt(key, &b);
        t->blood = static_cast<unsigned char>(b & 0xFF);
    } else if (strcasecmp(key, "share_rotation") == 0) {
        ini.GetInt(key, &t->shareRotation);
    } else if (strcasecmp(key, "sound") == 0) {
        if (!g_SoundOn)
            return 1;
        const int id = FindSound(ini.value);
        if (id < 0) {
            LogError("Unable to set sound = %s for [explosion = %s]", ini.value, t->name);
            return PZ_FAIL;
        }
        if (!t->sounds)
            t->sounds = new CPZIList();
        t->sounds->Add(id);
    } else {
        return 0;
    }
    return 1;
}

struct ListKey {
    const char* key;
    int count;
};

// 1 handled, 0 not a key of a group, PZ_FAIL on error.
int ReadGroupKey(CPZIniFile& ini, CExplosionGroup* g) {
    const char* key = ini.key;
    if (strcasecmp(key, "particle") == 0) {
        if (AddParticleTypeToList(&g->particles, ini.value) < 0) {
            ini.Error("Unable to set 'particle = %s' - undefined [Particle]", ini.value);
            return PZ_FAIL;
        }
        return 1;
    }
    if (strcasecmp(key, "emitor") == 0) {
        g->emitor = FindEmitorType(ini.value);
        if (g->emitor < 0) {
            ini.Error("Unable to set 'emitor = %s' - undefined [Emitor]", ini.value);
            return PZ_FAIL;
        }
        return 1;
    }
    // Each value is limited to -limit..limit.
    struct IntKey {
        const char* key;
        int CExplosionGroup::*field;
        int limit;
    };
    static const IntKey kInts[] = {
        {"density", &CExplosionGroup::density, kIniSpanLimit},
        {"gravity", &CExplosionGroup::gravity, kIniSpanLimit},
        {"loop_count", &CExplosionGroup::loopCount, kIniLoopLimit},
        {"alpha_change", &CExplosionGroup::alphaChange, kIniSpanLimit},
        {"emitor_layer", &CExplosionGroup::emitorLayer, kIniSpanLimit},
    };
    for (const IntKey& k : kInts)
        if (strcasecmp(key, k.key) == 0) {
            int& field = g->*k.field;
            ini.GetInt(key, &field);
            field = IniClamp(field, -k.limit, k.limit);
            return 1;
        }
    if (strcasecmp(key, "alpha_delay") == 0) {
        int ms = 0;
        ini.GetInt(key, &ms);
        g->alphaDelay = ms * 0.001f;
        return 1;
    }
    static const ListKey kLists[] = {
        {"anim_delay", 2},  {"scroll_factor", 2}, {"base_speed", 2}, {"color", 4},
        {"emitor_rect", 4}, {"offset", 4},        {"angle", 1},      {"rotation", 2},
        {"scale", 4},       {"scale_change", 4},  {"speed", 4},
    };
    const ListKey* found = nullptr;
    for (const ListKey& k : kLists)
        if (strcasecmp(key, k.key) == 0)
            found = &k;
    if (!found)
        return 0;
    CPZIList list;
    if (ini.GetIntList(found->key, &list, found->count) < 0)
        return PZ_FAIL;
    // Colour channels keep their low byte; every other list value is a
    // position, speed, time or percentage within the span limit.
    if (strcmp(found->key, "color") != 0)
        for (int i = 0; i < list.count; ++i)
            list.data[i] = IniClamp(list.data[i], -kIniSpanLimit, kIniSpanLimit);
    const int* v = list.data;
    const char* k = found->key;
    if (strcmp(k, "anim_delay") == 0) {
        g->animDelayMin = v[0] * 0.001f;
        g->animDelayMax = v[1] * 0.001f;
    } else if (strcmp(k, "scroll_factor") == 0) {
        g->scrollFactorX = v[0] * 0.01f;
        g->scrollFactorY = v[1] * 0.01f;
    } else if (strcmp(k, "base_speed") == 0) {
        g->baseSpeedX = v[0];
        g->baseSpeedY = v[1];
    } else if (strcmp(k, "color") == 0) {
        g->color = ((static_cast<unsigned>(v[3]) & 255u) << 24) +
                   (static_cast<unsigned>(v[2]) & 255u) * 65536u +
                   (static_cast<unsigned>(v[1]) & 255u) * 256u +
                   (static_cast<unsigned>(v[0]) & 255u);
    } else if (strcmp(k, "emitor_rect") == 0) {
        g->emitorX1 = v[0];
        g->emitorY1 = v[1];
        g->emitorX2 = v[2];
        g->emitorY2 = v[3];
    } else if (strcmp(k, "offset") == 0) {
        g->offsetX1 = v[0];
        g->offsetY1 = v[1];
        g->offsetX2 = v[2];
        g->offsetY2 = v[3];
    } else if (strcmp(k, "angle") == 0) {
        g->angle = v[0] * kDegree;
    } else if (strcmp(k, "rotation") == 0) {
        g->rotationMin = v[0] * kDegree;
        g->rotationMax = v[1] * kDegree;
    } else if (strcmp(k, "scale") == 0) {
        g->scaleXMin = v[0] * 0.01f;
        g->scaleYMin = v[1] * 0.01f;
        g->scaleXMax = v[2] * 0.01f;
        g->scaleYMax = v[3] * 0.01f;
    } else if (strcmp(k, "scale_change") == 0) {
        g->scaleChangeXMin = v[0] * 0.01f;
        g->scaleChangeYMin = v[1] * 0.01f;
        g->scaleChangeXMax = v[2] * 0.01f;
        g->scaleChangeYMax = v[3] * 0.01f;
    } else {
        g->speedXMin = v[0];
        g->speedYMin = v[1];
        g->speedXMax = v[2];
        g->speedYMax = v[3];
    }
    return 1;
}

bool IsKnownKey(const char* key) {
    static const char* const kKeys[] = {
        "trigger",    "alpha_source", "blood",       "share_rotation", "sound",
        "layer",      "particle",     "emitor",      "anim_delay",     "scroll_factor",
        "density",    "gravity",      "loop_count",  "alpha_change",   "alpha_delay",
        "base_speed", "color",        "emitor_rect", "emitor_layer",   "offset",
        "angle",      "rotation",     "scale",       "scale_change",   "speed",
    };
    for (const char* k : kKeys)
        if (strcasecmp(key, k) == 0)
            return true;
    return false;
}

} // namespace

CExplosionGroup::CExplosionGroup() = default;

CExplosionGroup::~CExplosionGroup() {
    delete particles;
}

CExplosionType::CExplosionType() = default;

CExplosionType::~CExplosionType() {
    if (groups) {
        groups->DeleteAll();
        delete groups;
    }
    delete sounds;
    delete triggerName;
}

CExplosionGroup* CExplosionType::AddGroup() {
    if (!groups)
        groups = new CPZArray<CExplosionGroup>();
    CExplosionGroup* g = new CExplosionGroup();
    groups->Add(g);
    return g;
}

int FindExplosionType(const char* name) {
    return FindByName(g_ExplosionTypes, name, [](const CExplosionType& t) { return t.name; });
}

int LoadExplosions(const char* path) {
    CPZIniFile ini;
    if (ini.Open(path, "LoadExplosions") != 0)
        return PZ_FAIL;
    CExplosionType* cur = nullptr;
    CExplosionGroup* group = nullptr;
    while (ini.ReadKey() > 0) {
        if (ini.lineKind == CPZIniFile::KIND_RECORD) {
            if (strcasecmp(ini.key, "explosion") != 0)
                continue;
            if (FindExplosionType(ini.value) >= 0) {
                ini.Error("[Explosion = %s] already defined", ini.value);
                return PZ_FAIL;
            }
            if (!g_ExplosionTypes)
                g_ExplosionTypes = new CPZArray<CExplosionType>();
            cur = new CExplosionType();
            lstrcpyn(cur->name, ini.value, sizeof cur->name);
            g_ExplosionTypes->Add(cur);
            group = nullptr;
            continue;
        }
        if (ini.lineKind == CPZIniFile::KIND_SUBRECORD) {
            if (strcasecmp(ini.key, "group") != 0)
                continue;
            if (!cur) {
                ini.Error("Key '%s' outside of an [Explosion] record ignored", ini.key);
                continue;
            }
            group = cur->AddGroup();
            continue;
        }
        if (strcasecmp(ini.key, "local_sound") == 0) {
            if (AddSound(ini.value, ini.keySuffix) != 0) {
                ini.Error("Unable to load local sound.%s", ini.keySuffix);
                return PZ_FAIL;
            }
            continue;
        }
        if (!cur) {
            if (IsKnownKey(ini.key))
                ini.Error("Key '%s' outside of an [Explosion] record ignored", ini.key);
            continue;
        }
        if (strcasecmp(ini.key, "layer") == 0) {
            if (group)
                ini.GetInt("layer", &group->layer);
            continue;
        }
        int r = ReadTypeKey(ini, cur);
        if (r == 0 && group)
            r = ReadGroupKey(ini, group);
        if (r < 0)
            return PZ_FAIL;
    }
    return 0;
}

CExplosionType* CreateExplosion(CPZSpriteObject* owner, const int* rect, int index, int layer) {
    if (index < 0 || !g_ExplosionTypes || !owner)
        return nullptr;
    CExplosionType* t = g_ExplosionTypes->GetAt(index);
    if (!t)
        return nullptr;
    int box[4];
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

void CExplosionType::SpawnAt(CPZSpriteObject* owner, const int* rect, int layer) {
    const int scaled[4] = {
        static_cast<int>(rect[0] * owner->scaleX),
        static_cast<int>(rect[1] * owner->scaleY),
        static_cast<int>(rect[2] * owner->scaleX),
        static_cast<int>(rect[3] * owner->scaleY),
    };
    const float cx = owner->x + static_cast<int>(owner->hotX * owner->scaleX);
    const float cy = owner->y + static_cast<int>(owner->hotY * owner->scaleY);
    if (alphaSource)
        ownerAlpha = static_cast<int>(owner->colour >> 24);
    angle = owner->angle;
    Spawn(cx, cy, scaled, layer);
}

void CExplosionType::Spawn(float cx, float cy, const int* r, int layer) {
    if (trigger >= 0)
        RunTriggerDirect(trigger, static_cast<int>(triggerX + cx), static_cast<int>(triggerY + cy),
                         -1);
    if (!groups)
        return;
    if (!(blood && g_BloodDisabled)) {
        const int w = r[2] - r[0] > 1 ? r[2] - r[0] : 1;
        const int h = r[3] - r[1] > 1 ? r[3] - r[1] : 1;
        int spawnLayer = layer;
        for (int gi = 0; gi < groups->count; ++gi) {
            const CExplosionGroup* g = groups->items[gi];
            if (!g || !g->particles || g->particles->count == 0)
                continue;
            int n = 1;
            if (g->density > 0)
                n = static_cast<int>(sqrtf(static_cast<float>(w * h)) / g->density) + 1;
            else if (g->density < 0)
                n = -g->density;
            for (int i = 0; i < n; ++i) {
                int px, py;
                if (g->offsetX1 <= 998) {
                    px = RandInt(static_cast<int>(g->offsetX1 + cx),
                                 static_cast<int>(g->offsetX2 + cx));
                    py = RandInt(static_cast<int>(g->offsetY1 + cy),
                                 static_cast<int>(g->offsetY2 + cy));
                } else {
                    px = RandInt(static_cast<int>(r[0] + cx), static_cast<int>(r[2] + cx));
                    py = RandInt(static_cast<int>(r[1] + cy), static_cast<int>(r[3] + cy));
                }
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
                if (g->animDelayMin > 0.0f) {
                    p->frameTime = RandFloat(g->animDelayMin, g->animDelayMax);
                    p->frameTimer = p->frameTime;
                }
                p->alpha = alphaSource ? static_cast<float>(ownerAlpha)
                                       : static_cast<float>(g->color >> 24);
                p->rotationSpeed = RandFloat(g->rotationMin, g->rotationMax);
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
                        e->x = g->emitorX1;
                        e->y = g->emitorY1;
                        e->w = g->emitorX2 - g->emitorX1;
                        e->h = g->emitorY2 - g->emitorY1;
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
