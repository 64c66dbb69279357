/*
 * Turns enemy files into the records of g_EnemyTypes and drops a file as a whole when it has an
 * error. LoadEnemyTypes walks the keys while remembering the current enemy and its current part,
 * and two row tables send a key to a small Read function that writes into one of them. Sheets,
 * emitter types, explosions, shop items and texts are looked up by name during reading, so they
 * must be loaded first. ValidateType runs once per type after the last line, when its parts are
 * known, and gives part offsets and hit targets their final values.
 */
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
// Highest slot number, not a count: slots 0 to 4 exist, and the same number goes into the error
// texts.
constexpr int kEmitorMax = kEnemyEmitorCount - 1;
constexpr int kExplosionMax = kEnemyPartExplosions - 1;
constexpr int kWeaponBlockerMax = 3;
// How far a <part> number may lie past the current part count before it is refused; it bounds how
// much one line can grow the table.
constexpr int kEnemyPartNumberMargin = 64;

constexpr int kEmitorDefaultLayer = 1; // an emitter type's layer unless its file sets one

// Particle layer of emitter type index; a mount without emitor_pos keeps it.
int EmitorTypeLayer(int index) {
    // The table is null until an emitter type has been loaded, so both a missing table and an
    // unknown index end at the default layer.
    const CEmitorType* type = g_EmitorTypes ? g_EmitorTypes->GetAt(index) : nullptr;
    return type ? type->layer : kEmitorDefaultLayer;
}

// Exactly one number of the key into the member F, held to lo..hi.
template <class T, int T::*F> int One(CPZIniFile& ini, T& t, int lo, int hi) {
    // The member is a template argument, so each instance is a plain function with the signature a
    // key row needs, and no state has to travel with it. The reader's result, negative on failure,
    // is passed straight on.
    return ini.ReadNumbers(lo, hi, {&(t.*F)});
}

// The value 1 is a switch for a fixed 2.0, not one degree; other numbers are degrees turned into
// radians. So 90 gives about 1.57, 0 stays 0, and a negative number keeps its sign.
int ReadPathRotation(CPZIniFile& ini, CEnemyType& t, int lo, int hi) {
    int value = 0;
    if (ini.ReadNumbers(lo, hi, {&value}) < 0)
        return PZ_FAIL;
    t.pathRotation = value == 1 ? 2.0f : value * kDegToRad;
    return 0;
}

int ReadWeaponBlocker(CPZIniFile& ini, CEnemyType& t, int lo, int hi) {
    int value = 0;
    if (ini.ReadNumbers(lo, hi, {&value}) < 0)
        return PZ_FAIL;
    // Tested only upwards: a negative number passes and means no blocker, since CEnemy::Update
    // counts only types whose value is 0 or more.
    if (value > kWeaponBlockerMax) {
        ini.Error("Param weapon_blocker out of range (%i > %i)", value, kWeaponBlockerMax);
        return PZ_FAIL;
    }
    t.weaponBlocker = value;
    return 0;
}

int ReadBossDetector(CPZIniFile& ini, CEnemyType& t, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&t.bossDetectorX, &t.bossDetectorY});
}

// Takes a list instead of a fixed count, so missing numbers become 0: a lone 12 gives the offset
// (12, 0), and numbers after the second are ignored.
int ReadPirateOffset(CPZIniFile& ini, CEnemyType& t, int lo, int hi) {
    CPZIList v;
    ini.LimitedList(&v, 0, lo, hi);
    t.pirateOffsetX = v.count > 0 ? v.data[0] : 0;
    t.pirateOffsetY = v.count > 1 ? v.data[1] : 0;
    return 0;
}

// The key may be repeated; each one appends another text. The array is created at the first of
// them, so a null remconTexts means the enemy has none.
int ReadRemconText(CPZIniFile& ini, CEnemyType& t, int, int) {
    CExternalText* text = FindExternalText(ini.value);
    if (!text) {
        ini.Error("Undefined bundle string '%s' in key '%s'", ini.value, ini.key);
        return PZ_FAIL;
    }
    if (!t.remconTexts)
        t.remconTexts = new CPZArray<CExternalText>();
    t.remconTexts->Add(text);
    return 0;
}

