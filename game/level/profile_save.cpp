#include "game/level/profile_save.h"
#include "game/level/level_menu_data.h"
#include "game/level/save_game_info.h"

#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <vector>

#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/text_utils.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/weapon.h"
#include "game/level/game_defs.h"
#include "game/level/level_progression.h"
#include "game/state/checkpoint.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/atomic_file.h"
#include "platform/pkio_format.h"
#include "platform/platform_init.h"
#include "platform/tfp_utils.h"

namespace {

constexpr const char* kLoadCaller = "LoadProfile";
// The last line of a numbered slot: the save's place in the order of the
// game's writes of the ten slots, 1 for the first. Readers pass it over;
// files of earlier builds have none.
constexpr const char* kOrderKey = "save_order";

// g_LevelStats counters in the order of the "check_values" line.
constexpr LevelStat kFileCounterOrder[kLevelStatCount] = {
    kStatMoney,    kStatAirSpawned,  kStatGroundSpawned, kStatBodiesSpawned, kStatBodyCount,
    kStatAirKills, kStatGroundKills, kStatShotsFired,    kStatSecrets};

// The keys every save has, in the order the writer puts them; the five
// weapon-set lines come between "devices" and "bonus_offer".
const char* const kAlwaysKeys[] = {"name",      "hero_name", "face",   "cheater", "difficulty",
                                   "game_loop", "level",     "score",  "cash",    "totals",
                                   "chsm",      "secrets",   "medals", "devices", "bonus_offer",
                                   "curr_ws",   "atarix"};

// One line of a save file as the reader split it; a line without a key has
// an empty key.
struct SaveLine {
    std::string key;
    std::string suffix;
    int index;
    std::string value;
    int line;
    std::string text; // the whole unscrambled line, line end excluded

