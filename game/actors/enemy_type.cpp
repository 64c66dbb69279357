#include "game/actors/enemy_type.h"

#include <string.h>
#include <strings.h>

#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/tile_type.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/sprite_types.h"
#include "game/state/level_state.h"

CPZArray<CEnemyType>* g_EnemyTypes = nullptr;

namespace {

constexpr float kDegToRad = 0.017453294f;
constexpr int kEmitorMax = kEnemyEmitorCount - 1;
constexpr int kExplosionMax = kEnemyPartExplosions - 1;
constexpr int kWeaponBlockerMax = 3;
constexpr int kEnemyPartNumberMargin = 64;

constexpr int kEmitorDefaultLayer = 1; // an emitter type's layer unless its file sets one

// Particle layer of emitter type index; a mount without emitor_pos keeps it.
int EmitorTypeLayer(int index) {
    const CEmitorType* type = g_EmitorTypes ? g_EmitorTypes->GetAt(index) : nullptr;
    return type ? type->layer : kEmitorDefaultLayer;
}

// Result of one key handler: the line was not this key, it was handled, or
// it failed the load.
enum { KEY_NONE = 0, KEY_DONE = 1, KEY_FAIL = -1 };

// Reads exactly count integers of key into list, each limited to
// -limit..limit: KEY_DONE, KEY_NONE for another key, KEY_FAIL after the
// reader's count message. Enemy numbers are positions, offsets, frames,
// angles, indexes and flags (the span limit) unless the key is one of the
// amounts (hit points, powers, scores: kIniAmountLimit).
int ReadInts(CPZIniFile& ini, const char* key, CPZIList* list, int count,
             int limit = kIniSpanLimit) {
    if (strcasecmp(ini.key, key) != 0)
        return KEY_NONE;
    return ini.LimitedList(list, count, -limit, limit) < 0 ? KEY_FAIL : KEY_DONE;
}

// One integer of key into *out.
int ReadInt(CPZIniFile& ini, const char* key, int* out, int limit = kIniSpanLimit) {
    CPZIList v;
    int r = ReadInts(ini, key, &v, 1, limit);
    if (r == KEY_DONE)
        *out = v.data[0];
    return r;
}

int ParseTypeKey(CPZIniFile& ini, CEnemyType* t) {
    CPZIList v;
    int r;
    int value = 0;

    if ((r = ReadInt(ini, "path_rotation", &value)) != KEY_NONE) {
        if (r == KEY_DONE)
            t->pathRotation = value == 1 ? 2.0f : value * kDegToRad;
        return r;
    }
    if ((r = ReadInt(ini, "surface_explosion", &t->surfaceExplosion)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "check_screen_pos", &t->checkScreenPos)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "weapon_blocker", &value)) != KEY_NONE) {
        if (r != KEY_DONE)
            return r;
        if (value > kWeaponBlockerMax) {
            ini.Error("Param weapon_blocker out of range (%i > %i)", value, kWeaponBlockerMax);
            return KEY_FAIL;
        }
        t->weaponBlocker = value;
        return r;
    }
    if ((r = ReadInt(ini, "kind", &t->kind)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "wreck_power", &t->wreckPower, kIniAmountLimit)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "class", &t->enemyClass)) != KEY_NONE)
        return r;
    if ((r = ReadInts(ini, "boss_detector", &v, 2)) != KEY_NONE) {
        if (r == KEY_DONE) {
            t->bossDetectorX = v.data[0];
            t->bossDetectorY = v.data[1];
        }
        return r;
    }
    if (strcasecmp(ini.key, "pirate_offset") == 0) {
        ini.LimitedList(&v, 0, -kIniSpanLimit, kIniSpanLimit);
        t->pirateOffsetX = v.count > 0 ? v.data[0] : 0;
        t->pirateOffsetY = v.count > 1 ? v.data[1] : 0;
        return KEY_DONE;
    }
    if ((r = ReadInt(ini, "body", &t->body)) != KEY_NONE)
        return r;
    if (strcasecmp(ini.key, "remcon_text") == 0) {
        CExternalText* text = FindExternalText(ini.value);
        if (!text) {
            ini.Error("Undefined bundle string '%s' in key '%s'", ini.value, ini.key);
            return KEY_FAIL;
        }
        if (!t->remconTexts)
            t->remconTexts = new CPZArray<CExternalText>();
        t->remconTexts->Add(text);
        return KEY_DONE;
    }
    if (strcasecmp(ini.key, "bounty_item") == 0) {
        int index = FindShopItemTypeIndex(ini.value);
        if (index < 0) {
            ini.Error("Unable to set bounty_item = %s", ini.value);
            return KEY_FAIL;
        }
        t->bountyItem = index;
        return KEY_DONE;
    }
    if (strcasecmp(ini.key, "destroy_item") == 0) {
        int index = FindShopItemTypeIndex(ini.value);
        if (index < 0) {
            ini.Error("Unable to set destroy_item = %s", ini.value);
            return KEY_FAIL;
        }
        if (!t->destroyItems)
            t->destroyItems = new CPZIList();
        t->destroyItems->Add(index);
        return KEY_DONE;
    }
    if ((r = ReadInt(ini, "one_hit", &t->oneHit)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "wreck_mode", &t->wreckMode)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "bonus", &t->bonus, kIniAmountLimit)) != KEY_NONE) {
        if (r == KEY_DONE && t->bonus != 0)
            t->body = 2;
        return r;
    }
    if ((r = ReadInts(ini, "hunt_offset", &v, 2)) != KEY_NONE) {
        if (r == KEY_DONE) {
            t->huntOffsetX = v.data[0];
            t->huntOffsetY = v.data[1];
        }
        return r;
    }
    if ((r = ReadInts(ini, "path_angle", &v, 2)) != KEY_NONE) {
        if (r == KEY_DONE) {
            t->pathAngle = v.data[0] * kDegToRad;
            t->pathTurnRate = v.data[1] * kDegToRad;
        }
        return r;
    }
    if ((r = ReadInts(ini, "wreck_rotation", &v, 2)) != KEY_NONE) {
        if (r == KEY_DONE) {
            t->wreckAngle = v.data[0] * kDegToRad;
            t->wreckSpinSpeed = v.data[1] * 0.01f;
        }
        return r;
    }
    if ((r = ReadInts(ini, "collision", &v, 3)) != KEY_NONE) {
        if (r == KEY_DONE)
            t->collision = DecodeEnemyCollision(v.data[0], v.data[1], v.data[2]);
        return r;
    }
    if ((r = ReadInt(ini, "ground", &t->ground)) != KEY_NONE)
        return r;
    if (strcasecmp(ini.key, "emitor") == 0) {
        int n = ini.keyIndex;
        if (n < 0 || n > kEmitorMax) {
            ini.Error("Emitor.%i number out of range (0 - %i)", n, kEmitorMax);
            return KEY_FAIL;
        }
        if (t->emitors[n]) {
            ini.Error("Emitor.%i already defined for [enemy = %s]", n, t->name);
            return KEY_FAIL;
        }
        int index = FindEmitorType(ini.value);
        if (index < 0) {
            ini.Error("Unable to set emitor.%i = %s in [Enemy = %s]", n, ini.value, t->name);
            return KEY_FAIL;
        }
        CEmitorRef* mount = new CEmitorRef();
        mount->emitorType = index;
        mount->layer = EmitorTypeLayer(index);
        t->emitors[n] = mount;
        if (t->emitorCount < n + 1)
            t->emitorCount = n + 1;
        return KEY_DONE;
    }
    if ((r = ReadInts(ini, "emitor_pos", &v, 5)) != KEY_NONE) {
        if (r != KEY_DONE)
            return r;
        int n = ini.keyIndex;
        if (n < 0 || n > kEmitorMax) {
            ini.Error("Emitor_pos.%i number out of range (0 - %i)", n, kEmitorMax);
            return KEY_FAIL;
        }
        CEmitorRef* mount = t->emitors[n];
        if (!mount) {
            ini.Error("Emitor.%i not defined before key emitor_pos in [enemy = %s]", n, t->name);
            return KEY_FAIL;
        }
        mount->x = v.data[0];
        mount->y = v.data[1];
        mount->w = v.data[2];
        mount->h = v.data[3];
        mount->layer = v.data[4];
        return r;
    }
    return KEY_NONE;
}