// Stores the index instead of the name, which ties the loaded type to the order of the shop item
// table.
int ReadBountyItem(CPZIniFile& ini, CEnemyType& t, int, int) {
    const int index = FindShopItemTypeIndex(ini.value);
    if (index < 0) {
        ini.Error("Unable to set bounty_item = %s", ini.value);
        return PZ_FAIL;
    }
    t.bountyItem = index;
    return 0;
}

// Each key adds one entry and nothing filters repeats, so naming an item twice puts it in the list
// twice.
int ReadDestroyItem(CPZIniFile& ini, CEnemyType& t, int, int) {
    const int index = FindShopItemTypeIndex(ini.value);
    if (index < 0) {
        ini.Error("Unable to set destroy_item = %s", ini.value);
        return PZ_FAIL;
    }
    if (!t.destroyItems)
        t.destroyItems = new CPZIList();
    t.destroyItems->Add(index);
    return 0;
}

int ReadBonus(CPZIniFile& ini, CEnemyType& t, int lo, int hi) {
    if (ini.ReadNumbers(lo, hi, {&t.bonus}) < 0)
        return PZ_FAIL;
    // A bonus enemy gets body 2 whatever a body key above said, while a body key further down
    // replaces it again. A bonus of 0 leaves body alone.
    if (t.bonus != 0)
        t.body = 2;
    return 0;
}

int ReadHuntOffset(CPZIniFile& ini, CEnemyType& t, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&t.huntOffsetX, &t.huntOffsetY});
}

int ReadPathAngle(CPZIniFile& ini, CEnemyType& t, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, kDegToRad, {&t.pathAngle, &t.pathTurnRate});
}

// The two numbers have different units: degrees for the angle, hundredths of a radian per second
// for the spin. The pair 90, 150 becomes 1.57 and 1.5.
int ReadWreckRotation(CPZIniFile& ini, CEnemyType& t, int lo, int hi) {
    int v[2];
    if (ini.ReadNumbers(lo, hi, {&v[0], &v[1]}) < 0)
        return PZ_FAIL;
    t.wreckAngle = v[0] * kDegToRad;
    t.wreckSpinSpeed = v[1] * 0.01f;
    return 0;
}

int ReadCollision(CPZIniFile& ini, CEnemyType& t, int lo, int hi) {
    int v[3];
    if (ini.ReadNumbers(lo, hi, {&v[0], &v[1], &v[2]}) < 0)
        return PZ_FAIL;
    // Only the decoded bits are kept; the three numbers cannot be read back from the type.
    t.collision = DecodeEnemyCollision(v[0], v[1], v[2]);
    return 0;
}

// Fills the slot named by the key's number, once per enemy. The mount is created only after every
// check has passed, so a failed key leaves the slot null.
int ReadEmitor(CPZIniFile& ini, CEnemyType& t, int, int) {
    const int n = ini.keyIndex;
    if (n < 0 || n > kEmitorMax) {
        ini.Error("Emitor.%i number out of range (0 - %i)", n, kEmitorMax);
        return PZ_FAIL;
    }
    if (t.emitors[n]) {
        ini.Error("Emitor.%i already defined for [enemy = %s]", n, t.name);
        return PZ_FAIL;
    }
    const int index = FindEmitorType(ini.value);
    if (index < 0) {
        ini.Error("Unable to set emitor.%i = %s in [Enemy = %s]", n, ini.value, t.name);
        return PZ_FAIL;
    }
    CEmitorRef* mount = new CEmitorRef();
    mount->emitorType = index;
    // A starting layer for mounts that get no emitor_pos; that key always overwrites it with its
    // fifth number.
    mount->layer = EmitorTypeLayer(index);
    t.emitors[n] = mount;
    // emitorCount is the highest used slot plus one, not the number of mounts. With emitor.0 and
    // emitor.3 it is 4 while slots 1 and 2 are null, so loops over it must test each pointer.
    if (t.emitorCount < n + 1)
        t.emitorCount = n + 1;
    return 0;
}

// Writes into the mount that emitor.N made, so that key has to stand above this one in the file.
// All five numbers are needed.
int ReadEmitorPos(CPZIniFile& ini, CEnemyType& t, int lo, int hi) {
    int v[5];
    if (ini.ReadNumbers(lo, hi, {&v[0], &v[1], &v[2], &v[3], &v[4]}) < 0)
        return PZ_FAIL;
    const int n = ini.keyIndex;
    if (n < 0 || n > kEmitorMax) {
        ini.Error("Emitor_pos.%i number out of range (0 - %i)", n, kEmitorMax);
        return PZ_FAIL;
    }
    CEmitorRef* mount = t.emitors[n];
    if (!mount) {
        ini.Error("Emitor.%i not defined before key emitor_pos in [enemy = %s]", n, t.name);
        return PZ_FAIL;
    }
    mount->x = v[0];
    mount->y = v[1];
    mount->w = v[2];
    mount->h = v[3];
    mount->layer = v[4];
    return 0;
}

