/*
 * Keeps one record per level, with its money and its air and ground kills, in a table read from
 * and written to a text file of "lvl.name=numbers" lines. LoadLevelRecords has to succeed once
 * before records can be found or added, because it makes the table. The table owns its records, so
 * a pointer from a lookup lasts only until the next successful load or FreeLevelRecords. Saving
 * rewrites the whole file from the table.
 */
#include "game/level/level_records.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <string>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "platform/atomic_file.h"

CPZArray<CLevelRecord>* g_LevelRecords = nullptr;

namespace {

constexpr const char* kLoadCaller = "LoadLevelRecords";
constexpr size_t kRecordLineMax = 255; // the reader's longest line, line end excluded

bool FileMissing(const char* path) {
    struct stat st;
    // Only a path that does not exist counts as missing. A file that is there but cannot be
    // examined goes on to Open instead of passing for an empty table.
    return stat(path, &st) != 0 && errno == ENOENT;
}

// The leading number of a token as the reader takes it; false when the
// token does not start with one.
bool StartsWithNumber(const char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '-' || *text == '+')
        ++text;
    return *text >= '0' && *text <= '9';
}

} // namespace

CLevelRecord::~CLevelRecord() {
    delete name;
    name = nullptr;
}

int LevelRecordCheckValue(int money) {
    char digits[16];
    snprintf(digits, sizeof digits, "%i", money);
    uint32_t h = 0x2F6B9A13u;
    for (const char* p = digits; *p; ++p) {
        // The minus sign becomes 10, apart from the digits 0 to 9, so -5 feeds in 10 and then 5.
        // The arithmetic is unsigned and wraps at 32 bits.
        const uint32_t d = *p == '-' ? 10u : static_cast<uint32_t>(*p - '0');
        h = (h ^ (d + 0x9Eu)) * 0x01000193u;
        h += (h << 7) ^ 0x5BD1E995u;
    }
    return static_cast<int>(h);
}

void FreeLevelRecords() {
    if (!g_LevelRecords)
        return;
    g_LevelRecords->DeleteAll();
    delete g_LevelRecords;
    g_LevelRecords = nullptr;
}

int LoadLevelRecords(const char* path) {
    if (path && FileMissing(path)) {
        FreeLevelRecords();
        g_LevelRecords = new CPZArray<CLevelRecord>();
        Log("No level records yet in '%s'", path);
        return 0;
    }
    CPZIniFile ini;
    // Opened before the old table is freed, so a failure here keeps the records in memory.
    if (ini.Open(path, kLoadCaller) != 0)
        return PZ_FAIL;
    FreeLevelRecords();
    g_LevelRecords = new CPZArray<CLevelRecord>();

    bool continued = false; // the previous piece was cut at the line limit
    CPZIList values;
    for (;;) {
        const int result = ini.ReadLine(false); // every piece, so a cut line is seen whole
        if (result <= 0)
            break;
        const size_t length = strlen(ini.line);
        // The length test comes first and keeps an empty line from being indexed at -1.
        const bool cut = length >= kRecordLineMax && ini.line[length - 1] != '\n';
        // A line of 600 characters arrives as pieces of 255, 255 and 90. The first is reported,
        // the other two are skipped, and the short last one clears the flag for the next line.
        const bool skip = continued;
        continued = cut;
        if (skip)
            continue;
        if (cut) {
            ini.Error("Line length overflow");
            continue;
        }
        if (ini.lineKind != CPZIniFile::KIND_KEY || strcasecmp(ini.key, "lvl") != 0)
            continue;
        if (ini.keySuffix[0] == '\0' || !StartsWithNumber(ini.value) ||
            ini.GetIntList("lvl", &values, 0) <= 0) {
            ini.Error("Unable to read level record");
            continue;
        }
        CLevelRecord* record = new CLevelRecord();
        record->name = new CPZString(ini.keySuffix);
        // Numbers left out count as 0: "lvl.a=500, 3" gives money 500, 3 air kills and no ground
        // kills.
        record->money = values.count > 0 ? values.data[0] : 0;
        record->airKills = values.count > 1 ? values.data[1] : 0;
        record->groundKills = values.count > 2 ? values.data[2] : 0;
        g_LevelRecords->Add(record);
    }
    Log("Loaded %i level records from '%s'", g_LevelRecords->count, path);
    return 0;
}

CLevelRecord* FindLevelRecord(const char* name) {
    if (!g_LevelRecords || !name)
        return nullptr;
    // The comparison ignores case, and of two records with the same name the first one is found.
    for (int i = 0; i < g_LevelRecords->count; ++i) {
        CLevelRecord* r = g_LevelRecords->items[i];
        if (r && r->name && r->name->text && strcasecmp(r->name->text, name) == 0)
            return r;
    }
    return nullptr;
}

CLevelRecord* FindOrAddLevelRecord(const char* name) {
    // An empty name is refused because its line would be rejected on the next load.
    if (!g_LevelRecords || !name || !name[0])
        return nullptr;
    CLevelRecord* record = FindLevelRecord(name);
    if (record)
        return record;
    record = new CLevelRecord();
    record->name = new CPZString(name);
    g_LevelRecords->Add(record);
    return record;
}

int SaveLevelRecords(const char* path) {
    if (!path)
        return PZ_FAIL;
    std::string data;
    for (int i = 0; g_LevelRecords && i < g_LevelRecords->count; ++i) {
        const CLevelRecord* r = g_LevelRecords->items[i];
        if (!r || !r->name || !r->name->text)
            continue;
        const char* name = r->name->text;
        char line[1024];
        const int n = snprintf(line, sizeof line, "lvl.%s=%i, %i, %i, %i\n", name, r->money,
                               r->airKills, r->groundKills, LevelRecordCheckValue(r->money));
        // An equals sign or a line break in the name would split the line wrongly when read back.
        // The count n is the full length even when the buffer was too small, and it includes the
        // line end, so a line that passes is never cut by the reader. A refused record is left out
        // and the rest are still written.
        if (strpbrk(name, "=\r\n") || n < 0 || static_cast<size_t>(n) > kRecordLineMax) {
            LogError("SaveLevelRecords: level name '%.64s' cannot be written", name);
            continue;
        }
        data += line;
    }
    std::string error;
    // The text is complete before the file is touched; without a table it is empty.
    if (!tfp_write_file_atomic(path, data, &error)) {
        LogError("SaveLevelRecords: Unable to open file %s (%s)", path, error.c_str());
        return PZ_FAIL;
    }
    return 0;
}
