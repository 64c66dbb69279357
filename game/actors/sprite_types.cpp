/*
 * Reads named sprite sheets from a file into the table g_SpriteTypes, which owns them, and finds
 * them again by name. LoadSpriteTypes creates a sheet at each [Sprite] header and passes the
 * following keys to small readers, which share a SheetReader holding the current sheet and its
 * picture name. The picture is loaded only at a frames key, so the bitmap key has to come first.
 * Pointers handed out by the lookup stay good until FreeSpriteTypes deletes the sheets.
 */
#include "game/actors/sprite_types.h"

#include <string.h>
#include <strings.h>

#include "engine/given_names.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/sprite.h"

CPZArray<CPZSprite>* g_SpriteTypes = nullptr;

// A missing table gives index -1 like an unknown name, so the table is touched only after a match.
CPZSprite* FindSpriteTypeByName(const char* name) {
    int index = FindByName(g_SpriteTypes, name, [](const CPZSprite& s) { return s.name; });
    return index < 0 ? nullptr : g_SpriteTypes->items[index];
}

void FreeSpriteTypes() {
    if (!g_SpriteTypes)
        return;
    g_SpriteTypes->DeleteAll();
    delete g_SpriteTypes;
    g_SpriteTypes = nullptr;
}

namespace {

// Copies at most size - 1 characters and terminates.
void CopyCut(char* dst, size_t size, const char* src) {
    // Size has to be at least 1, as one place is kept for the terminator: a size of 48 keeps up to
    // 47 characters.
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// What one key line leaves for the next. The sheet belongs to g_SpriteTypes and is null until the
// first header.
struct SheetReader {
    CPZSprite* sheet;
    char bitmap[256];
};

// frames / frames_wh: the picture cut by the loader the key names.
int ReadFrames(CPZIniFile& ini, SheetReader& r, int, int) {
    CPZIList list;
    if (ini.GetIntList(ini.key, &list, 3) < 0)
        return PZ_FAIL;
    if (!r.bitmap[0]) {
        ini.Error("Undefined 'bitmap' key before 'frames' key");
        return PZ_FAIL;
    }
    const int* v = list.data;
    // Both keys take three numbers and differ only in the loader that gets them.
    const bool byCounts = strcasecmp(ini.key, "frames_wh") == 0;
    const int result = byCounts ? r.sheet->LoadWH(r.bitmap, v[0], v[1], v[2])
                                : r.sheet->Load(r.bitmap, v[0], v[1], v[2]);
    if (result < 0) {
        ini.Error("Unable to load bitmap '%s' (%i, %ix%i)", r.bitmap, v[0], v[1], v[2]);
        return PZ_FAIL;
    }
    return 0;
}

// The index comes from the key, as in crect.1, and the four numbers are two opposite corners in
// any order.
int ReadCrect(CPZIniFile& ini, SheetReader& r, int lo, int hi) {
    CPZIList list;
    if (ini.LimitedList(&list, 4, lo, hi) < 0)
        return PZ_FAIL;
    const int index = ini.keyIndex;
    if (index < 0 || index > kSpriteCrectMax) {
        ini.Error("Wrong crect number. crect.%i <> [0 - %i]", index, kSpriteCrectMax);
        return PZ_FAIL;
    }
    const int* v = list.data;
    CPZSprite& s = *r.sheet;
    // All zeros for crect.0 mean a sheet without collision rectangles, not one empty rectangle.
    if (index == 0 && v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0) {
        s.collCount = 0;
        return 0;
    }
    // Sorts the corners so that left is not beyond right nor top beyond bottom: 30, 5, 10, 20 is
    // stored as 10, 5, 30, 20.
    s.collRects[index] = {v[0] < v[2] ? v[0] : v[2], v[1] < v[3] ? v[1] : v[3],
                          v[0] < v[2] ? v[2] : v[0], v[1] < v[3] ? v[3] : v[1]};
    // The count reaches up to the highest index given and does not shrink when a lower one
    // follows.
    if (s.collCount < index + 1)
        s.collCount = index + 1;
    return 0;
}

// The picture is opened at the frames key, after this line has passed.
int ReadBitmap(CPZIniFile& ini, SheetReader& r, int, int) {
    if (!KeyNameAllowed(ini))
        return PZ_FAIL;
    CopyCut(r.bitmap, sizeof r.bitmap, ini.value);
    return 0;
}

// Milliseconds in the file, seconds in the sheet: 40, 80 becomes 0.04 and 0.08.
int ReadAnimDelay(CPZIniFile& ini, SheetReader& r, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, 0.001f, {&r.sheet->frameTimeMin, &r.sheet->frameTimeMax});
}

int ReadRotationCenter(CPZIniFile& ini, SheetReader& r, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&r.sheet->hotX, &r.sheet->hotY});
}

int ReadBlendMode(CPZIniFile& ini, SheetReader& r, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&r.sheet->blendMode});
}

// Keys of a [Sprite] sheet: rectangle edges, delays, the hot spot and the
// blend mode within the span limit.
const KeyRow<SheetReader> kSheetKeys[] = {
    {"bitmap", nullptr, 0, 0, ReadBitmap},
    {"frames", nullptr, 0, 0, ReadFrames},
    {"frames_wh", nullptr, 0, 0, ReadFrames},
    {"crect", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadCrect},
    {"anim_delay", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadAnimDelay},
    {"rotation_center", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadRotationCenter},
    {"blend_mode", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadBlendMode},
};

} // namespace

int LoadSpriteTypes(const char* path) {
    CPZIniFile ini;
    if (ini.Open(path, "LoadSpriteTypes") < 0)
        return PZ_FAIL;
    if (!g_SpriteTypes)
        g_SpriteTypes = new CPZArray<CPZSprite>();
    SheetReader reader{nullptr, ""};
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD && strcasecmp(ini.key, "sprite") == 0) {
            CPZSprite* sheet = new CPZSprite();
            if (!g_SpriteTypes->Add(sheet)) {
                // The table did not take the sheet, so nobody else would delete it.
                delete sheet;
                ini.Error("Unable add [Sprite = %s] to type list.", ini.value);
                return PZ_FAIL;
            }
            // A name longer than the member is cut to its 47 characters.
            CopyCut(sheet->name, sizeof sheet->name, ini.value);
            reader.sheet = sheet;
            // Cleared so that a sheet without its own bitmap key cannot pick up the picture of the
            // one before.
            reader.bitmap[0] = '\0';
            return 0;
        }
        // Keys ahead of the first header have no sheet to go to and are ignored.
        return reader.sheet ? ini.ApplyKeyRows(kSheetKeys, reader) : 0;
    });
    if (read < 0)
        return PZ_FAIL;
    // Frames may come anywhere in a section, so this check waits for the end of the file. It walks
    // the whole table, including sheets from earlier files.
    for (int i = 0; i < g_SpriteTypes->count; ++i) {
        CPZSprite* sheet = g_SpriteTypes->items[i];
        if (sheet && sheet->frameCount <= 0) {
            ini.FileError("[Sprite = %s] has no frames", sheet->name);
            return PZ_FAIL;
        }
    }
    return 0;
}