// Enemy numbers are positions, offsets, frames, angles, indexes and flags
// within the span limit, unless the key is one of the amounts (hit points,
// powers, scores: kIniAmountLimit).
constexpr int kSpan = kIniSpanLimit;
constexpr int kAmount = kIniAmountLimit;
using Type = CEnemyType;
using Part = CEnemyPartType;

// Keys of an [Enemy] itself.
const KeyRow<Type> kTypeKeys[] = {
    {"path_rotation", nullptr, -kSpan, kSpan, ReadPathRotation},
    {"surface_explosion", nullptr, -kSpan, kSpan, One<Type, &Type::surfaceExplosion>},
    {"check_screen_pos", nullptr, -kSpan, kSpan, One<Type, &Type::checkScreenPos>},
    {"weapon_blocker", nullptr, -kSpan, kSpan, ReadWeaponBlocker},
    {"kind", nullptr, -kSpan, kSpan, One<Type, &Type::kind>},
    {"wreck_power", nullptr, -kAmount, kAmount, One<Type, &Type::wreckPower>},
    {"class", nullptr, -kSpan, kSpan, One<Type, &Type::enemyClass>},
    {"boss_detector", nullptr, -kSpan, kSpan, ReadBossDetector},
    {"pirate_offset", nullptr, -kSpan, kSpan, ReadPirateOffset},
    {"body", nullptr, -kSpan, kSpan, One<Type, &Type::body>},
    {"remcon_text", nullptr, 0, 0, ReadRemconText},
    {"bounty_item", nullptr, 0, 0, ReadBountyItem},
    {"destroy_item", nullptr, 0, 0, ReadDestroyItem},
    {"one_hit", nullptr, -kSpan, kSpan, One<Type, &Type::oneHit>},
    {"wreck_mode", nullptr, -kSpan, kSpan, One<Type, &Type::wreckMode>},
    {"bonus", nullptr, -kAmount, kAmount, ReadBonus},
    {"hunt_offset", nullptr, -kSpan, kSpan, ReadHuntOffset},
    {"path_angle", nullptr, -kSpan, kSpan, ReadPathAngle},
    {"wreck_rotation", nullptr, -kSpan, kSpan, ReadWreckRotation},
    {"collision", nullptr, -kSpan, kSpan, ReadCollision},
    {"ground", nullptr, -kSpan, kSpan, One<Type, &Type::ground>},
    {"emitor", nullptr, 0, 0, ReadEmitor},
    {"emitor_pos", nullptr, -kSpan, kSpan, ReadEmitorPos},
};

// Must come before anim_range and explo_rect of the same part: SetSprite writes the frame range
// and the explosion box from the sheet and would replace values read earlier.
int ReadSprite(CPZIniFile& ini, Part& p, int, int) {
    if (p.sprite) {
        ini.Error("Sprite is already defined for this <part>");
        return PZ_FAIL;
    }
    if (p.SetSprite(ini.value) != 0) {
        ini.Error("Unable to set sprite = %s (sprite not defined?)", ini.value);
        return PZ_FAIL;
    }
    return 0;
}

// Percent to factor. A result under 0.01, which includes zero and negative input, falls back to
// full size: 150, 0 gives 1.5 across and 1.0 down.
int ReadScale(CPZIniFile& ini, Part& p, int lo, int hi) {
    if (ini.ReadNumbers(lo, hi, 0.01f, {&p.scaleX, &p.scaleY}) < 0)
        return PZ_FAIL;
    if (p.scaleX < 0.01f)
        p.scaleX = 1.0f;
    if (p.scaleY < 0.01f)
        p.scaleY = 1.0f;
    return 0;
}

// The list pointer doubles as the mark that the key was seen, so a second explode_part fails even
// if the first held no numbers.
int ReadExplodePart(CPZIniFile& ini, Part& p, int, int) {
    if (p.explodeParts) {
        ini.Error("Parametr explode_part already defined");
        return PZ_FAIL;
    }
    p.explodeParts = new CPZIList();
    ini.GetIntList(ini.key, p.explodeParts, 0);
    return 0;
}

