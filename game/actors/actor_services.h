// Installs the actors' services into the hook tables of the engine: the
// explosions, emitters and score popups that tiles make. The shell calls it
// at start-up; tests that need the real services call it too.
#pragma once

void InstallActorHooks();
