// How a hook table is declared: one list per table, each row
// X(return type, slot, (parameters), fallback), yields the struct of function
// pointers, its defaults, the slot count and the finder of a slot left at its
// default. A default returns the fallback, an expression that may use the
// slot's arguments as args...; it does the safe thing or reports failure,
// never success for work it did not do. Callers call the slot directly,
// g_TileHooks.explode(...); the shell's InstallLayerHooks fills the slots.
//
//   #define TILE_HOOKS(X) X(int, findExplosionType, (const char* name), -1)
//   struct TileHooks { TILE_HOOKS(VTX_HOOK_FIELD) };
//   extern const TileHooks kTileHookDefaults;          // the header
//   constexpr TileHooks kTileHookDefaults = {TILE_HOOKS(VTX_HOOK_DEFAULT)};
//   TileHooks g_TileHooks = kTileHookDefaults;         // the source
#pragma once

#define VTX_HOOK_FIELD(ret, slot, params, fallback) ret(*slot) params;

#define VTX_HOOK_DEFAULT(ret, slot, params, fallback)                                              \
    [](auto... args) -> ret {                                                                      \
        ((void)args, ...);                                                                         \
        return fallback;                                                                           \
    },

#define VTX_HOOK_ONE(ret, slot, params, fallback) +1

// The number of slots of a list: VTX_HOOK_COUNT(TILE_HOOKS).
#define VTX_HOOK_COUNT(list) (0 list(VTX_HOOK_ONE))

// Inside a function with hookTable and hookDefaults in scope: returns the
// name of the first slot that is null or still its default.
#define VTX_HOOK_IF_EMPTY(ret, slot, params, fallback)                                             \
    if (!hookTable.slot || hookTable.slot == hookDefaults.slot)                                    \
        return #slot;
