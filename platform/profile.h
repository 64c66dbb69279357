// Settings files ("game.cfg", "Editor.ini") behind the names of the Windows
// profile calls: one flat set of "key value" lines, sections ignored, the
// last line of a key wins. Also the small text and path shims used everywhere.
#pragma once

#include <stddef.h>

// Files above this size are not loaded (one error line the first time).
constexpr long PROFILE_MAX_FILE_SIZE = 10485760;

int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                            int size, const char* file);
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);
// Replaces every line of the key, or appends one; never creates the file,
// and never writes one longer than the reader takes (one error line, the old
// file kept).
int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* file);
// 1 when the file is in the one-file cache (loaded now or before), else 0.
int ProfileCacheLoad(const char* path);
void ProfileCacheFree();

// Copies at most size - 1 characters and terminates; the count copied.
int lstrcpyn(char* dst, const char* src, int size);
// Formats at most size - 2 characters and always terminates inside buf;
// returns the length of the whole text.
int _snprintf(char* buf, int size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Gives every key an empty name; returns buf.
char* GetKeyNameText(int key, char* buf, int size);
// Always ".".
int GetCurrentDirectory(int size, char* buf);
// Turns every '\\' into '/' in place.
void ConvertPathSeparators(char* text);
int IsRegularFile(const char* path);
