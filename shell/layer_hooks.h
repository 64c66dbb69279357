// The hook tables of the layers, pointed at the services of the layers above
// (part of the shell library, which may use every layer).
#pragma once

// Points every layer's hook tables at the services of the layers above:
// the engine's log for the platform, the actors' effects for the tiles, the
// level's collision and HUD, the menu's state and the console and editor.
// The first call of main.
void InstallLayerHooks();
