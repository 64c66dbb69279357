/*
 * Carries out what tiles ask of the actors by passing each request on to the emitter, explosion
 * and score code. Emitters go by pointer: the caller keeps what CreateTileEmitter returns, passes
 * it to each update and hands it back to DeleteTileEmitter.
 */
#include "game/actors/actor_services.h"

#include "engine/pz_array.h"
#include "engine/tile_type.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/score_number.h"
#include "game/state/game_state.h"

CEmitor* CreateTileEmitter(const CEmitorRef& ref) {
    CEmitorType* type = g_EmitorTypes ? g_EmitorTypes->GetAt(ref.emitorType) : nullptr;
    // Tested before the allocation, so an unknown type leaves nothing to free.
    if (!type)
        return nullptr;
    CEmitor* emitter = new CEmitor();
    emitter->Init(type);
    emitter->x = ref.x;
    emitter->y = ref.y;
    emitter->w = ref.w;
    emitter->h = ref.h;
    emitter->layer = ref.layer;
    return emitter;
}

void UpdateTileEmitter(CEmitor* emitter, CPZSpriteObject* owner) {
    emitter->Update(owner);
}

void DeleteTileEmitter(CEmitor* emitter) {
    delete emitter;
}

void ExplodeTile(CPZSpriteObject* owner, int explosionType, int particleLayer) {
    CreateExplosion(owner, nullptr, explosionType, particleLayer);
}

void ScoreForTile(int points, int x, int y) {
    AddScore(g_Heroes[0], points, x, y);
}
