// Text helpers shared by the whole program: trimming and key/value splitting,
// the free-text section reader, the random-number helpers, a file-exists test
// over the packed data, and the reversible line scrambler of the save files.
#pragma once

#include <stdio.h>

// White space is blank, tab, newline, carriage return, vertical tab, form feed.
// dst must hold strlen(src) + 1 bytes; src and dst may be the same buffer.
void TrimRight(const char* src, char* dst);
void TrimLeft(const char* src, char* dst);
void TrimString(const char* src, char* dst);

// Key before the first separator (a text), trimmed; at most the first 1024
// characters are considered, so out holds 1025 bytes. False when the line is
// empty or has no separator.
bool GetKeyPart(const char* line, char* out, const char* separator);
// True when the key part of line equals name without regard to case.
bool IsKey(const char* line, const char* name, const char* separator);
// out = all after the first character of the first separator, untrimmed
// (out holds strlen(line) + 1 bytes). True when there is one and the rest is not empty.
bool GetValuePart(const char* line, char* out, const char* separator);
// True when text holds part at offset (exact or without regard to case).
bool CompareAt(const char* text, const char* part, int offset, bool caseSensitive);
// Pieces separated by blanks, tabs and newlines.
int CountTokens(const char* text);
// Reads the lines of section "[name_i_j]", "[name_i]" or "[name]" (negative
// i / j leave them out) of a text file into out as one line; true when found.
bool GetSectionString(const char* path, const char* name, int i, int j, char* out, int size);

// rand() * 2^-31: 0 to 1, exactly 1 when the conversion rounds up.
float Rand01();
// hi when lo >= hi; else lo + trunc(Rand01() * (hi - lo)), clamped to lo..hi.
int RandInt(int lo, int hi);
// hi when lo >= hi; else lo + Rand01() * (hi - lo).
float RandFloat(float lo, float hi);

// True when path opens for reading through the packed-file layer.
bool FileExists(const char* path);

// The line scrambler's constants. Bytes of SCRAMBLE_MIN..SCRAMBLE_MAX are
// shifted by 0..SCRAMBLE_LIMIT with wrap-around inside that range, so each of
// them (printable ASCII and the single-byte Cyrillic letters included) survives
// a round trip. Tab, newline, carriage return and the marker lie below the
// range, so no shifted byte can become one of them.
constexpr unsigned char SCRAMBLE_MIN = 0x0E;
constexpr unsigned char SCRAMBLE_MAX = 0xFF;
constexpr unsigned char SCRAMBLE_LIMIT = 7;
constexpr unsigned char SCRAMBLE_MARKER = 0x01;

// Scrambles (or unscrambles) src into dst byte for byte, same length, NUL-ended.
// Bytes outside SCRAMBLE_MIN..SCRAMBLE_MAX become SCRAMBLE_MARKER. Returns true.
bool ScrambleLine(const char* src, char* dst, bool unscramble);
// Writes the scrambled bytes of text to stream as they are; true when all were written.
bool WriteScrambledLine(const char* text, FILE* stream);
