// Recording doubles of the services that the start-up and shut-down
// sequences call while their own modules are not built: the editor's and
// menu's set-up. They are weak definitions: a real one
// that links in takes their place. The level start is real; the probe records
// when it runs ("StartLevel(<ms>)").
//
// Each call is recorded as one text ("CMenu::Init()").
// A double fails (0x80004005 or -1) when the environment variable
// VTXTEST_FAIL names it in its comma-separated list ("CMenu::Init").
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
