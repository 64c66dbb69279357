// Installs the engine's services into the hook tables of the platform layer:
// the platform's information and error lines go into the engine's log. The
// shell calls it first thing at start-up; tests that need the real services
// call it too.
#pragma once

void InstallEngineHooks();
