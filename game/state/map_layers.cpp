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
        layer->front = 0;
        sections.frontDefault = 0;
        return 0;
    }
    if (ini.GetInt("front", &v) == 1) {
        layer->front = v;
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

void FreeMapLayers() {
    if (g_Layers) {
        g_Layers->DeleteAll();
        delete g_Layers;
        g_Layers = nullptr;
    }
    g_MainLayer = nullptr;
}

void FreeCollisionLayers() {
    delete g_CollisionLayers;
    g_CollisionLayers = nullptr;
}