int ReadOffset(CPZIniFile& ini, Part& p, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&p.offsetX, &p.offsetY});
}

int ReadSound(CPZIniFile& ini, Part& p, int lo, int hi) {
    // With sound off at load time the key is accepted but not stored; the part keeps sound -1 even
    // if sound is turned on later.
    if (!g_SoundOn)
        return 0;
    int loop = 0;
    if (ini.ReadNumbers(lo, hi, {&p.sound, &loop}) < 0)
        return PZ_FAIL;
    p.soundLoop = loop != 0;
    return 0;
}

int ReadAnimRange(CPZIniFile& ini, Part& p, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&p.animFrom, &p.animTo});
}

int ReadAngle(CPZIniFile& ini, Part& p, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, kDegToRad, {&p.angle});
}

int ReadWreckRange(CPZIniFile& ini, Part& p, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&p.wreckFrom, &p.wreckTo});
}

int ReadRotation(CPZIniFile& ini, Part& p, int lo, int hi) {
    int v[3];
    if (ini.ReadNumbers(lo, hi, {&v[0], &v[1], &v[2]}) < 0)
        return PZ_FAIL;
    p.rotationSpeed = v[0] * 0.01f;
    p.rotationMin = v[1] * kDegToRad;
    p.rotationMax = v[2] * kDegToRad;
    return 0;
}

// Replaces the half-frame box from SetSprite with left, top, right and bottom in that order.
int ReadExploRect(CPZIniFile& ini, Part& p, int lo, int hi) {
    int* r = p.exploRect;
    return ini.ReadNumbers(lo, hi, {&r[0], &r[1], &r[2], &r[3]});
}

int ReadExplosion(CPZIniFile& ini, Part& p, int, int) {
    const int n = ini.keyIndex;
    if (n < 0 || n > kExplosionMax) {
        ini.Error("Unable to set explosion.%i = %s. Explosion number must be in range <0 - %i>", n,
                  ini.value, kExplosionMax);
        return PZ_FAIL;
    }
    // A slot holds -1 until a type is put into it, so anything else means the number was used
    // before.
    if (p.explosions[n] != -1) {
        ini.Error("Key 'explosion.%i' already defined for this part.", n);
        return PZ_FAIL;
    }
    // NONE is tested before the lookup because it is not an explosion type; without this line it
    // would fail as an undefined name.
    if (strcasecmp(ini.value, "NONE") == 0) {
        p.explosions[n] = -1;
        return 0;
    }
    const int index = FindExplosionType(ini.value);
    if (index < 0) {
        ini.Error("Unable to set explosion.%i = %s. [Explosion] not defined?", n, ini.value);
        return PZ_FAIL;
    }
    p.explosions[n] = index;
    return 0;
}

// The main part is made fatal along with it. A fatal key below this one still has the last word,
// while one above it is overwritten.
int ReadMain(CPZIniFile& ini, Part& p, int lo, int hi) {
    if (ini.ReadNumbers(lo, hi, {&p.main}) < 0)
        return PZ_FAIL;
    p.fatal = p.main;
    return 0;
}

// Stores hit points already scaled by the level's factor, so changing that factor later does not
// reach loaded types. A part without this key keeps its default of 999999 unscaled.
int ReadHp(CPZIniFile& ini, Part& p, int lo, int hi) {
    int value = 0;
    if (ini.ReadNumbers(lo, hi, {&value}) < 0)
        return PZ_FAIL;
    p.hp = IniScale(value, g_EnemyHpFactor, kIniAmountLimit);
    return 0;
}