    bool Is(const char* name) const { return strcasecmp(key.c_str(), name) == 0; }
};

// Base-10 reading with the reader's "leading digits, else 0" rule, kept in int range.
int ToInt(const std::string& text) {
    long v = strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

std::vector<int> ToInts(const std::string& text) {
    CPZIList list;
    list.CreateFromString(text.c_str());
    return std::vector<int>(list.data, list.data + list.count);
}

// Value n of a list, or fallback past its end.
int At(const std::vector<int>& values, size_t n, int fallback = 0) {
    return n < values.size() ? values[n] : fallback;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string JoinInts(const int* values, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

// A text value as one line: control characters would end the line early or
// read back as another key, so they become blanks.
std::string LineText(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return out;
}

// Reads every line of the open file in scrambled mode. False when a line is
// longer than the reader takes (the reader has named it).
bool ReadLines(CPZIniFile& ini, std::vector<SaveLine>& lines) {
    for (;;) {
        const int result = ini.ReadLine(true);
        if (result == 0)
            return true;
        if (result < 0)
            return false;
        if (ini.lineKind == CPZIniFile::KIND_NONE)
            lines.push_back({"", "", -1, "", ini.lineNumber, ini.line});
        else
            lines.push_back(
                {ini.key, ini.keySuffix, ini.keyIndex, ini.value, ini.lineNumber, ini.line});
    }
}

// The check values of a save: FNV-1a and Adler-32 over every line but the
// first "chsm" line, each line followed by its line end. Any changed,
// added, lost or cut byte changes them.
void CheckValues(const std::vector<std::string>& texts, size_t checkLine, int* first, int* second) {
    uint32_t fnv = 0x811C9DC5u;
    uint32_t a = 1, b = 0;
    for (size_t n = 0; n < texts.size(); ++n) {
        if (n == checkLine)
            continue;
        const std::string& text = texts[n];
        const std::string withEnd = text + "\n";
        for (unsigned char c : withEnd) {
            fnv = (fnv ^ c) * 0x01000193u;
            a = (a + c) % 65521u;
            b = (b + a) % 65521u;
        }
    }
    *first = static_cast<int>(fnv);
    *second = static_cast<int>((b << 16) | a);
}

// The check values of saves written before they covered the whole file: the
// Adler-32 of the lines between "name" and "chsm" and a mix of the hero's
// counts. A file that passes this check has only those lines guarded.
void LegacyCheckValues(const std::vector<SaveLine>& lines, size_t checkLine, int* first,
                       int* second) {
    std::string profile;
    for (size_t n = 1; n < checkLine && n < lines.size(); ++n)
        profile += lines[n].text;
    *first = static_cast<int>(pkio_adler32(1, profile.data(), profile.size()));
    auto last = [&](const char* key) {
        const SaveLine* found = nullptr;
        for (const SaveLine& l : lines)
            if (l.Is(key))
                found = &l;
        return found ? found->value : std::string();
    };
    const std::vector<int> totals = ToInts(last("totals"));
    uint32_t mix = 0x5EED1234u;
    for (int v : {ToInt(last("score")), ToInt(last("cash")), At(totals, 0), At(totals, 1),
                  At(totals, 2), At(totals, 3), ToInt(last("face")), ToInt(last("atarix"))})
        mix = (mix ^ static_cast<uint32_t>(v)) * 0x01000193u;
    *second = static_cast<int>(mix);
}

// The key the reader takes from a line: the text before the first "=",
// trimmed, up to a ".".
std::string KeyOf(const std::string& text) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return "";
    std::string key = text.substr(0, text.find('.') < equals ? text.find('.') : equals);
    const size_t start = key.find_first_not_of(" \t\r\n");
    const size_t end = key.find_last_not_of(" \t\r\n");
    return start == std::string::npos ? "" : key.substr(start, end - start + 1);
}

// Index of the first "chsm" line, or the line count.
size_t CheckLineIndex(const std::vector<std::string>& texts) {
    for (size_t n = 0; n < texts.size(); ++n)
        if (strcasecmp(KeyOf(texts[n]).c_str(), "chsm") == 0)
            return n;
    return texts.size();
}

std::string CheckLineText(int first, int second) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "chsm=%i, %i", first, second);
    return buffer;
}

// The last line with key name, or null.
const SaveLine* Last(const std::vector<SaveLine>& lines, const char* name) {
    const SaveLine* found = nullptr;
    for (const SaveLine& l : lines)
        if (l.Is(name))
            found = &l;
    return found;
}

// Every weapon set 0..n-1 has its line, and no line names another.
int CheckWeaponSetLines(CPZIniFile& ini, const std::vector<SaveLine>& lines) {
    bool weaponSets[kHeroWeaponSets] = {};
    for (const SaveLine& l : lines) {
        if (!l.Is("ws"))
            continue;
        if (l.index < 0 || l.index >= kHeroWeaponSets) {
            ini.lineNumber = l.line;
            ini.Error("Wrong weapon_set.n. Version value is not in range [0 - %i]",
                      kHeroWeaponSets);
            return PZ_FAIL;
        }
        weaponSets[l.index] = true;
    }
    for (int n = 0; n < kHeroWeaponSets; ++n) {
        if (!weaponSets[n]) {
            ini.FileError("Incomplete save file: no 'ws.%i' line", n);
            return PZ_FAIL;
        }
    }
    return 0;
}

// The checks of CheckSaveFile on lines already read; messages through ini.
int CheckLines(CPZIniFile& ini, const std::vector<SaveLine>& lines, SaveFileSummary* summary) {
    for (const char* key : kAlwaysKeys) {
        if (!Last(lines, key)) {
            ini.FileError("Incomplete save file: no '%s' line", key);
            return PZ_FAIL;
        }
    }
    size_t checkLine = 0;
    while (!lines[checkLine].Is("chsm"))
        ++checkLine;
    std::vector<std::string> texts;
    for (const SaveLine& l : lines)
        texts.push_back(l.text);
    int first = 0, second = 0;
    CheckValues(texts, checkLine, &first, &second);
    const bool wholeFileChecked = lines[checkLine].text == CheckLineText(first, second);
    if (!wholeFileChecked) {
        LegacyCheckValues(lines, checkLine, &first, &second);
        if (lines[checkLine].text != CheckLineText(first, second)) {
            ini.lineNumber = lines[checkLine].line;
            ini.Error("Damaged save file: the check values do not match");
            return PZ_FAIL;
        }
    }

    if (CheckWeaponSetLines(ini, lines) != 0)
        return PZ_FAIL;
    const SaveLine* current = Last(lines, "curr_ws");
    const int currentSet = ToInt(current->value);
    if (currentSet < 0 || currentSet >= kHeroWeaponSets) {
        ini.lineNumber = current->line;
        ini.Error("Current weapon set %i is not in range [0 - %i]", currentSet,
                  kHeroWeaponSets - 1);
        return PZ_FAIL;
    }
    const SaveLine* devices = Last(lines, "devices");
    if (At(ToInts(devices->value), 0) < 0) {
        ini.lineNumber = devices->line;
        ini.Error("Device 0 is not owned");
        return PZ_FAIL;
    }

    const int gameLoop = ToInt(Last(lines, "game_loop")->value);
    int levelCount = 0, bonusCount = 0;
    if (CountGameDefLevels(gameLoop, &levelCount, &bonusCount) != 0) {
        ini.FileError("No game definition for game loop %i", gameLoop);
        return PZ_FAIL;
    }
    const int def = GameDefIndexForLoop(gameLoop);
    const SaveLine* levelLine = Last(lines, "level");
    const int level = ToInt(levelLine->value);
    if (level < 0 || level >= levelCount) {
        ini.lineNumber = levelLine->line;
        ini.Error("Level %i is not in game definition %i (%i levels)", level, def, levelCount);
        return PZ_FAIL;
    }
    int bonusLevel = -1;
    for (const SaveLine& l : lines) {
        if (!l.Is("bonus_level"))
            continue;
        const std::vector<int> open = ToInts(l.value);
        if (open.empty())
            continue; // changes nothing when loaded
        ini.lineNumber = l.line;
        for (int b : open) {
            if (b < 0 || b >= bonusCount) {
                ini.Error("Bonus level %i is not in game definition %i (%i bonus levels)", b, def,
                          bonusCount);
                return PZ_FAIL;
            }
        }
        // An index outside the list plays no bonus level.
        bonusLevel = l.index >= 0 && l.index < static_cast<int>(open.size())
                         ? open[static_cast<size_t>(l.index)]
                         : -1;
    }

    if (summary) {
        summary->name = Last(lines, "name")->value;
        summary->score = ToInt(Last(lines, "score")->value);
        summary->cash = ToInt(Last(lines, "cash")->value);
        summary->level = level;
        summary->bonusLevel = bonusLevel;
        // The earlier check values leave the order line unguarded.
        const SaveLine* order = wholeFileChecked ? Last(lines, kOrderKey) : nullptr;
        summary->order = order ? std::max(0, ToInt(order->value)) : 0;
    }
    return 0;
}

// The unscrambled lines of a save file, split as the reader splits them (a
// last line without its end is not read), without a message: false when the
// file cannot be opened or a line is longer than the reader takes.
bool ReadTextsQuietly(const std::string& path, std::vector<std::string>& texts) {
    FILE* file = tfp_fopen_regular(path.c_str(), "rb");
    if (!file)
        return false;
    std::string raw;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;)
        raw.append(buffer, n);
    fclose(file);
    std::string piece;
    for (char c : raw) {
        if (c != '\n' && c != static_cast<char>(SCRAMBLE_MARKER)) {
            if (piece.size() == static_cast<size_t>(kSaveLineMax))
                return false;
            piece += c;
            continue;
        }
        std::vector<char> plain(piece.size() + 1);
        ScrambleLine(piece.c_str(), plain.data(), true);
        texts.emplace_back(plain.data());
        piece.clear();
    }
    return true;
}

