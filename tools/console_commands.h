// The debug console's commands: display switches, reloading and saving of
// level data, cheats, dumps of the running level, loading any level by
// number or name, a loading test over all levels, the DEBUG settings and
// running a named trigger. The shell's InstallLayerHooks points the console's
// g_ConsoleCommands at the table.
#pragma once

#include "tools/console.h"

// The 25 commands in the order their names are tested; ends with a null name.
extern const ConsoleCommand kConsoleCommands[];

// What the level commands call in the menu when they start a level: its
// closing (only while g_Menu is made). The game's own unless a test puts a
// recorder here for its scope.
struct ConsoleCommandServices {
    void (*closeMenu)();
};
extern ConsoleCommandServices g_ConsoleCommandServices;

// Exit codes of a level load by the console that fails after the old level
// was freed.
constexpr int kExitConsoleLevelLoad = 333;
constexpr int kExitConsoleLevelReload = 3331;

// Whether a typed file name may name a file of its own in a level data
// folder: 1 to 64 characters of letters, digits, '_' and '-'.
bool IsPlainFileName(const char* name);
