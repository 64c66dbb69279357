// The check every writer of level data applies to a file name that comes
// from a level file or a typed command: the file must stay inside the user
// directory that relative write names are joined to.
#pragma once

// False for a null or empty name, an absolute name (leading '/' or '\') and
// a name with a ".." component; true otherwise.
bool IsSafeWriteName(const char* name);
