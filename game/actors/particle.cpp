/*
 * Loads particle types and creates, moves, draws and ends the particles made from them.
 * LoadParticleTypes must have filled g_ParticleTypes, and the layer's list must exist, before
 * AddParticle can place a particle; otherwise it returns null. UpdateParticleLayer walks one list,
 * and CParticle::Update does the scroll, fade, scale, map hit and screen tests of each particle.
 * State 0 marks a particle as dead, and the walk takes it out of the list, so code that ends a
 * particle only sets that state.
 */
#include "game/actors/particle.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/ini_file.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/text_utils.h"
#include "engine/tile_type.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/sprite_types.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"
#include "platform/profile.h"

CPZArray<CParticleType>* g_ParticleTypes = nullptr;
CPZList<CParticle>* g_ParticleLayers[kParticleLayerCount] = {nullptr, nullptr, nullptr, nullptr,
                                                             nullptr};
int g_ParticleLayerCap = 200 * 4 + 100;

namespace {

int ScreenWidth() {
    return g_Screen ? g_Screen->width : 800;
}
int ScreenHeight() {
    return g_Screen ? g_Screen->height : 600;
}

constexpr uint32_t kRectColour = 0x78E63296u;

// The query is shared, so a caller has to Reset it before use or it may see an earlier hit.
CPZTileCollision& SharedQuery() {
    static CPZTileCollision fallback;
    return g_CollisionQuery ? *g_CollisionQuery : fallback;
}

// The first record without a sprite fails the load: such a particle could
// neither animate nor draw.
bool CheckSprite(CPZIniFile& ini, const CParticleType* t) {
    if (t && !t->sprite) {
        ini.FileError("[Particle = %s] without sprite key", t->name);
        return false;
    }
    return true;
}

} // namespace

CParticleType::CParticleType() = default;

CParticleType::~CParticleType() {
    delete explosionName;
    delete impactSounds;
}

int FindParticleType(const char* name) {
    return FindByName(g_ParticleTypes, name, [](const CParticleType& t) { return t.name; });
}

int AddParticleTypeToList(CPZIList** list, const char* name) {
    const int index = FindParticleType(name);
    if (index < 0 || !list)
        return index;
    if (!*list)
        *list = new CPZIList();
    (*list)->Add(index);
    return index;
}

namespace {

int ReadSprite(CPZIniFile& ini, CParticleType& t, int, int) {
    if (t.sprite) {
        ini.Error("Sprite is alrerady defined for this [particle = n]");
        return PZ_FAIL;
    }
    t.sprite = FindSpriteTypeByName(ini.value);
    if (!t.sprite) {
        ini.Error("Unable to set sprite = %s (sprite not defined?)", ini.value);
        return PZ_FAIL;
    }
    return 0;
}

int ReadRotate(CPZIniFile& ini, CParticleType& t, int lo, int hi) {
    // Values are in hundredths: 157 gives 1.57 radians per second.
    return ini.ReadNumbers(lo, hi, 0.01f, {&t.rotateMin, &t.rotateMax});
}

int ReadSoundImpact(CPZIniFile& ini, CParticleType& t, int, int) {
    if (!g_SoundOn)
        return 0;
    int id = -1;
    if (strcasecmp(ini.value, "none") != 0) {
        id = FindSound(ini.value);
        if (id < 0) {
            LogError("Unable to set undefined sound_impact = %s", ini.value);
            return PZ_FAIL;
        }
    }
    if (!t.impactSounds)
        t.impactSounds = new CPZIList();
    // Entries weigh equally in the random pick on a bounce: one sound and one "none" give silence
    // about half the time.
    t.impactSounds->Add(id);
    return 0;
}

int ReadExplosion(CPZIniFile& ini, CParticleType& t, int, int) {
    if (t.explosionName) {
        ini.Error("Key explosion already defined for [particle = %s]", t.name);
        return PZ_FAIL;
    }
    t.explosionName = new CPZString(ini.value);
    return 0;
}

// Keys of a [Particle]: its numbers within the span limit.
const KeyRow<CParticleType> kParticleKeys[] = {
    {"sprite", nullptr, 0, 0, ReadSprite},
    {"rotate", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadRotate},
    {"impact_mode", &CParticleType::impactMode, -kIniSpanLimit, kIniSpanLimit, nullptr},
    {"sound_impact", nullptr, 0, 0, ReadSoundImpact},
    {"explosion", nullptr, 0, 0, ReadExplosion},
};

} // namespace

