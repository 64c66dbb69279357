/*
 * Keeps one layer of tiles: it reads a tile set and a map from text files, saves the map, draws
 * it, finds collisions and edits rows and columns. Load reads the sheet and the types first,
 * because ReLoadMap needs the tile size and the known type ids to build tiles. The tiles live in a
 * fixed grid that owns them, and a tile whose state is 0 counts as destroyed until Update deletes
 * it. UpdateVisibleRange must run after scrolling, since Update, Draw, DrawCollision and the cover
 * tests work on the range it leaves. Drawing and cover tests use the scroll position cut to whole
 * pixels, collisions the exact one.
 */
#include "engine/tile_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/given_names.h"
#include "engine/ini_file.h"
#include "engine/input.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "engine/write_name.h"
#include "platform/atomic_file.h"
#include "platform/tfp_gl.h"
#include "platform/tfp_utils.h"

namespace {

constexpr int kCtrlRight = 305;
constexpr int kCtrlLeft = 306;
// Wide maps are stored as blocks of this many columns, one block below the other. ReadMapData and
// SaveMap share the number; changing it makes existing map files wider than 20 columns read
// wrongly.
constexpr int kBlockColumns = 20;
// Past this many cells on the screen a layer's own cells are not looked at
// for the screen's cover.
constexpr long long kCoverCellLimit = 4096;

// Rounds towards minus infinity; d > 0.
int FloorDiv(int n, int d) {
    // Plain division would round -5 / 32 to 0; here it gives -((5 + 31) / 32) = -1, and -32 also
    // gives -1, while -33 gives -2.
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Without a screen the size is 0, so callers must cope with an empty screen.
int ScreenWidth() {
    return g_Screen ? g_Screen->width : 0;
}
int ScreenHeight() {
    return g_Screen ? g_Screen->height : 0;
}

// dst must hold 1024 bytes; a longer name is cut and still terminated. src must not lie inside
// dst, as snprintf does not allow overlap.
void CopyName(char* dst, const char* src) {
    snprintf(dst, 1024, "%s", src);
}

bool CtrlDown() {
    return g_Input &&
           (g_Input->GetKeyState(kCtrlRight) != 0 || g_Input->GetKeyState(kCtrlLeft) != 0);
}

} // namespace

CPZTileMap::CPZTileMap() {
    std::fill(std::begin(grid), std::end(grid), nullptr);
    strcpy(tileSetFile, "undefined map.file");
    mapFile[0] = '\0';
}

CPZTileMap::~CPZTileMap() {
    Free();
}

// Goes through the whole array and not just width x height, so it does not depend on the size
// being right. Clearing the cells makes a second call harmless.
static void DeleteTiles(CPZTile** grid) {
    for (int i = 0; i < kMapMaxWidth * kMapMaxHeight; ++i) {
        delete grid[i];
        grid[i] = nullptr;
    }
}

// Returns the layer to its empty state; tiles go before the types and the sheet they were made
// with. tileSetFile and the scroll position stay, which lets Load(nullptr) read the same tile set
// again. mapFile is blanked, so a caller that still needs the name must copy it first.
void CPZTileMap::Free() {
    DeleteTiles(grid);
    if (types) {
        types->DeleteAll();
        delete types;
        types = nullptr;
    }
    delete sheet;
    sheet = nullptr;
    mapFile[0] = '\0';
    width = height = 0;
    offsetX = offsetY = 0;
    base = 0;
    canClimb = false;
}

CPZTile* CPZTileMap::GetTile(int column, int row) const {
    if (column < 0 || row < 0 || column >= width || row >= height)
        return nullptr;
    // Cells are stored column by column with the fixed stride kMapMaxHeight, so a change of width
    // or height does not move the cells that stay.
    return grid[column * kMapMaxHeight + row];
}

// Gives 0 without a sheet; code that divides by the tile size has to test for that first.
int CPZTileMap::TileWidth() const {
    return sheet ? sheet->frameW : 0;
}
int CPZTileMap::TileHeight() const {
    return sheet ? sheet->frameH : 0;
}

// Builds collision rectangles from four flags, one for each quarter of the frame, and replaces the
// type's earlier rectangles. Without a loaded sheet there is no frame size, and the type is left
// as it was.
void CPZTileMap::SetCollisionBox(CPZTileType* type, int tl, int tr, int bl, int br) {
    if (!type || !sheet || !sheet->texture)
        return;
    // The edges are inclusive: a 32 x 32 frame has the top half 0, 0, 31, 15. With an odd width of
    // 33 the left part takes 16 columns and the right one 17, so no gap is left.
    const int F = sheet->frameW, G = sheet->frameH;
    const CPZTileRect all = {0, 0, F - 1, G - 1};
    const CPZTileRect top = {0, 0, F - 1, G / 2 - 1};
    const CPZTileRect bottom = {0, G / 2, F - 1, G - 1};
    const CPZTileRect left = {0, 0, F / 2 - 1, G - 1};
    const CPZTileRect right = {F / 2, 0, F - 1, G - 1};
    const CPZTileRect qtl = {0, 0, F / 2 - 1, G / 2 - 1};
    const CPZTileRect qtr = {F / 2, 0, F - 1, G / 2 - 1};
    const CPZTileRect qbl = {0, G / 2, F / 2 - 1, G - 1};
    const CPZTileRect qbr = {F / 2, G / 2, F - 1, G - 1};
    struct Box {
        int n;
        CPZTileRect a, b;
    };
    // Indexed by the flags TL TR BL BR read as a binary number.
    const Box boxes[16] = {
        {0, {}, {}},  {1, qbr, {}},   {1, qbl, {}},  {1, bottom, {}},
        {1, qtr, {}}, {1, right, {}}, {2, qtr, qbl}, {2, qtr, bottom},
        {1, qtl, {}}, {2, qtl, qbr},  {1, left, {}}, {2, qtl, bottom},
        {1, top, {}}, {2, top, qbr},  {2, top, qbl}, {1, all, {}},
    };
    // A nonzero flag counts as set. TL, TR and BR give 8 + 4 + 1 = 13, the entry with the top half
    // and the bottom right quarter. Neighbouring quarters are merged, so two rectangles are enough
    // for any mix; no flags give a count of 0.
    int index = (tl ? 8 : 0) | (tr ? 4 : 0) | (bl ? 2 : 0) | (br ? 1 : 0);
    const Box& box = boxes[index];
    type->crectCount = box.n;
    type->crects[0] = box.a;
    type->crects[1] = box.b;
}

namespace {

// The tile set being read: the map and the [Tile = N] type in progress.
struct TileSetRead {
    CPZTileMap& map;
    CPZTileType* type;
};

// Reports and returns the failure in one step, so that a key reader can end with it.
int Fail(CPZIniFile& ini, const char* message) {
    ini.Error("%s", message);
    return PZ_FAIL;
}

// The type takes the new list. An empty list leaves frames null, which MarkOpaqueTypes treats as
// frame 0 alone, and a later frames key is then still accepted.
int ReadFrames(CPZIniFile& ini, CPZTileType& t, int lo, int hi) {
    if (t.frames)
        return Fail(ini, "frames key already defined");
    CPZIList list;
    if (ini.LimitedList(&list, 0, lo, hi) == 0)
        return 0;
    t.frames = new CPZIList(list);
    return 0;
}

int ReadAnimDelay(CPZIniFile& ini, CPZTileType& t, int lo, int hi) {
    CPZIList list;
    const int n = ini.LimitedList(&list, 0, lo, hi);
    // One number sets both ends of the delay: 200 gives 200 to 200, while 100, 300 gives 100 to
    // 300.
    if (n > 0) {
        t.animDelayMin = list.data[0];
        t.animDelayMax = n > 1 ? list.data[1] : list.data[0];
    }
    return 0;
}

int ReadSideExplosion(CPZIniFile& ini, CPZTileType& t, int lo, int hi) {
    CPZIList list;
    if (ini.LimitedList(&list, 4, lo, hi) < 0)
        return PZ_FAIL;
    // Stored in thousandths of the written number: 250 becomes 0.25.
    for (int i = 0; i < 4; ++i)
        t.sideDelay[i] = list.data[i] * 0.001;
    return 0;
}

int ReadFrameSource(CPZIniFile& ini, CPZTileType& t, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&t.frameSourceX, &t.frameSourceY});
}

