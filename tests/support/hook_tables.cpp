/*
 * Copies the global hook tables and pointers by value on construction and assigns them back on
 * destruction, which undoes whatever a test installed in between.
 */
#include "tests/support/hook_tables.h"

namespace vtxtest {

SavedHookTables::SavedHookTables()
    : platformLog_(g_PlatformLogHooks), tiles_(g_TileHooks), collision_(g_LevelCollisionHooks),
      triggers_(g_TriggerHooks), console_(g_ConsoleHooks), editor_(g_EditorHooks),
      checkPoint_(g_CheckPointHooks), shutDown_(g_ShutDownHook), levelFlow_(g_LevelFlowHooks),
      hud_(g_HudHooks), menu_(g_MenuHooks), levelMenu_(g_LevelMenuHooks),
      levelEditor_(g_LevelEditorHooks), commands_(g_ConsoleCommands) {}

// A table added to the constructor's list needs its line here too, or a test's hooks outlive the
// scope.
SavedHookTables::~SavedHookTables() {
    g_PlatformLogHooks = platformLog_;
    g_TileHooks = tiles_;
    g_LevelCollisionHooks = collision_;
    g_TriggerHooks = triggers_;
    g_ConsoleHooks = console_;
    g_EditorHooks = editor_;
    g_CheckPointHooks = checkPoint_;
    g_ShutDownHook = shutDown_;
    g_LevelFlowHooks = levelFlow_;
    g_HudHooks = hud_;
    g_MenuHooks = menu_;
    g_LevelMenuHooks = levelMenu_;
    g_LevelEditorHooks = levelEditor_;
    g_ConsoleCommands = commands_;
}

} // namespace vtxtest
