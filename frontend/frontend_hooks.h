// Installs the menu's state into the actors' menu hooks: whether it is made,
// shown or waiting for a key, its opening count, shown item and page, its
// pictures and its samples, and opening it; and what the level start asks
// of it (game/level/level_menu_hooks.h): the level reset and the opening
// count. The item picture and the hangar ship pictures are left to their
// defaults until the menu builds them; the tests install recording doubles.
// The shell calls it at start-up; tests that need the real services call it too.
#pragma once

void InstallFrontendHooks();
