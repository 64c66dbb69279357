/*
 * Defines the menu and editor hook tables, each starting as a copy of its constant defaults.
 */
#include "game/level/level_hooks.h"

constexpr LevelMenuHooks kLevelMenuHookDefaults = {LEVEL_MENU_HOOKS(VTX_HOOK_DEFAULT)};
LevelMenuHooks g_LevelMenuHooks = kLevelMenuHookDefaults;

constexpr LevelEditorHooks kLevelEditorHookDefaults = {LEVEL_EDITOR_HOOKS(VTX_HOOK_DEFAULT)};
LevelEditorHooks g_LevelEditorHooks = kLevelEditorHookDefaults;
