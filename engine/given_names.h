// File names that definition files, settings and console commands give are
// relative names inside the data and user directories. An open CPZIniFile
// is noted here, so that a name one of its keys gave is refused by that key,
// line and file; the game's own paths (the user directory's saves and log,
// absolute) are given by no key and are not refused.
#pragma once

class CPZIniFile;

// CPZIniFile notes itself while it has a file open.
void NoteOpenReader(const CPZIniFile* reader);
void ForgetOpenReader(const CPZIniFile* reader);

// True when name may be opened. False after one error line for a name that
// is the value of an open reader's current key and is absolute or climbs
// out (the line names the key, the line and the file).
bool GivenNameAllowed(const char* name);
// For a key whose value names a file (or the start of its name) that is
// opened later, when no line names it any more: checked where the key is
// read. True, or false after the same error line.
bool KeyNameAllowed(const CPZIniFile& ini);
// For a name that a setting or command gave: true, or false after the error
// line "<origin>: File name '<name>' refused: <why>".
bool NamedFileAllowed(const char* origin, const char* name);
