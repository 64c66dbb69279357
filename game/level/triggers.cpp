#include "game/level/triggers.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "game/actors/behavior.h"
#include "game/actors/enemy_type.h"
#include "game/actors/particle.h"
#include "game/actors/path.h"

CPZArray<CTrigger>* g_Triggers = nullptr;

namespace {

constexpr int kParticleLayers = 5; // the layer key's range is 0..kParticleLayers - 1
constexpr int kAutopilotSpeed = 200;

// Copies at most kTriggerNameSize - 1 characters and terminates.
void CopyName(char* dst, const char* src) {
    const size_t n = src ? strnlen(src, kTriggerNameSize - 1) : 0;
    memcpy(dst, src ? src : "", n);
    dst[n] = '\0';
}

// What the value of a command line holds.
enum class ValueKind { Int, EnemyType, PathName, ParticleType, BundleText, MusicName, FieldDelay };

struct CommandKey {
    const char* key;
    int type;
    ValueKind kind;
};

// In the order the reader tries them.
const CommandKey kCommandKeys[] = {
    {"enemy", TRIG_ENEMY, ValueKind::EnemyType},
    {"end_level", TRIG_END_LEVEL, ValueKind::Int},
    {"autopilot", TRIG_AUTOPILOT, ValueKind::PathName},
    {"hero_weapons", TRIG_HERO_WEAPONS, ValueKind::Int},
    {"hero_propeller", TRIG_HERO_PROPELLER, ValueKind::Int},
    {"hero_control", TRIG_HERO_CONTROL, ValueKind::Int},
    {"hero_visibility", TRIG_HERO_VISIBILITY, ValueKind::Int},
    {"particle", TRIG_PARTICLE, ValueKind::ParticleType},
    {"kill", TRIG_KILL, ValueKind::Int},
    {"field_delay", TRIG_FIELD_DELAY, ValueKind::FieldDelay},
    {"scroll_speed", TRIG_SCROLL_SPEED, ValueKind::Int},
    {"music_volume", TRIG_MUSIC_VOLUME, ValueKind::Int},
    {"secret", TRIG_SECRET, ValueKind::Int},
    {"slow_time", TRIG_SLOW_TIME, ValueKind::Int},
    {"add_medal", TRIG_ADD_MEDAL, ValueKind::Int},
    {"music", TRIG_MUSIC, ValueKind::MusicName},
    {"movie_bar", TRIG_MOVIE_BAR, ValueKind::Int},
    {"text", TRIG_TEXT, ValueKind::BundleText},
};

// How a parameter line fills its slots.
enum class ParamKind {
    Spread,   // any number of values into count slots, missing ones 0
    List,     // exactly count values
    Pos,      // 4 values, or 2 repeated as x, y, x, y
    Layer,    // one value in 0..kParticleLayers - 1
    Int,      // the value as one integer
    Path,     // a path name, stored as its index
    Behavior, // the behaviour name of the command
};

struct ParamKey {
    const char* key;
    int slot;
    int count;
    ParamKind kind;
};

// In the order the reader tries them.
const ParamKey kParamKeys[] = {
    {"speed", PARAM_SPEED, 4, ParamKind::Spread},
    {"scale", PARAM_SCALE, 4, ParamKind::List},
    {"color", PARAM_COLOR, 3, ParamKind::List},
    {"rotate", PARAM_ROTATE, 2, ParamKind::List},
    {"pos", PARAM_POS, 4, ParamKind::Pos},
    {"layer", PARAM_LAYER, 1, ParamKind::Layer},
    {"behind", PARAM_LAYER, 1, ParamKind::List},
    {"timer", PARAM_TIMER, 1, ParamKind::List},
    {"gravity", PARAM_GRAVITY, 1, ParamKind::List},
    {"pirate", PARAM_PIRATE, 1, ParamKind::List},
    {"loop_count", PARAM_LOOP_COUNT, 1, ParamKind::List},
    {"absolute", PARAM_ABSOLUTE, 1, ParamKind::Int},
    {"state", PARAM_STATE, 1, ParamKind::List},
    {"path", PARAM_PATH, 1, ParamKind::Path},
    {"behavior", 0, 0, ParamKind::Behavior},
};

// Adds the command of row to trigger, filling value and name from the line.
// Null after the error line when a name it looks up is not defined.
CTriggerCommand* AddCommandLine(CPZIniFile& ini, CTrigger* trigger, const CommandKey& row) {
    int value = -1;
    CExternalText* text = nullptr;
    switch (row.kind) {
    case ValueKind::Int:
        ini.GetInt(ini.key, &value);
        break;
    case ValueKind::EnemyType:
        value = FindEnemyType(ini.value);
        if (value < 0) {
            ini.Error("Unable to add command <Enemy = %s>. Enemy not defined?", ini.value);
            return nullptr;
        }
        break;
    case ValueKind::PathName:
        value = FindPathByName(ini.value);
        if (value < 0) {
            ini.Error("Undefined path for <autopilot = %s>", ini.value);
            return nullptr;
        }
        break;
    case ValueKind::ParticleType:
        value = FindParticleType(ini.value);
        if (value < 0) {
            ini.Error("Unable to set undefined <Particle = %s>", ini.value);
            return nullptr;
        }
        break;
    case ValueKind::BundleText:
        text = GetBundleText(ini.value);
        if (!text) {
            ini.Error("Undefined <%s = '%s'>. Id is not in text bundle", ini.key, ini.value);
            return nullptr;
        }
        break;
    case ValueKind::MusicName:
        break;
    case ValueKind::FieldDelay:
        value = ini.keyIndex;
        break;
    }

    CTriggerCommand* command = trigger->AddCommand(row.type);
    command->value = value;
    command->text = text;
    switch (row.kind) {
    case ValueKind::EnemyType:
    case ValueKind::PathName:
    case ValueKind::MusicName:
        CopyName(command->name, ini.value);
        break;
    case ValueKind::FieldDelay: {
        int delay = 0;
        ini.GetInt(ini.key, &delay);
        command->SetParam(PARAM_TIMER, delay);
        break;
    }
    default:
        break;
    }
    if (row.type == TRIG_AUTOPILOT)
        command->SetParam(PARAM_SPEED, kAutopilotSpeed);
    return command;
}

// Fills the slots of row from the line. False after the error line.
bool ReadParamLine(CPZIniFile& ini, const CTrigger* trigger, CTriggerCommand* command,
                   const ParamKey& row) {
    CPZIList list;
    switch (row.kind) {
    case ParamKind::Spread:
        if (ini.GetIntList(ini.key, &list, 0) < 0)
            return false;
        for (int i = 0; i < row.count; ++i)
            command->SetParam(row.slot + i, i < list.count ? list.data[i] : 0);
        return true;
    case ParamKind::List:
        if (ini.GetIntList(ini.key, &list, row.count) < 0)
            return false;
        for (int i = 0; i < row.count; ++i)
            command->SetParam(row.slot + i, list.data[i]);
        return true;
    case ParamKind::Pos:
        if (ini.GetIntList(ini.key, &list, 0) < 0)
            return false;
        if (list.count != 2 && list.count != 4) {
            ini.Error("Wrong param count in key pos %i <> 2 or 4", list.count);
            return false;
        }
        for (int i = 0; i < 4; ++i)
            command->SetParam(row.slot + i, list.data[i % list.count]);
        return true;
    case ParamKind::Layer:
        if (ini.GetIntList(ini.key, &list, 1) < 0)
            return false;
        if (list.data[0] < 0 || list.data[0] >= kParticleLayers) {
            ini.Error("Wrong layer number. %i <> [0 - %i]", list.data[0], kParticleLayers);
            return false;
        }
        command->SetParam(row.slot, list.data[0]);
        return true;
    case ParamKind::Int: {
        int v = 0;
        ini.GetInt(ini.key, &v);
        command->SetParam(row.slot, v);
        return true;
    }
    case ParamKind::Path: {
        const int index = FindPathByName(ini.value);
        if (index < 0) {
            LogError("Unable to set path = %s for command <enemy = %s> in [trigger = %s]. Path "
                     "not defined?",
                     ini.value, command->name, trigger->name);
            return false;
        }
        command->SetParam(row.slot, index);
        return true;
    }
    case ParamKind::Behavior:
        CopyName(command->behaviorName, ini.value);
        return true;
    }
    return true;
}

// An in_editor, blood, colour or parameter line. False after an error line.
bool ReadAttributeLine(CPZIniFile& ini, CTrigger* trigger, CTriggerCommand* command) {
    int v = 0;
    if (ini.GetInt("in_editor", &v) == 1) {
        trigger->inEditor = v;
        return true;
    }
    if (ini.GetInt("blood", &v) == 1) {
        trigger->blood = static_cast<uint8_t>(v & 255);
        return true;
    }
    if (!command) {
        if (strcasecmp(ini.key, "color") == 0) {
            CPZIList rgb;
            rgb.CreateFromString(ini.value);
            auto part = [&](int i) -> uint32_t {
                return i < rgb.count ? static_cast<uint32_t>(rgb.data[i]) & 255u : 0u;
            };
            trigger->editorColor = 0xff000000u + part(2) * 65536u + part(1) * 256u + part(0);
        }
        return true;
    }
    for (const ParamKey& row : kParamKeys)
        if (strcasecmp(ini.key, row.key) == 0)
            return ReadParamLine(ini, trigger, command, row);
    return true;
}

} // namespace