int ParsePartKey(CPZIniFile& ini, CEnemyPartType* p) {
    CPZIList v;
    int r;
    int value = 0;

    if (strcasecmp(ini.key, "sprite") == 0) {
        if (p->sprite) {
            ini.Error("Sprite is already defined for this <part>");
            return KEY_FAIL;
        }
        if (p->SetSprite(ini.value) != 0) {
            ini.Error("Unable to set sprite = %s (sprite not defined?)", ini.value);
            return KEY_FAIL;
        }
        return KEY_DONE;
    }
    if ((r = ReadInts(ini, "scale", &v, 2)) != KEY_NONE) {
        if (r == KEY_DONE) {
            p->scaleX = v.data[0] * 0.01f;
            p->scaleY = v.data[1] * 0.01f;
            if (p->scaleX < 0.01f)
                p->scaleX = 1.0f;
            if (p->scaleY < 0.01f)
                p->scaleY = 1.0f;
        }
        return r;
    }
    if (strcasecmp(ini.key, "explode_part") == 0) {
        if (p->explodeParts) {
            ini.Error("Parametr explode_part already defined");
            return KEY_FAIL;
        }
        p->explodeParts = new CPZIList();
        ini.GetIntList("explode_part", p->explodeParts, 0);
        return KEY_DONE;
    }
    if ((r = ReadInts(ini, "offset", &v, 2)) != KEY_NONE) {
        if (r == KEY_DONE) {
            p->offsetX = v.data[0];
            p->offsetY = v.data[1];
        }
        return r;
    }
    if (g_SoundOn && (r = ReadInts(ini, "sound", &v, 2)) != KEY_NONE) {
        if (r == KEY_DONE) {
            p->sound = v.data[0];
            p->soundLoop = v.data[1] != 0;
        }
        return r;
    }
    if ((r = ReadInts(ini, "anim_range", &v, 2)) != KEY_NONE) {
        if (r == KEY_DONE) {
            p->animFrom = v.data[0];
            p->animTo = v.data[1];
        }
        return r;
    }
    if ((r = ReadInt(ini, "hit_power", &p->hitPower, kIniAmountLimit)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "angle", &value)) != KEY_NONE) {
        if (r == KEY_DONE)
            p->angle = value * kDegToRad;
        return r;
    }
    if ((r = ReadInt(ini, "immortal", &p->immortal)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "parent_place", &p->parentPlace)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "parent_part", &p->parentPart)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "share_rotation", &p->shareRotation)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "share_anim", &p->shareAnim)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "hit_part", &p->hitPart)) != KEY_NONE)
        return r;
    if ((r = ReadInts(ini, "wreck_range", &v, 2)) != KEY_NONE) {
        if (r == KEY_DONE) {
            p->wreckFrom = v.data[0];
            p->wreckTo = v.data[1];
        }
        return r;
    }
    if ((r = ReadInts(ini, "rotation", &v, 3)) != KEY_NONE) {
        if (r == KEY_DONE) {
            p->rotationSpeed = v.data[0] * 0.01f;
            p->rotationMin = v.data[1] * kDegToRad;
            p->rotationMax = v.data[2] * kDegToRad;
        }
        return r;
    }
    if ((r = ReadInts(ini, "explo_rect", &v, 4)) != KEY_NONE) {
        if (r == KEY_DONE)
            for (int i = 0; i < 4; ++i)
                p->exploRect[i] = v.data[i];
        return r;
    }
    if (strcasecmp(ini.key, "explosion") == 0) {
        int n = ini.keyIndex;
        if (n < 0 || n > kExplosionMax) {
            ini.Error("Unable to set explosion.%i = %s. Explosion number must be in range <0 - %i>",
                      n, ini.value, kExplosionMax);
            return KEY_FAIL;
        }
        if (p->explosions[n] != -1) {
            ini.Error("Key 'explosion.%i' already defined for this part.", n);
            return KEY_FAIL;
        }
        if (strcasecmp(ini.value, "NONE") == 0) {
            p->explosions[n] = -1;
            return KEY_DONE;
        }
        int index = FindExplosionType(ini.value);
        if (index < 0) {
            ini.Error("Unable to set explosion.%i = %s. [Explosion] not defined?", n, ini.value);
            return KEY_FAIL;
        }
        p->explosions[n] = index;
        return KEY_DONE;
    }
    if ((r = ReadInt(ini, "main", &p->main)) != KEY_NONE) {
        if (r == KEY_DONE)
            p->fatal = p->main;
        return r;
    }
    if ((r = ReadInt(ini, "shot_layer", &p->shotLayer)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "fatal", &p->fatal)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "rotation_mode", &p->rotationMode)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "quake", &p->quake)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "score", &p->score, kIniAmountLimit)) != KEY_NONE)
        return r;
    if ((r = ReadInt(ini, "hp", &value, kIniAmountLimit)) != KEY_NONE) {
        if (r == KEY_DONE)
            p->hp = IniScale(value, g_EnemyHpFactor, kIniAmountLimit);
        return r;
    }
    return KEY_NONE;
}