int ReadColour(CPZIniFile& ini, CPZTileType& t, int, int) {
    CPZIList list;
    if (ini.GetIntList(ini.key, &list, 4) < 0)
        return PZ_FAIL;
    // The first number goes into the lowest byte and the fourth, the alpha, into the highest: 255,
    // 128, 0, 255 gives 0xFF0080FF. Each number is masked to eight bits, so 256 counts as 0.
    // MarkOpaqueTypes reads the alpha back with a shift by 24.
    t.colour = (static_cast<uint32_t>(list.data[0]) & 0xFF) |
               ((static_cast<uint32_t>(list.data[1]) & 0xFF) << 8) |
               ((static_cast<uint32_t>(list.data[2]) & 0xFF) << 16) |
               ((static_cast<uint32_t>(list.data[3]) & 0xFF) << 24);
    return 0;
}

int ReadHp(CPZIniFile& ini, CPZTileType& t, int lo, int hi) {
    // The factor is applied once, while reading, so it must be set before the tile set loads; a
    // later change does not reach types already read. ReadHitPower works the same way.
    t.hp = IniScale(ini.LimitedValue(lo, hi), g_TileHpFactor, kIniAmountLimit);
    return 0;
}

int ReadHitPower(CPZIniFile& ini, CPZTileType& t, int lo, int hi) {
    t.hitPower = IniScale(ini.LimitedValue(lo, hi), g_TileHitFactor, kIniAmountLimit);
    return 0;
}

int ReadFlip(CPZIniFile&, CPZTileType& t, int, int) {
    // The table row also names flip as its member, and this step recodes the number already stored
    // there: 1 becomes 2, 2 becomes 4, 3 becomes 6 and everything else 0.
    t.flip = (t.flip == 1) ? 2 : (t.flip == 2) ? 4 : (t.flip == 3) ? 6 : 0;
    return 0;
}

int ReadTrigger(CPZIniFile& ini, CPZTileType& t, int lo, int hi) {
    CPZIList list;
    if (ini.LimitedList(&list, 2, lo, hi) < 0)
        return PZ_FAIL;
    // The trigger's name comes from the key's suffix, while the value holds its two offsets. An
    // unknown name fails the whole tile set.
    const int index = g_TriggerHooks.find(ini.keySuffix);
    if (index < 0) {
        ini.Error("Unable to set trigger = %s for [tile = %i]", ini.keySuffix, t.id);
        return PZ_FAIL;
    }
    t.trigger = index;
    t.triggerX = list.data[0];
    t.triggerY = list.data[1];
    return 0;
}

int ReadExplosion(CPZIniFile& ini, CPZTileType& t, int, int) {
    // The key's index picks one of three slots, so explosion.1 fills the second. A negative entry
    // means the slot is free, and filling it twice is an error.
    const int slot = ini.keyIndex;
    if (slot < 0 || slot > 2) {
        ini.Error("Unable to set explosion.%i = %s. Explosion number must be in range <0 - %i>",
                  slot, ini.value, 2);
        return PZ_FAIL;
    }
    if (t.explosions[slot] >= 0) {
        ini.Error("Key 'explosion.%i' already defined for [tile = %i]", slot, t.id);
        return PZ_FAIL;
    }
    // NONE leaves the slot free but still reaches the line that clears solid.
    if (strcasecmp(ini.value, "NONE") != 0) {
        const int index = g_TileHooks.findExplosionType(ini.value);
        if (index < 0) {
            ini.Error("Unable to set explosion = %s.", ini.value);
            return PZ_FAIL;
        }
        t.explosions[slot] = index;
    }
    // An explosion key makes the tile non-solid, so the order in the file matters: a solid key has
    // to follow it to have an effect.
    t.solid = 0;
    return 0;
}

int ReadEmitor(CPZIniFile& ini, CPZTileType& t, int, int) {
    const int index = g_TileHooks.findEmitorType(ini.value);
    if (index < 0) {
        ini.Error("Unable to set emitor = %s in [Tile = %i]", ini.value, t.id);
        return PZ_FAIL;
    }
    t.emitorType = index;
    return 0;
}

int ReadEmitorPos(CPZIniFile& ini, CPZTileType& t, int lo, int hi) {
    CPZIList list;
    const int n = ini.LimitedList(&list, 0, lo, hi);
    if (n == 0)
        return 0;
    // Numbers that are left out count as 0, except the layer, which keeps its value unless a fifth
    // number is given: 4, 8 sets x = 4, y = 8, w = 0 and h = 0.
    int p[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5 && i < n; ++i)
        p[i] = list.data[i];
    t.x = p[0];
    t.y = p[1];
    t.w = p[2];
    t.h = p[3];
    if (n >= 5)
        t.layer = p[4];
    return 0;
}