int LoadParticleTypes(const char* path) {
    CPZIniFile ini;
    if (ini.Open(path, "LoadParticleTypes") != 0)
        return PZ_FAIL;
    CParticleType* cur = nullptr;
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD) {
            if (strcasecmp(ini.key, "particle") != 0)
                return 0;
            // The previous record is complete only when the next header comes, so its sprite is
            // tested here; the last record is tested after the loop.
            if (!CheckSprite(ini, cur))
                return PZ_FAIL;
            if (FindParticleType(ini.value) >= 0) {
                ini.Error("[Particle = %s] already defined", ini.value);
                return PZ_FAIL;
            }
            if (!g_ParticleTypes)
                g_ParticleTypes = new CPZArray<CParticleType>();
            cur = new CParticleType();
            lstrcpyn(cur->name, ini.value, sizeof cur->name);
            g_ParticleTypes->Add(cur);
            return 0;
        }
        if (!cur || ini.lineKind != CPZIniFile::KIND_KEY)
            return 0;
        return ini.ApplyKeyRows(kParticleKeys, *cur);
    });
    if (read < 0)
        return PZ_FAIL;
    return CheckSprite(ini, cur) ? 0 : PZ_FAIL;
}

CParticle::CParticle(CParticleType* particleType)
    : CPZSpriteObject(particleType ? particleType->sprite : nullptr), type(particleType),
      bottomLimit(ScreenHeight()), impactMode(particleType ? particleType->impactMode : 0),
      rotationSpeed(particleType ? RandFloat(particleType->rotateMin, particleType->rotateMax)
                                 : 0.0f) {
    loops = 0;
    pingPong = 0;
}

CParticle::~CParticle() {
    delete emitor;
}

void CParticle::SetScaleChange(float sx, float sy) {
    scaleChangeX = sx;
    scaleChangeY = sy == -666.0f ? sx : sy;
}

// Spreads the present alpha over the animation time left after the hold: 10 frames of 0.05 s with
// loops 1 last 1 s, a hold of 0.2 s leaves 0.8 s, and 255 / 0.8 is about 319 per second. Loops,
// frame time, alpha and hold must be set before the call. A hold as long as the animation gives no
// fade; without frames the fall is 100 per second.
void CParticle::InitAlphaFade() {
    const int n = sheet ? sheet->frameCount : 0;
    if (n < 1) {
        alphaFall = 100.0f;
        return;
    }
    const float total = n * frameTime * (loops + 1) - alphaHold;
    alphaFall = total > 0.0f ? alpha / total : 0.0f;
}

CEmitor* CParticle::AttachEmitter(int emitorType) {
    if (emitor || !g_EmitorTypes)
        return emitor;
    CEmitorType* t = g_EmitorTypes->GetAt(emitorType);
    if (!t)
        return nullptr;
    emitor = new CEmitor();
    emitor->Init(t);
    return emitor;
}

void CParticle::Explode() {
    CreateExplosion(this, nullptr, type ? type->explosion : -1, layer);
    // Only marks the particle, as Explode runs inside its own Update; the list walk removes it.
    state = 0;
}

