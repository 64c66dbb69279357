#include "game/actors/particle_field.h"

#include <math.h>
#include <stdlib.h>

#include "engine/game_config.h"
#include "engine/level_factors.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/text_utils.h"
#include "engine/tile_map.h"
#include "game/actors/game_settings.h"
#include "game/actors/level_state.h"
#include "game/actors/map_layers.h"
#include "game/actors/particle.h"

CPZArray<CParticleField>* g_ParticleFields = nullptr;

CParticleField::CParticleField() = default;

CParticleField::~CParticleField() {
    delete layers;
    delete particles;
    if (rects) {
        rects->DeleteAll();
        delete rects;
    }
}

CParticleFieldRect* CParticleField::AddRect(int x1, int y1, int x2, int y2) {
    if (!rects)
        rects = new CPZArray<CParticleFieldRect>();
    CParticleFieldRect* r = new CParticleFieldRect{x1, y1, x2, y2};
    rects->Add(r);
    return r;
}

void CParticleField::SetDelay(int milliseconds, int rate) {
    if (rate < 1) {
        delay = targetDelay = milliseconds * 0.001f;
    } else {
        targetDelay = milliseconds * 0.001f;
        delayChange = rate * 0.001f;
    }
}

CParticle* CParticleField::SpawnParticle(float x, float y) {
    if (!particles || particles->count == 0 || !layers || layers->count == 0)
        return nullptr;
    const float vx = RandFloat(speedXMin, speedXMax);
    const float vy = speedFactor != 0.0f ? vx * speedFactor : RandFloat(speedYMin, speedYMax);
    // A fixed horizontal speed has no place in its range: it counts as the slow end.
    const float range = speedXMax - speedXMin;
    const float t = range != 0.0f ? fabsf((vx - speedXMin) / range) : 0.0f;
    const float s = vx >= 0.0f ? scaleMin + (scaleMax - scaleMin) * t
                               : scaleMin + (scaleMax - scaleMin) * (1.0f - t);
    const int layer = layers->data[rand() % layers->count];
    const int type = particles->data[rand() % particles->count];
    CParticle* p = AddParticle(layer, type, x, y, vx, vy, s, s, true);
    if (!p)
        return nullptr;
    p->frame = RandInt(0, (p->sheet ? p->sheet->frameCount : 1) - 1);
    p->gravity = static_cast<int>(g_DefaultGravity * gravityFactor);
    p->SetFrameTime(9999999.0f);
    p->angle = angle;
    p->alpha = (1.0f - t) * 127.0f + 128.0f;
    p->scrollFactorX = scrollFactorX;
    p->scrollFactorY = s * scrollFactorY;
    return p;
}

void CParticleField::Update() {
    if (detailLevel > g_DetailLevel || !rects || rects->count == 0 || !particles ||
        particles->count == 0 || (delay <= 0.0f && targetDelay <= 0.0f))
        return;
    const float dt = g_Screen ? g_Screen->frameTime : 0.0f;
    if (delayChange != 0.0f) {
        if (delay < targetDelay) {
            delay += delayChange * dt;
            if (delay >= targetDelay) {
                delay = targetDelay;
                delayChange = 0.0f;
            }
        } else if (delay > targetDelay) {
            delay -= delayChange * dt;
            if (delay <= targetDelay) {
                delay = targetDelay;
                delayChange = 0.0f;
            }
        } else {
            delayChange = 0.0f;
        }
    }
    timer -= dt;
    if (timer > 0.0f)
        return;
    timer = delay;
    const CParticleFieldRect* r = rects->items[rand() % rects->count];
    if (!r)
        return;
    for (int i = 0; i < density; ++i)
        SpawnParticle(static_cast<float>(RandInt(r->x1, r->x2)),
                      static_cast<float>(RandInt(r->y1, r->y2)));
}

void CParticleField::Fill() {
    if (detailLevel > g_DetailLevel)
        return;
    const int width = g_Screen ? g_Screen->width : 800;
    const int height = g_MainLayer ? g_MainLayer->TileHeight() * g_MainLayer->height : 0;
    for (int i = 0; i < initCount; ++i)
        SpawnParticle(static_cast<float>(RandInt(0, width)),
                      static_cast<float>(RandInt(0, height)));
}

void UpdateParticleFields() {
    if (!g_ParticleFields)
        return;
    for (int i = 0; i < g_ParticleFields->count; ++i)
        if (CParticleField* f = g_ParticleFields->items[i])
            f->Update();
}

void FillParticleFields() {
    if (!g_ParticleFields)
        return;
    for (int i = 0; i < g_ParticleFields->count; ++i)
        if (CParticleField* f = g_ParticleFields->items[i])
            f->Fill();
}