// Keys of a [Tile = N] type. Amounts (hit points, powers, scores, groups)
// lie within +-kIniAmountLimit, frame source offsets within the largest
// map; frames, delays, flip, trigger and emitter offsets within the span
// limit.
const KeyRow<CPZTileType> kTileKeys[] = {
    {"frames", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadFrames},
    {"anim_delay", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadAnimDelay},
    {"side_explosion", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadSideExplosion},
    {"frame_source", nullptr, -kMapMaxWidth, kMapMaxWidth, ReadFrameSource},
    {"color", nullptr, 0, 0, ReadColour},
    {"hp", nullptr, -kIniAmountLimit, kIniAmountLimit, ReadHp},
    {"hit_power", nullptr, -kIniAmountLimit, kIniAmountLimit, ReadHitPower},
    {"quake", &CPZTileType::quake, -kIniAmountLimit, kIniAmountLimit, nullptr},
    {"solid", &CPZTileType::solid, -kIniAmountLimit, kIniAmountLimit, nullptr},
    {"hero_hit", &CPZTileType::heroHit, -kIniAmountLimit, kIniAmountLimit, nullptr},
    {"total_up", &CPZTileType::totalUp, -kIniAmountLimit, kIniAmountLimit, nullptr},
    {"ignore_up", &CPZTileType::ignoreUp, -kIniAmountLimit, kIniAmountLimit, nullptr},
    {"set_group", &CPZTileType::setGroup, -kIniAmountLimit, kIniAmountLimit, nullptr},
    {"score", &CPZTileType::score, -kIniAmountLimit, kIniAmountLimit, nullptr},
    {"change_to", &CPZTileType::changeTo, -kIniAmountLimit, kIniAmountLimit, nullptr},
    {"flip", &CPZTileType::flip, -kIniSpanLimit, kIniSpanLimit, ReadFlip},
    {"trigger", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadTrigger},
    {"explosion", nullptr, 0, 0, ReadExplosion},
    {"emitor", nullptr, 0, 0, ReadEmitor},
    {"emitor_pos", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadEmitorPos},
};

// Four numbers add a rectangle, one non-negative number adds the whole frame, and one negative
// number drops the rectangles gathered so far. Repeated keys therefore add up, as far as
// kTileMaxRects.
int ReadCrect(CPZIniFile& ini, TileSetRead& r, int lo, int hi) {
    CPZIList list;
    const int n = ini.LimitedList(&list, 0, lo, hi);
    if (n == 0)
        return 0;
    CPZTileType& t = *r.type;
    const CPZSprite* sheet = r.map.sheet;
    if (n == 1 && list.data[0] < 0) {
        t.crectCount = 0;
        return 0;
    }
    if (n != 4 && n != 1) {
        ini.Error("Wrong crect param count (%i). Use left, top, riht, bottom or 1 or -1", n);
        return PZ_FAIL;
    }
    // The frame size comes from the sheet, so bitmap and tile_set must stand above this key in the
    // file.
    if (n == 1 && (!sheet || !sheet->texture))
        return Fail(ini, "Whole-frame crect needs the tile bitmap (keys bitmap and tile_set)");
    if (t.crectCount >= kTileMaxRects) {
        ini.Error("Too many coli rects. Maximum count is %i", kTileMaxRects);
        return PZ_FAIL;
    }
    // The edges are inclusive, hence the - 1: a 64 x 32 frame gives 0, 0, 63, 31.
    t.crects[t.crectCount++] =
        n == 4 ? CPZTileRect{list.data[0], list.data[1], list.data[2], list.data[3]}
               : CPZTileRect{0, 0, sheet->frameW - 1, sheet->frameH - 1};
    return 0;
}

int ReadCbox(CPZIniFile& ini, TileSetRead& r, int, int) {
    CPZIList list;
    const int n = ini.GetIntList(ini.key, &list, 0);
    if (n == 0)
        return 0;
    // Flags that are left out count as 0, so 1, 1 selects the top half. The result replaces
    // rectangles from earlier crect keys, and a crect key further down adds to it.
    int f[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < n; ++i)
        f[i] = list.data[i];
    r.map.SetCollisionBox(r.type, f[0], f[1], f[2], f[3]);
    return 0;
}

// Keys of a type that need its map's sheet.
const KeyRow<TileSetRead> kTileSheetKeys[] = {
    {"crect", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadCrect},
    {"cbox", nullptr, 0, 0, ReadCbox},
};

int ReadOffset(CPZIniFile& ini, CPZTileMap& map, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&map.offsetX, &map.offsetY});
}

int ReadMapSize(CPZIniFile& ini, CPZTileMap& map, int, int) {
    CPZIList list;
    if (ini.GetIntList(ini.key, &list, 2) < 0)
        return PZ_FAIL;
    const int w = list.data[0], h = list.data[1];
    // The grid has a fixed size, so these limits keep each later index inside it. Zero is accepted
    // and gives an empty map. The key must come before [MAP = begin], because ReadMapData lays out
    // its cells by width and height.
    if (w > kMapMaxWidth || h > kMapMaxHeight || w < 0 || h < 0) {
        ini.Error("Map size out of range [%i, %i] > [%i, %i]", w, h, kMapMaxWidth, kMapMaxHeight);
        return PZ_FAIL;
    }
    map.width = w;
    map.height = h;
    return 0;
}

// Keys of a map data file. The base is in rows: even the largest tiles keep
// base x tile height inside int; the offset is in pixels within the span
// limit.
const KeyRow<CPZTileMap> kMapKeys[] = {
    {"base", &CPZTileMap::base, -kMapMaxWidth, kMapMaxWidth, nullptr},
    {"offset", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadOffset},
    {"map_size", nullptr, 0, 0, ReadMapSize},
};

} // namespace

