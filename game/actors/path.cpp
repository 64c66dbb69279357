#include "game/actors/path.h"

#include <string.h>
#include <strings.h>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"

CPZArray<CPath>* g_Paths = nullptr;

namespace {

struct NodeKey {
    const char* key;
    int kind;
};

// x, y with an optional time in milliseconds.
const NodeKey kPointKeys[] = {
    {"node", NODE_RELATIVE},
    {"direct", NODE_DIRECT},
    {"absolute", NODE_ABSOLUTE},
    {"absolute_direct", NODE_ABSOLUTE_DIRECT},
};

// Exactly one time in milliseconds.
const NodeKey kHeroKeys[] = {
    {"hero_pos", NODE_HERO_POS},
    {"hero_hunt", NODE_HERO_HUNT},
    {"hero_hunt_x", NODE_HERO_HUNT_X},
    {"hero_hunt_y", NODE_HERO_HUNT_Y},
};

void AppendNode(CPath* path, CNode* node) {
    if (!path->nodes)
        path->nodes = new CPZList<CNode>();
    path->nodes->Add(node, true);
}

// 1 when the line was a node key of the path, 0 when it was none, PZ_FAIL on error.
int ParseNodeLine(CPZIniFile& ini, CPath* path) {
    for (const NodeKey& k : kPointKeys) {
        if (strcasecmp(ini.key, k.key) != 0)
            continue;
        CPZIList values;
        int found = ini.GetIntList(k.key, &values, 0);
        if (found != 2 && found != 3) {
            ini.Error("Wrong param count in key '%s'. %i <> 2 or 3", k.key, found < 0 ? 0 : found);
            return PZ_FAIL;
        }
        CNode* node = new CNode(values.data[0], values.data[1]);
        node->kind = k.kind;
        if (found == 3)
            node->time = values.data[2] * 0.001f;
        AppendNode(path, node);
        return 1;
    }
    if (strcasecmp(ini.key, "loop") == 0) {
        CNode* node = new CNode(0, 0);
        node->kind = NODE_LOOP;
        AppendNode(path, node);
        return 1;
    }
    for (const NodeKey& k : kHeroKeys) {
        if (strcasecmp(ini.key, k.key) != 0)
            continue;
        CPZIList values;
        if (ini.GetIntList(k.key, &values, 1) < 0)
            return PZ_FAIL;
        CNode* node = new CNode(0, 0);
        node->kind = k.kind;
        node->time = values.data[0] * 0.001f;
        AppendNode(path, node);
        return 1;
    }
    return 0;
}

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
                delete path;
                ini.Error("Unable add [Path = %s] to list.", ini.value);
                return PZ_FAIL;
            }
            current = path;
            return 0;
        }
        if (!current)
            return 0;
        return ParseNodeLine(ini, current) < 0 ? PZ_FAIL : 0;
    });
    if (read < 0)
        return PZ_FAIL;
    return 0;
}
