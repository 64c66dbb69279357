#include "game/level/triggers.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "engine/external_text.h"
#include "engine/given_names.h"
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

// The trigger being read: the last of the table (a header appends it).
const char* TriggerBeingRead() {
    const CTrigger* t =
        g_Triggers && g_Triggers->count > 0 ? g_Triggers->items[g_Triggers->count - 1] : nullptr;
    return t ? t->name : "";
}

// Command sub-records <KEY = VALUE>: each appends its command, which takes
// the parameter lines that follow.

CTriggerCommand* AddNamed(CTrigger& t, int type, int value, const char* name) {
    CTriggerCommand* command = t.AddCommand(type);
    command->value = value;
    if (name)
        CopyName(command->name, name);
    return command;
}

template <int Type> int ReadNumberCommand(CPZIniFile& ini, CTrigger& t, int lo, int hi) {
    AddNamed(t, Type, ini.LimitedValue(lo, hi), nullptr);
    return 0;
}

// A command whose value names an entry of a table: its index by find, or
// unknownError (with the value) and PZ_FAIL. keepName keeps the value as
// the command's name.
int ReadLookedUpCommand(CPZIniFile& ini, CTrigger& t, int type, int (*find)(const char*),
                        const char* unknownError, bool keepName) {
    const int index = find(ini.value);
    if (index < 0) {
        ini.Error(unknownError, ini.value);
        return PZ_FAIL;
    }
    CTriggerCommand* command = AddNamed(t, type, index, keepName ? ini.value : nullptr);
    if (type == TRIG_AUTOPILOT)
        command->SetParam(PARAM_SPEED, kAutopilotSpeed);
    return 0;
}

int ReadEnemyCommand(CPZIniFile& ini, CTrigger& t, int, int) {
    return ReadLookedUpCommand(ini, t, TRIG_ENEMY, FindEnemyType,
                               "Unable to add command <Enemy = %s>. Enemy not defined?", true);
}

int ReadAutopilotCommand(CPZIniFile& ini, CTrigger& t, int, int) {
    return ReadLookedUpCommand(ini, t, TRIG_AUTOPILOT, FindPathByName,
                               "Undefined path for <autopilot = %s>", true);
}

int ReadParticleCommand(CPZIniFile& ini, CTrigger& t, int, int) {
    return ReadLookedUpCommand(ini, t, TRIG_PARTICLE, FindParticleType,
                               "Unable to set undefined <Particle = %s>", false);
}

int ReadTextCommand(CPZIniFile& ini, CTrigger& t, int, int) {
    CExternalText* text = GetBundleText(ini.value);
    if (!text) {
        ini.Error("Undefined <%s = '%s'>. Id is not in text bundle", ini.key, ini.value);
        return PZ_FAIL;
    }
    AddNamed(t, TRIG_TEXT, -1, nullptr)->text = text;
    return 0;
}

// The music file is opened when the trigger runs.
int ReadMusicCommand(CPZIniFile& ini, CTrigger& t, int, int) {
    if (!KeyNameAllowed(ini))
        return PZ_FAIL;
    AddNamed(t, TRIG_MUSIC, -1, ini.value);
    return 0;
}

// <field_delay.N = ms>: the field's number in value, the delay in the timer slot.
int ReadFieldDelayCommand(CPZIniFile& ini, CTrigger& t, int lo, int hi) {
    AddNamed(t, TRIG_FIELD_DELAY, ini.keyIndex, nullptr)
        ->SetParam(PARAM_TIMER, ini.LimitedValue(lo, hi));
    return 0;
}

// Trigger numbers are flags, positions, speeds, percentages and counts
// within the span limit; times in milliseconds (timers, delays, slow time)
// reach past it (an hour is 3600000) and lie within the amounts.
constexpr int kSpan = kIniSpanLimit;
constexpr int kTime = kIniAmountLimit;