// Reads a tile set and then, if a map was loaded before, that map again. A null name reads the
// current tile set once more and keeps the scroll position; a new name starts at 0, 0.
int CPZTileMap::Load(const char* name) {
    if (name) {
        CopyName(tileSetFile, name);
        scrollX = scrollY = 0.0f;
    }
    // The map data goes with the tile set: it is read again after a
    // successful load, so the layer never stands empty under its map's name
    // (where a save would overwrite the map file with nothing).
    char keptMap[1024];
    CopyName(keptMap, mapFile);

    CPZIniFile ini;
    // Opening comes before Free, so a file that cannot be opened leaves the present tiles and
    // types untouched. A failure further down leaves the layer without a map and with mapFile
    // blank.
    if (ini.Open(tileSetFile, "CPZTileMap::Load") != 0)
        return PZ_FAIL;
    Free();

    char bitmap[256] = "";
    TileSetRead read = {*this, nullptr};
    const int result = ini.ReadKeys([&] {
        // Lines without a value are passed over, unless they are a record such as [Tile = N].
        if (ini.value[0] == '\0' && ini.lineKind != CPZIniFile::KIND_RECORD)
            return 0;
        if (const char* b = ini.GetString("bitmap")) {
            if (sheet) {
                ini.Error("Bitmap key is already defined");
                return 0;
            }
            // Opened at the tile_set key, after this line has passed.
            if (!KeyNameAllowed(ini))
                return PZ_FAIL;
            // The sheet is made empty here and gets its texture at the tile_set key. Its mere
            // presence marks the bitmap key as seen, which is why bitmap has to come first.
            sheet = new CPZSprite();
            strncpy(bitmap, b, 255);
            bitmap[255] = '\0';
            return 0;
        }
        CPZIList list;
        const int n = ini.GetIntList("tile_set", &list, 3);
        if (n < 0)
            return PZ_FAIL;
        if (n > 0) {
            if (!sheet)
                return Fail(ini, "Undefined 'bitmap' key");
            if (sheet->Load(bitmap, list.data[0], list.data[1], list.data[2]) != 0) {
                ini.Error("Unable to load tile bitmap '%s' (%i, %ix%i)", bitmap, list.data[0],
                          list.data[1], list.data[2]);
                return PZ_FAIL;
            }
            return 0;
        }
        if (ini.lineKind == CPZIniFile::KIND_RECORD) {
            if (strcasecmp(ini.key, "Tile") != 0)
                return 0;
            const int id = atoi(ini.value);
            if (id < 0 || id > kTileMaxId) {
                ini.Error("[Tile = %i] is out of range (0 < n < 10000)", id);
                return PZ_FAIL;
            }
            if (!types)
                types = new CPZArray<CPZTileType>();
            // An id doubles as the index in types, so two records with one id would compete for
            // the same slot.
            if (types->GetAt(id)) {
                ini.Error("[Tile = %i] already defined", id);
                return PZ_FAIL;
            }
            read.type = new CPZTileType();
            read.type->id = id;
            // From here on the array owns the type, and Free deletes it even when a later line
            // fails. read.type merely points at the type that the following keys fill in.
            types->SetAt(id, read.type);
            return 0;
        }
        // Keys above the first [Tile = N] belong to no type and are ignored.
        if (!read.type)
            return 0;
        // The sheet keys are tried only when the first table returns 0; any other result, a
        // failure included, is passed on at once.
        const int taken = ini.ApplyKeyRows(kTileKeys, *read.type);
        return taken != 0 ? taken : ini.ApplyKeyRows(kTileSheetKeys, read);
    });
    if (result < 0)
        return PZ_FAIL;

    if (!sheet || !sheet->texture) {
        ini.Error("Tile bitmap not specified (keys bitmap and tile_set)");
        return PZ_FAIL;
    }
    bool anyType = false;
    // Ids may leave gaps, and the array then holds null entries, so a count above 0 alone would
    // not prove that a type exists.
    for (int i = 0; types && i < types->count && !anyType; ++i)
        anyType = types->items[i] != nullptr;
    if (!anyType) {
        ini.Error("No [Tile] specified");
        return PZ_FAIL;
    }
    // Needs the texture and the finished types, because it looks at the pixels of the frames they
    // use.
    MarkOpaqueTypes();
    if (keptMap[0])
        return ReLoadMap(keptMap);
    return 0;
}

// Reads the map into the present tile set. A null name reads mapFile again. The old tiles go
// first, so a failure leaves an empty grid, not the previous map. name must not point to mapFile
// itself, which is why Load passes its own copy.
int CPZTileMap::ReLoadMap(const char* name) {
    DeleteTiles(grid);
    if (name)
        CopyName(mapFile, name);
    if (!mapFile[0]) {
        LogError("CPZTileMap::ReLoadMap: Map file not specified");
        return PZ_FAIL;
    }
    // ReadMapData multiplies columns and rows by the tile size, so a map cannot be read before its
    // sheet.
    if (!sheet || !sheet->texture || TileWidth() <= 0 || TileHeight() <= 0) {
        LogError("CPZTileMap::ReLoadMap: Tile set not loaded for map '%s'", mapFile);
        return PZ_FAIL;
    }
    CPZIniFile ini;
    if (ini.Open(mapFile, "CPZTileMap::ReLoadMap") != 0)
        return PZ_FAIL;
    ini.noFinalLineEnd = true; // "[MAP = end]" ends the file
    // The base is read again in rows; a file without it must not scale the
    // pixel value of the previous read a second time.
    base = 0;
    bool mapData = false;
    const int result = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD) {
            if (strcasecmp(ini.key, "MAP") != 0 || strcasecmp(ini.value, "begin") != 0)
                return 0;
            // ReadMapData takes over the reading up to [MAP = end]. map_size and base must stand
            // above the block: the first shapes it, and the second is turned from rows into pixels
            // when the block is done.
            mapData = true;
            return ReadMapData(&ini);
        }
        if (ini.value[0] == '\0')
            return 0;
        return ini.ApplyKeyRows(kMapKeys, *this);
    });
    if (result < 0)
        return PZ_FAIL;
    if (!mapData) {
        ini.FileError("No map data ([MAP = begin] to [MAP = end])");
        return PZ_FAIL;
    }
    // A negative value means that no limit is set yet; a limit of 0 or more survives reloading. 40
    // rows of 32 pixels with offset 0 on a 480-pixel screen give 1280 - 480 - 1 = 799. A map
    // shorter than the screen gives 0.
    if (maxScrollY < 0)
        maxScrollY = std::max(0, TileHeight() * height + offsetY - ScreenHeight() - 1);
    return 0;
}

