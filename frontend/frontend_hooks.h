// Installs the menu's state into the actors' menu hooks: whether it is made,
// shown or waiting for a key, its opening count, shown item and page, its
// pictures and its samples (forgetting the shown item drops every menu
// pointer into the emptied inventory and ends a crack on it), and opening it;
// and what the level start asks of it (game/level/level_menu_hooks.h): the
// level reset, the opening count and the medal sprite. The item picture and
// the hangar ship pictures are left to their defaults until the menu builds
// them; the tests install recording doubles. The shell calls it at start-up;
// tests that need the real services call it too.
#pragma once

void InstallFrontendHooks();

// Points the level flow's slot save (g_LevelMenuHooks.saveGame) at the
// menu's CMenu::SaveGame, or before the menu is made at the hero's profile
// alone. The start-up sequence calls it: the save links the whole menu in.
void InstallMenuSaveHook();
