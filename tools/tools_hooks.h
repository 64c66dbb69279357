// Installs the debug console and the level editor into the lower layers'
// hook tables: the log's and the actors' console lines, the console's
// visibility, the editor's panel picture for the collision views, and the
// level loader's hand-over of each loaded level to the editor (and its
// warning before a level is freed). The console has no
// picture of its own yet, so that hook keeps its default. The shell calls it
// at start-up; tests that need the real services call it too.
#pragma once

void InstallToolsHooks();
