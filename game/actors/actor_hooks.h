// The actors' hook tables: services of the layers above that actors call, the
// level flow and the HUD (the level) and the menu (the front end). The shell's
// InstallLayerHooks fills each slot; tests replace a table for their scope and
// restore it. Callers call a slot directly; an empty slot does the safe thing
// or reports failure, as each table says.
#pragma once

#include "engine/log.h"
#include "platform/hook_table.h"

class CEnemy;
class CEnemyPart;
class CHero;
class CPZTexture;

// The level flow (the level): the lost level's transition, the won level's
// statistics transition, and the checkpoint save of a hero that touched a
// checkpoint part at the level position x, y (0, or 0x80004005 after the
// cause was logged). Empty, no level ends and nothing is saved: the save
// reports failure.
#define LEVEL_FLOW_HOOKS(X)                                                                        \
    X(void, beginLevelEnd, (float delay), void())                                                  \
    X(void, tallyStatistics, (float delay), void())                                                \
    X(int, saveCheckpoint, (CHero * hero, int x, int y), PZ_FAIL)
struct LevelFlowHooks {
    LEVEL_FLOW_HOOKS(VTX_HOOK_FIELD)
};
extern const LevelFlowHooks kLevelFlowHookDefaults;
extern LevelFlowHooks g_LevelFlowHooks;

// The level's HUD: whether it is made (the markers are asked for only then)
// and the marks it draws over enemies. Empty, there is no HUD.
#define HUD_HOOKS(X)                                                                               \
    X(bool, exists, (), false)                                                                     \
    X(void, drawPercentBar, (CEnemyPart * part), void())                                           \
    X(void, drawRemconTarget, (CEnemy * enemy), void())                                            \
    X(void, drawPirateMarker, (CEnemy * enemy), void())
struct HudHooks {
    HUD_HOOKS(VTX_HOOK_FIELD)
};
extern const HudHooks kHudHookDefaults;
extern HudHooks g_HudHooks;

// Sample slots of the menu that actors play.
constexpr int kMenuSoundSlots = 12;
constexpr int kMenuSoundSwitch = 1;        // MENU_SWITCH: weapon-set changes
constexpr int kMenuSoundLocationText = 9;  // HUD_LOCATION_TEXT: a typed character
constexpr int kMenuSoundLocationLine = 10; // HUD_LOCATION_LINE: a typed line
constexpr int kMenuSoundBombReady = 11;    // HUD_BOMB_READY: a magazine is full
// The menu's pictures that others draw with.
constexpr int kMenuTextureCount = 13;
constexpr int kMenuTextureHelpBar = 1; // "DATA\MENU\bgr.tga"

// The menu (the front end), for what needs it at work: opening it on the
// page the level type calls for, forgetting the shown items (before they are
// deleted), reloading the shown item's picture (0, or 0x80004005), playing
// one of its samples, one of its pictures (or null), and after a weapon-set
// key selected a set, the cargo bay's view from its start and the item page
// back to its return page. What the menu shows
// is the front-end state (game/state/frontend_state.h). Empty, there is no
// menu: nothing opens or plays, no pictures, and the picture load fails.
#define MENU_HOOKS(X)                                                                              \
    X(void, open, (), void())                                                                      \
    X(void, forgetShownItem, (), void())                                                           \
    X(int, loadItemPicture, (int flag), PZ_FAIL)                                                   \
    X(void, playSound, (int slot), void())                                                         \
    X(CPZTexture*, texture, (int index), nullptr)                                                  \
    X(void, weaponSetSelected, (), void())
struct MenuHooks {
    MENU_HOOKS(VTX_HOOK_FIELD)
};
extern const MenuHooks kMenuHookDefaults;
extern MenuHooks g_MenuHooks;
