/*
 * Turns behaviour script text into the command records that enemies later run. LoadBehavior passes
 * lines to the current behaviour's ParseLine, where a sub-record selects an event and a command
 * line is looked up in a key table, has its integers read and limited and its names turned into
 * table indices, and is appended to that event's list. The selected event and its parameter live
 * in two globals that outlast the behaviour and the file. Sounds, shots, explosions, triggers,
 * paths and enemy types must therefore be loaded before the behaviours that name them, while
 * behaviours may name one another in any order.
 */
#include "game/actors/behavior.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "engine/engine_hooks.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/sound.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/path.h"
#include "game/actors/shot.h"
#include "game/state/game_state.h"

CPZArray<CBehavior>* g_Behaviors = nullptr;

int FindBehaviorByName(const char* name) {
    return FindByName(g_Behaviors, name, [](const CBehavior& b) { return b.name; });
}
int g_ParseEvent = -1;
int g_ParseEventParam = -1;

namespace {

// Highest number a key may carry, not a count: globals and cycle timers run 0..4, bonus offers
// 0..9.
constexpr int kScriptGlobalMax = 4;
constexpr int kCycleTimerMax = 4;
constexpr int kBonusOfferMax = 9;

// A sub-record <EVENT = N> selects the event the following commands go to,
// with N as their event parameter. Event picks a fixed event; Numbered the
// first of a run of five chosen by the key's number: the script globals
// (no number or a negative one gives 0) or the cycle timers (0..4 only).
void SelectEvent(CBehavior& b, int event) {
    // The list is created on the event's first selection and kept on later ones, so a repeated
    // sub-record adds to the earlier commands. AddCommand relies on this, as it never creates a
    // list itself.
    if (!b.events[event])
        b.events[event] = new CPZArray<CPZIList>();
    g_ParseEvent = event;
}

// The event is a template argument so that one body yields a plain handler function for each row
// of kEventKeys. The parameter is stored for the command lines that follow, which copy it into
// their records.
template <int E> int Event(CPZIniFile& ini, CBehavior& b, int lo, int hi) {
    g_ParseEventParam = ini.LimitedValue(lo, hi);
    SelectEvent(b, E);
    return 0;
}

// Serves both the on_global and if_global rows and tells them apart by the key. The number is
// added to the first event of the run: on_global.2 selects 8 + 2 = 10 and if_global.4 selects 14 +
// 4 = 18. A number above 4 would reach into the events of another run, so it is refused.
int GlobalEvent(CPZIniFile& ini, CBehavior& b, int lo, int hi) {
    g_ParseEventParam = ini.LimitedValue(lo, hi);
    const int first = ini.IsKey("on_global") ? BEH_EV_ON_GLOBAL : BEH_EV_IF_GLOBAL;
    const int n = ini.keyIndex < 0 ? 0 : ini.keyIndex;
    if (n > kScriptGlobalMax) {
        ini.Error(first == BEH_EV_ON_GLOBAL ? "Wrong on_global.%i number n > %i in [behavior = %s]"
                                            : "Wrong if_global.%i number n > %i in [behavior = %s]",
                  n, kScriptGlobalMax, b.name);
        return PZ_FAIL;
    }
    SelectEvent(b, first + n);
    return 0;
}

int CycleEvent(CPZIniFile& ini, CBehavior& b, int lo, int hi) {
    g_ParseEventParam = ini.LimitedValue(lo, hi);
    const int n = ini.keyIndex;
    // Unlike GlobalEvent, a negative number is an error here and does not fall back to 0.
    // on_cycle.3 selects event 2 + 3 = 5.
    if (n < 0 || n > kCycleTimerMax) {
        ini.Error("on_cycle.%i out of range [0 - %i]", n, kCycleTimerMax);
        return PZ_FAIL;
    }
    SelectEvent(b, BEH_EV_ON_CYCLE + n);
    return 0;
}

// Event parameters are times, hit points, node numbers and global values:
// within the amounts.
constexpr int kAmount = kIniAmountLimit;
// One row per sub-record key. A new event needs a row here, its number in BehaviorEvent and,
// unless it is to be matched by time, a branch in the interpreter's RuleOf.
const KeyRow<CBehavior> kEventKeys[] = {
    {"on_timer", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_TIMER>},
    {"on_total_timer", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_TOTAL_TIMER>},
    {"on_cycle", nullptr, -kAmount, kAmount, CycleEvent},
    {"on_node", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_NODE>},
    {"on_global", nullptr, -kAmount, kAmount, GlobalEvent},
    {"on_hit", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_HIT>},
    {"if_global", nullptr, -kAmount, kAmount, GlobalEvent},
    {"on_init", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_INIT>},
    {"on_destroy_left", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_DESTROY_LEFT>},
    {"on_destroy_right", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_DESTROY_RIGHT>},
    {"on_destroy", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_DESTROY>},
    {"on_random", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_RANDOM>},
    {"on_fall", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_FALL>},
    {"on_anim_end", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_ANIM_END>},
    {"on_collision", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_COLLISION>},
    {"on_hero_left", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_HERO_LEFT>},
    {"on_hero_right", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_HERO_RIGHT>},
    {"on_hero_up", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_HERO_UP>},
    {"on_hero_down", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_HERO_DOWN>},
    {"on_screen_left", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_SCREEN_LEFT>},
    {"on_screen_right", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_SCREEN_RIGHT>},
    {"on_limit_left", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_LIMIT_LEFT>},
    {"on_limit_right", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_LIMIT_RIGHT>},
    {"on_shot_kind", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_SHOT_KIND>},
    {"on_remcon", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_REMCON>},
    {"on_hero_fire", nullptr, -kAmount, kAmount, Event<BEH_EV_ON_HERO_FIRE>},
};

// The shape of a command line: what the key's suffix is and how many
// integers the value holds.
enum SuffixKind { SUF_NONE, SUF_NUMBER, SUF_NAME };
enum ValueKind {
    VAL_FIXED,       // exactly `count` integers, checked by the reader
    VAL_ANY,         // one or more integers
    VAL_TWO_OR_FOUR, // path_scale
    VAL_FIVE_OR_TWO, // crect
    VAL_NAME,        // one name
};

// A command's integers are limited to -kIniSpanLimit..kIniSpanLimit
// (positions, speeds, frames, times, ranges) unless the row marks them as
// amounts (hit points, shot powers, script globals: kIniAmountLimit).
struct CommandKey {
    const char* key;
    int code;
    SuffixKind suffix;
    ValueKind values;
    int count;
    bool amounts = false;
};

// Maps a key to its command code and shape. Two keys may share a code, as beh and behavior do. The
// counts fix where ExecuteCommand finds its operands, so changing one means changing the positions
// read there too.
const CommandKey kCommandKeys[] = {
    {"speed", BEH_CMD_SPEED, SUF_NONE, VAL_FIXED, 2},
    {"anim_range", BEH_CMD_ANIM_RANGE, SUF_NUMBER, VAL_FIXED, 2},
    {"wreck_range", BEH_CMD_WRECK_RANGE, SUF_NUMBER, VAL_FIXED, 2},
    {"anim_delay", BEH_CMD_ANIM_DELAY, SUF_NUMBER, VAL_FIXED, 2},
    {"anim_frame", BEH_CMD_ANIM_FRAME, SUF_NUMBER, VAL_FIXED, 2},
    {"immortal", BEH_CMD_IMMORTAL, SUF_NUMBER, VAL_FIXED, 1},
    {"anim_loop", BEH_CMD_ANIM_LOOP, SUF_NUMBER, VAL_FIXED, 2},
    {"crect", BEH_CMD_CRECT, SUF_NUMBER, VAL_FIVE_OR_TWO, 0},
    {"collision", BEH_CMD_COLLISION, SUF_NONE, VAL_FIXED, 3},
    {"explosion", BEH_CMD_EXPLOSION, SUF_NAME, VAL_FIXED, 2},
    {"trigger", BEH_CMD_TRIGGER, SUF_NAME, VAL_FIXED, 2},
    {"random", BEH_CMD_RANDOM, SUF_NONE, VAL_FIXED, 2},
    {"flip", BEH_CMD_FLIP, SUF_NUMBER, VAL_FIXED, 1},
    {"gravity", BEH_CMD_GRAVITY, SUF_NONE, VAL_FIXED, 5},
    {"homing", BEH_CMD_HOMING, SUF_NONE, VAL_FIXED, 1},
    {"shot_collision", BEH_CMD_SHOT_COLLISION, SUF_NONE, VAL_FIXED, 2},
    {"path", BEH_CMD_PATH, SUF_NONE, VAL_NAME, 0},
    {"node_counter", BEH_CMD_NODE_COUNTER, SUF_NONE, VAL_FIXED, 1},
    {"rotation_center", BEH_CMD_ROTATION_CENTER, SUF_NUMBER, VAL_FIXED, 2},
    {"behavior", BEH_CMD_BEHAVIOR, SUF_NONE, VAL_NAME, 0},
    {"beh", BEH_CMD_BEHAVIOR, SUF_NONE, VAL_NAME, 0},
    {"path_scale", BEH_CMD_PATH_SCALE, SUF_NONE, VAL_TWO_OR_FOUR, 0},
    {"ps", BEH_CMD_PATH_SCALE, SUF_NONE, VAL_TWO_OR_FOUR, 0},
    {"scale_w", BEH_CMD_SCALE_W, SUF_NUMBER, VAL_FIXED, 2},
    {"scale_h", BEH_CMD_SCALE_H, SUF_NUMBER, VAL_FIXED, 2},
    {"path_angle", BEH_CMD_PATH_ANGLE, SUF_NONE, VAL_FIXED, 2},
    {"path_rotation", BEH_CMD_PATH_ROTATION, SUF_NONE, VAL_ANY, 0},
    {"permanent_rotation", BEH_CMD_PERMANENT_ROTATION, SUF_NUMBER, VAL_FIXED, 2},
    {"global", BEH_CMD_GLOBAL, SUF_NUMBER, VAL_FIXED, 1, true},
    {"plus_global", BEH_CMD_PLUS_GLOBAL, SUF_NUMBER, VAL_FIXED, 1, true},
    {"minus_global", BEH_CMD_MINUS_GLOBAL, SUF_NUMBER, VAL_FIXED, 1, true},
    {"ground", BEH_CMD_GROUND, SUF_NONE, VAL_FIXED, 1},
    {"relative_move", BEH_CMD_RELATIVE_MOVE, SUF_NONE, VAL_FIXED, 2},
    {"dest_rotation", BEH_CMD_DEST_ROTATION, SUF_NUMBER, VAL_FIXED, 2},
    {"shoot", BEH_CMD_SHOOT, SUF_NAME, VAL_FIXED, 6, true},
    {"shoot_xy", BEH_CMD_SHOOT_XY, SUF_NAME, VAL_FIXED, 7, true},
    {"part_respawn", BEH_CMD_PART_RESPAWN, SUF_NUMBER, VAL_FIXED, 1},
    {"part_sound", BEH_CMD_PART_SOUND, SUF_NAME, VAL_FIXED, 2},
    {"part_volume", BEH_CMD_PART_VOLUME, SUF_NUMBER, VAL_FIXED, 3},
    {"play_sound", BEH_CMD_PLAY_SOUND, SUF_NAME, VAL_FIXED, 1},
    {"part_state", BEH_CMD_PART_STATE, SUF_NUMBER, VAL_FIXED, 1},
    {"emitor", BEH_CMD_EMITOR, SUF_NUMBER, VAL_FIXED, 1},
    {"timer_state", BEH_CMD_TIMER_STATE, SUF_NONE, VAL_FIXED, 1},
    {"cycle_timer", BEH_CMD_CYCLE_TIMER, SUF_NUMBER, VAL_FIXED, 2},
    {"path_limit", BEH_CMD_PATH_LIMIT, SUF_NONE, VAL_FIXED, 5},
    {"hide_offset", BEH_CMD_HIDE_OFFSET, SUF_NONE, VAL_FIXED, 1},
    {"remcon", BEH_CMD_REMCON, SUF_NONE, VAL_FIXED, 2},
    {"enemy_def", BEH_CMD_ENEMY_DEF, SUF_NONE, VAL_NAME, 0},
    {"bonus_offer", BEH_CMD_BONUS_OFFER, SUF_NUMBER, VAL_FIXED, 1},
    {"bonus_level", BEH_CMD_BONUS_LEVEL, SUF_NONE, VAL_ANY, 0},
    {"hp", BEH_CMD_HP, SUF_NUMBER, VAL_FIXED, 1, true},
};

// Linear search without regard to case; the first matching row wins.
const CommandKey* FindCommandKey(const char* key) {
    for (const CommandKey& k : kCommandKeys)
        if (strcasecmp(k.key, key) == 0)
            return &k;
    return nullptr;
}

// A suffix that reads whole as a negative number ("part_sound.-1").
bool IsNegativeNumber(const char* text) {
    if (!text || text[0] != '-')
        return false;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    // The whole text must be used up and the value be below zero: "-1" passes, while "-0", "-1a"
    // and a lone "-" do not and are then treated as names.
    return end != text && *end == '\0' && v < 0;
}

// Keeps at most 47 characters and always ends the copy with a zero byte; a null source gives an
// empty name.
void CopyName(char* dst, const char* src) {
    size_t n = src ? strnlen(src, kBehaviorNameSize - 1) : 0;
    memcpy(dst, src ? src : "", n);
    dst[n] = '\0';
}

// A bonus level number that names an entry of the game definition's list.
bool IsBonusLevel(int number) {
    // Bounds are checked before GetAt, and an entry within them can still be null.
    if (!g_BonusLevelList || number < 0 || number >= g_BonusLevelList->count)
        return false;
    return g_BonusLevelList->GetAt(number) != nullptr;
}

// The behaviour of that name, appended undefined when the table lacks it.
int FindOrAddBehavior(const char* name, bool* added) {
    *added = false;
    // A reference to a behaviour that comes later in the scripts thus gets a lasting index. When
    // its section is read, the same lookup finds this entry and fills it in, so records that
    // already hold the index stay right.
    int index = FindBehaviorByName(name);
    if (index >= 0)
        return index;
    if (!g_Behaviors)
        g_Behaviors = new CPZArray<CBehavior>();
    CBehavior* b = new CBehavior();
    CopyName(b->name, name);
    if (!g_Behaviors->Add(b)) {
        // A failed Add leaves the new object with this function, so it is freed here.
        delete b;
        return -1;
    }
    *added = true;
    return g_Behaviors->count - 1;
}

} // namespace