// The write order of the file of a numbered slot, 0 for none: no file, a file
// of an earlier build, or one whose check values do not match. Read without
// a message, so that a damaged slot is not reported at every save of another.
int SavedOrder(int slot) {
    const std::string path = SaveSlotPath(slot);
    std::vector<std::string> texts;
    if (!FileExists(path.c_str()) || !ReadTextsQuietly(path, texts))
        return 0;
    const size_t checkLine = CheckLineIndex(texts);
    int first = 0, second = 0;
    CheckValues(texts, checkLine, &first, &second);
    if (checkLine == texts.size() || texts[checkLine] != CheckLineText(first, second))
        return 0;
    int order = 0;
    for (const std::string& text : texts) {
        if (strcasecmp(KeyOf(text).c_str(), kOrderKey) == 0)
            order = ToInt(text.substr(text.find('=') + 1));
    }
    return std::max(0, order);
}

// The place of the next write of a numbered slot: one after every save the
// saves directory holds.
int NextSaveOrder() {
    int last = 0;
    for (int slot = 0; slot < kSaveSlotCount; ++slot)
        last = std::max(last, SavedOrder(slot));
    return last < INT_MAX ? last + 1 : INT_MAX;
}

// The writer of SaveHeroProfile; order, when given, takes the write order of
// a numbered slot's file.
int WriteHeroProfile(CHero* hero, int slot, const char* saveName, int checkX, int checkY,
                     int* order);

} // namespace