CEnemyPartType* PartAt(const CEnemyType* t, int number) {
    return t->parts ? t->parts->GetAt(number) : nullptr;
}

// The end-of-file check of one type; 0, or PZ_FAIL after its file error.
int ValidateType(CPZIniFile& ini, CEnemyType* t, int typeIndex) {
    int count = t->parts ? t->parts->count : 0;
    if (count == 0) {
        ini.FileError("No <part> defined for [enemy = %i]", typeIndex);
        return PZ_FAIL;
    }
    int mainPart = -1;
    for (int p = 0; p < count; ++p) {
        CEnemyPartType* part = t->parts->items[p];
        if (!part) {
            ini.FileError("Omited <part = %i> for [enemy = %s]! Numeric line must be continual.", p,
                          t->name);
            return PZ_FAIL;
        }
        if (part->main) {
            if (mainPart >= 0) {
                ini.FileError("Key 'main' is defined for more than one part in [Enemy = %i]. "
                              "Founded in <part = %i and %i>",
                              typeIndex, mainPart, p);
                return PZ_FAIL;
            }
            mainPart = p;
        }
        if (!part->sprite) {
            ini.FileError("No sprite definition for <part> #%i in [enemy = %i]", p, typeIndex);
            return PZ_FAIL;
        }
        if (part->hitPart >= 0) {
            if (!PartAt(t, part->hitPart)) {
                ini.FileError("Wrong share_hits = %i number in [enemy =%s]", part->hitPart,
                              t->name);
                return PZ_FAIL;
            }
            if (part->hitPart == p) {
                ini.FileError("Unable to se share_hits = %i to self in [enemy =%s]", part->hitPart,
                              t->name);
                return PZ_FAIL;
            }
        }
    }
    // Checked before the offsets are corrected, so that a type examined again
    // after a failure is not corrected twice.
    if (mainPart < 0) {
        ini.FileError("Key 'main' is not defined for any <part> in [Enemy = %s]", t->name);
        return PZ_FAIL;
    }
    for (int p = 0; p < count; ++p) {
        CEnemyPartType* part = t->parts->items[p];
        if (part->main)
            continue;
        CEnemyPartType* parent = PartAt(t, part->parentPart);
        if (!parent)
            continue;
        float ownX = part->sprite->hotX * part->scaleX;
        float ownY = part->sprite->hotY * part->scaleY;
        float parentX = parent->sprite->hotX * parent->scaleX;
        float parentY = parent->sprite->hotY * parent->scaleY;
        if (part->parentPlace == 0) {
            part->offsetX += static_cast<int>(ownX - parentX);
            part->offsetY += static_cast<int>(ownY - parentY);
        } else if (part->parentPlace == 1) {
            part->offsetX += static_cast<int>(-parentX);
            part->offsetY += static_cast<int>(-parentY);
        }
    }
    int mainNumber = t->parts->items[mainPart]->number;
    for (int p = 0; p < count; ++p) {
        CEnemyPartType* part = t->parts->items[p];
        if (!part->main && part->hitPart == kEnemyHitPartMain)
            part->hitPart = mainNumber;
    }
    t->validated = true;
    return 0;
}

