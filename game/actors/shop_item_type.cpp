/*
 * Loads the shop's item types from a text file into g_ShopItemTypes and links them to each other,
 * to hero models and to weapons. LoadShopItemTypes first reads the lines, sending keys through
 * kItemKeys to the current type, and then makes a second pass that wraps descriptions, fills in
 * names and resolves presents. ResolveShopItemModels is a separate later step, because it needs
 * the hero models and weapons to be loaded. Several readers depend on keys that came before them,
 * so the order of keys within an item matters: max_level goes before the per-level lists, and type
 * before model.
 */
#include "game/actors/shop_item_type.h"

#include <climits>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "engine/bitmap_font.h"
#include "engine/external_text.h"
#include "engine/given_names.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/hero_model.h"
#include "game/actors/weapon.h"
#include "game/state/game_fonts.h"

CPZArray<CShopItemType>* g_ShopItemTypes = nullptr;
int g_MedalTypeIndex = -1;

namespace {

// Equal to the ten rows of the per-level tables, so an accepted max_level does not run past them.
constexpr int kMaxLevelLimit = 10;
// The last index of the ten entries in g_BonusOffers.
constexpr int kBonusOfferMax = 9;

struct KindName {
    const char* name;
    int kind;
    int ammo; // ammo_type the kind sets; -1 leaves it
};

const KindName kKinds[] = {
    {"front_rear", ITEM_KIND_FRONT_REAR, -1},
    {"front_only", ITEM_KIND_FRONT_ONLY, -1},
    {"rear_only", ITEM_KIND_REAR_ONLY, -1},
    {"bomb", ITEM_KIND_BOMB, 4},
    {"missile", ITEM_KIND_MISSILE, 3},
    {"bounty", ITEM_KIND_BOUNTY, 0},
    {"ship", ITEM_KIND_SHIP, 0},
    {"other", ITEM_KIND_OTHER, 0},
};

const char* TypeName(const CShopItemType* t) {
    return t->name && t->name->text ? t->name->text : "";
}

// "D7": two or three characters, a d and a digit; the device number follows the letter.
bool IsDeviceName(const char* name, int* number) {
    size_t n = strlen(name);
    if ((n != 2 && n != 3) || (name[0] != 'd' && name[0] != 'D') ||
        !isdigit(static_cast<unsigned char>(name[1])))
        return false;
    *number = atoi(name + 1);
    return true;
}

// Cuts src to size - 1 characters so that the end mark fits.
void CopyText(char* dst, size_t size, const char* src) {
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

using Type = CShopItemType;

int ReadAtarixItem(CPZIniFile& ini, Type& t, int, int) {
    // The lookup runs while the file is still being read, so it finds just the items declared so
    // far; the named item must stand earlier in the file. The index is stored, not the name.
    int index = FindShopItemTypeIndex(ini.value);
    if (index < 0) {
        ini.Error("Unabel to set atarix_item = %s for [ITEM = %s]", ini.value, TypeName(&t));
        return PZ_FAIL;
    }
    if (!t.atarixList)
        t.atarixList = new CPZIList();
    t.atarixList->Add(index);
    return 0;
}

// name_long, name_short: a bundle text.
int ReadName(CPZIniFile& ini, Type& t, int, int) {
    CExternalText* text = GetBundleText(ini.value);
    if (!text)
        return PZ_FAIL;
    (ini.IsKey("name_long") ? t.longName : t.shortName) = text;
    return 0;
}

// A per-level list of max_level values (any count, none stored, while
// max_level is 0), each held to lo..hi, into table; PZ_FAIL after the
// count's line error.
int ReadLevelList(CPZIniFile& ini, const Type& t, int (&table)[kShopItemLevels], int lo, int hi) {
    CPZIList v;
    // max_level must already be read. With max_level 3, a price line of 100, 200, 300 fills
    // entries 0 to 2, and the rest keep their constructor values. If max_level comes later in the
    // item, the list is accepted but nothing is stored.
    const int expected = t.max_level > 0 ? t.max_level : 0;
    if (ini.LimitedList(&v, expected, lo, hi) < 0)
        return PZ_FAIL;
    for (int i = 0; i < expected && i < kShopItemLevels; ++i)
        table[i] = v.data[i];
    return 0;
}

// icon_frames.N: the frames per level; N = 1 or 2 names the icon sheet, else 0.
int ReadIconFrames(CPZIniFile& ini, Type& t, int lo, int hi) {
    if (ReadLevelList(ini, t, t.iconFrames, lo, hi) < 0)
        return PZ_FAIL;
    t.iconSheet = ini.keyIndex == 1 || ini.keyIndex == 2 ? ini.keyIndex : 0;
    return 0;
}

int ReadPrices(CPZIniFile& ini, Type& t, int lo, int hi) {
    return ReadLevelList(ini, t, t.price, lo, hi);
}

// params.N: three ratings of level N; one above hi is an error, one below lo
// is held to it.
int ReadParams(CPZIniFile& ini, Type& t, int lo, int hi) {
    CPZIList v;
    if (ini.GetIntList("params", &v, kShopItemParams) < 0)
        return PZ_FAIL; // the line error is logged
    int n = ini.keyIndex;
    // The level is checked against the max_level read so far; before that key, params.0 is the one
    // level accepted.
    if (n < 0 || n > t.max_level) {
        ini.Error("Wrong level number in key params.%i", n);
        return PZ_FAIL;
    }
    // This test has to come before LimitList, which would pull a value that is too high down to hi
    // and hide the error.
    for (int i = 0; i < kShopItemParams; ++i) {
        if (v.data[i] > hi) {
            ini.Error("Wrong param level <> [0 - %i]", hi);
            return PZ_FAIL;
        }
    }
    ini.LimitList(&v, lo, hi);
    // params.N is accepted up to max_level, but the table ends at level 9.
    if (n < kShopItemLevels)
        for (int i = 0; i < kShopItemParams; ++i)
            t.params[n][i] = v.data[i];
    return 0;
}

int ReadShopLevel(CPZIniFile& ini, Type& t, int lo, int hi) {
    CPZIList v;
    if (ini.LimitedList(&v, 2, lo, hi) < 0)
        return PZ_FAIL; // the line error is logged
    t.shopLoop = v.data[0];
    t.shopLevel = v.data[1];
    return 0;
}

// The value as written, within int.
int WrittenValue(const CPZIniFile& ini) {
    // strtoll stops at its own limits on overflow and the clamp then brings the value into int, so
    // a huge number arrives as INT_MAX and fails the caller's range test instead of wrapping to a
    // small valid one. Text without a number gives 0.
    return IniClamp(strtoll(ini.value, nullptr, 10), INT_MIN, INT_MAX);
}

// max_level: a value outside lo..hi is an error, not a limit.
int ReadMaxLevel(CPZIniFile& ini, Type& t, int lo, int hi) {
    const int value = WrittenValue(ini);
    if (value < lo || value > hi) {
        ini.Error("Key %s = %i is out of range (0 - %i) for [item = %s]", ini.key, value, hi,
                  TypeName(&t));
        return PZ_FAIL;
    }
    t.max_level = value;
    return 0;
}

// bonus_offer: above hi an error; a negative value is no offer, held to lo.
int ReadBonusOffer(CPZIniFile& ini, Type& t, int lo, int hi) {
    const int value = WrittenValue(ini);
    if (value > hi) {
        ini.Error("Key %s = %i is out of range (0 - %i) for [item = %s]", ini.key, value,
                  kMaxLevelLimit, TypeName(&t));
        return PZ_FAIL;
    }
    t.bonus_offer = ini.Limit(value, lo, hi);
    return 0;
}

int ReadBigVersions(CPZIniFile& ini, Type& t, int lo, int hi) {
    CPZIList v;
    ini.LimitedList(&v, 0, lo, hi);
    // A type with one level still gets two entries. Missing values become 0: with max_level 4, a
    // line of 1, 2 stores 1, 2, 0, 0.
    int n = t.max_level == 1 ? 2 : t.max_level;
    for (int i = 0; i < n && i < kShopItemLevels; ++i)
        t.bigVersions[i] = i < v.count ? v.data[i] : 0;
    return 0;
}

// The start of the shop's picture names, opened when the shop shows the item.
int ReadBigName(CPZIniFile& ini, Type& t, int, int) {
    if (!KeyNameAllowed(ini))
        return PZ_FAIL;
    CopyText(t.bigName, sizeof t.bigName, ini.value);
    return 0;
}

int ReadPresent(CPZIniFile& ini, Type& t, int, int) {
    if (t.presentName) {
        ini.Error("Parametr 'present' already defined for [item = %s]", TypeName(&t));
        return PZ_FAIL;
    }
    // Just the name is kept, since the present may be an item further down the file;
    // LoadShopItemTypes turns it into presentIndex once the whole file is read.
    t.presentName = new CPZString(ini.value);
    return 0;
}

int ReadType(CPZIniFile& ini, Type& t, int, int) {
    // An item with a device name already has its type from the header, so a type key in it is an
    // error too.
    if (t.type != ITEM_KIND_NONE) {
        ini.Error("Key type already defined for [ITEM = %s]", TypeName(&t));
        return PZ_FAIL;
    }
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds)
        if (strcasecmp(k.name, ini.value) == 0)
            kind = &k;
    if (!kind) {
        ini.Error("Unknown type (%s) for [ITEM = %s]", ini.value, TypeName(&t));
        return PZ_FAIL;
    }
    t.type = kind->kind;
    // This overwrites an earlier ammo_type key; to differ from the kind's value, that key must
    // follow type.
    if (kind->ammo >= 0)
        t.ammo_type = kind->ammo;
    // The kind's name serves as the picture name until a big_name key replaces it. The later of
    // the two keys wins, so big_name must follow type.
    CopyText(t.bigName, sizeof t.bigName, ini.value);
    return 0;
}

int ReadDesc(CPZIniFile& ini, Type& t, int, int) {
    CExternalText* text = GetBundleText(ini.value);
    // A missing text is an error only while the item has no description; otherwise the earlier one
    // stays. When the text is found, the last desc key wins.
    if (!text)
        return t.desc ? 0 : PZ_FAIL;
    delete t.desc;
    t.desc = new CPZString(text->text ? text->text : "");
    return 0;
}

int ReadModel(CPZIniFile& ini, Type& t, int, int) {
    // The type key must come before model, because an item without a type is refused here. The
    // range test counts on the kinds from front_rear to missile having consecutive numbers.
    bool modelKind =
        (t.type >= ITEM_KIND_FRONT_REAR && t.type <= ITEM_KIND_MISSILE) || t.type == ITEM_KIND_SHIP;
    if (!modelKind) {
        ini.Error("Wrong item type for key model = %s", ini.value);
        return PZ_FAIL;
    }
    if (t.modelName) {
        ini.Error("Parameter model already defined");
        return PZ_FAIL;
    }
    t.modelName = new CPZString(ini.value);
    return 0;
}

// Keys of an [item] of the item file. Prices and trial counts are amounts;
// frames, picture numbers, flags and kinds lie within the span limit.
constexpr int kSpan = kIniSpanLimit;
constexpr int kAmount = kIniAmountLimit;
// A row with a field pointer has its number stored straight into that field within the limits; a
// row with a function leaves the checking and storing to it.
const KeyRow<Type> kItemKeys[] = {
    {"atarix_item", nullptr, 0, 0, ReadAtarixItem},
    {"name_long", nullptr, 0, 0, ReadName},
    {"name_short", nullptr, 0, 0, ReadName},
    {"icon_frames", nullptr, -kSpan, kSpan, ReadIconFrames},
    {"price", nullptr, -kAmount, kAmount, ReadPrices},
    {"params", nullptr, 0, kShopItemParamMax, ReadParams},
    {"shop_level", nullptr, -kSpan, kSpan, ReadShopLevel},
    {"max_level", nullptr, 0, kMaxLevelLimit, ReadMaxLevel},
    {"trial", &Type::trial, -kAmount, kAmount, nullptr},
    {"bonus_offer", nullptr, -kSpan, kBonusOfferMax, ReadBonusOffer},
    {"essential", &Type::essential, -kSpan, kSpan, nullptr},
    {"rotary_type", &Type::rotary_type, -kSpan, kSpan, nullptr},
    {"ammo_type", &Type::ammo_type, -kSpan, kSpan, nullptr},
    {"big_versions", nullptr, -kSpan, kSpan, ReadBigVersions},
    {"big_name", nullptr, 0, 0, ReadBigName},
    {"present", nullptr, 0, 0, ReadPresent},
    {"type", nullptr, 0, 0, ReadType},
    {"desc", nullptr, 0, 0, ReadDesc},
    {"model", nullptr, 0, 0, ReadModel},
};

} // namespace

