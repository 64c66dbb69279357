/*
 * Runs the fields that send out scenery particles and reads them from a level file.
 * AddParticleField makes the current field, and ApplyFieldKey feeds it key by key through the
 * kFieldKeys table. FillParticleFields scatters the first particles, while UpdateParticleFields
 * counts each field's timer down and lets off bursts; both end in SpawnParticle, which hands over
 * to AddParticle. Particle types must be loaded before the keys are read, because a type name is
 * turned into its index at once.
 */
#include "game/actors/particle_field.h"

#include <math.h>
#include <stdlib.h>
#include <strings.h>

#include "engine/game_config.h"
#include "engine/ini_file.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/text_utils.h"
#include "engine/tile_map.h"
#include "game/actors/particle.h"
#include "game/state/game_settings.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"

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

// rate is in milliseconds per second: going from 2 s to 1 s at rate 500 takes 2 s. A rate below 1
// sets the delay at once.
void CParticleField::SetDelay(int milliseconds, int rate) {
    if (rate < 1) {
        // Equal values make Update clear a change still left from an earlier call.
        delay = targetDelay = milliseconds * 0.001f;
    } else {
        targetDelay = milliseconds * 0.001f;
        delayChange = rate * 0.001f;
    }
}

CParticle* CParticleField::SpawnParticle(float x, float y) {
    // A field without particle or position keys spawns nothing.
    if (!particles || particles->count == 0 || !layers || layers->count == 0)
        return nullptr;
    const float vx = RandFloat(speedXMin, speedXMax);
    // A speed factor ties vy to vx and the y range is ignored: vx 40 at 0.5 gives 20.
    const float vy = speedFactor != 0.0f ? vx * speedFactor : RandFloat(speedYMin, speedYMax);
    // A fixed horizontal speed has no place in its range: it counts as the slow end.
    const float range = speedXMax - speedXMin;
    const float t = range != 0.0f ? fabsf((vx - speedXMin) / range) : 0.0f;
    // Within a range of one sign, faster means larger. With speeds -100 to -20, vx -100 has t 0,
    // and 1 - t turns that into scaleMax.
    const float s = vx >= 0.0f ? scaleMin + (scaleMax - scaleMin) * t
                               : scaleMin + (scaleMax - scaleMin) * (1.0f - t);
    const int layer = layers->data[rand() % layers->count];
    const int type = particles->data[rand() % particles->count];
    CParticle* p = AddParticle(layer, type, x, y, vx, vy, s, s, true);
    if (!p)
        return nullptr;
    p->frame = RandInt(0, (p->sheet ? p->sheet->frameCount : 1) - 1);
    p->gravity = static_cast<int>(g_DefaultGravity * gravityFactor);
    // So long a frame time holds the random frame chosen above; the particle does not animate.
    p->SetFrameTime(9999999.0f);
    p->angle = angle;
    // Runs from 255 at speedXMin down to 128 at speedXMax; the middle gives 191.5. alphaFall stays
    // 0, so this value does not fade.
    p->alpha = (1.0f - t) * 127.0f + 128.0f;
    p->scrollFactorX = scrollFactorX;
    // The scale also weakens the vertical scroll: at scale 0.5 a factor of 1 becomes 0.5, so small
    // particles follow the map less.
    p->scrollFactorY = s * scrollFactorY;
    return p;
}

void CParticleField::Update() {
    // Both delays at 0 or less switch the timer off; a target above 0 keeps it running so that the
    // delay can grow to it.
    if (detailLevel > g_DetailLevel || !rects || rects->count == 0 || !particles ||
        particles->count == 0 || (delay <= 0.0f && targetDelay <= 0.0f))
        return;
    const float dt = FrameTime();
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
    // Restarts from the full delay, not from the overshoot, so a long frame gives one burst at
    // most.
    timer = delay;
    const CParticleFieldRect* r = rects->items[rand() % rects->count];
    if (!r)
        return;
    for (int i = 0; i < density; ++i)
        SpawnParticle(static_cast<float>(RandInt(r->x1, r->x2)),
                      static_cast<float>(RandInt(r->y1, r->y2)));
}

// Ignores rects and delay, so a field without either can still show its init_count particles.
void CParticleField::Fill() {
    if (detailLevel > g_DetailLevel)
        return;
    const int width = g_Screen ? g_Screen->width : 800;
    // Takes the whole height of the main layer, which must be loaded by now: without it every
    // particle starts at y 0.
    const int height = g_MainLayer ? g_MainLayer->TileHeight() * g_MainLayer->height : 0;
    for (int i = 0; i < initCount; ++i)
        SpawnParticle(static_cast<float>(RandInt(0, width)),
                      static_cast<float>(RandInt(0, height)));
}

