// The engine's hook tables: every service of the layers above that engine
// code calls (tiles, tile maps, sprite objects, the log). The shell's
// InstallLayerHooks (shell/layer_hooks.h) fills each slot at start-up; tests
// replace a table for their own scope and restore it. An empty slot answers
// as absent (-1, null, nothing drawn, nothing done) and never crashes.
#pragma once

class CEmitor;
class CEmitorRef;
class CEnemy;
class CPZSpriteObject;
class CPZTexture;
class CPZTile;
class CPZTileCollision;
class CTrigger;

// Explosions, emitters and score popups of tiles (the actors) and the level's
// starters that the editor's column edits move (the level).
struct TileHooks {
    int (*findExplosionType)(const char* name); // index, -1 when unknown
    int (*findEmitorType)(const char* name);    // index, -1 when unknown
    // A new emitter of ref's type, area and layer; null when the type is unknown.
    CEmitor* (*createEmitter)(const CEmitorRef& ref);
    void (*updateEmitter)(CEmitor* emitter, CPZSpriteObject* owner);
    void (*deleteEmitter)(CEmitor* emitter);
    void (*explode)(CPZSpriteObject* owner, int explosionType, int particleLayer);
    void (*addScore)(int points, int x, int y); // hero 0 scores; a popup at (x, y)
    void (*moveStarters)(int fromX, int delta); // starters at or right of fromX move by delta
};
extern TileHooks g_TileHooks;

int TileFindExplosionType(const char* name);
int TileFindEmitorType(const char* name);
CEmitor* TileCreateEmitter(const CEmitorRef& ref);
void TileUpdateEmitter(CEmitor* emitter, CPZSpriteObject* owner);
void TileDeleteEmitter(CEmitor* emitter);
void TileExplode(CPZSpriteObject* owner, int explosionType, int particleLayer);
void TileAddScore(int points, int x, int y);
void TileMoveStarters(int fromX, int delta);

// How sprite objects and actors meet the level's collision layers (the
// level): one query over every layer with collision and a segment test for
// fast movers. Empty, nothing collides.
struct LevelCollisionHooks {
    int (*collide)(CPZSpriteObject* object, CPZTileCollision* query);
    CPZTile* (*collideSegment)(float fromX, float fromY, float toX, float toY, float* hitX,
                               float* hitY, bool filter);
};
extern LevelCollisionHooks g_LevelCollisionHooks;

// Collides the object with every collision layer into one query; the number
// of tile hits (0 without collision layers).
int CollideWithLevel(CPZSpriteObject* object, CPZTileCollision* query);
// The first tile that a layer's segment test reports, or null.
CPZTile* CollideSegmentWithLevel(float fromX, float fromY, float toX, float toY, float* hitX,
                                 float* hitY, bool filter);

// The level's triggers as tiles and actors see them (the level): a look-up by
// name and runs by index. Empty, no name is known (-1) and running does
// nothing (null, -1).
struct TriggerHooks {
    int (*find)(const char* name);
    CTrigger* (*execute)(int index, int x, int y, int hitPower, CEnemy* sourceEnemy);
    // Runs the trigger as it stands, its source enemy left as it is; the
    // run's result.
    int (*executeDirect)(int index, int x, int y, int hitPower);
};
extern TriggerHooks g_TriggerHooks;

// Index of the level's trigger named name; -1 when none.
int FindTriggerIndex(const char* name);
// Runs trigger index at (x, y) with the hit power and the source enemy; the
// trigger, or null.
CTrigger* RunTriggerByIndex(int index, int x, int y, int hitPower, CEnemy* sourceEnemy);
// Runs trigger index at (x, y) leaving its source enemy as it is (the road of
// explosions); the run's result, -1 when nothing ran.
int RunTriggerDirect(int index, int x, int y, int hitPower);

// The debug console as the log and the actors see it (the tools). Empty,
// there is no console: nothing is printed and it is never shown. The calls
// (ConsoleExists, ConsolePrint, ...) are in engine/log.h.
struct ConsoleHooks {
    bool (*exists)();                // a console object is made
    void (*print)(const char* line); // appends one line; the text is data, not a format
    bool (*visible)();               // the panel is shown or sliding
    CPZTexture* (*picture)();        // the console's picture, or null
};
extern ConsoleHooks g_ConsoleHooks;

// What engine objects read of the level editor (the tools): the panel picture
// that the collision debug views stretch over their boxes. Empty, there is no
// picture and the views draw nothing.
struct EditorHooks {
    CPZTexture* (*panelTexture)();
};
extern EditorHooks g_EditorHooks;

CPZTexture* EditorPanelTexture();

// The way engine and actor code ask the program to end (the shell's shut-down
// sequence). Empty, the process simply exits.
extern void (*g_ShutDownHook)(int code);

// Runs the shut-down hook with code; exits with code if the hook returns or
// none is installed.
[[noreturn]] void RequestShutDown(int code);
