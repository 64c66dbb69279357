// What the actors do for tiles: the emitters, explosions and score popups
// that tiles make. The shell installs these into the engine's tile hooks
// (g_TileHooks, engine/engine_hooks.h), beside FindExplosionType and
// FindEmitorType.
#pragma once

class CEmitor;
class CEmitorRef;
class CPZSpriteObject;

// A new emitter of the reference's type, area and layer; null for an unknown type.
CEmitor* CreateTileEmitter(const CEmitorRef& ref);
void UpdateTileEmitter(CEmitor* emitter, CPZSpriteObject* owner);
void DeleteTileEmitter(CEmitor* emitter);
// The tile owner explodes with the explosion type on the particle layer.
void ExplodeTile(CPZSpriteObject* owner, int explosionType, int particleLayer);
// Hero 0 scores the points, with a popup at (x, y).
void ScoreForTile(int points, int x, int y);
