// Paths: named node lists read from the level's path file. Enemies and the
// hero's autopilot walk the nodes; each node kind says how its target point
// is found and how the mover steers toward it.
#pragma once

#include "engine/pz_array.h"
#include "engine/pz_list.h"

constexpr int kPathNameSize = 48;            // 47 characters kept
constexpr float kNodeDefaultTime = 60000.0f; // seconds

enum NodeKind {
    NODE_RELATIVE = 0,        // key node
    NODE_DIRECT = 1,          // key direct
    NODE_ABSOLUTE = 2,        // key absolute
    NODE_ABSOLUTE_DIRECT = 3, // key absolute_direct
    NODE_HERO_POS = 4,        // key hero_pos
    NODE_HERO_HUNT = 5,       // key hero_hunt
    NODE_HERO_HUNT_X = 6,     // key hero_hunt_x
    NODE_HERO_HUNT_Y = 7,     // key hero_hunt_y
    NODE_LOOP = 9,            // key loop: continue with the first node
};

class CNode {
public:
    CNode(int nx, int ny);

    int x;
    int y;
    float time; // seconds at this node before the mover goes on
    int kind;
    CNode* next = nullptr; // written only by CPZList
    CNode* prev = nullptr;
};

class CPath {
public:
    CPath();
    // Deletes every node and the node list.
    ~CPath();
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    CPZList<CNode>* nodes; // null until the section's first node key
    char name[kPathNameSize];
};

// The level's paths in file order; null while no path file is loaded.
extern CPZArray<CPath>* g_Paths;

// Reads a path file into g_Paths (created when missing). 0, or PZ_FAIL after
// the first error; paths read before it stay.
int LoadPaths(const char* file);
// Index of the first path named name (no regard to case); -1 when none.
int FindPathByName(const char* name);
