/*
 * Turns a path text file into named node lists. LoadPaths reads it line by line: a path header
 * adds an empty path to g_Paths and makes it current, and the key lines after it go through
 * kNodeKeys to the reader functions. A reader checks its values first and then calls AppendNode,
 * so a rejected line adds no node and the nodes keep the order of their keys. Key lines before the
 * first path header are skipped.
 */
#include "game/actors/path.h"

#include <string.h>
#include <strings.h>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"

CPZArray<CPath>* g_Paths = nullptr;

namespace {

void AppendNode(CPath& path, int kind, int x, int y) {
    // The list is made with the first node, so a path without node keys keeps nodes null and its
    // users must test for that.
    if (!path.nodes)
        path.nodes = new CPZList<CNode>();
    CNode* node = new CNode(x, y);
    node->kind = kind;
    path.nodes->Add(node, true);
}

// x, y with an optional time in milliseconds.
template <int Kind> int ReadPoint(CPZIniFile& ini, CPath& path, int lo, int hi) {
    CPZIList values;
    const int found = ini.GetIntList(ini.key, &values, 0);
    // Two counts are valid, so the count is checked here, before data[0] and data[1] are read.
    if (found != 2 && found != 3) {
        ini.Error("Wrong param count in key '%s'. %i <> 2 or 3", ini.rowKey, found < 0 ? 0 : found);
        return PZ_FAIL;
    }
    ini.LimitList(&values, lo, hi);
    AppendNode(path, Kind, values.data[0], values.data[1]);
    // AppendNode has just put the new node at the tail, so the time goes there: 1500 becomes 1.5
    // seconds. With two values the node keeps kNodeDefaultTime from its constructor.
    if (found == 3)
        path.nodes->tail->time = values.data[2] * 0.001f;
    return 0;
}

int ReadLoop(CPZIniFile&, CPath& path, int, int) {
    AppendNode(path, NODE_LOOP, 0, 0);
    return 0;
}

// Exactly one time in milliseconds.
template <int Kind> int ReadHeroNode(CPZIniFile& ini, CPath& path, int lo, int hi) {
    int ms = 0;
    if (ini.ReadNumbers(lo, hi, {&ms}) < 0)
        return PZ_FAIL;
    AppendNode(path, Kind, 0, 0);
    path.nodes->tail->time = ms * 0.001f;
    return 0;
}

// Node keys of a [Path], in the order they are tried. Positions and times
// lie within the span limit.
constexpr int kSpan = kIniSpanLimit;
const KeyRow<CPath> kNodeKeys[] = {
    {"node", nullptr, -kSpan, kSpan, ReadPoint<NODE_RELATIVE>},
    {"direct", nullptr, -kSpan, kSpan, ReadPoint<NODE_DIRECT>},
    {"absolute", nullptr, -kSpan, kSpan, ReadPoint<NODE_ABSOLUTE>},
    {"absolute_direct", nullptr, -kSpan, kSpan, ReadPoint<NODE_ABSOLUTE_DIRECT>},
    {"loop", nullptr, 0, 0, ReadLoop},
    {"hero_pos", nullptr, -kSpan, kSpan, ReadHeroNode<NODE_HERO_POS>},
    {"hero_hunt", nullptr, -kSpan, kSpan, ReadHeroNode<NODE_HERO_HUNT>},
    {"hero_hunt_x", nullptr, -kSpan, kSpan, ReadHeroNode<NODE_HERO_HUNT_X>},
    {"hero_hunt_y", nullptr, -kSpan, kSpan, ReadHeroNode<NODE_HERO_HUNT_Y>},
};

} // namespace

CNode::CNode(int nx, int ny) : x(nx), y(ny), time(kNodeDefaultTime), kind(NODE_RELATIVE) {}

CPath::CPath() : nodes(nullptr) {
    name[0] = '\0';
}

CPath::~CPath() {
    if (!nodes)
        return;
    nodes->Clear(true);
    delete nodes;
    nodes = nullptr;
}

int FindPathByName(const char* name) {
    return FindByName(g_Paths, name, [](const CPath& p) { return p.name; });
}

int LoadPaths(const char* file) {
    CPZIniFile ini;
    if (ini.Open(file, "LoadPaths") != 0)
        return PZ_FAIL;

    CPath* current = nullptr;
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD) {
            if (strcasecmp(ini.key, "path") != 0)
                return 0;
            if (!g_Paths)
                g_Paths = new CPZArray<CPath>();
            if (FindPathByName(ini.value) >= 0) {
                ini.Error("[Path = %s] already defined", ini.value);
                return PZ_FAIL;
            }
            CPath* path = new CPath();
            size_t n = strnlen(ini.value, kPathNameSize - 1);
            memcpy(path->name, ini.value, n);
            path->name[n] = '\0';
            if (!g_Paths->Add(path)) {
                // The array did not take the path, so it is still owned here.
                delete path;
                ini.Error("Unable add [Path = %s] to list.", ini.value);
                return PZ_FAIL;
            }
            // g_Paths owns the path and current only points to it. It was added before its nodes
            // are read, so a later error leaves it in the table with the nodes read so far.
            current = path;
            return 0;
        }
        if (!current)
            return 0;
        return ini.ApplyKeyRows(kNodeKeys, *current);
    });
    return read < 0 ? PZ_FAIL : 0;
}
