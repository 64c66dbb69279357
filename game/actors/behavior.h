// Behaviour scripts: per-event lists of command records that drive enemies,
// read from behaviour files into the level's table g_Behaviors. A record is a
// CPZIList: command code, event parameter, [index,] operands.
#pragma once

#include "engine/pz_array.h"

class CPZIList;
class CPZIniFile;

constexpr int kBehaviorEventCount = 38;
constexpr int kBehaviorCommandCount = 49;
constexpr int kBehaviorNameSize = 48; // 47 characters kept

// Positions inside a command record.
constexpr int kBehRecordCode = 0;
constexpr int kBehRecordParam = 1;
constexpr int kBehRecordIndex = 2; // indexed commands only

// Event numbers. The cycle, on_global and if_global events come in runs of
// five, one per cycle timer or script global.
enum BehaviorEvent {
    BEH_EV_ON_TIMER = 0,
    BEH_EV_ON_TOTAL_TIMER = 1,
    BEH_EV_ON_CYCLE = 2, // 2..6
    BEH_EV_ON_NODE = 7,
    BEH_EV_ON_GLOBAL = 8, // 8..12
    BEH_EV_ON_HIT = 13,
    BEH_EV_IF_GLOBAL = 14, // 14..18
    BEH_EV_ON_INIT = 19,
    BEH_EV_ON_DESTROY_LEFT = 20,
    BEH_EV_ON_DESTROY_RIGHT = 21,
    BEH_EV_ON_DESTROY = 22,
    BEH_EV_ON_RANDOM = 23,
    BEH_EV_ON_FALL = 24,
    BEH_EV_ON_ANIM_END = 25,
    BEH_EV_ON_COLLISION = 26,
    BEH_EV_ON_HERO_LEFT = 27,
    BEH_EV_ON_HERO_RIGHT = 28,
    BEH_EV_ON_HERO_UP = 29,
    BEH_EV_ON_HERO_DOWN = 30,
    BEH_EV_ON_SCREEN_LEFT = 31,
    BEH_EV_ON_SCREEN_RIGHT = 32,
    BEH_EV_ON_LIMIT_LEFT = 33,
    BEH_EV_ON_LIMIT_RIGHT = 34,
    BEH_EV_ON_SHOT_KIND = 35,
    BEH_EV_ON_REMCON = 36,
    BEH_EV_ON_HERO_FIRE = 37,
};

// Command codes (record position 0).
enum BehaviorCommand {
    BEH_CMD_SPEED = 1,
    BEH_CMD_ANIM_RANGE = 2,
    BEH_CMD_WRECK_RANGE = 3,
    BEH_CMD_ANIM_DELAY = 4,
    BEH_CMD_ANIM_FRAME = 5,
    BEH_CMD_IMMORTAL = 6,
    BEH_CMD_ANIM_LOOP = 7,
    BEH_CMD_CRECT = 8,
    BEH_CMD_COLLISION = 9,
    BEH_CMD_EXPLOSION = 10,
    BEH_CMD_TRIGGER = 11,
    BEH_CMD_RANDOM = 12,
    BEH_CMD_FLIP = 13,
    BEH_CMD_GRAVITY = 14,
    BEH_CMD_HOMING = 15,
    BEH_CMD_SHOT_COLLISION = 16,
    BEH_CMD_PATH = 17,
    BEH_CMD_NODE_COUNTER = 18,
    BEH_CMD_ROTATION_CENTER = 19,
    BEH_CMD_BEHAVIOR = 20,
    BEH_CMD_PATH_SCALE = 21,
    BEH_CMD_SCALE_W = 22,
    BEH_CMD_SCALE_H = 23,
    BEH_CMD_PATH_ANGLE = 24,
    BEH_CMD_PATH_ROTATION = 25,
    BEH_CMD_PERMANENT_ROTATION = 26,
    BEH_CMD_GLOBAL = 27,
    BEH_CMD_PLUS_GLOBAL = 28,
    BEH_CMD_MINUS_GLOBAL = 29,
    BEH_CMD_GROUND = 30,
    BEH_CMD_RELATIVE_MOVE = 31,
    BEH_CMD_DEST_ROTATION = 32,
    BEH_CMD_SHOOT = 33,
    BEH_CMD_SHOOT_XY = 34,
    BEH_CMD_PART_RESPAWN = 35,
    BEH_CMD_PART_SOUND = 36,
    BEH_CMD_PART_VOLUME = 37,
    BEH_CMD_PLAY_SOUND = 38,
    BEH_CMD_PART_STATE = 39,
    BEH_CMD_EMITOR = 40,
    BEH_CMD_TIMER_STATE = 41,
    BEH_CMD_CYCLE_TIMER = 42,
    BEH_CMD_PATH_LIMIT = 43,
    BEH_CMD_HIDE_OFFSET = 44,
    BEH_CMD_REMCON = 45,
    BEH_CMD_ENEMY_DEF = 46,
    BEH_CMD_BONUS_OFFER = 47,
    BEH_CMD_BONUS_LEVEL = 48,
    BEH_CMD_HP = 49,
};

// One named behaviour; owns its event lists and their records.
class CBehavior {
public:
    CBehavior();
    ~CBehavior();
    CBehavior(const CBehavior&) = delete;
    CBehavior& operator=(const CBehavior&) = delete;

    // Handles the reader's current line: PZ_FAIL when the line is in error
    // and loading must stop; 2 after a sub-record, 1 after a stored command
    // (or a line before any sub-record), 0 for an unknown key and after the
    // emitor and crect lines.
    int ParseLine(CPZIniFile* ini);

    // Appends code, param and every value of operands (may be null) to the
    // list of event. The new record, or null when event is outside 0..37 or
    // its list does not exist.
    CPZIList* AddCommand(int event, int code, int param, const CPZIList* operands);
    // The same with index stored after param.
    CPZIList* AddIndexedCommand(int event, int code, int param, int index,
                                const CPZIList* operands);

    unsigned char defined;                           // 1 once its section header was read
    CPZArray<CPZIList>* events[kBehaviorEventCount]; // null until a sub-record selects it
    char name[kBehaviorNameSize];
};

// The level's behaviours; a behaviour's position is its behaviour index.
extern CPZArray<CBehavior>* g_Behaviors;

// Index of the first behaviour of g_Behaviors named name (no regard to case);
// -1 when the table is missing, empty or holds no such name.
int FindBehaviorByName(const char* name);

// Event selected by the last sub-record read and that sub-record's value;
// -1 at program start, kept across sections, files and reloads.
extern int g_ParseEvent;
extern int g_ParseEventParam;

// Reads one behaviour file into g_Behaviors (created on first use). 0, or
// PZ_FAIL after the cause was logged; what was read before stays.
int LoadBehavior(const char* path);