CBehavior::CBehavior() : defined(0) {
    // Null means that no sub-record has selected the event; SelectEvent, AddCommand, the
    // destructor and FireEvent all test for it.
    for (CPZArray<CPZIList>*& list : events)
        list = nullptr;
    name[0] = '\0';
}

CBehavior::~CBehavior() {
    for (CPZArray<CPZIList>*& list : events) {
        if (!list)
            continue;
        // Two levels are owned: DeleteAll frees the records, then the array that held them goes.
        list->DeleteAll();
        delete list;
        list = nullptr;
    }
}

CPZIList* CBehavior::AddCommand(int event, int code, int param, const CPZIList* operands) {
    if (event < 0 || event >= kBehaviorEventCount || !events[event])
        return nullptr;
    // The operands are copied, so the caller keeps its own list and may let it go out of scope. On
    // success the event's list owns the record and the returned pointer is borrowed.
    CPZIList* record = new CPZIList();
    record->Add(code);
    record->Add(param);
    for (int i = 0; operands && i < operands->count; ++i)
        record->Add(operands->data[i]);
    if (!events[event]->Add(record)) {
        delete record;
        return nullptr;
    }
    return record;
}

CPZIList* CBehavior::AddIndexedCommand(int event, int code, int param, int index,
                                       const CPZIList* operands) {
    // Putting the index in front of the operands lands it at record position 2 and moves the
    // operands to 3 and up. Under on_timer = 500, anim_range.1 = 4, 9 becomes 2, 500, 1, 4, 9,
    // whereas the unindexed speed = 10, -5 becomes 1, 500, 10, -5.
    CPZIList withIndex;
    withIndex.Add(index);
    for (int i = 0; operands && i < operands->count; ++i)
        withIndex.Add(operands->data[i]);
    return AddCommand(event, code, param, &withIndex);
}