// Fills the grid from a running list of type numbers. Position follows from counting alone, not
// from line breaks: a row of the block, then the next row, then the next block to the right. With
// width 50 the blocks start at columns 0, 20 and 40, and columns 50 to 59 of the last one are
// dropped. A map narrower than 20 columns is one block of its own width.
int CPZTileMap::ReadMapData(CPZIniFile* ini) {
    const int tw = TileWidth(), th = TileHeight();
    const int blockWidth = std::max(1, std::min(width, kBlockColumns));
    int start = 0, c = 0, r = 0;
    long long cells = 0;
    bool ended = false, lineEnded = true;
    for (;;) {
        const int bad = ini->badLines;
        const int ln = ini->ReadLine();
        // A rise in badLines shows that ReadLine met a bad line; the map is given up there, since
        // one lost line would shift the cells after it.
        if (ini->badLines != bad)
            return PZ_FAIL;
        if (ln <= 0)
            break;
        if (ini->lineKind == CPZIniFile::KIND_RECORD && strcasecmp(ini->key, "MAP") == 0) {
            ended = strcasecmp(ini->value, "end") == 0;
            if (ended)
                break;
            continue;
        }
        const size_t length = strlen(ini->line);
        // Remembers whether the latest data line was complete; the check after the loop uses it to
        // spot a file cut in the middle of a line.
        lineEnded = length > 0 && ini->line[length - 1] == '\n';
        char text[sizeof(ini->line)];
        // strtok_r writes terminators into its text, so it works on a copy and the reader's line
        // stays whole.
        memcpy(text, ini->line, sizeof(text));
        text[sizeof(text) - 1] = '\0';
        int entry = 0;
        char* save = nullptr;
        for (char* tok = strtok_r(text, " ,\t\n\r", &save); tok;
             tok = strtok_r(nullptr, " ,\t\n\r", &save)) {
            // A negative number is an empty cell: it makes no tile but still moves the position
            // on.
            int value = static_cast<int>(strtol(tok, nullptr, 10));
            // Cells outside width x height (the fill of the last block, rows
            // past the height) are read and dropped.
            if (value >= 0 && c < width && r < height) {
                if (!types || !types->GetAt(value)) {
                    ini->Error("Undefined tile type (value %i, entry #%i)", value, entry);
                    return PZ_FAIL;
                }
                CPZTile* tile = new CPZTile(value, sheet, this);
                tile->column = c;
                tile->row = r;
                tile->pixelX = c * tw;
                tile->pixelY = r * th;
                // pixelX and pixelY are places in the map, x and y places on the screen.
                tile->x = tile->pixelX - scrollX;
                tile->y = tile->pixelY - scrollY;
                CPZTile*& cell = grid[c * kMapMaxHeight + r];
                // The grid owns its tiles, so whatever the cell still holds is freed before the
                // new tile goes in.
                delete cell;
                cell = tile;
            }
            ++entry;
            ++cells;
            // Past the block's last column the position returns to the block's start and goes one
            // row down; past the last row it goes to the top of the next block.
            if (++c >= start + blockWidth) {
                c = start;
                if (++r >= height) {
                    r = 0;
                    start += blockWidth;
                    c = start;
                }
            }
        }
    }
    // The end of the file may close the block too, but not inside a row or
    // before every cell of the map: such a file was cut.
    const long long blocks = (std::max(width, 1) + blockWidth - 1) / blockWidth;
    // Filler cells count too: 50 x 15 makes 3 blocks of 20 x 15, so 900 numbers are wanted and not
    // 750.
    const long long wanted = blocks * blockWidth * height;
    if (!ended && (!lineEnded || cells < wanted)) {
        ini->Error("Map data cut off after %lld of %lld cells", cells, wanted);
        return PZ_FAIL;
    }
    // The file gives the base in rows, the layer keeps it in pixels: 3 rows of 32 pixels become
    // 96. SaveMap divides again.
    base *= th;
    return 0;
}

// Writes the format ReLoadMap reads. The whole text is built in memory first, so the file is
// touched only when the text is complete. A null name saves to mapFile.
int CPZTileMap::SaveMap(const char* name) {
    const char* target = name ? name : mapFile;
    if (!IsSafeWriteName(target)) {
        LogError("CPZTileMap::SaveMap: Unable to open file '%s'", target ? target : "");
        return PZ_FAIL;
    }
    std::string out;
    char buf[64];
    const int th = TileHeight();
    snprintf(buf, sizeof buf, "map_size = %i, %i\n", width, height);
    out += buf;
    snprintf(buf, sizeof buf, "offset = %i, %i\n", offsetX, offsetY);
    out += buf;
    snprintf(buf, sizeof buf, "base = %i\n\n", th > 0 ? base / th : 0);
    out += buf;
    out += "[MAP = begin]\n";
    // Must agree with the block layout in ReadMapData: width 10 gives one block of 10 columns,
    // width 50 three blocks of 20. Width 0 gives one block of one column, which the reader expects
    // as well.
    const int blocks = width == 0 ? 1 : (width + kBlockColumns - 1) / kBlockColumns;
    const int cells = width == 0 ? 1 : std::min(width, kBlockColumns);
    for (int k = 0; k < blocks; ++k) {
        if (k > 0)
            out += "\n";
        for (int r = 0; r < height; ++r) {
            for (int j = 0; j < cells; ++j) {
                int c = k * kBlockColumns + j;
                // In the last block c can lie past the width; GetTile then returns null and the
                // filler is written as -1.
                const CPZTile* t = GetTile(c, r);
                // A destroyed tile waiting for deletion is saved as empty.
                if (t && t->state != 0 && t->type)
                    snprintf(buf, sizeof buf, "%3i", t->type->id);
                else
                    strcpy(buf, " -1");
                if (j > 0)
                    out += ",";
                out += buf;
            }
            out += "\n";
        }
    }
    // No line end follows here, which is the case ReLoadMap allows for with noFinalLineEnd.
    out += "[MAP = end]";

    // The user directory's copy of the name, replaced as a whole: a write
    // that cannot finish keeps the old file.
    const char* path = tfp_user_write_path(target);
    if (!path) {
        LogError("CPZTileMap::SaveMap: Unable to open file '%s'", target);
        return PZ_FAIL;
    }
    std::string reason;
    if (!tfp_write_file_atomic(path, out, &reason)) {
        LogError("CPZTileMap::SaveMap: Unable to write file '%s' (%s)", target, reason.c_str());
        return PZ_FAIL;
    }
    ConsolePrint("~ Map data saved to \"%s\".", target);
    return 0;
}

// Works out which cells the other methods visit, so it has to run after each change of scroll, map
// size or sheet and before they do.
void CPZTileMap::UpdateVisibleRange() {
    const int tw = TileWidth(), th = TileHeight();
    if (tw <= 0 || th <= 0) {
        firstColumn = firstRow = endColumn = endRow = 0;
        return;
    }
    // Two extra columns make up for the rounding and the part-visible columns at both sides:
    // scrollX = 100 with 32-pixel tiles and a 640-pixel screen gives columns 3 to 24, as endColumn
    // = 3 + 20 + 2 = 25 is exclusive.
    firstColumn = std::max(0, static_cast<int>(scrollX / tw));
    firstRow = std::max(0, static_cast<int>(scrollY / th));
    endColumn = std::min(width, firstColumn + ScreenWidth() / tw + 2);
    // Rows are not limited to the screen here; Update and the drawing loops stop at the first tile
    // they find below it.
    endRow = height;
}