std::string SaveCheckLine(const std::vector<std::string>& lines) {
    int first = 0, second = 0;
    CheckValues(lines, CheckLineIndex(lines), &first, &second);
    return CheckLineText(first, second);
}

std::string SaveSlotPath(int slot) {
    const std::string dir = g_SavesDir;
    if (slot == kCheckPointSaveSlot)
        return dir + "/save_chp.sav";
    return dir + "/save_" + std::to_string(slot) + ".sav";
}

int CheckSaveFile(const char* path, const char* callerName, SaveFileSummary* summary) {
    CPZIniFile ini;
    if (ini.Open(path, callerName) != 0)
        return PZ_FAIL;
    std::vector<SaveLine> lines;
    if (!ReadLines(ini, lines))
        return PZ_FAIL;
    return CheckLines(ini, lines, summary);
}

int SaveCheckpoint(CHero* hero, int x, int y) {
    return hero ? SaveHeroProfile(hero, kCheckPointSaveSlot, "CHECK_POINT", x, y) : PZ_FAIL;
}

int NewestSaveSlot(int slot) {
    const CSaveGameInfo* autosave = g_LevelMenuData.saveSlots[0];
    if (slot <= 0 || slot >= kSaveSlotCount || !autosave || !autosave->valid)
        return slot;
    const CSaveGameInfo* last = g_LevelMenuData.saveSlots[slot];
    if (!last || !last->valid)
        return 0;
    // Without a known order (saves of earlier builds) the autosave: loading
    // it rewrites slot 0 with its own game, loading the other would put an
    // older one there.
    return autosave->order >= last->order ? 0 : slot;
}

bool MaySaveAutosave() {
    return g_LevelType != kLevelTitle && g_LevelIndex >= 0;
}

int SaveHeroProfile(CHero* hero, int slot, const char* saveName, int checkX, int checkY) {
    return WriteHeroProfile(hero, slot, saveName, checkX, checkY, nullptr);
}

