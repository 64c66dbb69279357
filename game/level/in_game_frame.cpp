/*
 * Runs one frame of play in a fixed order: the scroll first, then the layer positions derived from
 * it, then the heroes, and after them the pass that draws the map layers. The lists of enemies,
 * shots and particles are updated inside that pass, between the layers, so their place in the loop
 * decides both when they run and what covers them. Everything works on the level's globals, and
 * without g_Layers the positioning and the whole drawing pass are skipped. In editor mode the
 * heroes and starters rest while the scroll and most lists still run.
 */
#include "game/level/in_game_frame.h"

#include <cmath>

#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/quad_batch.h"
#include "engine/tile_map.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_index.h"
#include "game/actors/hero.h"
#include "game/actors/particle.h"
#include "game/actors/particle_field.h"
#include "game/actors/score_number.h"
#include "game/actors/shot.h"
#include "game/actors/weapon.h"
#include "game/level/level_run.h"
#include "game/level/starters.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"

namespace {

void PositionLayers() {
    for (int i = g_Layers->count - 1; i >= 0; --i) {
        CPZTileMap* layer = g_Layers->items[i];
        if (!layer)
            continue;
        layer->scrollX = g_LevelX * layer->scrollPercentX - static_cast<float>(layer->offsetX);
        float y = g_LevelY * layer->scrollPercentY - static_cast<float>(layer->offsetY);
        // Only positive positions lose their fraction: 70.8 becomes 70, while -3.4 is kept as it
        // is.
        if (y > 0.0f)
            y = std::trunc(y);
        layer->scrollY = y;
        layer->UpdateVisibleRange();
        layer->Update();
    }
}

void UpdateHeroes() {
    if (g_LevelType != kLevelTitle) {
        // Taken before the heroes update, so it keeps hero 0's fire value from before this frame.
        g_LastHeroFire = g_Heroes[0] ? g_Heroes[0]->fire : 0;
        for (CHero* hero : g_Heroes)
            if (hero)
                hero->Update();
    }
    for (int& count : g_WeaponBlockerCounts)
        count = 0;
}

// Particle layer 2 and the lists around the heroes, which the front layers cover.
void RunFrontGroup() {
    UpdateParticleLayer(g_ParticleLayers[2]);
    UpdateShots(g_ShotLists[0]);
    UpdateEnemyList(g_EnemyLists[1]);
    if (!g_EditorMode && g_LevelType != kLevelTitle) {
        if (g_HeroVisibility)
            for (CHero* hero : g_Heroes)
                if (hero)
                    hero->Draw();
        UpdateEnemyList(g_EnemyLists[0]);
        // A second pass over the heroes, so that their weapons and effects run after every hero's
        // Draw and after enemy list 0.
        if (g_HeroVisibility) {
            for (CHero* hero : g_Heroes) {
                if (!hero)
                    continue;
                hero->UpdateWeapons();
                hero->UpdateRemcon();
                hero->UpdateEffects();
            }
        }
    }
    UpdateShots(g_ShotLists[1]);
    UpdateParticleLayer(g_ParticleLayers[1]);
}

void DrawLayersAndActors() {
    // Layers are drawn from the highest index down. The highest layer marked front decides where
    // the front group runs: with layers 3 and 1 of five marked, it runs after layer 3, and layers
    // 2 to 0 cover it. With none marked, front stays 0 and the group follows the last layer.
    const int last = g_Layers->count - 1;
    int front = 0;
    for (int i = last; i >= 0; --i) {
        const CPZTileMap* layer = g_Layers->items[i];
        if (layer && layer->front) {
            front = i;
            break;
        }
    }
    for (int i = last; i >= 0; --i) {
        CPZTileMap* layer = g_Layers->items[i];
        const bool main = layer && layer == g_MainLayer;
        // Enemy list 2 and particle layer 3 go behind the main layer if another layer was drawn
        // before it. As the rearmost layer it is drawn first, and they follow it.
        if (main && i != last) {
            UpdateEnemyList(g_EnemyLists[2]);
            UpdateParticleLayer(g_ParticleLayers[3]);
        }
        // Layers of lower index are drawn after this one.
        if (layer && layer->visible)
            layer->Draw(g_Layers->items, i);
        if (main && i == last) {
            UpdateEnemyList(g_EnemyLists[2]);
            UpdateParticleLayer(g_ParticleLayers[3]);
        }
        if (i == front)
            RunFrontGroup();
        if (i == 0) {
            UpdateParticleLayer(g_ParticleLayers[0]);
            UpdateScoreNumbers();
        }
        if (i == last)
            UpdateParticleLayer(g_ParticleLayers[4]);
        if (layer && g_ShowRects > 2)
            layer->DrawCollision();
    }
}

void UpdateLevelTexts() {
    if (!g_LevelTexts)
        return;
    const CPZQuadBatchScope batch;
    CLevelText* text = g_LevelTexts->head;
    while (text) {
        text->Update();
        // A text whose timer has run out still stays until its alpha has come down to 0.
        if (text->timer <= 0.0f && text->alpha <= 0.0f)
            g_LevelTexts->Remove(text, true);
        else
            text = text->next;
    }
}

} // namespace

int UpdateGameFrame() {
    // Between frames enemies may be placed by others than their own update
    // (the editor, a reload): the hit tests' grid starts anew each frame.
    g_EnemyIndex.Invalidate();
    StepScroll();
    if (!g_EditorMode) {
        FireStarters();
        FollowHeroVertically();
    }
    // Whatever moves g_LevelX or g_LevelY has to run before this, or the layers would lag a frame
    // behind.
    if (g_Layers)
        PositionLayers();
    if (!g_EditorMode)
        UpdateHeroes();
    UpdateParticleFields();
    if (g_Layers)
        DrawLayersAndActors();
    UpdateLevelTexts();
    if (g_MovieBarState != 0)
        UpdateMovieBars();
    return 0;
}
