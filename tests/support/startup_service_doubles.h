// Recording doubles of the services that the start-up and shut-down
// sequences call while their own modules are not built: the
// editor's, menu's and HUD's set-up, the level loader, the level list
// look-up, level records, level start and sounds, the hero's
// profile load and the freeing of the level. They are weak definitions: a
// real one that links in takes their place.
//
// Each call is recorded as one text ("StartLevel()", "CHero::Load(-1, 0)").
// A double fails (0x80004005 or -1) when the environment variable
// VTXTEST_FAIL names it in its comma-separated list ("StartLevel,LoadLevel").
// VTXTEST_LEVEL_TYPE sets the level type that the LoadLevel double leaves.
// At exit the records, and the profile saves of the enemy-service doubles,
// are printed to stdout as "vtxtest: <record>" lines.
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

std::vector<std::string>& StartupRecords();
// True when VTXTEST_FAIL names the service.
bool ServiceFails(const char* name);

} // namespace vtxtest
