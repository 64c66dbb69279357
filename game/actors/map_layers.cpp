/*
 * Turns the section headers and key lines of a level file into tile-map layers and particle
 * fields. AddMapLayer and AddParticleField make an object and store it in LevelSections as the
 * current one; ApplyLayerKey and ApplyFieldKey then write key lines into that object, so a header
 * must come before its keys. The Free functions take down what was built and reset the globals to
 * null, so that the next level starts afresh.
 */
#include "game/actors/map_layers.h"

#include <math.h>
#include <stdlib.h>
#include <strings.h>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/tile_map.h"
#include "game/actors/particle.h"
#include "game/actors/particle_field.h"

CPZArray<CPZTileMap>* g_Layers = nullptr;
CPZTileMap* g_MainLayer = nullptr;
CPZArray<CPZTileMap>* g_CollisionLayers = nullptr;

CPZTileMap* AddMapLayer(LevelSections& sections) {
    if (!g_Layers)
        g_Layers = new CPZArray<CPZTileMap>();
    CPZTileMap* layer = new CPZTileMap();
    g_Layers->Add(layer);
    // frontDefault starts at 1 and drops to 0 at the first main, front or loop_jump key. If the
    // first such key is main in the second section, layers one and two start with 1 and the third
    // with 0.
    layer->front = sections.frontDefault;
    sections.layer = layer;
    ++sections.layerCount;
    return layer;
}

CParticleField* AddParticleField(CPZIniFile& ini, LevelSections& sections) {
    if (!g_ParticleFields)
        g_ParticleFields = new CPZArray<CParticleField>();
    int slot = atoi(ini.value);
    if (slot < 0)
        slot = g_ParticleFields->count;
    // Tested after a negative number became the count, so the limit holds there too: with 1024
    // slots in use, -1 gives slot 1024 and is refused.
    if (slot > kParticleFieldSlotMax) {
        ini.Error("[field = %i] number out of range [0 - %i]", slot, kParticleFieldSlotMax);
        return nullptr;
    }
    CParticleField* field = new CParticleField();
    // A second section with the same number replaces the first; without the delete the old field
    // would leak when its slot is overwritten.
    delete g_ParticleFields->GetAt(slot);
    g_ParticleFields->SetAt(slot, field);
    sections.field = field;
    ++sections.fieldCount;
    return field;
}

// Integer keys of a layer stored as they stand.
static const struct {
    const char* key;
    int CPZTileMap::*field;
} kLayerIntKeys[] = {
    {"detail_level", &CPZTileMap::detailLevel},
    {"collision", &CPZTileMap::collision},
    {"ignore_base", &CPZTileMap::ignoreBase},
    {"max_scroll_y", &CPZTileMap::maxScrollY},
};

int ApplyLayerKey(CPZIniFile& ini, LevelSections& sections) {
    CPZTileMap* layer = sections.layer;
    int v = 0;
    if (ini.GetInt("main", &v) == 1) {
        if (v > 0 && g_MainLayer) {
            ini.Error("Main layer already define - you can define just one main layer");
            return PZ_FAIL;
        }
        g_MainLayer = layer;
        layer->collision = 1;
        // Overrides the front flag that AddMapLayer gave; a collision key further down the same
        // section can still change the 1 above.
        layer->front = 0;
        sections.frontDefault = 0;
        return 0;
    }
    if (ini.GetInt("front", &v) == 1) {
        layer->front = v;
        // Later layers start with 0 even when v is 1 here.
        sections.frontDefault = 0;
        return 0;
    }
    if (ini.GetInt("loop_jump", &v) == 1) {
        layer->loopJump = v;
        sections.frontDefault = 0;
        return 0;
    }
    for (const auto& k : kLayerIntKeys) {
        if (ini.GetInt(k.key, &v) == 1) {
            layer->*k.field = v;
            return 0;
        }
    }
    CPZIList list;
    if (int n = ini.GetIntList("scroll_percent", &list, 2)) {
        if (n < 0)
            return PZ_FAIL;
        // Percent to fraction: 50 and 100 become 0.5 and 1.0.
        layer->scrollPercentX = list.data[0] / 100.0f;
        layer->scrollPercentY = list.data[1] / 100.0f;
        return 0;
    }
    if (const char* file = ini.GetString("tile_set"))
        return layer->Load(file) < 0 ? PZ_FAIL : 0;
    if (const char* file = ini.GetString("map"))
        return layer->ReLoadMap(file) < 0 ? PZ_FAIL : 0;
    return 0;
}

