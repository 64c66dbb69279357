// The behaviour interpreter's shared state: the five script globals with
// their changed flags, and the event nesting guard. CEnemy::FireEvent and
// CEnemy::ExecuteCommand (declared with CEnemy) live in this module's source.
#pragma once

constexpr int kScriptGlobalCount = 5;

// Shared by all enemies; saved with the checkpoint. A global command sets the
// value and its flag; a matching on_global command clears the flag.
extern int g_ScriptGlobals[kScriptGlobalCount];
extern int g_ScriptGlobalChanged[kScriptGlobalCount];

// Events being run at the moment (nesting depth of CEnemy::FireEvent).
extern int g_EventDepth;
