/*
 * Builds the level's tile-map layers from its level file. AddMapLayer appends a layer to g_Layers
 * and makes it current in LevelSections; ApplyLayerKey then matches each key line against a table
 * whose readers write into that current layer, so a section must be opened before its keys are
 * applied. g_Layers owns the layers, while the main layer pointer only refers to one of them.
 */
#include "game/state/map_layers.h"

#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/tile_map.h"

CPZArray<CPZTileMap>* g_Layers = nullptr;
CPZTileMap* g_MainLayer = nullptr;
CPZArray<CPZTileMap>* g_CollisionLayers = nullptr;

CPZTileMap* AddMapLayer(LevelSections& sections) {
    if (!g_Layers)
        g_Layers = new CPZArray<CPZTileMap>();
    CPZTileMap* layer = new CPZTileMap();
    g_Layers->Add(layer);
    layer->front = sections.frontDefault;
    sections.layer = layer;
    ++sections.layerCount;
    return layer;
}

namespace {

int ReadMain(CPZIniFile& ini, LevelSections& sections, int lo, int hi) {
    if (ini.LimitedValue(lo, hi) > 0 && g_MainLayer) {
        ini.Error("Main layer already define - you can define just one main layer");
        return PZ_FAIL;
    }
    g_MainLayer = sections.layer;
    g_MainLayer->collision = 1;
    g_MainLayer->front = 0;
    // Layers added from here on start with front 0, while those before keep the initial 1. With
    // main in the third of four layers the flags are 1, 1, 0, 0, unless a front key says
    // otherwise.
    sections.frontDefault = 0;
    return 0;
}

// front and loop_jump end the default front flag of the layers after it.
int ReadFront(CPZIniFile& ini, LevelSections& sections, int lo, int hi) {
    (ini.IsKey("front") ? sections.layer->front : sections.layer->loopJump) =
        ini.LimitedValue(lo, hi);
    sections.frontDefault = 0;
    return 0;
}

// An integer key stored in the layer's member F as it stands.
template <int CPZTileMap::*F> int StoreLayer(CPZIniFile& ini, LevelSections& s, int lo, int hi) {
    s.layer->*F = ini.LimitedValue(lo, hi);
    return 0;
}

// Both numbers are read before either is stored, so a failed line leaves the layer's percentages
// as they were. A line with 50 and 100 stores 0.5 and 1.0.
int ReadScrollPercent(CPZIniFile& ini, LevelSections& s, int lo, int hi) {
    int x = 0, y = 0;
    if (ini.ReadNumbers(lo, hi, {&x, &y}) < 0)
        return PZ_FAIL;
    s.layer->scrollPercentX = x / 100.0f;
    s.layer->scrollPercentY = y / 100.0f;
    return 0;
}

int ReadTileSet(CPZIniFile& ini, LevelSections& s, int, int) {
    return s.layer->Load(ini.value) < 0 ? PZ_FAIL : 0;
}

int ReadMap(CPZIniFile& ini, LevelSections& s, int, int) {
    return s.layer->ReLoadMap(ini.value) < 0 ? PZ_FAIL : 0;
}

// Keys of a [layer] section: flags, levels, pixels and percentages within
// the span limit.
constexpr int kSpan = kIniSpanLimit;
// The limits are 0 for tile_set and map because their readers take the value as text and ignore
// them.
const KeyRow<LevelSections> kLayerKeys[] = {
    {"main", nullptr, -kSpan, kSpan, ReadMain},
    {"front", nullptr, -kSpan, kSpan, ReadFront},
    {"loop_jump", nullptr, -kSpan, kSpan, ReadFront},
    {"detail_level", nullptr, -kSpan, kSpan, StoreLayer<&CPZTileMap::detailLevel>},
    {"collision", nullptr, -kSpan, kSpan, StoreLayer<&CPZTileMap::collision>},
    {"ignore_base", nullptr, -kSpan, kSpan, StoreLayer<&CPZTileMap::ignoreBase>},
    {"max_scroll_y", nullptr, -kSpan, kSpan, StoreLayer<&CPZTileMap::maxScrollY>},
    {"scroll_percent", nullptr, -kSpan, kSpan, ReadScrollPercent},
    {"tile_set", nullptr, 0, 0, ReadTileSet},
    {"map", nullptr, 0, 0, ReadMap},
};

} // namespace

int ApplyLayerKey(CPZIniFile& ini, LevelSections& sections) {
    return ini.ApplyKeyRows(kLayerKeys, sections);
}

// The table does not delete its layers by itself, so DeleteAll comes first. A second call does
// nothing.
void FreeMapLayers() {
    if (g_Layers) {
        g_Layers->DeleteAll();
        delete g_Layers;
        g_Layers = nullptr;
    }
    g_MainLayer = nullptr;
}

// Only the table goes here; its layers are deleted through g_Layers.
void FreeCollisionLayers() {
    delete g_CollisionLayers;
    g_CollisionLayers = nullptr;
}