// Field keys with a list of integers: the count and what the values set.
static const struct {
    const char* key;
    int count;
    void (*apply)(CParticleField& field, const int* v);
} kFieldListKeys[] = {
    {"rect", 4, [](CParticleField& f, const int* v) { f.AddRect(v[0], v[1], v[2], v[3]); }},
    {"speed", 4,
     [](CParticleField& f, const int* v) {
         // The line gives both minimums first: -50, 100, 50, 200 means x from -50 to 50 and y from
         // 100 to 200.
         f.speedXMin = static_cast<float>(v[0]);
         f.speedYMin = static_cast<float>(v[1]);
         f.speedXMax = static_cast<float>(v[2]);
         f.speedYMax = static_cast<float>(v[3]);
     }},
    {"scale_factor", 2,
     [](CParticleField& f, const int* v) {
         f.scaleMin = v[0] / 100.0f;
         f.scaleMax = v[1] / 100.0f;
     }},
    {"scroll_factor", 2,
     [](CParticleField& f, const int* v) {
         f.scrollFactorX = v[0] / 100.0f;
         f.scrollFactorY = v[1] / 100.0f;
     }},
    {"detail_level", 1, [](CParticleField& f, const int* v) { f.detailLevel = v[0]; }},
    {"gravity_factor", 1, [](CParticleField& f, const int* v) { f.gravityFactor = v[0] / 100.0f; }},
    {"rotation", 1,
     [](CParticleField& f, const int* v) { f.angle = static_cast<float>(v[0] * M_PI / 180.0); }},
    {"speed_factor", 1, [](CParticleField& f, const int* v) { f.speedFactor = v[0] / 100.0f; }},
    {"density", 1, [](CParticleField& f, const int* v) { f.density = v[0]; }},
    {"delay", 1, [](CParticleField& f, const int* v) { f.SetDelay(v[0], 0); }},
    {"init_count", 1, [](CParticleField& f, const int* v) { f.initCount = v[0]; }},
};

static int ApplyPosition(CPZIniFile& ini, CParticleField& field) {
    CPZIList list;
    int n = ini.GetIntList("position", &list, 0);
    if (n <= 0)
        return 0;
    // A second list would overwrite the pointer and leak the first.
    if (field.layers) {
        ini.Error("Key 'position' already defined for this [Field]");
        return PZ_FAIL;
    }
    for (int i = 0; i < n; ++i) {
        // The values are particle layers; AddParticle returns null for one outside 0 to 4.
        if (list.data[i] < 0 || list.data[i] > kParticleFieldPositionMax) {
            ini.Error("Wrong position value at list position = %i. Value %i <> [0 - %i]", i,
                      list.data[i], kParticleFieldPositionMax);
            return PZ_FAIL;
        }
    }
    field.layers = new CPZIList(list);
    return 0;
}

int ApplyFieldKey(CPZIniFile& ini, LevelSections& sections) {
    CParticleField& field = *sections.field;
    for (const auto& k : kFieldListKeys) {
        CPZIList list;
        int one = 0;
        // A single number lands in one, several in list; the call to apply below picks its source
        // by the same test.
        int n = k.count == 1 ? ini.GetInt(k.key, &one) : ini.GetIntList(k.key, &list, k.count);
        if (n == 0)
            continue;
        if (n < 0)
            return PZ_FAIL;
        k.apply(field, k.count == 1 ? &one : list.data);
        return 0;
    }
    if (const char* name = ini.GetString("particle")) {
        int type = FindParticleType(name);
        if (type < 0) {
            ini.Error("Unable to set particle = %s in [FIELD = n]", name);
            return PZ_FAIL;
        }
        if (!field.particles)
            field.particles = new CPZIList();
        // Repeated keys add up, and a type named twice is picked twice as often when the field
        // spawns at random.
        field.particles->Add(type);
        return 0;
    }
    if (strcasecmp(ini.key, "position") == 0)
        return ApplyPosition(ini, field);
    return 0;
}

void FreeMapLayers() {
    if (g_Layers) {
        // The layers go before the table that points at them. g_MainLayer points at one of them
        // too, so it is cleared below.
        g_Layers->DeleteAll();
        delete g_Layers;
        g_Layers = nullptr;
    }
    g_MainLayer = nullptr;
}

void FreeCollisionLayers() {
    // Only the table goes: the layers in it belong to g_Layers.
    delete g_CollisionLayers;
    g_CollisionLayers = nullptr;
}

void FreeParticleFields() {
    if (!g_ParticleFields)
        return;
    g_ParticleFields->DeleteAll();
    delete g_ParticleFields;
    g_ParticleFields = nullptr;
}