// Keys of a <part> of an enemy.
const KeyRow<Part> kPartKeys[] = {
    {"sprite", nullptr, 0, 0, ReadSprite},
    {"scale", nullptr, -kSpan, kSpan, ReadScale},
    {"explode_part", nullptr, 0, 0, ReadExplodePart},
    {"offset", nullptr, -kSpan, kSpan, ReadOffset},
    {"sound", nullptr, -kSpan, kSpan, ReadSound},
    {"anim_range", nullptr, -kSpan, kSpan, ReadAnimRange},
    {"hit_power", nullptr, -kAmount, kAmount, One<Part, &Part::hitPower>},
    {"angle", nullptr, -kSpan, kSpan, ReadAngle},
    {"immortal", nullptr, -kSpan, kSpan, One<Part, &Part::immortal>},
    {"parent_place", nullptr, -kSpan, kSpan, One<Part, &Part::parentPlace>},
    {"parent_part", nullptr, -kSpan, kSpan, One<Part, &Part::parentPart>},
    {"share_rotation", nullptr, -kSpan, kSpan, One<Part, &Part::shareRotation>},
    {"share_anim", nullptr, -kSpan, kSpan, One<Part, &Part::shareAnim>},
    {"hit_part", nullptr, -kSpan, kSpan, One<Part, &Part::hitPart>},
    {"wreck_range", nullptr, -kSpan, kSpan, ReadWreckRange},
    {"rotation", nullptr, -kSpan, kSpan, ReadRotation},
    {"explo_rect", nullptr, -kSpan, kSpan, ReadExploRect},
    {"explosion", nullptr, 0, 0, ReadExplosion},
    {"main", nullptr, -kSpan, kSpan, ReadMain},
    {"shot_layer", nullptr, -kSpan, kSpan, One<Part, &Part::shotLayer>},
    {"fatal", nullptr, -kSpan, kSpan, One<Part, &Part::fatal>},
    {"rotation_mode", nullptr, -kSpan, kSpan, One<Part, &Part::rotationMode>},
    {"quake", nullptr, -kSpan, kSpan, One<Part, &Part::quake>},
    {"score", nullptr, -kAmount, kAmount, One<Part, &Part::score>},
    {"hp", nullptr, -kAmount, kAmount, ReadHp},
};

// Null stands for a part that does not exist, which ValidateType uses both to refuse a bad hitPart
// and to pass over a missing parent.
CEnemyPartType* PartAt(const CEnemyType* t, int number) {
    return t->parts ? t->parts->GetAt(number) : nullptr;
}

// The end-of-file check of one type; 0, or PZ_FAIL after its file error.
int ValidateType(CPZIniFile& ini, CEnemyType* t, int typeIndex) {
    // Works in three passes: checks that change nothing, then the offsets, then the hit targets.
    // The first pass must finish before the second, which reads the sprite of both part and parent
    // without testing it.
    int count = t->parts ? t->parts->count : 0;
    if (count == 0) {
        ini.FileError("No <part> defined for [enemy = %i]", typeIndex);
        return PZ_FAIL;
    }
    int mainPart = -1;
    for (int p = 0; p < count; ++p) {
        CEnemyPartType* part = t->parts->items[p];
        // A skipped number leaves a null slot. Refusing it here is what lets the later passes use
        // each entry directly.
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
        // Negative values are not part numbers and pass; the default for the main part is one of
        // them and is resolved in the last pass.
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
    // Turns the file's offsets into ones that count in the scaled hot spots; a part whose parent
    // does not exist keeps its offset as written.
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
        // With offset 5, own hot spot 8 at scale 1 and parent hot spot 20 at scale 2, place 0
        // gives 5 + (8 - 40) = -27 and place 1 gives 5 - 40 = -35. Other places leave the offset
        // as it is. The cast drops the fraction towards zero.
        if (part->parentPlace == 0) {
            part->offsetX += static_cast<int>(ownX - parentX);
            part->offsetY += static_cast<int>(ownY - parentY);
        } else if (part->parentPlace == 1) {
            part->offsetX += static_cast<int>(-parentX);
            part->offsetY += static_cast<int>(-parentY);
        }
    }
    // Resolves the default hit target to the main part's number. The main part itself keeps the
    // default, since its own number there would be the self reference refused above.
    int mainNumber = t->parts->items[mainPart]->number;
    for (int p = 0; p < count; ++p) {
        CEnemyPartType* part = t->parts->items[p];
        if (!part->main && part->hitPart == kEnemyHitPartMain)
            part->hitPart = mainNumber;
    }
    // Set last, so a type that failed halfway is not taken for checked, and one that passed never
    // has its offsets moved a second time.
    t->validated = true;
    return 0;
}