CTriggerCommand::CTriggerCommand(int commandType)
    : type(commandType), value(-1), behaviorIndex(-1), params(new CPZIList()), text(nullptr) {
    behaviorName[0] = '\0';
    name[0] = '\0';
    params->Add(0);
    params->Add(-1);
}

CTriggerCommand::~CTriggerCommand() {
    delete params;
}

int CTriggerCommand::GetParam(int i) const {
    if (!params)
        return -1;
    if (i < 0 || i >= params->count)
        return 0;
    return params->data[i];
}

void CTriggerCommand::SetParam(int i, int v) {
    if (!params || i < 0)
        return;
    params->SetAt(i, v);
}

CTrigger::CTrigger()
    : inEditor(1), editorColor(kTriggerDefaultColor), commands(nullptr), blood(0),
      sourceEnemy(nullptr) {
    name[0] = '\0';
}

CTrigger::~CTrigger() {
    if (commands)
        commands->Clear(true);
    delete commands;
}

CTriggerCommand* CTrigger::AddCommand(int type) {
    if (!commands)
        commands = new CPZList<CTriggerCommand>();
    CTriggerCommand* command = new CTriggerCommand(type);
    commands->Add(command, true);
    return command;
}

int LoadTriggers(const char* path) {
    if (!g_Triggers)
        g_Triggers = new CPZArray<CTrigger>();
    CPZIniFile ini;
    if (ini.Open(path, "LoadTriggers") != 0)
        return PZ_FAIL;

    CTrigger* trigger = nullptr;
    CTriggerCommand* command = nullptr;
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD && strcasecmp(ini.key, "trigger") == 0) {
            trigger = new CTrigger();
            CopyName(trigger->name, ini.value);
            g_Triggers->Add(trigger);
            command = nullptr;
            return 0;
        }
        if (!trigger)
            return 0;
        const CommandKey* row = nullptr;
        if (ini.lineKind == CPZIniFile::KIND_SUBRECORD)
            for (const CommandKey& r : kCommandKeys)
                if (strcasecmp(ini.key, r.key) == 0) {
                    row = &r;
                    break;
                }
        if (row) {
            command = AddCommandLine(ini, trigger, *row);
            if (!command)
                return PZ_FAIL;
            return 0;
        }
        return ReadAttributeLine(ini, trigger, command) ? 0 : PZ_FAIL;
    });
    if (read < 0)
        return PZ_FAIL;
    return 0;
}

void FreeTriggers() {
    if (g_Triggers)
        g_Triggers->DeleteAll();
    delete g_Triggers;
    g_Triggers = nullptr;
}

int FindTriggerByName(const char* name) {
    return FindByName(g_Triggers, name, [](const CTrigger& t) { return t.name; });
}

int ResolveTriggerBehaviors() {
    if (!g_Triggers)
        return PZ_FAIL;
    for (int i = 0; i < g_Triggers->count; ++i) {
        CTrigger* trigger = g_Triggers->items[i];
        if (!trigger || !trigger->commands)
            continue;
        for (CTriggerCommand* c = trigger->commands->head; c; c = c->next) {
            if (c->type != TRIG_ENEMY)
                continue;
            c->behaviorIndex = FindBehaviorByName(c->behaviorName);
            if (c->behaviorIndex < 0) {
                LogError("Unable to set key behavior = %s in [Trigger = %s]", c->behaviorName,
                         trigger->name);
                return PZ_FAIL;
            }
        }
    }
    return 0;
}
