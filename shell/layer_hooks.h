// The hook wiring: one function fills every slot of every layer's hook table
// with the service of the layer above it, and a check finds a slot left
// empty. The tables are declared in each layer's one hooks header:
// platform/platform_log.h, engine/engine_hooks.h, game/state/checkpoint.h
// (the checkpoint record's heroes), game/actors/actor_hooks.h,
// game/level/level_hooks.h; the console's command table in tools/console.h.
#pragma once

// Fills every hook table (and the console's command table). The first call
// of VortaxeMain; tests call it too and replace single tables for their scope.
void InstallLayerHooks();

// The name of the first empty slot, as "g_TileHooks.explode", or null when
// every slot is filled. The start-up ends with a logged error naming it.
const char* FindEmptyHookSlot();