int CParticle::Update() {
    if (state == 0)
        return 1;
    const float dt = FrameTime();
    // Follows the map scroll: a factor of 1 moves with it fully, 0 keeps the particle where it is
    // on the screen.
    x -= g_ScrollDeltaX * scrollFactorX;
    y -= g_ScrollDeltaY * scrollFactorY;

    // A hold of exactly 0 still counts as holding, so the fade starts one step later.
    if (alphaHold >= 0.0f)
        alphaHold -= dt;
    else
        alpha -= alphaFall * dt;
    if (alpha <= 0.0f) {
        alpha = 0.0f;
        state = 0;
        return 1;
    }

    angle += dt * rotationSpeed;
    if (emitor)
        emitor->Update(this);

    const int halfW = sheet ? sheet->frameW / 2 : 0;
    const int halfH = sheet ? sheet->frameH / 2 : 0;
    if (scaleChangeX != 0.0f || scaleChangeY != 0.0f) {
        scaleX += scaleChangeX * dt;
        if (scaleX <= 0.0f || scaleY <= 0.0f) {
            state = 0;
            return 1;
        }
        scaleY += scaleChangeY * dt;
        // A larger scale extends the frame right and down, so half the growth is taken back to
        // keep the centre: a frame 64 wide growing by 0.5 moves 16 left.
        x -= scaleChangeX * dt * halfW;
        y -= scaleChangeY * dt * halfH;
    }

    // Replaces the top byte only. alpha must not exceed 255: 256 shifted by 24 falls out of the 32
    // bits and becomes 0.
    colour = (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(static_cast<int>(alpha)) << 24);

    const int anim = CPZSpriteObject::Update();
    if (anim == 3 || anim == 4) {
        state = 0;
        return 1;
    }

    const int fw = sheet ? sheet->frameW : 0;
    const int fh = sheet ? sheet->frameH : 0;
    CPZTileCollision& query = SharedQuery();
    query.Reset();
    if (impactMode != 0 && g_LevelCollisionHooks.collide(this, &query) > 0) {
        // Mode 1 bounces only on a fall faster than 100; slower hits, upward ones and every other
        // nonzero mode explode.
        if (impactMode != 1 || vy <= 100.0f) {
            Explode();
            return 1;
        }
        if (emitor && vy < 200.0f) {
            delete emitor;
            emitor = nullptr;
        }
        if (CPZTile* tile = query.hitTile) {
            int top = 0;
            if (tile->type && tile->hitRect >= 0 && tile->hitRect < tile->type->crectCount)
                top = tile->type->crects[tile->hitRect].top;
            // Puts the frame's bottom on the hit rect: tile y 320, rect top 8 and 32 pixels at
            // scale 0.5 give 320 - 16 + 8 = 312. Without a valid rect index top is 0.
            y = tile->y - fh * scaleY + top;
        }
        // Keeps 30 to 40 percent of the speed, upwards: 300 becomes -90 to -120, so bounces weaken
        // until a hit at 100 or less explodes.
        vy = -RandFloat(0.3f, 0.4f) * vy;
        const CPZIList* sounds = type ? type->impactSounds : nullptr;
        if (sounds && sounds->count > 0)
            PlaySoundAt(sounds->data[rand() % sounds->count], x + static_cast<int>(hotX * scaleX),
                        false, -1);
    }

    // Leaving by an edge needs speed in that direction (at the bottom, standing still is enough),
    // so a particle coming in from outside lives. Above the top, positive gravity also keeps it,
    // since it will fall back.
    if ((x >= ScreenWidth() && vx > 0.0f) || (y > bottomLimit && vy >= 0.0f) ||
        (x < -(fw * scaleX) && vx < 0.0f) || (y < -(fh * scaleY) && vy < 0.0f && gravity <= 0)) {
        state = 0;
        return 1;
    }
    return 0;
}

