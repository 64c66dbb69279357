/*
 * Gives the level flow, HUD and menu hook tables their storage and starts each as a copy of
 * constant defaults.
 */
#include "game/actors/actor_hooks.h"

constexpr LevelFlowHooks kLevelFlowHookDefaults = {LEVEL_FLOW_HOOKS(VTX_HOOK_DEFAULT)};
LevelFlowHooks g_LevelFlowHooks = kLevelFlowHookDefaults;

constexpr HudHooks kHudHookDefaults = {HUD_HOOKS(VTX_HOOK_DEFAULT)};
HudHooks g_HudHooks = kHudHookDefaults;

constexpr MenuHooks kMenuHookDefaults = {MENU_HOOKS(VTX_HOOK_DEFAULT)};
MenuHooks g_MenuHooks = kMenuHookDefaults;
