/*
 * Expands each hook list into a constant table of defaults and a writable copy of it, so that the
 * slots can be called before anything is installed. The constant tables stay unchanged for
 * restoring a replaced one.
 */
#include "engine/engine_hooks.h"

#include <stdlib.h>

constexpr TileHooks kTileHookDefaults = {TILE_HOOKS(VTX_HOOK_DEFAULT)};
TileHooks g_TileHooks = kTileHookDefaults;

constexpr LevelCollisionHooks kLevelCollisionHookDefaults = {
    LEVEL_COLLISION_HOOKS(VTX_HOOK_DEFAULT)};
LevelCollisionHooks g_LevelCollisionHooks = kLevelCollisionHookDefaults;

constexpr TriggerHooks kTriggerHookDefaults = {TRIGGER_HOOKS(VTX_HOOK_DEFAULT)};
TriggerHooks g_TriggerHooks = kTriggerHookDefaults;

constexpr ConsoleHooks kConsoleHookDefaults = {CONSOLE_HOOKS(VTX_HOOK_DEFAULT)};
ConsoleHooks g_ConsoleHooks = kConsoleHookDefaults;

constexpr EditorHooks kEditorHookDefaults = {EDITOR_HOOKS(VTX_HOOK_DEFAULT)};
EditorHooks g_EditorHooks = kEditorHookDefaults;

void (*g_ShutDownHook)(int code) = nullptr;

void RequestShutDown(int code) {
    if (g_ShutDownHook)
        g_ShutDownHook(code);
    // Reached also when the hook returns, which keeps the promise of [[noreturn]].
    exit(code);
}