CParticle* AddParticle(int layer, int typeIndex, float x, float y, float vx, float vy, float scaleX,
                       float scaleY, bool atTail) {
    if (layer < 0 || layer >= kParticleLayerCount)
        return nullptr;
    CParticleType* type = g_ParticleTypes ? g_ParticleTypes->GetAt(typeIndex) : nullptr;
    if (!type) {
        LogError("Unable to add particle of type #%i (type is not defined)", typeIndex);
        return nullptr;
    }
    CPZList<CParticle>* list = g_ParticleLayers[layer];
    if (!list)
        return nullptr;
    // The head is only flagged and goes at its next update, so a burst can pass the cap: 24 tail
    // adds to a list of 900 give 924 with one head marked.
    if (list->count >= g_ParticleLayerCap && list->head)
        list->head->state = 0;
    CParticle* p = new CParticle(type);
    p->layerList = list;
    p->vx = vx;
    p->vy = vy;
    p->layer = layer;
    p->scaleX = scaleX;
    p->scaleY = scaleY > 0.0f ? scaleY : scaleX;
    const int w = p->sheet ? p->sheet->frameW : 0;
    const int h = p->sheet ? p->sheet->frameH : 0;
    p->x = x - static_cast<int>(w * p->scaleX) / 2;
    p->y = y - static_cast<int>(h * p->scaleY) / 2;
    list->Add(p, atTail);
    return p;
}

void UpdateParticleLayer(CPZList<CParticle>* list) {
    if (!list)
        return;
    const CPZQuadBatchScope batch;
    CParticle* p = list->head;
    while (p) {
        if (p->Update() == 0) {
            p->DrawRotated(p->scaleX, p->scaleY, -1);
            if (g_ShowRects > 1)
                p->DrawCollision(kRectColour);
            p = p->next;
        } else {
            list->Remove(p, true);
        }
    }
}

void SprayParticles(const int* rect, int level, int count, const CPZIList* types) {
    if (!rect || !types)
        return;
    const int left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
    const float w = static_cast<float>(right - left);
    const float h = static_cast<float>(bottom - top);
    // A negative first entry makes the rest an exact list: -1, 4, 4, 7 spawns types 4, 4 and 7,
    // and count is ignored.
    const bool listed = types->count > 0 && types->data[0] < 0;
    // Taken from the area, a rect of 64 by 64 gives 4096 * 0.0016 = 6.55, cut to 6, plus 2 = 8.
    int n;
    if (listed)
        n = types->count - 1;
    else if (count < 0)
        n = static_cast<int>(w * h * 0.0016f) + 2;
    else
        n = count;
    if (n > 24)
        n = 24;
    for (int i = 0; i < n; ++i) {
        int type;
        if (listed)
            type = types->data[i + 1];
        else
            type = types->count > 0 ? types->data[rand() % types->count] : 0;
        const int px = RandInt(left, right);
        const int py = RandInt(top, bottom);
        // Place in the rect from -1 at the left or top edge to 1 at the opposite one; an empty
        // span counts as the centre, 0. It drives the speed outwards: 75 of 100 gives 0.5, so vx
        // is 125 plus or minus 50.
        const float dx = w != 0.0f ? 2.0f * (px - left) / w - 1.0f : 0.0f;
        const float dy = h != 0.0f ? 2.0f * (py - top) / h - 1.0f : 0.0f;
        const float s = RandFloat(0.65f, 1.18f);
        const float vx = 250.0f * dx + RandInt(-50, 50);
        // Shifts the burst up by 100 to 299: at the centre vy is -100 to -299, at the bottom edge
        // 150 to -49.
        const float vy = 250.0f * dy - (rand() % 200) - 100;
        CParticle* p = AddParticle(1, type, static_cast<float>(px), static_cast<float>(py), vx, vy,
                                   s, -1.0f, true);
        if (!p)
            continue;
        p->loops = 16;
        // Uses the 17 runs set above and must come before the hold is set, as InitAlphaFade would
        // subtract that second and make the fade steeper.
        p->InitAlphaFade();
        p->alphaFall *= (rand() % 3) + 1;
        p->alphaHold = 1.0f;
        p->gravity = g_DefaultGravity;
        CEmitor* e = nullptr;
        // About half of the burst tries emitter type 1 from level 4 on, the rest type 0 from level
        // 3 on.
        if (rand() & 1) {
            if (level > 3 && (e = p->AttachEmitter(1))) {
                e->x = -2;
                e->y = -2;
                e->w = 4;
                e->h = 4;
            }
        } else if (level > 2 && (e = p->AttachEmitter(0))) {
            e->x = -3;
            e->y = -3;
            e->w = 6;
            e->h = 6;
        }
    }
}
