// Explosions: one-shot bursts of particles, emitters, sounds and a trigger,
// spawned at an owner from the level's explosion types.
#pragma once

class CExplosionType;
class CPZSpriteObject;

// Spawns explosion type index at the owner over rect (left, top, right,
// bottom around the owner's hot spot; null: the owner's frame box) on the
// particle layer. The type, or null when index names none.
CExplosionType* CreateExplosion(CPZSpriteObject* owner, const int* rect, int index, int layer);

// Index of the first explosion type named name (no regard to case); -1 when none.
int FindExplosionType(const char* name);
