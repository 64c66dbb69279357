// CPZIniFile: reader of every definition, settings and save file. It turns a
// text file into classified lines (key = value, key.N = value, [Kind = NAME]
// record headers, <sub = N> sub-records) one at a time; loaders dispatch on
// the fields and report bad entries through Error / FileError.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include <initializer_list>

#include "engine/log.h"

class CPZIList;
class CPZIniFile;

// Ranges of the numbers read from data files. Each loader limits a value to
// the range of its key family as it reads it, so that the arithmetic that
// uses it later (sums of positions, hit points less powers, factors) cannot
// wrap: hit points, powers and scores lie within +-kIniAmountLimit (a
// difference of two stays inside int), positions, offsets, rectangle edges,
// spans and frame offsets in pixels or frames within +-kIniSpanLimit, loop
// counts within 0..kIniLoopLimit (the endless count).
constexpr int kIniAmountLimit = 1000000000;
constexpr int kIniSpanLimit = 1 << 20;
constexpr int kIniLoopLimit = 999999999;

// v limited to lo..hi.
int IniClamp(long long v, int lo, int hi);
// v times factor, cut toward zero and limited to -limit..limit (NaN gives 0).
int IniScale(double v, double factor, int limit);

// One key of a record of type T (a definition, or a loader's state for the
// keys of a whole file): its value stored in field, held to lo..hi, and/or
// handed to read with the row's range (lists, look-ups, factors). read
// returns 0, or PZ_FAIL after its line error.
template <class T> struct KeyRow {
    const char* key;
    int T::*field;
    int lo, hi;
    int (*read)(CPZIniFile& ini, T& record, int lo, int hi);
};

class CPZIniFile {
public:
    enum LineKind { KIND_NONE = 0, KIND_KEY = 1, KIND_RECORD = 2, KIND_SUBRECORD = 3 };

    CPZIniFile();
    ~CPZIniFile();

    CPZIniFile(const CPZIniFile&) = delete;
    CPZIniFile& operator=(const CPZIniFile&) = delete;

    // Opens path for reading (archive first, then disk). 0, or PZ_FAIL after
    // an error line (already open, cannot open).
    int Open(const char* path, const char* callerName);
    // Reads and classifies one line: the new line number, 0 at the end of the
    // file, -1 on an over-long scrambled line. An over-long plain line (more
    // than 255 characters) or one holding a NUL byte is a line error ("Line
    // length overflow", "Unreadable byte (NUL) in line"), counted in
    // badLines; it is skipped whole and reads as a line without a key.
    int ReadLine(bool scrambled = false);
    // Reads lines until one has a key: its line number, 0 at the end, -1 on
    // a line error (over-long with an '=', NUL byte), which the reader has
    // logged. An over-long plain line without '=' (a comment, a blank line)
    // is passed over as pieces of 255 characters, each counted as a line.
    int ReadKey(bool scrambled = false);
    // The one key-line loop of the definition loaders: hands every line with
    // a key (key, record and sub-record lines) of the open file to take()
    // until the end of the file, then checks the last line (CheckLastLine).
    // 0; PZ_FAIL at a line error, at a last line that shows its cut, or when
    // take() returns a negative value (its cause logged with the file and
    // line).
    template <class Take> int ReadKeys(Take take) {
        for (;;) {
            const int read = ReadKey();
            if (read == 0)
                return CheckLastLine();
            if (read < 0 || take() < 0)
                return PZ_FAIL;
        }
    }
    // Opens path, then ReadKeys(take); PZ_FAIL when the file does not open.
    template <class Take> int ReadKeys(const char* filePath, const char* caller, Take take) {
        if (Open(filePath, caller) != 0)
            return PZ_FAIL;
        return ReadKeys(take);
    }

    // Applies the row whose key is the current key (no regard to case): 1
    // when a row took the line, 0 when none is its, PZ_FAIL when its reader
    // failed. rowKey is the row's key while it applies.
    template <class T, size_t N> int ApplyKeyRows(const KeyRow<T> (&rows)[N], T& record) {
        for (const KeyRow<T>& row : rows) {
            if (!IsKey(row.key))
                continue;
            rowKey = row.key;
            if (row.field)
                record.*row.field = LimitedValue(row.lo, row.hi);
            if (row.read && row.read(*this, record, row.lo, row.hi) < 0)
                return PZ_FAIL;
            return 1;
        }
        return 0;
    }
    // Whether the current key is name, without regard to case.
    bool IsKey(const char* name) const;
    // The value as a base-10 number (leading digits, else 0) held to lo..hi
    // with Limit's line.
    int LimitedValue(int lo, int hi);
    // The value as a list of count numbers (any count for 0), each held to
    // lo..hi: the count, or -2 after the line error of a wrong count.
    int LimitedList(CPZIList* list, int count, int lo, int hi);
    // Exactly as many numbers as there are targets, each held to lo..hi,
    // stored in turn (times scale for the float form): 0, or PZ_FAIL after
    // the count's line error.
    int ReadNumbers(int lo, int hi, std::initializer_list<int*> into);
    int ReadNumbers(int lo, int hi, float scale, std::initializer_list<float*> into);

    // 1 and out = the value as a base-10 integer when the key is name (no
    // regard to case); 0 for another key; PZ_FAIL for a null name.
    int GetInt(const char* name, int* out);
    // The value when the key is name, else null.
    const char* GetString(const char* name);
    // Refills list from the value when the key is name: the count, or -2 after
    // a line error when expected > 0 and the count differs; 0 for another key;
    // -1 for a null name.
    int GetIntList(const char* name, CPZIList* list, int expected);

    // v limited to lo..hi for the current key; a value outside is one
    // information line naming the key, the range, the line and the file.
    int Limit(long long v, int lo, int hi);
    // Limit for every value of list, one line for the key when any lies outside.
    void LimitList(CPZIList* list, int lo, int hi);
    // 1 and out = the value (base 10, leading digits, else 0) limited to
    // lo..hi when the key is name; 0 for another key.
    int GetIntInRange(const char* name, int* out, int lo, int hi);

    // "%s: %s at line %i in file '%s'" (caller, message, line, path).
    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "%s: %s in file '%s'" (caller, message, path).
    void FileError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Reads one plain line into line: the new line number, 0 at the end. An
    // over-long line or one holding a NUL byte is a line error and leaves
    // line empty; with keyLines an over-long line without '=' is no error
    // (line left empty, counted as its pieces of 255 characters).
    int ReadPlainLine(bool keyLines = false);

    char value[256];
    char key[256];
    char callerName[32];
    char path[1024];
    int lineNumber;
    char keySuffix[256];
    char line[256];
    int keyIndex;
    int lineKind;
    int badLines;    // lines the reader could not take since Open
    bool lineEnded;  // the last plain line read ended with its line end
    bool headerOpen; // the current line is a header without its closing bracket
    // The file's format has no line end after its last line (the map data,
    // "Data.ini"): its reader sets it after Open, and a last line without
    // one is no news.
    bool noFinalLineEnd;
    const char* rowKey; // the key as the applying row spells it (ApplyKeyRows)
    FILE* file;

private:
    // At the end of the file, for a last line without its line end (as text
    // editors save it): PZ_FAIL after the line error "File cut off inside the
    // line" when the line shows the cut (a record or sub-record header
    // without its closing bracket); otherwise the line was read whole, one
    // information line says "no line end at the end of the file" with its
    // line and file (nothing for a format without a final line end), and the
    // result is 0 (as for a last line with its line end).
    int CheckLastLine();
    // ReadLine; keyLines as for ReadPlainLine.
    int ReadClassifiedLine(bool scrambled, bool keyLines);
};