// In the order the reader tries them.
const KeyRow<CTrigger> kCommandKeys[] = {
    {"enemy", nullptr, 0, 0, ReadEnemyCommand},
    {"end_level", nullptr, -kSpan, kSpan, ReadNumberCommand<TRIG_END_LEVEL>},
    {"autopilot", nullptr, 0, 0, ReadAutopilotCommand},
    {"hero_weapons", nullptr, -kSpan, kSpan, ReadNumberCommand<TRIG_HERO_WEAPONS>},
    {"hero_propeller", nullptr, -kSpan, kSpan, ReadNumberCommand<TRIG_HERO_PROPELLER>},
    {"hero_control", nullptr, -kSpan, kSpan, ReadNumberCommand<TRIG_HERO_CONTROL>},
    {"hero_visibility", nullptr, -kSpan, kSpan, ReadNumberCommand<TRIG_HERO_VISIBILITY>},
    {"particle", nullptr, 0, 0, ReadParticleCommand},
    {"kill", nullptr, -kSpan, kSpan, ReadNumberCommand<TRIG_KILL>},
    {"field_delay", nullptr, -kTime, kTime, ReadFieldDelayCommand},
    {"scroll_speed", nullptr, -kSpan, kSpan, ReadNumberCommand<TRIG_SCROLL_SPEED>},
    {"music_volume", nullptr, -kSpan, kSpan, ReadNumberCommand<TRIG_MUSIC_VOLUME>},
    {"secret", nullptr, -kSpan, kSpan, ReadNumberCommand<TRIG_SECRET>},
    {"slow_time", nullptr, -kTime, kTime, ReadNumberCommand<TRIG_SLOW_TIME>},
    {"add_medal", nullptr, -kSpan, kSpan, ReadNumberCommand<TRIG_ADD_MEDAL>},
    {"music", nullptr, 0, 0, ReadMusicCommand},
    {"movie_bar", nullptr, -kSpan, kSpan, ReadNumberCommand<TRIG_MOVIE_BAR>},
    {"text", nullptr, 0, 0, ReadTextCommand},
};

// Parameter lines of the current command: each fills its slots.

// Any number of values into Count slots from Slot, missing ones 0.
template <int Slot, int Count>
int ReadSpreadParam(CPZIniFile& ini, CTriggerCommand& c, int lo, int hi) {
    CPZIList list;
    if (ini.LimitedList(&list, 0, lo, hi) < 0)
        return PZ_FAIL;
    for (int i = 0; i < Count; ++i)
        c.SetParam(Slot + i, i < list.count ? list.data[i] : 0);
    return 0;
}

// Exactly Count values into the slots from Slot.
template <int Slot, int Count>
int ReadListParam(CPZIniFile& ini, CTriggerCommand& c, int lo, int hi) {
    CPZIList list;
    if (ini.LimitedList(&list, Count, lo, hi) < 0)
        return PZ_FAIL;
    for (int i = 0; i < Count; ++i)
        c.SetParam(Slot + i, list.data[i]);
    return 0;
}

// 4 values, or 2 repeated as x, y, x, y.
int ReadPosParam(CPZIniFile& ini, CTriggerCommand& c, int lo, int hi) {
    CPZIList list;
    if (ini.GetIntList(ini.key, &list, 0) < 0)
        return PZ_FAIL;
    if (list.count != 2 && list.count != 4) {
        ini.Error("Wrong param count in key pos %i <> 2 or 4", list.count);
        return PZ_FAIL;
    }
    ini.LimitList(&list, lo, hi);
    for (int i = 0; i < 4; ++i)
        c.SetParam(PARAM_POS + i, list.data[i % list.count]);
    return 0;
}

// One value in lo..hi; another is an error, not a limit.
int ReadLayerParam(CPZIniFile& ini, CTriggerCommand& c, int lo, int hi) {
    CPZIList list;
    if (ini.GetIntList(ini.key, &list, 1) < 0)
        return PZ_FAIL;
    if (list.data[0] < lo || list.data[0] > hi) {
        ini.Error("Wrong layer number. %i <> [0 - %i]", list.data[0], kParticleLayers);
        return PZ_FAIL;
    }
    c.SetParam(PARAM_LAYER, list.data[0]);
    return 0;
}

int ReadAbsoluteParam(CPZIniFile& ini, CTriggerCommand& c, int lo, int hi) {
    c.SetParam(PARAM_ABSOLUTE, ini.LimitedValue(lo, hi));
    return 0;
}