void CPZTileMap::Update() {
    const int sw = ScreenWidth(), sh = ScreenHeight();
    const int sx = static_cast<int>(scrollX), sy = static_cast<int>(scrollY);
    for (int r = firstRow; r < endRow; ++r) {
        for (int c = firstColumn; c < endColumn; ++c) {
            CPZTile*& cell = grid[c * kMapMaxHeight + r];
            CPZTile* t = cell;
            if (!t)
                continue;
            // Destroyed tiles are deleted here and not where they are hit, so pointers such as
            // hitTile stay valid until the next Update. This comes before the screen tests, which
            // would otherwise leave the loop first.
            if (t->state == 0) {
                delete t;
                cell = nullptr;
                continue;
            }
            // Rows run downwards, so once one tile lies below the screen the rest do too, and the
            // whole walk can end. A tile past the right edge ends just its row.
            if (t->pixelY - sy >= sh)
                return;
            if (t->pixelX - sx >= sw)
                break;
            t->x = t->pixelX - scrollX;
            t->y = t->pixelY - scrollY;
        }
    }
}

// Sets opaque for types that are sure to fill their cell with solid pixels, whichever frame they
// show. CoversRect relies on it to skip drawing, so a doubtful case must come out false.
void CPZTileMap::MarkOpaqueTypes() {
    // A sheet past the largest texture is uploaded scaled down, which blurs
    // its cells' edges.
    GLint maxSize = 0;
    // Without this function maxSize stays 0, no sheet fits, and no type is marked opaque.
    if (glGetIntegerv)
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const bool fits = sheet && sheet->texture && sheet->texture->paddedW <= maxSize &&
                      sheet->texture->paddedH <= maxSize;
    for (int i = 0; types && i < types->count; ++i) {
        CPZTileType* type = types->items[i];
        if (!type)
            continue;
        type->opaque = fits && sheet->blendMode == 0 && type->colour >> 24 == 0xff;
        // One such type marks the whole map as climbable, and CoversRect then refuses the map
        // altogether.
        if (type->totalUp)
            canClimb = true;
        // A copied animation position past the type's list shows frame 0.
        const bool copies = type->frameSourceX || type->frameSourceY;
        // One extra step stands for frame 0, which a copied position can show: three listed frames
        // are tested as four. Without a list only frame 0 is tested.
        const int count = type->frames ? type->frames->count + (copies ? 1 : 0) : 1;
        for (int k = 0; k < count && type->opaque; ++k) {
            const int f = type->frames && k < type->frames->count ? type->frames->data[k] : 0;
            if (f < 0 || f >= sheet->frameCount) {
                type->opaque = false;
                break;
            }
            const CPZRect& r = sheet->frames[f];
            // A frame cut smaller than the cell would let the background show at its edges, so
            // size and pixels both have to match.
            type->opaque = r.right - r.left == sheet->frameW && r.bottom - r.top == sheet->frameH &&
                           sheet->texture->OpaqueRect(&r);
        }
    }
}

// Tells whether this layer alone hides the screen rectangle from x0, y0 up to but not including
// x1, y1. Any doubt gives false, which costs just some extra drawing.
bool CPZTileMap::CoversRect(int x0, int y0, int x1, int y1) const {
    const int tw = TileWidth(), th = TileHeight();
    if (x0 >= x1 || y0 >= y1 || tw <= 0 || th <= 0 || !visible || !g_DrawTiles ||
        detailLevel > g_DetailLevel || canClimb || !sheet || !sheet->texture ||
        sheet->blendMode != 0)
        return false;
    const int sx = static_cast<int>(scrollX), sy = static_cast<int>(scrollY);
    // The last pixel is x1 - 1, so an edge on a tile border does not pull in the next column: 0 to
    // 640 at scroll 100 with 32-pixel tiles covers columns 100 / 32 = 3 to 739 / 32 = 23.
    const int c0 = FloorDiv(x0 + sx, tw), c1 = FloorDiv(x1 - 1 + sx, tw);
    const int r0 = FloorDiv(y0 + sy, th), r1 = FloorDiv(y1 - 1 + sy, th);
    // Draw does not visit cells outside this range, so they cannot hide anything.
    if (c0 < firstColumn || c1 >= endColumn || r0 < firstRow || r1 >= endRow)
        return false;
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r) {
            const CPZTile* t = grid[c * kMapMaxHeight + r];
            // The answer is used before a later layer is drawn, so its tile must still be there by
            // then: not destroyed, not scheduled to be and not destructible. It also has to be
            // visible, untinted in alpha and exactly on its cell.
            if (!t || t->state == 0 || !t->type || !t->type->opaque || !t->type->Indestructible() ||
                t->destroyTimer < kTileNotScheduled || t->colour >> 24 != 0xff || t->frame < 0 ||
                t->pixelX != c * tw || t->pixelY != r * th)
                return false;
        }
    return true;
}

bool CPZTileMap::CoveredBy(CPZTileMap* const* layers, int count, int x0, int y0, int x1,
                           int y1) const {
    // One layer has to cover the rectangle by itself; two layers with half of it each do not
    // count. Null entries and this layer are skipped, so the list may contain them.
    for (int i = 0; i < count; ++i)
        if (layers[i] && layers[i] != this && layers[i]->CoversRect(x0, y0, x1, y1))
            return true;
    return false;
}

// Tells whether this layer and the later ones together leave no screen pixel open, so that
// clearing the screen can be dropped.
bool CPZTileMap::CoversScreen(CPZTileMap* const* later, int laterCount) const {
    const int sw = ScreenWidth(), sh = ScreenHeight();
    const int tw = TileWidth(), th = TileHeight();
    // A 640 x 480 screen with 32-pixel tiles counts (20 + 2) * (15 + 2) = 374 cells, far below the
    // limit. Past it, one later layer has to cover the whole screen alone.
    if (tw <= 0 || th <= 0 || sw <= 0 || sh <= 0 ||
        (static_cast<long long>(sw) / tw + 2) * (sh / th + 2) > kCoverCellLimit)
        return CoveredBy(later, laterCount, 0, 0, sw, sh);
    const int sx = static_cast<int>(scrollX), sy = static_cast<int>(scrollY);
    // Cell by cell of this layer's grid: its own cell or a later layer's.
    for (int y = FloorDiv(sy, th) * th - sy; y < sh; y += th)
        for (int x = FloorDiv(sx, tw) * tw - sx; x < sw; x += tw) {
            // Cells at the edge stick out: at scroll 100 with 32-pixel tiles the first x is 96 -
            // 100 = -4. Cutting them to the screen keeps CoversRect from asking for cells that are
            // not visible.
            const int x0 = std::max(x, 0), y0 = std::max(y, 0);
            const int x1 = std::min(x + tw, sw), y1 = std::min(y + th, sh);
            if (!CoversRect(x0, y0, x1, y1) && !CoveredBy(later, laterCount, x0, y0, x1, y1))
                return false;
        }
    return true;
}