namespace {

int WriteHeroProfile(CHero* hero, int slot, const char* saveName, int checkX, int checkY,
                     int* order) {
    const std::string path = SaveSlotPath(slot);
    std::vector<std::string> texts;
    auto put = [&](const std::string& text) { texts.push_back(text); };

    put("name=" + LineText(saveName));
    put("hero_name=" + LineText(hero->name));
    put(Format("face=%i", hero->face));
    put(Format("cheater=%i", g_Cheater));
    if (hero->old_ship_model >= 0)
        put(Format("old_ship_model=%i", hero->old_ship_model));
    for (int i = 0; hero->model && g_HeroModels && i < g_HeroModels->count; ++i) {
        if (g_HeroModels->items[i] == hero->model) {
            put(Format("ship_model=%i", i));
            break;
        }
    }
    put(Format("difficulty=%i", g_Difficulty));
    put(Format("game_loop=%i", g_GameLoop));
    put(Format("level=%i", g_LevelIndex));
    put(Format("score=%i", hero->score));
    put(Format("cash=%i", hero->cash));
    put("totals=" + JoinInts(hero->totals, 4));
    const size_t checkLine = texts.size();
    put("chsm=");
    put("secrets=" + JoinInts(hero->secrets, 2));
    if (checkX >= 0) {
        put(Format("check_pos=%i,%i", checkX, checkY));
        put(Format("check_hero=%i,%i", static_cast<int>(hero->hull), static_cast<int>(hero->heat)));
        int counters[kLevelStatCount];
        for (int p = 0; p < kLevelStatCount; ++p)
            counters[p] = g_LevelStats[kFileCounterOrder[p]];
        put("check_values=" + JoinInts(counters, kLevelStatCount));
        int globals[2 * kScriptGlobalCount];
        for (int g = 0; g < kScriptGlobalCount; ++g) {
            globals[2 * g] = g_ScriptGlobals[g];
            globals[2 * g + 1] = g_ScriptGlobalChanged[g];
        }
        put("check_globals=" + JoinInts(globals, 2 * kScriptGlobalCount));
    }
    put("medals=" + JoinInts(hero->medals, kHeroMedals));
    int levels[kHeroDevices];
    for (int d = 0; d < kHeroDevices; ++d)
        levels[d] = hero->devices[d] && hero->devices[d]->count != 0 ? hero->devices[d]->level : -1;
    put("devices=" + JoinInts(levels, kHeroDevices));
    if (hero->old_ship_model >= 0)
        put("old_devices=" + JoinInts(hero->old_devices, kHeroDevices));

    int itemCount = 0;
    for (const CShopItem* it = hero->items ? hero->items->head : nullptr; it;
         it = it->next, ++itemCount) {
        const char* typeName =
            it->type && it->type->name && it->type->name->text ? it->type->name->text : "";
        put(Format("item.%s = %i, %i", typeName, it->level, it->trial));
    }
    for (int n = 0; n < kHeroWeaponSets; ++n) {
        const CWeaponSet* set = hero->weapon_sets[n];
        if (!set) {
            put(Format("ws.%i=-1", n));
            continue;
        }
        std::vector<int> indices;
        for (int j = 0; j < set->slots.count; ++j) {
            const CShopItem* mounted = set->slots.items[j];
            int index = -1;
            int k = 0;
            for (const CShopItem* it = hero->items ? hero->items->head : nullptr;
                 mounted && it && k < itemCount; it = it->next, ++k) {
                if (it == mounted) {
                    index = k;
                    break;
                }
            }
            indices.push_back(index);
        }
        put(Format("ws.%i=", n) + JoinInts(indices.data(), static_cast<int>(indices.size())));
    }
    put("bonus_offer=" + JoinInts(g_BonusOffers, kBonusOfferCount));
    if (g_BonusLevels)
        put(Format("bonus_level.%i=", g_BonusIndex) +
            JoinInts(g_BonusLevels->data, g_BonusLevels->count));
    put(Format("curr_ws=%i", hero->curr_ws));
    put(Format("atarix=%i", hero->atarix));
    const bool numbered = slot >= 0 && slot < kSaveSlotCount;
    const int place = numbered ? NextSaveOrder() : 0;
    if (numbered)
        put(Format("%s=%i", kOrderKey, place));

    int first = 0, second = 0;
    CheckValues(texts, checkLine, &first, &second);
    texts[checkLine] = CheckLineText(first, second);

    std::string data;
    int tooLong = 0;
    for (size_t n = 0; n < texts.size(); ++n) {
        if (texts[n].size() > static_cast<size_t>(kSaveLineMax) && !tooLong)
            tooLong = static_cast<int>(n) + 1;
        const std::string withEnd = texts[n] + "\n";
        std::vector<char> scrambled(withEnd.size() + 1);
        ScrambleLine(withEnd.c_str(), scrambled.data(), false);
        data.append(scrambled.data(), withEnd.size());
    }
    if (tooLong) {
        const std::string reason =
            Format("line %i is longer than %i characters", tooLong, kSaveLineMax);
        LogError("CHero::SaveProfile: Unable to write file %s (%s)", path.c_str(), reason.c_str());
        return PZ_FAIL;
    }
    std::string error;
    if (!tfp_write_file_atomic(path.c_str(), data, &error)) {
        LogError("CHero::SaveProfile: Unable to write file %s (%s)", path.c_str(), error.c_str());
        return PZ_FAIL;
    }
    if (order)
        *order = place;
    return 0;
}

// The checkpoint's lines into record (null: not a checkpoint load); false for
// any other key.
bool ReadCheckPointLine(const SaveLine& l, const std::vector<int>& v, CCheckPoint* record) {
    if (l.Is("check_pos")) {
        if (record) {
            record->checkX[0] = At(v, 0);
            record->checkY[0] = At(v, 1);
        }
    } else if (l.Is("check_hero")) {
        if (record) {
            record->startHull[0] = static_cast<float>(At(v, 0));
            record->startHeat[0] = static_cast<float>(At(v, 1));
        }
    } else if (l.Is("check_values")) {
        for (int p = 0; record && p < kLevelStatCount; ++p)
            record->levelValues[0][CheckPointValueOfCounter(kFileCounterOrder[p])] =
                At(v, static_cast<size_t>(p));
    } else if (l.Is("check_globals")) {
        for (int g = 0; record && g < kCheckPointScriptGlobals; ++g) {
            record->scriptGlobals[0][g] = At(v, static_cast<size_t>(2 * g));
            record->changedFlags[0][g] = At(v, static_cast<size_t>(2 * g + 1));
        }
    } else {
        return false;
    }
    return true;
}

// The devices' levels (negative: not owned), each within its type's levels.
void ReadDevicesLine(CHero* hero, const std::vector<int>& v) {
    for (int d = 0; d < kHeroDevices; ++d) {
        const CShopItemType* type = hero->devices[d] ? hero->devices[d]->type : nullptr;
        int level = At(v, static_cast<size_t>(d));
        if (level >= 0 && type)
            level = ClampShopItemLevel(type, level);
        hero->SetDevice(d, level, type ? type->max_level : -1);
    }
}

// An item line: a cargo item of the named type at its level (a negative
// level: not owned), its place kept for the weapon-set lines.
void ReadItemLine(CPZIniFile& ini, CHero* hero, const SaveLine& l, const std::vector<int>& v,
                  std::vector<CShopItem*>& itemLines) {
    CShopItem* item = CreateShopItemByName(l.suffix.c_str());
    itemLines.push_back(item);
    if (!item) {
        ini.Error("Unable to add item.%s", l.suffix.c_str());
        return;
    }
    const int level = At(v, 0);
    if (level < 0) {
        item->level = 0;
        item->count = 0;
    } else {
        item->level = ClampShopItemLevel(item->type, level);
    }
    const int trial = At(v, 1);
    item->trial = trial < 0 ? 0 : trial;
    item->state = ITEM_STATE_CARGO;
    hero->items->Add(item, true);
}

// A weapon-set line: positions among the item lines, each item in one slot
// at most.
void ReadWeaponSetLine(CPZIniFile& ini, CHero* hero, const SaveLine& l, const std::vector<int>& v,
                       const std::vector<CShopItem*>& itemLines) {
    CWeaponSet* set = hero->weapon_sets[l.index];
    if (!set)
        set = hero->weapon_sets[l.index] = new CWeaponSet();
    for (size_t j = 0; j < v.size(); ++j) {
        const int slot = static_cast<int>(j);
        CShopItem* item = v[j] >= 0 && static_cast<size_t>(v[j]) < itemLines.size()
                              ? itemLines[static_cast<size_t>(v[j])]
                              : nullptr;
        if (!item) {
            set->slots.SetAt(slot, nullptr);
            continue;
        }
        bool used = false;
        for (int k = 0; k < set->slots.count && !used; ++k)
            used = set->slots.items[k] == item;
        if (used) {
            const char* typeName = item->type && item->type->name && item->type->name->text
                                       ? item->type->name->text
                                       : "";
            ini.Error("Item %i (%s) is already used in weapon_set.%i", v[j], typeName, l.index);
            continue;
        }
        set->slots.SetAt(slot, item);
        item->state = ITEM_STATE_MOUNTED;
    }
}

} // namespace