// Cuts long names at 47 characters and writes the terminator itself, as the copied bytes do not
// include one. The length scan stops at the same limit.
void CopyName(char* dst, const char* src) {
    size_t n = strnlen(src, kEnemyNameSize - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

// Each argument adds its own group of bits and numbers without a meaning add none. For example 1,
// 3, 5 gives 0x6, 0x30 and 0x408, together 0x43E; 1, 0, 0 gives 6, the default of a type.
int DecodeEnemyCollision(int a, int b, int c) {
    int flags = 0;
    if (a == 1)
        flags |= 0x2 | 0x4;
    else if (a == 2)
        flags |= 0x2;
    else if (a >= 3)
        flags |= 0x4;

    // One choice out of six, except that 3 combines the bits of 1 and 2.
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

    // Value 4 stands alone with 0x80. The others combine: 1 to 3 pick 0x8, 0x40 or both, and 5 to
    // 7 repeat that choice with 0x400 added.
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

// The sheet is looked up before anything is written, so an unknown name leaves the part unchanged.
// Halves are whole numbers: a frame 33 wide gives a box from -16 to 16.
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

// These two arrays have no initialisers in the class, and both the duplicate check in ReadEmitor
// and the destructor depend on null slots.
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

// The result is a position in g_EnemyTypes. It stays valid while more files load, because types
// are appended and a failed load cuts off only its own.
int FindEnemyType(const char* name) {
    return FindByName(g_EnemyTypes, name, [](const CEnemyType& t) { return t.name; });
}

int LoadEnemyTypes(const char* file) {
    CPZIniFile ini;
    if (ini.Open(file, "LoadEnemyTypes") != 0)
        return PZ_FAIL;

    // A file that fails leaves none of its types behind.
    const int first = g_EnemyTypes ? g_EnemyTypes->count : 0;
    // With 12 types from earlier files and 3 from this one, it deletes entries 12 to 14 and sets
    // the count back to 12. The pointers are cleared before the count shrinks, so nothing dangling
    // stays in the array.
    auto fail = [first]() {
        for (int i = first; g_EnemyTypes && i < g_EnemyTypes->count; ++i) {
            delete g_EnemyTypes->items[i];
            g_EnemyTypes->items[i] = nullptr;
        }
        if (g_EnemyTypes && g_EnemyTypes->count > first)
            g_EnemyTypes->count = first;
        return PZ_FAIL;
    };

    // The current section, kept between lines: keys apply to the last [enemy] and the last <part>
    // seen.
    CEnemyType* type = nullptr;
    CEnemyPartType* part = nullptr;
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD && strcasecmp(ini.key, "enemy") == 0) {
            if (!g_EnemyTypes)
                g_EnemyTypes = new CPZArray<CEnemyType>();
            // Compared with the types of every file loaded so far, not just this one.
            if (FindEnemyType(ini.value) >= 0) {
                ini.Error("[Enemy = %s] already defined", ini.value);
                return PZ_FAIL;
            }
            CEnemyType* t = new CEnemyType();
            CopyName(t->name, ini.value);
            // From here the table owns the type and fail() can find it; only when adding fails
            // must it be deleted on the spot.
            if (!g_EnemyTypes->Add(t)) {
                delete t;
                ini.Error("Unable add [Enemy = %s] to type list.", ini.value);
                return PZ_FAIL;
            }
            type = t;
            // Without this reset, part keys standing before the new enemy's first <part> would
            // change the last part of the previous enemy.
            part = nullptr;
            return 0;
        }
        // Handled ahead of the type test, so local sounds may stand above the first [enemy].
        if (strcasecmp(ini.key, "local_sound") == 0) {
            if (AddSound(ini.value, ini.keySuffix) != 0) {
                ini.Error("Unable to load local sound.%s", ini.keySuffix);
                return PZ_FAIL;
            }
            return 0;
        }
        // Keys above the first [enemy] are passed over without an error.
        if (!type)
            return 0;
        if (ini.lineKind == CPZIniFile::KIND_SUBRECORD && strcasecmp(ini.key, "part") == 0) {
            int n = 0;
            ini.GetInt("part", &n);
            if (!type->parts)
                type->parts = new CPZArray<CEnemyPartType>();
            // A negative number means the next free slot. With three parts, -1 goes to slot 3, 67
            // is still accepted and 68 is refused.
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
        // The enemy's keys are tried first, even below a <part>; a key they do not take goes to
        // the current part. A non-zero result means the key was taken or failed, so the second
        // table must not see it.
        const int taken = ini.ApplyKeyRows(kTypeKeys, *type);
        return taken != 0 || !part ? taken : ini.ApplyKeyRows(kPartKeys, *part);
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
        // One bad type discards the whole file, including types that passed before it in this
        // loop.
        if (ValidateType(ini, t, i) != 0)
            return fail();
    }
    return 0;
}