// Draws the visible tiles and also advances them. later holds the layers drawn after this one,
// used to leave out tiles they will hide.
void CPZTileMap::Draw(CPZTileMap* const* later, int laterCount) {
    drawnTiles = 0;
    culledTiles = 0;
    if (detailLevel > g_DetailLevel)
        return;
    const CPZQuadBatchScope batch;
    const int sw = ScreenWidth(), sh = ScreenHeight();
    // Has to be decided before the first tile is drawn, while the clear is still pending.
    if (CPZScreen::ClearPending() && g_DrawTiles && CoversScreen(later, laterCount))
        CPZScreen::DropClear();
    const int tw = TileWidth(), th = TileHeight();
    const int sx = static_cast<int>(scrollX), sy = static_cast<int>(scrollY);
    for (int r = firstRow; r < endRow; ++r) {
        for (int c = firstColumn; c < endColumn; ++c) {
            CPZTile* t = grid[c * kMapMaxHeight + r];
            if (!t)
                continue;
            if (t->pixelY - sy >= sh)
                return;
            if (t->pixelX - sx >= sw)
                break;
            // The tile's own Update runs in this branch, so tiles off the screen, with a negative
            // frame, or with drawing switched off stand still. A culled tile is still updated;
            // just its drawing is saved.
            if (g_DrawTiles && t->frame >= 0) {
                const int x = t->pixelX - sx, y = t->pixelY - sy;
                t->x = static_cast<float>(x);
                t->y = static_cast<float>(y);
                // A tile destroyed this frame, by a hit or by its timer
                // here, still shows it; the next Update deletes it.
                t->Update();
                // Only the part on the screen has to be covered.
                if (laterCount > 0 && CoveredBy(later, laterCount, std::max(x, 0), std::max(y, 0),
                                                std::min(x + tw, sw), std::min(y + th, sh))) {
                    ++culledTiles;
                } else {
                    t->Draw(-1);
                    ++drawnTiles;
                }
            }
            // Drawing used whole pixels; the exact position is put back because Collide reads x
            // and y.
            t->x = t->pixelX - scrollX;
            t->y = t->pixelY - scrollY;
        }
    }
}

void CPZTileMap::DrawCollision() {
    if (!visible || !collision)
        return;
    const int sw = ScreenWidth(), sh = ScreenHeight();
    const int sx = static_cast<int>(scrollX), sy = static_cast<int>(scrollY);
    for (int r = firstRow; r < endRow; ++r) {
        for (int c = firstColumn; c < endColumn; ++c) {
            CPZTile* t = grid[c * kMapMaxHeight + r];
            // Destroyed tiles are passed over but not deleted, which is left to Update.
            if (!t || t->state == 0)
                continue;
            if (t->pixelY - sy >= sh)
                return;
            if (t->pixelX - sx >= sw)
                break;
            t->DrawCollision(1.0f, 1.0f);
        }
    }
}

// Finds the live tile under a screen point, or null for an empty cell, a destroyed tile or a point
// outside the map. At scrollX = 100 with 32-pixel tiles, x = 50 gives 150 / 32 = 4.69, so column
// 4.
CPZTile* CPZTileMap::TileAt(float x, float y) const {
    const int tw = TileWidth(), th = TileHeight();
    if (tw <= 0 || th <= 0)
        return nullptr;
    double fc = (static_cast<double>(scrollX) + x) / tw;
    double fr = (static_cast<double>(scrollY) + y) / th;
    // Converting a huge value to int is undefined, so such points are refused first. Written as a
    // negation, the test refuses NaN as well, since comparisons with NaN are false.
    if (!(fc > -1e6 && fc < 1e6 && fr > -1e6 && fr < 1e6))
        return nullptr;
    int column = static_cast<int>(fc);
    int row = static_cast<int>(fr);
    CPZTile* t = GetTile(column, row);
    return (t && t->state != 0) ? t : nullptr;
}

// True means that the query goes through a tile of this solid value, so Collide leaves the tile
// alone. Mode 2 and unknown modes pass through none and therefore hit every kind.
static bool ModePasses(int mode, int solid) {
    switch (mode) {
    case 0:
        return solid == 1 || solid == 2;
    case 1:
        return solid == 0 || solid == 3;
    case 3:
    case 4:
        return solid == 1;
    default:
        return false;
    }
}

// Samples the map under each of the object's collision rectangles, one tile size apart plus the
// far edges, and hits the tiles found. Returns the number of hits. The caller must set
// allDestroyed and maxHp beforehand: the first is only ever cleared here, the second only raised.
int CPZTileMap::Collide(CPZSpriteObject* object, CPZTileCollision* query) {
    const int tw = TileWidth(), th = TileHeight();
    if (!object || !query || tw <= 0 || th <= 0)
        return 0;
    const bool spread = !query->firstOnly && query->mode != 2 && query->mode != 4;
    int count = 0;
    for (int i = 0; i < object->collCount; ++i) {
        const auto& rect = object->collRects[i];
        const float left = rect.left * object->scaleX + object->x;
        const float top = rect.top * object->scaleY + object->y;
        const float right = rect.right * object->scaleX + object->x;
        const float bottom = rect.bottom * object->scaleY + object->y;
        float lastY = -9999.0f;
        for (float sy = top;; sy += th) {
            // The last sample is pulled back to the edge, so that a tile touched just there is not
            // stepped over: 10 to 50 with 32-pixel tiles is sampled at 10, 42 and 50.
            const bool lastRow = sy >= bottom;
            if (lastRow)
                sy = bottom;
            if (sy <= lastY)
                break;
            float lastX = -9999.0f;
            for (float sx = left;; sx += tw) {
                const bool lastColumn = sx >= right;
                if (lastColumn)
                    sx = right;
                if (sx <= lastX)
                    break;
                CPZTile* t = TileAt(sx, sy);
                if (t) {
                    if (spread) {
                        // Remembers how far the found tiles reach, so that the closing sample does
                        // not hit one of them again: with tiles at 0 and 32, the sample at 42 sets
                        // lastX to 64, and the one at 50 ends the row.
                        lastX = std::max(lastX, t->x + tw);
                        lastY = std::max(lastY, t->y + th);
                    }
                    const CPZTileType* type = t->type;
                    if (!ModePasses(query->mode, type->solid) &&
                        !(query->heroFilter && type->heroHit == 0)) {
                        // The samples just pick candidates; the object's own test decides. A
                        // negative index means no contact, and the tile keeps the index of the
                        // rectangle that was hit.
                        t->hitRect = object->HitTileRect(t, i);
                        if (t->hitRect >= 0) {
                            const int typeHp = type->hp;
                            // A result of 0 or less means that the tile survived, so not
                            // everything that was hit is destroyed.
                            if (t->TakeHit(query->hitPower) <= 0)
                                query->allDestroyed = 0;
                            query->hitTile = t;
                            query->maxHp = std::max(query->maxHp, typeHp);
                            ++count;
                            if (query->firstOnly)
                                return count;
                        }
                    }
                }
                if (lastColumn)
                    break;
            }
            if (lastRow)
                break;
        }
    }
    return count;
}