int LoadHeroProfile(CHero* hero, const char* path, bool checkpoint) {
    CPZIniFile ini;
    if (ini.Open(path, kLoadCaller) != 0)
        return PZ_FAIL;
    std::vector<SaveLine> lines;
    if (!ReadLines(ini, lines) || CheckLines(ini, lines, nullptr) != 0)
        return PZ_FAIL;

    g_Difficulty = 0;
    hero->ClearInventory();
    hero->ResetEquipment(false);

    CCheckPoint* record = checkpoint ? g_CheckPoint : nullptr;
    // The item of each item line in file order (null for an unknown type):
    // weapon-set values are positions among the item lines.
    std::vector<CShopItem*> itemLines;
    for (const SaveLine& l : lines) {
        ini.lineNumber = l.line;
        const std::vector<int> v = ToInts(l.value);
        if (l.Is("hero_name")) {
            const char* source = l.value.c_str();
            if (l.value.empty()) {
                const CExternalText* text = FindExternalText("HERO_DEFAULT_NAME");
                source = text && text->text ? text->text : "";
            }
            snprintf(hero->name, sizeof hero->name, "%.15s", source);
        } else if (l.Is("face")) {
            hero->face = ToInt(l.value);
        } else if (l.Is("cheater")) {
            g_Cheater = ToInt(l.value);
            if (g_Cheater == 2)
                g_Cheater = 0;
        } else if (l.Is("old_ship_model")) {
            hero->old_ship_model = ToInt(l.value);
        } else if (l.Is("ship_model")) {
            CHeroModel* chosen = g_HeroModels ? g_HeroModels->GetAt(ToInt(l.value)) : nullptr;
            if (!chosen)
                chosen = g_HeroModels ? g_HeroModels->GetAt(0) : nullptr;
            hero->model = chosen;
        } else if (l.Is("difficulty")) {
            g_Difficulty = ToInt(l.value);
        } else if (l.Is("game_loop")) {
            g_GameLoop = ToInt(l.value);
        } else if (l.Is("score")) {
            hero->score = ToInt(l.value);
        } else if (l.Is("level")) {
            g_LevelIndex = ToInt(l.value);
        } else if (l.Is("cash")) {
            hero->cash = ToInt(l.value);
        } else if (l.Is("curr_ws")) {
            hero->curr_ws = ToInt(l.value);
        } else if (l.Is("totals")) {
            hero->totals[0] = At(v, 0);
            hero->totals[1] = At(v, 1);
            if (!checkpoint)
                hero->totals[2] = At(v, 2);
            hero->totals[3] = At(v, 3);
        } else if (l.Is("secrets")) {
            hero->secrets[0] = At(v, 0);
            hero->secrets[1] = At(v, 1);
        } else if (ReadCheckPointLine(l, v, record)) {
        } else if (l.Is("medals")) {
            for (int m = 0; m < kHeroMedals; ++m) {
                const int count = At(v, static_cast<size_t>(m));
                hero->medals[m] = count < 0 ? 0 : count;
            }
        } else if (l.Is("devices")) {
            ReadDevicesLine(hero, v);
        } else if (l.Is("old_devices")) {
            for (int d = 0; d < kHeroDevices; ++d)
                hero->old_devices[d] = At(v, static_cast<size_t>(d));
        } else if (l.Is("item")) {
            ReadItemLine(ini, hero, l, v, itemLines);
        } else if (l.Is("bonus_offer")) {
            for (int n = 0; n < kBonusOfferCount; ++n) {
                const int offer = At(v, static_cast<size_t>(n));
                g_BonusOffers[n] = offer < 0 ? 0 : offer;
            }
        } else if (l.Is("bonus_level")) {
            if (v.empty())
                continue;
            g_BonusIndex = l.index;
            delete g_BonusLevels;
            g_BonusLevels = new CPZIList();
            for (int b : v)
                g_BonusLevels->Add(b);
        } else if (l.Is("ws")) {
            ReadWeaponSetLine(ini, hero, l, v, itemLines);
        } else if (l.Is("atarix")) {
            hero->atarix = At(v, 0);
        }
    }

    if (!checkpoint && g_CheckPoint)
        g_CheckPoint->Reset();
    return hero->CheckDevices();
}

