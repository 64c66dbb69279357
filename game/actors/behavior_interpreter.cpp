#include "game/actors/behavior_interpreter.h"

int g_ScriptGlobals[kScriptGlobalCount] = {0, 0, 0, 0, 0};
int g_ScriptGlobalChanged[kScriptGlobalCount] = {0, 0, 0, 0, 0};
int g_EventDepth = 0;
