#include "shell/layer_hooks.h"

#include "engine/engine_hooks.h"
#include "frontend/frontend_hooks.h"
#include "game/actors/actor_services.h"
#include "game/level/level_hooks.h"
#include "tools/tools_hooks.h"

void InstallLayerHooks() {
    InstallEngineHooks();
    InstallActorHooks();
    InstallLevelHooks();
    InstallFrontendHooks();
    InstallToolsHooks();
}