// Walks from a to b and returns the first tile with a collision rectangle under a probed point.
// hitX and hitY receive that point, or b when nothing is hit; both may be null. With filter set,
// tiles of solid 0 and 3 are ignored.
CPZTile* CPZTileMap::CollideSegment(float ax, float ay, float bx, float by, float* hitX,
                                    float* hitY, bool filter) {
    auto probe = [&](float px, float py) -> CPZTile* {
        CPZTile* t = TileAt(px, py);
        if (!t || (filter && (t->type->solid == 0 || t->type->solid == 3)))
            return nullptr;
        t->hitRect = t->RectAtPoint(px, py);
        if (t->hitRect < 0)
            return nullptr;
        if (hitX)
            *hitX = px;
        if (hitY)
            *hitY = py;
        return t;
    };
    const float dx = bx - ax, dy = by - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f && std::isfinite(length)) {
        // A quarter of the length as step count makes each step 4 pixels long. From 0 to 10, n =
        // 2.5 and k runs from 0 to 3, which probes 0, 4, 8 and 12, so the last probe may lie a
        // little beyond b.
        const float n = length * 0.25f;
        const float stepX = dx / n, stepY = dy / n;
        for (int k = 0; k - 1 < n; ++k)
            if (CPZTile* t = probe(ax + k * stepX, ay + k * stepY))
                return t;
    }
    // Probes the exact end too; for a segment of length 0 it is the only probe.
    if (CPZTile* t = probe(bx, by))
        return t;
    if (hitX)
        *hitX = bx;
    if (hitY)
        *hitY = by;
    return nullptr;
}

// Moves a cell's tile and corrects its column, row and map pixels; x and y follow at the next
// Update or Draw. The target is overwritten without being freed, so callers must have emptied it
// or moved its tile on already.
static void MoveTile(CPZTile** grid, int from, int to, int dc, int dr, int tw, int th) {
    CPZTile* t = grid[from];
    grid[to] = t;
    grid[from] = nullptr;
    if (t) {
        t->column += dc;
        t->row += dr;
        t->pixelX += dc * tw;
        t->pixelY += dr * th;
    }
}

// Opens an empty column and returns 1, or 0 when the map is at full width. A position outside the
// map is pulled to the nearest end. The columns move from the right end backwards, so each target
// has been vacated before it is written.
int CPZTileMap::InsertColumn(int column) {
    if (width >= kMapMaxWidth)
        return 0;
    const int tw = TileWidth(), th = TileHeight();
    column = std::max(column, 0);
    if (column > width)
        column = width;
    for (int c = width - 1; c >= column; --c)
        for (int r = 0; r < kMapMaxHeight; ++r)
            MoveTile(grid, c * kMapMaxHeight + r, (c + 1) * kMapMaxHeight + r, 1, 0, tw, th);
    ++width;
    // With Ctrl held, starters from the new column on move along with the tiles by one tile width.
    if (CtrlDown())
        g_TileHooks.moveStarters(column * tw, tw);
    return 1;
}

int CPZTileMap::DeleteColumn(int column) {
    if (width <= 0)
        return 0;
    const int tw = TileWidth(), th = TileHeight();
    column = std::min(std::max(column, 0), width - 1);
    // The column's tiles must be freed before the move, which overwrites the cells. The columns to
    // the right then close up from left to right, leaving the old last column empty.
    for (int r = 0; r < kMapMaxHeight; ++r) {
        delete grid[column * kMapMaxHeight + r];
        grid[column * kMapMaxHeight + r] = nullptr;
    }
    for (int c = column + 1; c < width; ++c)
        for (int r = 0; r < kMapMaxHeight; ++r)
            MoveTile(grid, c * kMapMaxHeight + r, (c - 1) * kMapMaxHeight + r, -1, 0, tw, th);
    --width;
    if (CtrlDown())
        g_TileHooks.moveStarters(column * tw, -tw);
    return 1;
}

// Works like InsertColumn, from the bottom row upwards, but leaves the starters alone.
int CPZTileMap::InsertRow(int row) {
    if (height >= kMapMaxHeight)
        return 0;
    const int tw = TileWidth(), th = TileHeight();
    row = std::max(row, 0);
    if (row > height)
        row = height;
    for (int c = 0; c < kMapMaxWidth; ++c)
        for (int r = height - 1; r >= row; --r)
            MoveTile(grid, c * kMapMaxHeight + r, c * kMapMaxHeight + r + 1, 0, 1, tw, th);
    ++height;
    // The map is one row taller, so the scroll limit grows with it; DeleteRow takes the same
    // amount off.
    maxScrollY += th;
    return 1;
}

int CPZTileMap::DeleteRow(int row) {
    if (height <= 0)
        return 0;
    const int tw = TileWidth(), th = TileHeight();
    row = std::min(std::max(row, 0), height - 1);
    // Goes through the full grid width, and in each column frees the row's tile before the rows
    // below it move up by one.
    for (int c = 0; c < kMapMaxWidth; ++c) {
        delete grid[c * kMapMaxHeight + row];
        grid[c * kMapMaxHeight + row] = nullptr;
        for (int r = row + 1; r < height; ++r)
            MoveTile(grid, c * kMapMaxHeight + r, c * kMapMaxHeight + r - 1, 0, -1, tw, th);
    }
    --height;
    maxScrollY -= th;
    return 1;
}
