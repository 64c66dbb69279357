// The level's triggers: named command lists run by starters, tiles,
// explosions, behaviours and keys, referred to by their index in g_Triggers.
// LoadTriggers reads a trigger file and appends its triggers to the table.
#pragma once

#include <stdint.h>

#include "engine/pz_list.h"

template <class T> class CPZArray;
class CEnemy;
class CExternalText;
class CPZIList;

constexpr int kTriggerNameSize = 48; // 47 characters kept
constexpr uint32_t kTriggerDefaultColor = 0xff3232dcu;

// Command types; the value of each is its number in the trigger file's model.
enum TriggerCommandType {
    TRIG_ENEMY = 1,
    TRIG_HERO_WEAPONS = 2,
    TRIG_HERO_PROPELLER = 3,
    TRIG_HERO_CONTROL = 4,
    TRIG_HERO_VISIBILITY = 5,
    TRIG_AUTOPILOT = 6,
    TRIG_TEXT = 7,
    TRIG_PARTICLE = 8,
    TRIG_END_LEVEL = 9,
    TRIG_KILL = 10,
    TRIG_SCROLL_SPEED = 11,
    TRIG_MOVIE_BAR = 12,
    TRIG_MUSIC_VOLUME = 13,
    TRIG_MUSIC = 14,
    TRIG_FIELD_DELAY = 15,
    TRIG_SECRET = 16,
    TRIG_SLOW_TIME = 17,
    TRIG_ADD_MEDAL = 18,
};

// Parameter slots of a command and the first slot of each parameter key.
enum TriggerParamSlot {
    PARAM_STATE = 0,
    PARAM_PATH = 1,
    PARAM_POS = 2, // 2..5: x from, y from, x to, y to
    PARAM_ABSOLUTE = 6,
    PARAM_LAYER = 7,
    PARAM_SPEED = 8, // 8..11
    PARAM_PIRATE = 12,
    PARAM_GRAVITY = 13,
    PARAM_SCALE = 14,  // 14..17
    PARAM_ROTATE = 18, // 18..19
    PARAM_TIMER = 20,
    PARAM_COLOR = 21, // 21..23
    PARAM_LOOP_COUNT = 24,
};

class CTriggerCommand {
public:
    explicit CTriggerCommand(int commandType);
    ~CTriggerCommand();
    CTriggerCommand(const CTriggerCommand&) = delete;
    CTriggerCommand& operator=(const CTriggerCommand&) = delete;

    // -1 without a parameter list; 0 for a slot outside the list; else slot i.
    int GetParam(int i) const;
    // Sets slot i, growing the list with zeros; a negative i changes nothing.
    void SetParam(int i, int v);

    int type;
    int value;         // the line's value or the index it names; -1 for none
    int behaviorIndex; // in g_Behaviors, set by ResolveTriggerBehaviors
    char behaviorName[kTriggerNameSize];
    char name[kTriggerNameSize];     // enemy type, autopilot path or music file
    CPZIList* params;                // owned; starts as {0, -1}
    CExternalText* text;             // text command: the bundle text (not owned)
    CTriggerCommand* next = nullptr; // written only by CPZList
    CTriggerCommand* prev = nullptr;
};

class CTrigger {
public:
    CTrigger();
    // Deletes every command and the list.
    ~CTrigger();
    CTrigger(const CTrigger&) = delete;
    CTrigger& operator=(const CTrigger&) = delete;

    // A new command of the type at the tail of the list (made on first use).
    CTriggerCommand* AddCommand(int type);

    char name[kTriggerNameSize];
    int inEditor;
    uint32_t editorColor;               // 0xAABBGGRR
    CPZList<CTriggerCommand>* commands; // owned; null until the first command
    uint8_t blood;                      // non-zero: not run while blood is disabled
    CEnemy* sourceEnemy;                // for the duration of one run
};

extern CPZArray<CTrigger>* g_Triggers; // null while no trigger file is loaded

// Reads one trigger file and appends its triggers to g_Triggers (made when
// missing). 0, or 0x80004005 after the error line; what was read stays.
int LoadTriggers(const char* path);
// Deletes every trigger and the table.
void FreeTriggers();

// Index of the first trigger named name (no regard to case); -1 when none.
int FindTriggerByName(const char* name);

// Sets the behaviour index of every enemy command from its behaviour name.
// 0, or 0x80004005 without a table or after logging the first unknown name.
int ResolveTriggerBehaviors();
