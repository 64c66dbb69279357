#include "game/actors/behavior.h"

#include "engine/log.h"
#include "engine/pz_ilist.h"

CPZArray<CBehavior>* g_Behaviors = nullptr;
int g_ParseEvent = -1;
int g_ParseEventParam = -1;

CBehavior::CBehavior() : defined(0)
{
    for (CPZArray<CPZIList>*& list : events)
        list = nullptr;
    name[0] = '\0';
}

CBehavior::~CBehavior()
{
    for (CPZArray<CPZIList>*& list : events) {
        if (!list)
            continue;
        list->DeleteAll();
        delete list;
        list = nullptr;
    }
}

CPZIList* CBehavior::AddCommand(int, int, int, const CPZIList*) { return nullptr; }
CPZIList* CBehavior::AddIndexedCommand(int, int, int, int, const CPZIList*) { return nullptr; }
int CBehavior::ParseLine(CPZIniFile*) { return PZ_FAIL; }
int LoadBehavior(const char*) { return PZ_FAIL; }