int AttachHeroToLevel(CHero* hero) {
    // The effects of the level before point into its freed types.
    delete hero->particle_hit;
    hero->particle_hit = nullptr;
    delete hero->overheat_emitor;
    hero->overheat_emitor = nullptr;
    delete hero->damage_emitor;
    hero->damage_emitor = nullptr;
    delete hero->jetpack_emitor;
    hero->jetpack_emitor = nullptr;
    hero->maul_explosion = -1;
    hero->magneto_explosion = -1;

    const bool effects = hero->LoadDefs(HERO_DEFS_FILE) == 0 && hero->BuildShipBitmaps() == 0;
    // The weapons are built anew whatever failed: none may keep a definition
    // of the level before.
    hero->jetpack_gun = FindWeaponDef("JET_PACK_GUN");
    hero->RecountWeaponSets();
    hero->SelectWeaponSet(hero->curr_ws, true, false, false);
    hero->SetJetPackMode(g_JetpackLevel >= 0 ? 1 : 0, g_JetpackLevel);
    if (!effects)
        return PZ_FAIL;

    if (hero->jetpack_gun < 0) {
        LogError("Unable to init jet pack weapon for hero");
        return PZ_FAIL;
    }
    const int emitorType = FindEmitorType("HERO_JET_PACK");
    if (emitorType < 0) {
        LogError("Unable to set hero jet pack emitor");
        return PZ_FAIL;
    }
    hero->maul_explosion = FindExplosionType("EXPL_MAUL");
    if (hero->maul_explosion < 0) {
        LogError("Maul explosion not defined");
        return PZ_FAIL;
    }
    hero->magneto_explosion = FindExplosionType("EXPL_MAGNETO");
    if (hero->magneto_explosion < 0) {
        LogError("Magneto explosion not defined");
        return PZ_FAIL;
    }
    hero->jetpack_emitor = new CEmitor();
    hero->jetpack_emitor->Init(g_EmitorTypes->items[emitorType]);
    hero->jetpack_emitor->x = -32;
    hero->jetpack_emitor->y = -12;
    return 0;
}

int LoadHero(CHero* hero, int slot, bool checkpoint) {
    if (slot == -1) {
        hero->NewGame(false);
    } else if (slot >= 0) {
        const std::string path = SaveSlotPath(checkpoint ? kCheckPointSaveSlot : slot);
        const int missing = hero->totals[2];
        if (LoadHeroProfile(hero, path.c_str(), checkpoint) != 0)
            return PZ_FAIL;
        if (slot == 0)
            hero->totals[2] = missing;
    }
    return AttachHeroToLevel(hero);
}

int SaveHeroToSlot(CHero* hero, int slot, const char* name) {
    if (slot < 0 || slot >= kSaveSlotCount || !hero)
        return PZ_FAIL;
    int order = 0;
    const int result = WriteHeroProfile(hero, slot, name, -1, -1, &order);
    if (result != 0)
        return result;
    if (CSaveGameInfo* info = g_LevelMenuData.saveSlots[slot])
        info->SetSaved(slot, name, hero->score, hero->cash, order);
    return 0;
}

int SaveAutosave() {
    const CSaveGameInfo* summary = g_LevelMenuData.saveSlots[0];
    return SaveHeroToSlot(g_Heroes[0], 0, summary ? summary->name : "AUTOSAVE");
}
