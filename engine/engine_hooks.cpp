#include "engine/engine_hooks.h"

#include <stdlib.h>

TileHooks g_TileHooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int TileFindExplosionType(const char* name) {
    return g_TileHooks.findExplosionType ? g_TileHooks.findExplosionType(name) : -1;
}

int TileFindEmitorType(const char* name) {
    return g_TileHooks.findEmitorType ? g_TileHooks.findEmitorType(name) : -1;
}

CEmitor* TileCreateEmitter(const CEmitorRef& ref) {
    return g_TileHooks.createEmitter ? g_TileHooks.createEmitter(ref) : nullptr;
}

void TileUpdateEmitter(CEmitor* emitter, CPZSpriteObject* owner) {
    if (emitter && g_TileHooks.updateEmitter)
        g_TileHooks.updateEmitter(emitter, owner);
}

void TileDeleteEmitter(CEmitor* emitter) {
    if (emitter && g_TileHooks.deleteEmitter)
        g_TileHooks.deleteEmitter(emitter);
}

void TileExplode(CPZSpriteObject* owner, int explosionType, int particleLayer) {
    if (g_TileHooks.explode)
        g_TileHooks.explode(owner, explosionType, particleLayer);
}

void TileAddScore(int points, int x, int y) {
    if (g_TileHooks.addScore)
        g_TileHooks.addScore(points, x, y);
}

void TileMoveStarters(int fromX, int delta) {
    if (g_TileHooks.moveStarters)
        g_TileHooks.moveStarters(fromX, delta);
}

LevelCollisionHooks g_LevelCollisionHooks = {nullptr, nullptr};

int CollideWithLevel(CPZSpriteObject* object, CPZTileCollision* query) {
    return g_LevelCollisionHooks.collide ? g_LevelCollisionHooks.collide(object, query) : 0;
}

CPZTile* CollideSegmentWithLevel(float fromX, float fromY, float toX, float toY, float* hitX,
                                 float* hitY, bool filter) {
    if (!g_LevelCollisionHooks.collideSegment)
        return nullptr;
    return g_LevelCollisionHooks.collideSegment(fromX, fromY, toX, toY, hitX, hitY, filter);
}

TriggerHooks g_TriggerHooks = {nullptr, nullptr, nullptr};

int FindTriggerIndex(const char* name) {
    return g_TriggerHooks.find ? g_TriggerHooks.find(name) : -1;
}

CTrigger* RunTriggerByIndex(int index, int x, int y, int hitPower, CEnemy* sourceEnemy) {
    return g_TriggerHooks.execute ? g_TriggerHooks.execute(index, x, y, hitPower, sourceEnemy)
                                  : nullptr;
}

int RunTriggerDirect(int index, int x, int y, int hitPower) {
    return g_TriggerHooks.executeDirect ? g_TriggerHooks.executeDirect(index, x, y, hitPower) : -1;
}

ConsoleHooks g_ConsoleHooks = {nullptr, nullptr, nullptr, nullptr};

EditorHooks g_EditorHooks = {nullptr};

CPZTexture* EditorPanelTexture() {
    return g_EditorHooks.panelTexture ? g_EditorHooks.panelTexture() : nullptr;
}

void (*g_ShutDownHook)(int code) = nullptr;

void RequestShutDown(int code) {
    if (g_ShutDownHook)
        g_ShutDownHook(code);
    exit(code);
}
