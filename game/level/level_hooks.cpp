#include "game/level/level_hooks.h"

#include "engine/level_collision.h"
#include "game/actors/actor_hooks.h"
#include "game/level/game_frame.h"
#include "game/level/hud.h"

namespace {

bool HudMade() {
    return g_Hud != nullptr;
}

} // namespace

void InstallLevelHooks() {
    g_LevelCollisionHooks.collide = CollideWithLevelLayers;
    g_LevelCollisionHooks.collideSegment = CollideSegmentWithLevelLayers;
    g_HudHooks.exists = HudMade;
}
