// Every layer's hook tables saved while the object lives and restored at its
// end, for a test that installs the whole wiring (InstallLayerHooks) or
// empties slots for its own scope.
#pragma once

#include "engine/engine_hooks.h"
#include "game/actors/actor_hooks.h"
#include "game/level/level_hooks.h"
#include "game/state/checkpoint.h"
#include "platform/platform_log.h"
#include "tools/console.h"

namespace vtxtest {

class SavedHookTables {
public:
    SavedHookTables();
    ~SavedHookTables();
    SavedHookTables(const SavedHookTables&) = delete;
    SavedHookTables& operator=(const SavedHookTables&) = delete;

private:
    PlatformLogHooks platformLog_;
    TileHooks tiles_;
    LevelCollisionHooks collision_;
    TriggerHooks triggers_;
    ConsoleHooks console_;
    EditorHooks editor_;
    CheckPointHooks checkPoint_;
    void (*shutDown_)(int);
    LevelFlowHooks levelFlow_;
    HudHooks hud_;
    MenuHooks menu_;
    LevelMenuHooks levelMenu_;
    LevelEditorHooks levelEditor_;
    const ConsoleCommand* commands_;
};

} // namespace vtxtest