// A path name, stored as its index.
int ReadPathParam(CPZIniFile& ini, CTriggerCommand& c, int, int) {
    const int index = FindPathByName(ini.value);
    if (index < 0) {
        LogError("Unable to set path = %s for command <enemy = %s> in [trigger = %s]. Path "
                 "not defined?",
                 ini.value, c.name, TriggerBeingRead());
        return PZ_FAIL;
    }
    c.SetParam(PARAM_PATH, index);
    return 0;
}

int ReadBehaviorParam(CPZIniFile& ini, CTriggerCommand& c, int, int) {
    CopyName(c.behaviorName, ini.value);
    return 0;
}

// In the order the reader tries them.
const KeyRow<CTriggerCommand> kParamKeys[] = {
    {"speed", nullptr, -kSpan, kSpan, ReadSpreadParam<PARAM_SPEED, 4>},
    {"scale", nullptr, -kSpan, kSpan, ReadListParam<PARAM_SCALE, 4>},
    {"color", nullptr, -kSpan, kSpan, ReadListParam<PARAM_COLOR, 3>},
    {"rotate", nullptr, -kSpan, kSpan, ReadListParam<PARAM_ROTATE, 2>},
    {"pos", nullptr, -kSpan, kSpan, ReadPosParam},
    {"layer", nullptr, 0, kParticleLayers - 1, ReadLayerParam},
    {"behind", nullptr, -kSpan, kSpan, ReadListParam<PARAM_LAYER, 1>},
    {"timer", nullptr, -kTime, kTime, ReadListParam<PARAM_TIMER, 1>},
    {"gravity", nullptr, -kSpan, kSpan, ReadListParam<PARAM_GRAVITY, 1>},
    {"pirate", nullptr, -kSpan, kSpan, ReadListParam<PARAM_PIRATE, 1>},
    {"loop_count", nullptr, -kSpan, kSpan, ReadListParam<PARAM_LOOP_COUNT, 1>},
    {"absolute", nullptr, -kSpan, kSpan, ReadAbsoluteParam},
    {"state", nullptr, -kSpan, kSpan, ReadListParam<PARAM_STATE, 1>},
    {"path", nullptr, 0, 0, ReadPathParam},
    {"behavior", nullptr, 0, 0, ReadBehaviorParam},
};

// Lines of the trigger itself, before and between its commands.

int ReadBlood(CPZIniFile& ini, CTrigger& t, int lo, int hi) {
    t.blood = static_cast<uint8_t>(ini.LimitedValue(lo, hi) & 255);
    return 0;
}

// The editor's colour: red, green, blue, each by its low byte, missing ones 0.
int ReadEditorColor(CPZIniFile& ini, CTrigger& t, int, int) {
    CPZIList rgb;
    rgb.CreateFromString(ini.value);
    auto part = [&](int i) -> uint32_t {
        return i < rgb.count ? static_cast<uint32_t>(rgb.data[i]) & 255u : 0u;
    };
    t.editorColor = 0xff000000u + part(2) * 65536u + part(1) * 256u + part(0);
    return 0;
}

const KeyRow<CTrigger> kTriggerKeys[] = {
    {"in_editor", &CTrigger::inEditor, -kSpan, kSpan, nullptr},
    {"blood", nullptr, -kSpan, kSpan, ReadBlood},
};

// Before the first command a colour line is the editor's.
const KeyRow<CTrigger> kEditorKeys[] = {
    {"color", nullptr, 0, 0, ReadEditorColor},
};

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
    const int read = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD && ini.IsKey("trigger")) {
            trigger = new CTrigger();
            CopyName(trigger->name, ini.value);
            g_Triggers->Add(trigger);
            return 0;
        }
        if (!trigger)
            return 0;
        if (ini.lineKind == CPZIniFile::KIND_SUBRECORD) {
            const int taken = ini.ApplyKeyRows(kCommandKeys, *trigger);
            if (taken != 0)
                return taken;
        }
        // Every other line is one of the trigger's own or a parameter of
        // its current (last) command.
        const int taken = ini.ApplyKeyRows(kTriggerKeys, *trigger);
        if (taken != 0)
            return taken;
        CTriggerCommand* command = trigger->commands ? trigger->commands->tail : nullptr;
        return command ? ini.ApplyKeyRows(kParamKeys, *command)
                       : ini.ApplyKeyRows(kEditorKeys, *trigger);
    });
    return read < 0 ? PZ_FAIL : 0;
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
