// The level layer's hook tables: what the level start, the level flow and
// the level loader ask of the menu and the level editor, which live in the
// layers above. The shell's InstallLayerHooks (shell/layer_hooks.h) fills each
// slot at start-up; tests replace a table for their own scope and restore it.
// Callers call a slot directly; the menu's pictures, visibility and samples
// are reached through g_MenuHooks (game/actors/actor_hooks.h).
#pragma once

#include "engine/log.h"
#include "platform/hook_table.h"

class CPZSpriteObject;

// The menu (the front end): forgetting the shown items and restarting the
// shop texts for a new level, the hangar pictures of hero 0's ship model (0,
// or 0x80004005), the openings in this level back to 0, switching to a page
// and the medal pictures (or null). Empty, there is no menu: the pictures
// are not loaded (a failure).
#define LEVEL_MENU_HOOKS(X)                                                                        \
    X(void, resetForLevel, (), void())                                                             \
    X(int, loadHeroShipBitmaps, (), PZ_FAIL)                                                       \
    X(void, resetOpenCount, (), void())                                                            \
    X(void, setPage, (int page), void())                                                           \
    X(CPZSpriteObject*, medalSprite, (), nullptr)
struct LevelMenuHooks {
    LEVEL_MENU_HOOKS(VTX_HOOK_FIELD)
};
extern const LevelMenuHooks kLevelMenuHookDefaults;
extern LevelMenuHooks g_LevelMenuHooks;

// The level editor (the tools): the loader hands each loaded level to it
// (attachLevel) and warns it before a level is freed, so that it lets go of
// what points into it (detachLevel). Empty, there is no editor.
#define LEVEL_EDITOR_HOOKS(X)                                                                      \
    X(void, attachLevel, (), void())                                                               \
    X(void, detachLevel, (), void())
struct LevelEditorHooks {
    LEVEL_EDITOR_HOOKS(VTX_HOOK_FIELD)
};
extern const LevelEditorHooks kLevelEditorHookDefaults;
extern LevelEditorHooks g_LevelEditorHooks;
