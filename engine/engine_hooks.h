// The engine's hook tables: every service of the layers above that engine
// code calls (tiles, tile maps, sprite objects, the log). The shell's
// InstallLayerHooks (shell/layer_hooks.h) fills each slot at start-up; tests
// replace a table for their own scope and restore it. Callers call a slot
// directly; an empty slot answers as absent (-1, null, nothing drawn,
// nothing done) and never crashes.
#pragma once

#include "platform/hook_table.h"

class CEmitor;
class CEmitorRef;
class CEnemy;
class CPZSpriteObject;
class CPZTexture;
class CPZTile;
class CPZTileCollision;
class CTrigger;

// Explosions, emitters and score popups of tiles (the actors) and the level's
// starters that the editor's column edits move (the level). The type look-ups
// give an index, -1 when unknown; createEmitter a new emitter of ref's type,
// area and layer, null when the type is unknown; addScore scores for hero 0
// with a popup at (x, y); moveStarters moves the starters at or right of
// fromX by delta. Empty, nothing is made, moved or scored.
#define TILE_HOOKS(X)                                                                              \
    X(int, findExplosionType, (const char* name), -1)                                              \
    X(int, findEmitorType, (const char* name), -1)                                                 \
    X(CEmitor*, createEmitter, (const CEmitorRef& ref), nullptr)                                   \
    X(void, updateEmitter, (CEmitor * emitter, CPZSpriteObject * owner), void())                   \
    X(void, deleteEmitter, (CEmitor * emitter), void())                                            \
    X(void, explode, (CPZSpriteObject * owner, int explosionType, int particleLayer), void())      \
    X(void, addScore, (int points, int x, int y), void())                                          \
    X(void, moveStarters, (int fromX, int delta), void())
struct TileHooks {
    TILE_HOOKS(VTX_HOOK_FIELD)
};
extern const TileHooks kTileHookDefaults;
extern TileHooks g_TileHooks;

// How sprite objects and actors meet the level's collision layers (the
// level): collide runs one query over every layer with collision and gives
// the number of tile hits; collideSegment, for fast movers, the first tile
// that a layer's segment test reports, or null. Empty, nothing collides.
#define LEVEL_COLLISION_HOOKS(X)                                                                   \
    X(int, collide, (CPZSpriteObject * object, CPZTileCollision * query), 0)                       \
    X(CPZTile*, collideSegment,                                                                    \
      (float fromX, float fromY, float toX, float toY, float* hitX, float* hitY, bool filter),     \
      nullptr)
struct LevelCollisionHooks {
    LEVEL_COLLISION_HOOKS(VTX_HOOK_FIELD)
};
extern const LevelCollisionHooks kLevelCollisionHookDefaults;
extern LevelCollisionHooks g_LevelCollisionHooks;

// The level's triggers as tiles and actors see them (the level): find gives
// the index of the trigger named name, -1 when none; execute runs trigger
// index at (x, y) with the hit power and the source enemy and gives the
// trigger, or null; executeDirect runs it leaving its source enemy as it is
// (the road of explosions) and gives the run's result, -1 when nothing ran.
#define TRIGGER_HOOKS(X)                                                                           \
    X(int, find, (const char* name), -1)                                                           \
    X(CTrigger*, execute, (int index, int x, int y, int hitPower, CEnemy* sourceEnemy), nullptr)   \
    X(int, executeDirect, (int index, int x, int y, int hitPower), -1)
struct TriggerHooks {
    TRIGGER_HOOKS(VTX_HOOK_FIELD)
};
extern const TriggerHooks kTriggerHookDefaults;
extern TriggerHooks g_TriggerHooks;

// The debug console as the log and the actors see it (the tools): whether a
// console object is made, one line appended (the text is data, not a
// format; ConsolePrint in engine/log.h formats) and the console's picture.
// Whether it is shown is the front-end state (game/state/frontend_state.h).
// Empty, there is no console.
#define CONSOLE_HOOKS(X)                                                                           \
    X(bool, exists, (), false)                                                                     \
    X(void, print, (const char* line), void())                                                     \
    X(CPZTexture*, picture, (), nullptr)
struct ConsoleHooks {
    CONSOLE_HOOKS(VTX_HOOK_FIELD)
};
extern const ConsoleHooks kConsoleHookDefaults;
extern ConsoleHooks g_ConsoleHooks;

// What engine objects read of the level editor (the tools): the panel picture
// that the collision debug views stretch over their boxes. Empty, there is no
// picture and the views draw nothing.
#define EDITOR_HOOKS(X) X(CPZTexture*, panelTexture, (), nullptr)
struct EditorHooks {
    EDITOR_HOOKS(VTX_HOOK_FIELD)
};
extern const EditorHooks kEditorHookDefaults;
extern EditorHooks g_EditorHooks;

// The way engine and actor code ask the program to end (the shell's shut-down
// sequence). Empty, the process simply exits.
extern void (*g_ShutDownHook)(int code);

// Runs the shut-down hook with code; exits with code if the hook returns or
// none is installed.
[[noreturn]] void RequestShutDown(int code);
