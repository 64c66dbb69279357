// The start-up probe's records: every service of the start-up is real; the
// probe records when the level start runs ("StartLevel(<ms>)"), and recording
// doubles elsewhere in the test support may add theirs. ServiceFails tells
// whether the environment variable VTXTEST_FAIL names a service in its
// comma-separated list. At exit the records, and the profile saves of the
// enemy-service doubles, are printed to stdout as "vtxtest: <record>" lines.
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

std::vector<std::string>& StartupRecords();
// True when VTXTEST_FAIL names the service.
bool ServiceFails(const char* name);

} // namespace vtxtest
