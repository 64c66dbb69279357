// Installs the debug console and the level editor into the engine's hook
// tables: the log's and the actors' console lines, the console's visibility,
// and the editor's panel picture for the collision views. The console has no
// picture of its own yet, so that hook keeps its default. The shell calls it
// at start-up; tests that need the real services call it too.
#pragma once

void InstallToolsHooks();
