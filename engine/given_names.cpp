/*
 * Decides whether a file name taken from data may be used, and logs each refusal. The name check
 * itself is tfp_given_name_fault, which returns null or the reason. Open readers sit in one shared
 * list, so a bad name can be traced back to the key that gave it.
 */
#include "engine/given_names.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "platform/tfp_utils.h"

namespace {

// Borrowed pointers in order of opening; a reader must be forgotten before it is destroyed.
std::vector<const CPZIniFile*> g_openReaders;

// The reader split the key at its dot, so it is joined again here: "frame" and "2" print as
// frame.2.
void RefuseKeyName(const CPZIniFile& ini, const char* name, const char* fault) {
    LogError("%s: File name '%s' of key %s%s%s refused: %s at line %i in file '%s'", ini.callerName,
             name, ini.key, ini.keySuffix[0] ? "." : "", ini.keySuffix, fault, ini.lineNumber,
             ini.path);
}

} // namespace

void NoteOpenReader(const CPZIniFile* reader) {
    if (std::find(g_openReaders.begin(), g_openReaders.end(), reader) == g_openReaders.end())
        g_openReaders.push_back(reader);
}

void ForgetOpenReader(const CPZIniFile* reader) {
    g_openReaders.erase(std::remove(g_openReaders.begin(), g_openReaders.end(), reader),
                        g_openReaders.end());
}

bool GivenNameAllowed(const char* name) {
    const char* fault = tfp_given_name_fault(name);
    if (!fault)
        return true;
    // The innermost reader whose current key holds the name gave it.
    for (auto r = g_openReaders.rbegin(); r != g_openReaders.rend(); ++r) {
        // A reader whose last line had no key still holds an older value, so it is passed over.
        const CPZIniFile& ini = **r;
        if (ini.lineKind == CPZIniFile::KIND_NONE || strcmp(ini.value, name) != 0)
            continue;
        RefuseKeyName(ini, name, fault);
        return false;
    }
    return true; // the game's own path; a climbing one the porting layer refuses
}

bool KeyNameAllowed(const CPZIniFile& ini) {
    const char* fault = tfp_given_name_fault(ini.value);
    if (!fault)
        return true;
    RefuseKeyName(ini, ini.value, fault);
    return false;
}

bool NamedFileAllowed(const char* origin, const char* name) {
    const char* fault = tfp_given_name_fault(name);
    if (!fault)
        return true;
    LogError("%s: File name '%s' refused: %s", origin, name ? name : "", fault);
    return false;
}