CShopItemType::CShopItemType() {
    for (int i = 0; i < kShopItemLevels; ++i) {
        // A frame of -1 means no icon, so a level that the file does not list shows none.
        iconFrames[i] = -1;
        bigVersions[i] = 0;
        price[i] = 0;
        for (int& p : params[i])
            p = 0;
    }
    bigName[0] = '\0';
}

// The texts in longName and shortName are not deleted here; after loading, both may point to the
// same one.
CShopItemType::~CShopItemType() {
    delete name;
    delete modelName;
    delete atarixList;
    if (descLines) {
        descLines->DeleteAll();
        delete descLines;
    }
    delete desc;
    delete presentName;
}

// Breaks the description into lines no wider than kShopItemDescWidth by adding words until the
// next one would not fit. The result goes to descLines and desc is deleted, so a second call finds
// no desc, returns 0 and leaves the lines as they are. Returns the number of breaks made for
// width; those forced by a # are not counted.
int CShopItemType::WrapDescription() {
    if (!desc)
        return 0;
    if (descLines) {
        descLines->DeleteAll();
        delete descLines;
    }
    descLines = new CPZArray<CPZString>();
    // One line exists from the start, so count - 1 is a valid index below, and an empty
    // description gives one empty line.
    descLines->Add(new CPZString(""));
    std::string line;
    std::string measure;
    const CPZBitmapFont* font = g_Fonts[kFontSmall];
    int breaks = 0;

    std::string text = desc->text ? desc->text : "";
    size_t pos = 0;
    // Line ends in the text count as plain spaces; a forced break needs a #.
    const char* separators = " \t\r\n";
    for (;;) {
        size_t start = text.find_first_not_of(separators, pos);
        if (start == std::string::npos)
            break;
        size_t end = text.find_first_of(separators, start);
        std::string word =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        pos = end == std::string::npos ? text.size() : end;

        // A word holding a # ends the line and is itself dropped, along with other characters in
        // it.
        if (word.find('#') != std::string::npos) {
            descLines->items[descLines->count - 1]->Set(line.c_str());
            descLines->Add(new CPZString(""));
            line.clear();
            measure.clear();
            continue;
        }
        if (!measure.empty())
            measure += ' ';
        // measure is the line as it would be with this word added; line keeps the text known to
        // fit, so it can be stored unchanged when the word is too much.
        measure += word;
        // Without the font the width is 0, and the text breaks only at #.
        int width = font ? font->GetTextWidth(measure.c_str()) : 0;
        if (width > kShopItemDescWidth) {
            ++breaks;
            descLines->items[descLines->count - 1]->Set(line.c_str());
            descLines->Add(new CPZString(""));
            line = word;
            measure = word;
        } else {
            if (!line.empty())
                line += ' ';
            line += word;
        }
    }
    // The last line has no break after it, so it is stored here.
    descLines->items[descLines->count - 1]->Set(line.c_str());
    delete desc;
    desc = nullptr;
    return breaks;
}