void UpdateParticleFields() {
    if (!g_ParticleFields)
        return;
    // Slot numbers come from the level file and may leave gaps, hence the null test.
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

CParticleField* AddParticleField(CPZIniFile& ini, LevelSections& sections) {
    if (!g_ParticleFields)
        g_ParticleFields = new CPZArray<CParticleField>();
    // Text without a leading number reads as 0 and so takes slot 0.
    int slot = atoi(ini.value);
    if (slot < 0)
        slot = g_ParticleFields->count;
    if (slot > kParticleFieldSlotMax) {
        ini.Error("[field = %i] number out of range [0 - %i]", slot, kParticleFieldSlotMax);
        return nullptr;
    }
    CParticleField* field = new CParticleField();
    // Frees the field of an earlier section with the same number before its pointer is replaced.
    delete g_ParticleFields->GetAt(slot);
    g_ParticleFields->SetAt(slot, field);
    sections.field = field;
    ++sections.fieldCount;
    return field;
}

namespace {

// The key's count numbers (one key number: its leading digits), held to
// lo..hi, handed to apply.
template <int count, void (*apply)(CParticleField& f, const int* v)>
int ReadField(CPZIniFile& ini, CParticleField& f, int lo, int hi) {
    // Numbers collect here first, so a line that fails leaves the field as it was. Four is the
    // largest count in the table.
    int v[4] = {0, 0, 0, 0};
    if (count == 1)
        v[0] = ini.LimitedValue(lo, hi);
    else if (count == 2 ? ini.ReadNumbers(lo, hi, {&v[0], &v[1]})
                        : ini.ReadNumbers(lo, hi, {&v[0], &v[1], &v[2], &v[3]}))
        return PZ_FAIL;
    apply(f, v);
    return 0;
}

void Rect(CParticleField& f, const int* v) {
    f.AddRect(v[0], v[1], v[2], v[3]);
}
void Speed(CParticleField& f, const int* v) {
    f.speedXMin = static_cast<float>(v[0]);
    f.speedYMin = static_cast<float>(v[1]);
    f.speedXMax = static_cast<float>(v[2]);
    f.speedYMax = static_cast<float>(v[3]);
}
void ScaleFactor(CParticleField& f, const int* v) {
    // Percent to factor: 50 and 150 give 0.5 and 1.5.
    f.scaleMin = v[0] / 100.0f;
    f.scaleMax = v[1] / 100.0f;
}
void ScrollFactor(CParticleField& f, const int* v) {
    f.scrollFactorX = v[0] / 100.0f;
    f.scrollFactorY = v[1] / 100.0f;
}
void DetailLevel(CParticleField& f, const int* v) {
    f.detailLevel = v[0];
}
void GravityFactor(CParticleField& f, const int* v) {
    f.gravityFactor = v[0] / 100.0f;
}
void Rotation(CParticleField& f, const int* v) {
    // Degrees to radians: 90 becomes about 1.571.
    f.angle = static_cast<float>(v[0] * M_PI / 180.0);
}
void SpeedFactor(CParticleField& f, const int* v) {
    f.speedFactor = v[0] / 100.0f;
}
void Density(CParticleField& f, const int* v) {
    f.density = v[0];
}
void Delay(CParticleField& f, const int* v) {
    // Rate 0 takes effect at once: 1500 gives 1.5 s.
    f.SetDelay(v[0], 0);
}
void InitCount(CParticleField& f, const int* v) {
    f.initCount = v[0];
}

int ReadParticle(CPZIniFile& ini, CParticleField& field, int, int) {
    const int type = FindParticleType(ini.value);
    if (type < 0) {
        ini.Error("Unable to set particle = %s in [FIELD = n]", ini.value);
        return PZ_FAIL;
    }
    if (!field.particles)
        field.particles = new CPZIList();
    field.particles->Add(type);
    return 0;
}

int ReadPosition(CPZIniFile& ini, CParticleField& field, int, int) {
    CPZIList list;
    const int n = ini.GetIntList(ini.key, &list, 0);
    if (n <= 0)
        return 0;
    if (field.layers) {
        ini.Error("Key 'position' already defined for this [Field]");
        return PZ_FAIL;
    }
    for (int i = 0; i < n; ++i) {
        if (list.data[i] < 0 || list.data[i] > kParticleFieldPositionMax) {
            ini.Error("Wrong position value at list position = %i. Value %i <> [0 - %i]", i,
                      list.data[i], kParticleFieldPositionMax);
            return PZ_FAIL;
        }
    }
    // Stored only once all values passed, so a bad list leaves the field without positions.
    field.layers = new CPZIList(list);
    return 0;
}

// Keys of a [field] section of a level file: positions, speeds, percentages,
// angles, times and counts within the span limit.
constexpr int kSpan = kIniSpanLimit;
// The two limits reach the reader as lo and hi; ReadParticle and ReadPosition do not use them.
const KeyRow<CParticleField> kFieldKeys[] = {
    {"rect", nullptr, -kSpan, kSpan, ReadField<4, Rect>},
    {"speed", nullptr, -kSpan, kSpan, ReadField<4, Speed>},
    {"scale_factor", nullptr, -kSpan, kSpan, ReadField<2, ScaleFactor>},
    {"scroll_factor", nullptr, -kSpan, kSpan, ReadField<2, ScrollFactor>},
    {"detail_level", nullptr, -kSpan, kSpan, ReadField<1, DetailLevel>},
    {"gravity_factor", nullptr, -kSpan, kSpan, ReadField<1, GravityFactor>},
    {"rotation", nullptr, -kSpan, kSpan, ReadField<1, Rotation>},
    {"speed_factor", nullptr, -kSpan, kSpan, ReadField<1, SpeedFactor>},
    {"density", nullptr, -kSpan, kSpan, ReadField<1, Density>},
    {"delay", nullptr, -kSpan, kSpan, ReadField<1, Delay>},
    {"init_count", nullptr, -kSpan, kSpan, ReadField<1, InitCount>},
    {"particle", nullptr, 0, 0, ReadParticle},
    {"position", nullptr, 0, 0, ReadPosition},
};

} // namespace

int ApplyFieldKey(CPZIniFile& ini, LevelSections& sections) {
    // AddParticleField must have set the current field first, as it is dereferenced untested.
    return ini.ApplyKeyRows(kFieldKeys, *sections.field);
}

void FreeParticleFields() {
    if (!g_ParticleFields)
        return;
    g_ParticleFields->DeleteAll();
    delete g_ParticleFields;
    g_ParticleFields = nullptr;
}