void CopyName(char* dst, const char* src) {
    size_t n = strnlen(src, kEnemyNameSize - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

int DecodeEnemyCollision(int a, int b, int c) {
    int flags = 0;
    if (a == 1)
        flags |= 0x2 | 0x4;
    else if (a == 2)
        flags |= 0x2;
    else if (a >= 3)
        flags |= 0x4;

    switch (b) {
    case 1:
        flags |= 0x10;
        break;
    case 2:
        flags |= 0x20;
        break;
    case 3:
        flags |= 0x10 | 0x20;
        break;
    case 4:
        flags |= 0x100;
        break;
    case 5:
        flags |= 0x200;
        break;
    case 6:
        flags |= 0x800;
        break;
    default:
        break;
    }

    if (c == 4)
        flags |= 0x80;
    if (c == 1 || c == 3 || c == 5 || c == 7)
        flags |= 0x8;
    if (c == 2 || c == 3 || c == 6 || c == 7)
        flags |= 0x40;
    if (c == 5 || c == 6 || c == 7)
        flags |= 0x400;
    return flags;
}

CEnemyPartType::CEnemyPartType() = default;

CEnemyPartType::~CEnemyPartType() {
    delete explodeParts;
    explodeParts = nullptr;
}

int CEnemyPartType::SetSprite(const char* spriteName) {
    CPZSprite* sheet = FindSpriteTypeByName(spriteName);
    if (!sheet)
        return PZ_FAIL;
    sprite = sheet;
    animFrom = 0;
    animTo = sheet->frameCount - 1;
    exploRect[0] = -(sheet->frameW / 2);
    exploRect[1] = -(sheet->frameH / 2);
    exploRect[2] = sheet->frameW / 2;
    exploRect[3] = sheet->frameH / 2;
    return 0;
}

CEnemyType::CEnemyType() {
    name[0] = '\0';
    for (CEmitorRef*& e : emitors)
        e = nullptr;
}

CEnemyType::~CEnemyType() {
    for (CEmitorRef*& e : emitors) {
        delete e;
        e = nullptr;
    }
    DeleteTable(parts);
    delete remconTexts;
    remconTexts = nullptr;
    delete destroyItems;
    destroyItems = nullptr;
}

int FindEnemyType(const char* name) {
    return FindByName(g_EnemyTypes, name, [](const CEnemyType& t) { return t.name; });
}

int LoadEnemyTypes(const char* file) {
    CPZIniFile ini;
    if (ini.Open(file, "LoadEnemyTypes") != 0)
        return PZ_FAIL;

    // A file that fails leaves none of its types behind.
    const int first = g_EnemyTypes ? g_EnemyTypes->count : 0;
    auto fail = [first]() {
        for (int i = first; g_EnemyTypes && i < g_EnemyTypes->count; ++i) {
            delete g_EnemyTypes->items[i];
            g_EnemyTypes->items[i] = nullptr;
        }
        if (g_EnemyTypes && g_EnemyTypes->count > first)
            g_EnemyTypes->count = first;
        return PZ_FAIL;
    };

    CEnemyType* type = nullptr;
    CEnemyPartType* part = nullptr;
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD && strcasecmp(ini.key, "enemy") == 0) {
            if (!g_EnemyTypes)
                g_EnemyTypes = new CPZArray<CEnemyType>();
            if (FindEnemyType(ini.value) >= 0) {
                ini.Error("[Enemy = %s] already defined", ini.value);
                return PZ_FAIL;
            }
            CEnemyType* t = new CEnemyType();
            CopyName(t->name, ini.value);
            if (!g_EnemyTypes->Add(t)) {
                delete t;
                ini.Error("Unable add [Enemy = %s] to type list.", ini.value);
                return PZ_FAIL;
            }
            type = t;
            part = nullptr;
            return 0;
        }
        if (strcasecmp(ini.key, "local_sound") == 0) {
            if (AddSound(ini.value, ini.keySuffix) != 0) {
                ini.Error("Unable to load local sound.%s", ini.keySuffix);
                return PZ_FAIL;
            }
            return 0;
        }
        if (!type)
            return 0;
        if (ini.lineKind == CPZIniFile::KIND_SUBRECORD && strcasecmp(ini.key, "part") == 0) {
            int n = 0;
            ini.GetInt("part", &n);
            if (!type->parts)
                type->parts = new CPZArray<CEnemyPartType>();
            int slot = n < 0 ? type->parts->count : n;
            // Parts are numbered without gaps (checked at the end); a number
            // far past the count would only size the table for nothing.
            if (slot > type->parts->count + kEnemyPartNumberMargin || type->parts->GetAt(slot)) {
                ini.Error("Unable to add <part = %i> - part already exist?", n);
                return PZ_FAIL;
            }
            CEnemyPartType* p = new CEnemyPartType();
            p->number = n;
            if (!type->parts->SetAt(slot, p)) {
                delete p;
                ini.Error("Unable to add <part = %i> - part already exist?", n);
                return PZ_FAIL;
            }
            part = p;
            return 0;
        }
        int r = ParseTypeKey(ini, type);
        if (r == KEY_NONE && part)
            r = ParsePartKey(ini, part);
        return r == KEY_FAIL ? PZ_FAIL : 0;
    });
    if (read < 0)
        return fail();
    if (!g_EnemyTypes)
        return 0;
    // Only the types this file added: those of earlier files were checked.
    for (int i = first; i < g_EnemyTypes->count; ++i) {
        CEnemyType* t = g_EnemyTypes->items[i];
        if (!t || t->validated)
            continue;
        if (ValidateType(ini, t, i) != 0)
            return fail();
    }
    return 0;
}