// Items and the ship_item of hero models hold plain pointers to these types, so they must not be
// used after this call.
void FreeShopItemTypes() {
    if (!g_ShopItemTypes)
        return;
    g_ShopItemTypes->DeleteAll();
    delete g_ShopItemTypes;
    g_ShopItemTypes = nullptr;
}

int FindShopItemTypeIndex(const char* name) {
    return FindByName(g_ShopItemTypes, name, [](const CShopItemType& t) { return TypeName(&t); });
}

int LoadShopItemTypes(const char* path) {
    // The old table goes before the file is opened, so a failed open leaves no types and no medal
    // index.
    g_MedalTypeIndex = -1;
    FreeShopItemTypes();

    CPZIniFile ini;
    if (ini.Open(path, "LoadShopItemTypes") != 0)
        return PZ_FAIL;

    CShopItemType* current = nullptr;
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD && strcasecmp(ini.key, "item") == 0) {
            if (!g_ShopItemTypes)
                g_ShopItemTypes = new CPZArray<CShopItemType>();
            CShopItemType* t = new CShopItemType();
            t->name = new CPZString(ini.value);
            int device = 0;
            // The name alone makes an item a device: D7 gets modelIndex 7.
            if (IsDeviceName(ini.value, &device)) {
                t->type = ITEM_KIND_DEVICE;
                t->modelIndex = device;
            }
            if (!g_ShopItemTypes->Add(t)) {
                delete t;
                LogError("LoadShopItemTypes: out of memory");
                return PZ_FAIL;
            }
            current = t;
            return 0;
        }
        if (!current)
            return 0;
        return ini.ApplyKeyRows(kItemKeys, *current);
    });
    // Types read before an error stay in the table until the next load or FreeShopItemTypes.
    if (read < 0)
        return PZ_FAIL;

    // This pass waits until the whole table is filled, so a present can name an item that stands
    // later in the file.
    int count = g_ShopItemTypes ? g_ShopItemTypes->count : 0;
    for (int i = 0; i < count; ++i) {
        CShopItemType* t = g_ShopItemTypes->items[i];
        // Wrapping measures with the small font, so the fonts should be loaded before the items.
        t->WrapDescription();
        // One name is enough, as it stands in for the other; with neither, the load fails.
        if (!t->longName)
            t->longName = t->shortName;
        if (!t->shortName)
            t->shortName = t->longName;
        if (!t->longName) {
            ini.FileError("Undefined name for item %s", TypeName(t));
            return PZ_FAIL;
        }
        if (t->presentName) {
            t->presentIndex = FindShopItemTypeIndex(t->presentName->text);
            if (t->presentIndex < 0) {
                ini.FileError("Unable to set 'present = %s' for [item = %s]",
                              t->presentName->text ? t->presentName->text : "", TypeName(t));
                return PZ_FAIL;
            }
            delete t->presentName;
            t->presentName = nullptr;
        }
        if (g_MedalTypeIndex == -1 && strcasecmp(TypeName(t), "MEDAL_0") == 0)
            g_MedalTypeIndex = i;
    }
    // The medal item is required, and its first entry in the file gives the index.
    if (g_MedalTypeIndex == -1) {
        ini.FileError("Undefined [item = MEDAL_0]");
        return PZ_FAIL;
    }
    Log("Loaded %i shop items from file '%s'", count, path);
    return 0;
}

// Turns model names into indexes, in the hero model table for ships and the weapon table for other
// kinds. The names are kept, so it can run again after those tables change. Items without a model
// are passed over, which leaves a device's number in modelIndex. The first unknown name stops the
// work; links made before it stay.
int ResolveShopItemModels() {
    for (int i = 0; g_ShopItemTypes && i < g_ShopItemTypes->count; ++i) {
        CShopItemType* t = g_ShopItemTypes->items[i];
        if (!t || !t->modelName || !t->modelName->text)
            continue;
        const char* model = t->modelName->text;
        if (t->type == ITEM_KIND_SHIP) {
            int index = FindHeroModel(model);
            if (index < 0) {
                LogError("Undefined [model = %s] for ship model in [item = %s]", model,
                         TypeName(t));
                return PZ_FAIL;
            }
            t->modelIndex = index;
            // The model points back to its item; if two ships name the same model, the later one
            // wins.
            g_HeroModels->items[index]->ship_item = t;
        } else {
            int index = FindWeaponDef(model);
            if (index < 0) {
                LogError("Undefined [weapon = %s] for weapon model in [item = %s]", model,
                         TypeName(t));
                return PZ_FAIL;
            }
            t->modelIndex = index;
        }
    }
    return 0;
}