// Works in four steps: a sub-record changes the selected event and ends the call; otherwise the
// key is looked up, its integers are read and limited, the switch checks them and resolves names,
// and the record is appended. A line refused in the switch returns before the append, so no
// partial record is stored.
int CBehavior::ParseLine(CPZIniFile* ini) {
    if (ini->lineKind == CPZIniFile::KIND_SUBRECORD) {
        const int taken = ini->ApplyKeyRows(kEventKeys, *this);
        if (taken == 0)
            ini->Error("Unknown behavior <event>");
        return taken > 0 ? 2 : PZ_FAIL;
    }

    // Holds just until the first sub-record of the whole run, because the selected event is not
    // reset between sections or files.
    if (g_ParseEvent < 0)
        return 1;

    const CommandKey* cmd = FindCommandKey(ini->key);
    if (!cmd)
        return 0;
    // With sound off these lines are skipped before their names are looked up, so a sound name
    // that FindSound does not know cannot stop the loading.
    if ((cmd->code == BEH_CMD_PART_SOUND || cmd->code == BEH_CMD_PLAY_SOUND) && !g_SoundOn)
        return 0;

    CPZIList values;
    if (cmd->values == VAL_NAME) {
        // the name is the value text; no integers are read
    } else if (cmd->values == VAL_FIXED) {
        // A wrong number of integers ends the loading, except for part_sound, whose line is merely
        // dropped.
        int found = ini->GetIntList(ini->key, &values, cmd->count);
        if (found < 0) {
            if (cmd->code == BEH_CMD_PART_SOUND)
                return 0;
            return PZ_FAIL;
        }
    } else {
        // A count of 0 leaves the number open; the switch checks it where it matters. A line
        // without integers is ignored.
        int found = ini->GetIntList(ini->key, &values, 0);
        if (found <= 0)
            return 0;
    }
    const int limit = cmd->amounts ? kIniAmountLimit : kIniSpanLimit;
    // Limiting comes before the switch, so the shot index that is appended there later is not
    // touched by it.
    ini->LimitList(&values, -limit, limit);

    const char* nameValue = ini->value;
    // The number suffix is the default index. Commands with a name suffix start at -1 and get
    // their index from a lookup in the switch.
    int index = cmd->suffix == SUF_NUMBER ? ini->keyIndex : -1;
    bool indexed = cmd->suffix != SUF_NONE;
    int result = 1;

    switch (cmd->code) {
    case BEH_CMD_CRECT:
        // Five integers are a rectangle number and four coordinates; two are a rectangle number to
        // clear and a filler. The interpreter tells the forms apart by record length, 8 or 5, so
        // no other count may pass.
        if (values.count != 5 && values.count != 2) {
            ini->Error("Param count in key 'crect' <> 5 or 2.");
            return 0;
        }
        result = 0;
        break;
    case BEH_CMD_EXPLOSION:
        // The type's index takes the place of the suffix at position 2, so the part number, the
        // first operand, moves to position 3.
        index = FindExplosionType(ini->keySuffix);
        if (index < 0) {
            ini->Error("Unable to se explosion.%s in [BEHAVIOR = %s]", ini->keySuffix, name);
            return PZ_FAIL;
        }
        break;
    case BEH_CMD_TRIGGER:
        index = g_TriggerHooks.find(ini->keySuffix);
        if (index < 0) {
            ini->Error("Unable to set key 'trigger.%s' in [Behavior = %s]. Trigger not defined?",
                       ini->keySuffix, name);
            return PZ_FAIL;
        }
        break;
    case BEH_CMD_PATH:
        index = FindPathByName(nameValue);
        if (index < 0) {
            ini->Error("Unable to set path = %s in [BEHAVIOR = %s] ", nameValue, name);
            return PZ_FAIL;
        }
        // The key has no suffix, but the path found must still be stored, at position 2.
        indexed = true;
        break;
    case BEH_CMD_BEHAVIOR: {
        bool added = false;
        // A name not met before is added and does not fail, so two behaviours can switch to each
        // other whichever is read first.
        index = FindOrAddBehavior(nameValue, &added);
        if (index < 0) {
            ini->Error("Unable add [Behavior = %s] to type list.", nameValue);
            return PZ_FAIL;
        }
        indexed = true;
        break;
    }
    case BEH_CMD_PATH_SCALE:
        if (values.count == 2) {
            // The interpreter draws each scale from a range, X from values 1 and 3 and Y from
            // values 2 and 4. Repeating the pair makes both ranges a single point: 50, 80 becomes
            // 50, 80, 50, 80, for scales of 0.5 and 0.8.
            values.Add(values.data[0]);
            values.Add(values.data[1]);
        } else if (values.count != 4) {
            ini->Error("Wrong param count in key path_scale (param count %i <> 2 or 4)",
                       values.count);
            return PZ_FAIL;
        }
        break;
    case BEH_CMD_GLOBAL:
    case BEH_CMD_PLUS_GLOBAL:
    case BEH_CMD_MINUS_GLOBAL:
    case BEH_CMD_BONUS_OFFER: {
        int limit = cmd->code == BEH_CMD_BONUS_OFFER ? kBonusOfferMax : kScriptGlobalMax;
        // A key without a number, or with a negative one, means number 0.
        if (index < 0)
            index = 0;
        if (index > limit) {
            if (cmd->code == BEH_CMD_PLUS_GLOBAL)
                ini->Error("Plus_global.%i > %i in [Behavior = %s]", index, limit, name);
            else if (cmd->code == BEH_CMD_MINUS_GLOBAL)
                ini->Error("Minus_global.%i > %i in [Behavior = %s]", index, limit, name);
            else
                ini->Error("%s.%i > %i in [Behavior = %s]", ini->key, index, limit, name);
            return PZ_FAIL;
        }
        break;
    }
    case BEH_CMD_SHOOT:
    case BEH_CMD_SHOOT_XY: {
        int shot = FindShotType(ini->keySuffix);
        if (shot < 0) {
            ini->Error(cmd->code == BEH_CMD_SHOOT ? "Unable to set shoot.%s - unknown [Shot]"
                                                  : "Unable to set shoot_xy.%s - unknown [Shot]",
                       ini->keySuffix);
            return PZ_FAIL;
        }
        // The shot type goes behind the operands and not to position 2: after the six values of
        // shoot it stands at position 8, after the seven of shoot_xy at 9. Clearing indexed keeps
        // the part number at position 2, where the interpreter looks for it.
        values.Add(shot);
        indexed = false;
        break;
    }
    case BEH_CMD_PART_SOUND:
        // part_sound.-1 asks for silence: the index -1 makes the interpreter stop the part's sound
        // and start none. Without this test "-1" would be looked up as a sound name.
        if (IsNegativeNumber(ini->keySuffix)) {
            index = -1;
        } else {
            index = FindSound(ini->keySuffix);
            if (index < 0) {
                ini->Error("Unknown sound ID in 'part_sound.%s'", ini->keySuffix);
                return PZ_FAIL;
            }
        }
        break;
    case BEH_CMD_PLAY_SOUND:
        index = FindSound(ini->keySuffix);
        if (index < 0) {
            ini->Error("Unable to set 'play_sound.%s' in [Behavior = %s]", ini->keySuffix, name);
            return PZ_FAIL;
        }
        break;
    case BEH_CMD_EMITOR:
        // Affects the return value alone; the record is still stored below.
        result = 0;
        break;
    case BEH_CMD_CYCLE_TIMER:
        // A missing number is refused here, not read as timer 0 as it is for the globals.
        if (index < 0 || index > kCycleTimerMax) {
            ini->Error("cycle_timer.%i out of range [0 - %i]", index, kCycleTimerMax);
            return PZ_FAIL;
        }
        break;
    case BEH_CMD_ENEMY_DEF:
        // The type must already be known; unlike a behaviour, it is not added on first mention.
        index = FindEnemyType(nameValue);
        if (index < 0) {
            ini->Error("Not defined [ENEMY = %s] used in key enemy_def in [BEHAVIOR = %s].",
                       nameValue, name);
            return PZ_FAIL;
        }
        indexed = true;
        break;
    case BEH_CMD_BONUS_LEVEL:
        // One undefined number rejects the whole line, so a stored list holds just numbers that
        // named an entry at load time.
        for (int i = 0; i < values.count; ++i) {
            if (!IsBonusLevel(values.data[i])) {
                ini->Error("Undefined bonus level number %i", values.data[i]);
                return PZ_FAIL;
            }
        }
        break;
    default:
        break;
    }

    // A section that selected no event of its own drops the record unless
    // this behaviour already has that event's list.
    if (indexed)
        AddIndexedCommand(g_ParseEvent, cmd->code, g_ParseEventParam, index, &values);
    else
        AddCommand(g_ParseEvent, cmd->code, g_ParseEventParam, &values);
    return result;
}

// Reads the file line by line through the callback, which keeps the current section in current. A
// negative result from the callback reports a line in error; the table keeps the behaviours added
// so far.
int LoadBehavior(const char* path) {
    CPZIniFile ini;
    CBehavior* current = nullptr;
    const int read = ini.ReadKeys(path, "LoadBehavior", [&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD && strcasecmp(ini.key, "behavior") == 0) {
            if (!g_Behaviors)
                g_Behaviors = new CPZArray<CBehavior>();
            bool added = false;
            // A second section of the same name finds the first one's entry, so its commands are
            // added to those already there.
            int index = FindOrAddBehavior(ini.value, &added);
            if (index < 0) {
                ini.Error("Unable add [Behavior = %s] to type list.", ini.value);
                return PZ_FAIL;
            }
            // Points at the behaviour itself and not at its slot, so it stays valid when later
            // lines append behaviours to the table.
            current = g_Behaviors->items[index];
            current->defined = 1;
            return 0;
        }
        // Lines ahead of the first behavior section have no owner and are passed over.
        return current ? current->ParseLine(&ini) : 0;
    });
    return read < 0 ? PZ_FAIL : 0;
}
