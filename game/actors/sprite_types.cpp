#include "game/actors/sprite_types.h"

#include <string.h>
#include <strings.h>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/sprite.h"

CPZArray<CPZSprite>* g_SpriteTypes = nullptr;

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
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

struct SheetReader {
    CPZIniFile& ini;
    CPZSprite* sheet;
    char bitmap[256];
};

// frames / frames_wh: the picture cut by the loader the key names.
bool ReadFrames(SheetReader& r, const char* key, bool byCounts) {
    CPZIList list;
    int n = r.ini.GetIntList(key, &list, 3);
    if (n < 0)
        return false;
    if (!r.bitmap[0]) {
        r.ini.Error("Undefined 'bitmap' key before 'frames' key");
        return false;
    }
    const int* v = list.data;
    int result = byCounts ? r.sheet->LoadWH(r.bitmap, v[0], v[1], v[2])
                          : r.sheet->Load(r.bitmap, v[0], v[1], v[2]);
    if (result < 0) {
        r.ini.Error("Unable to load bitmap '%s' (%i, %ix%i)", r.bitmap, v[0], v[1], v[2]);
        return false;
    }
    return true;
}

bool ReadCrect(SheetReader& r) {
    CPZIList list;
    int n = r.ini.GetIntList("crect", &list, 4);
    if (n < 0)
        return false;
    const int index = r.ini.keyIndex;
    if (index < 0 || index > kSpriteCrectMax) {
        r.ini.Error("Wrong crect number. crect.%i <> [0 - %i]", index, kSpriteCrectMax);
        return false;
    }
    const int* v = list.data;
    CPZSprite& s = *r.sheet;
    if (index == 0 && v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0) {
        s.collCount = 0;
        return true;
    }
    s.collRects[index] = {v[0] < v[2] ? v[0] : v[2], v[1] < v[3] ? v[1] : v[3],
                          v[0] < v[2] ? v[2] : v[0], v[1] < v[3] ? v[3] : v[1]};
    if (s.collCount < index + 1)
        s.collCount = index + 1;
    return true;
}

// One key line of the current sheet; false after a line error.
bool ReadSheetKey(SheetReader& r) {
    CPZIniFile& ini = r.ini;
    CPZSprite& s = *r.sheet;
    CPZIList list;
    int n;
    if (const char* file = ini.GetString("bitmap")) {
        CopyCut(r.bitmap, sizeof r.bitmap, file);
        return true;
    }
    if (strcasecmp(ini.key, "frames") == 0)
        return ReadFrames(r, "frames", false);
    if (strcasecmp(ini.key, "frames_wh") == 0)
        return ReadFrames(r, "frames_wh", true);
    if (strcasecmp(ini.key, "crect") == 0)
        return ReadCrect(r);
    if ((n = ini.GetIntList("anim_delay", &list, 2)) != 0) {
        if (n < 0)
            return false;
        s.frameTimeMin = list.data[0] * 0.001f;
        s.frameTimeMax = list.data[1] * 0.001f;
        return true;
    }
    if ((n = ini.GetIntList("rotation_center", &list, 2)) != 0) {
        if (n < 0)
            return false;
        s.hotX = list.data[0];
        s.hotY = list.data[1];
        return true;
    }
    if ((n = ini.GetIntList("blend_mode", &list, 1)) != 0) {
        if (n < 0)
            return false;
        s.blendMode = list.data[0];
        return true;
    }
    return true;
}

} // namespace

int LoadSpriteTypes(const char* path) {
    CPZIniFile ini;
    if (ini.Open(path, "LoadSpriteTypes") < 0)
        return PZ_FAIL;
    if (!g_SpriteTypes)
        g_SpriteTypes = new CPZArray<CPZSprite>();
    SheetReader reader{ini, nullptr, ""};
    int line;
    while ((line = ini.ReadKey()) > 0) {
        if (ini.lineKind == CPZIniFile::KIND_RECORD && strcasecmp(ini.key, "sprite") == 0) {
            CPZSprite* sheet = new CPZSprite();
            if (!g_SpriteTypes->Add(sheet)) {
                delete sheet;
                ini.Error("Unable add [Sprite = %s] to type list.", ini.value);
                return PZ_FAIL;
            }
            // A name longer than the member is cut to its 47 characters.
            CopyCut(sheet->name, sizeof sheet->name, ini.value);
            reader.sheet = sheet;
            reader.bitmap[0] = '\0';
            continue;
        }
        if (!reader.sheet)
            continue;
        if (!ReadSheetKey(reader))
            return PZ_FAIL;
    }
    if (line < 0)
        return PZ_FAIL;
    for (int i = 0; i < g_SpriteTypes->count; ++i) {
        CPZSprite* sheet = g_SpriteTypes->items[i];
        if (sheet && sheet->frameCount <= 0) {
            ini.FileError("[Sprite = %s] has no frames", sheet->name);
            return PZ_FAIL;
        }
    }
    return 0;
}
