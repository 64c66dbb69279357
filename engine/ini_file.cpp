/*
 * Reads a file byte by byte through pkio and splits each line into key, suffix, index and value,
 * held in the reader's own buffers until a later key line replaces them. ReadKey loops over
 * ReadClassifiedLine, which gets its text from ReadPlainLine or from its own scrambled branch. The
 * getters and number readers work on the current key and value, so a key line must have been read
 * first. One reader serves one file, since only the destructor closes it.
 */
#include "engine/ini_file.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "engine/given_names.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/text_utils.h"
#include "platform/pkio.h"

namespace {

// Base-10 reading with the usual "leading digits, else 0" rule, kept in int range.
int ToInt(const char* text) {
    errno = 0;
    long v = strtol(text, nullptr, 10);
    // Matters where long is wider than int: "9999999999" becomes INT_MAX instead of being cut by
    // the cast.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Copies at most size - 1 characters of src and terminates.
void CopyCut(char* dst, size_t size, const char* src) {
    // size must be at least 1, or size - 1 wraps. A null src gives an empty string.
    size_t n = src ? strnlen(src, size - 1) : 0;
    memcpy(dst, src ? src : "", n);
    dst[n] = '\0';
}

} // namespace

int IniClamp(long long v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : static_cast<int>(v);
}

int IniScale(double v, double factor, int limit) {
    const double scaled = v * factor;
    // Only NaN differs from itself. It is sorted out first because it would pass both limit tests
    // and reach the cast, which is undefined for it. In range, -3 times 0.5 gives -1.
    if (!(scaled == scaled))
        return 0;
    if (scaled >= limit)
        return limit;
    if (scaled <= -limit)
        return -limit;
    return static_cast<int>(scaled);
}

CPZIniFile::CPZIniFile()
    : lineNumber(0), keyIndex(-1), lineKind(KIND_NONE), badLines(0), lineEnded(true),
      headerOpen(false), noFinalLineEnd(false), rowKey(""), file(nullptr) {
    value[0] = '\0';
    key[0] = '\0';
    path[0] = '\0';
    keySuffix[0] = '\0';
    line[0] = '\0';
    CopyCut(callerName, sizeof callerName, "CPZIniFile (unknown)");
}

CPZIniFile::~CPZIniFile() {
    // The list of open readers holds this pointer, which would dangle after destruction.
    ForgetOpenReader(this);
    if (file)
        pkio_fclose(file);
}

int CPZIniFile::Open(const char* filePath, const char* caller) {
    lineKind = KIND_NONE;
    // At most 30 characters of the caller's name are kept.
    CopyCut(callerName, 31, caller);
    if (file) {
        LogError("%s: CPZIniFile is already opened", callerName);
        return PZ_FAIL;
    }
    // Checked before this reader is noted, so a bad name is blamed on the key of the file already
    // being read, not on the file about to be opened.
    if (filePath && !GivenNameAllowed(filePath))
        return PZ_FAIL;
    FILE* f = filePath ? pkio_fopen(filePath, "r") : nullptr;
    if (!f) {
        LogError("%s: Unable to open file '%s'", callerName, filePath ? filePath : "");
        return PZ_FAIL;
    }
    file = f;
    NoteOpenReader(this);
    CopyCut(path, sizeof path, filePath);
    lineNumber = 0;
    badLines = 0;
    lineEnded = true;
    headerOpen = false;
    return 0;
}

int CPZIniFile::ReadLine(bool scrambled) {
    return ReadClassifiedLine(scrambled, false);
}

int CPZIniFile::ReadClassifiedLine(bool scrambled, bool keyLines) {
    keySuffix[0] = '\0';
    lineKind = KIND_NONE;
    if (!file) {
        line[0] = '\0';
        return 0;
    }

    if (!scrambled) {
        // A bad plain line still returns its positive line number here; badLines is what tells it
        // from a good one.
        const int result = ReadPlainLine(keyLines);
        if (result <= 0)
            return result;
        headerOpen = false;
        if (line[0] == '\0')
            return lineNumber; // an over-long or unreadable line: logged, no key
    } else {
        char raw[256];
        size_t n = 0;
        for (;;) {
            unsigned char c;
            if (pkio_fread(&c, 1, 1, file) != 1)
                return 0;
            if (c == '\n' || c == SCRAMBLE_MARKER)
                break;
            // One byte is kept for the terminator, so 255 characters fit and the 256th is the
            // error.
            if (n == sizeof raw - 1) {
                // Name the over-long line itself, not the one before it.
                ++lineNumber;
                ++badLines;
                Error("Line length overflow");
                return -1;
            }
            raw[n++] = static_cast<char>(c);
        }
        raw[n] = '\0';
        ScrambleLine(raw, line, true);
        ++lineNumber;
        headerOpen = false;
    }

    const char* equals = strchr(line, '=');
    // key and value still hold the previous key line's text here; lineKind, left at KIND_NONE,
    // shows that they do not belong to this line.
    if (!equals)
        return lineNumber;

    size_t keyLength = static_cast<size_t>(equals - line);
    // Cannot overflow: line holds at most 255 characters and key has 256 bytes.
    memcpy(key, line, keyLength);
    key[keyLength] = '\0';
    TrimString(key, key);

    char* dot = strchr(key, '.');
    if (dot) {
        *dot = '\0';
        // "frame.2" becomes key "frame", keyIndex 2 and keySuffix "2". A suffix without digits
        // gives index 0, while a key without a dot gives -1.
        keyIndex = ToInt(dot + 1);
        TrimString(dot + 1, keySuffix);
    } else {
        keyIndex = -1;
    }

    CopyCut(value, sizeof value, equals + 1);
    TrimString(value, value);

    if (key[0] == '[' || key[0] == '<') {
        char closing = key[0] == '[' ? ']' : '>';
        lineKind = key[0] == '[' ? KIND_RECORD : KIND_SUBRECORD;
        // The key loses its opening bracket and the value its closing one: "[Ship = FOX]" ends as
        // key "Ship" and value "FOX". The length strlen(key) takes the terminator along.
        memmove(key, key + 1, strlen(key));
        size_t n = strlen(value);
        // A missing bracket is only noted here, and the record is still handed out. CheckLastLine
        // turns it into an error if the file also ends without a newline.
        headerOpen = n == 0 || value[n - 1] != closing;
        if (!headerOpen)
            value[n - 1] = '\0';
        TrimString(value, value);
    } else {
        lineKind = KIND_KEY;
    }
    return lineNumber;
}

int CPZIniFile::ReadPlainLine(bool keyLines) {
    // The physical line up to its newline; only what fits is kept.
    char kept[sizeof line];
    size_t length = 0, stored = 0;
    bool any = false, ended = false, nul = false, equals = false;
    unsigned char c;
    while (pkio_fread(&c, 1, 1, file) == 1) {
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        nul = nul || c == '\0';
        equals = equals || c == '=';
        // Storing stops when kept is full but reading goes on to the newline, so the next call
        // starts on a fresh line. kept has 256 bytes, which lets a line of 255 characters plus a
        // carriage return be recognised as fitting.
        if (stored < sizeof kept)
            kept[stored++] = static_cast<char>(c);
        ++length;
    }
    if (!any) {
        line[0] = '\0';
        return 0;
    }
    ++lineNumber;
    lineEnded = ended;
    // A carriage return before the newline is no character of the line.
    const size_t content =
        length > 0 && stored == length && kept[length - 1] == '\r' ? length - 1 : length;
    const size_t pieceSize = sizeof line - 1;
    // The line was already counted once, so only its further pieces are added. With a newline, 600
    // characters add 2 (pieces of 255, 255 and 90), and 510 also add 2, as the newline forms a
    // third piece. Without a newline, 510 add 1.
    if (content > pieceSize && keyLines && !equals && !nul) {
        // No piece of it can hold a key: it reads as that many lines without one.
        lineNumber += static_cast<int>(length / pieceSize) - (length % pieceSize || ended ? 0 : 1);
        line[0] = '\0';
        return lineNumber;
    }
    if (content > pieceSize || nul) {
        ++badLines;
        line[0] = '\0';
        Error(nul ? "Unreadable byte (NUL) in line" : "Line length overflow");
        return lineNumber;
    }
    size_t n = stored < sizeof line - 1 ? stored : sizeof line - 1;
    memcpy(line, kept, n);
    // The newline is put back when there is room, so a blank line reads as "\n" and not as the
    // empty string that marks a skipped line. A line of 255 characters goes without it.
    if (ended && n < sizeof line - 1)
        line[n++] = '\n';
    line[n] = '\0';
    return lineNumber;
}

int CPZIniFile::ReadKey(bool scrambled) {
    for (;;) {
        // The return value alone does not show a bad plain line, so a change in the count does.
        const int bad = badLines;
        const int result = ReadClassifiedLine(scrambled, true);
        if (badLines != bad)
            return -1;
        if (result <= 0 || lineKind != KIND_NONE)
            return result;
    }
}

int CPZIniFile::CheckLastLine() {
    // Only ReadPlainLine clears lineEnded, so scrambled files pass here.
    if (lineEnded)
        return 0;
    if (headerOpen) {
        Error("File cut off inside the line");
        return PZ_FAIL;
    }
    if (noFinalLineEnd)
        return 0;
    Log("%s: no line end at the end of the file at line %i in file '%s'", callerName, lineNumber,
        path);
    return 0;
}

bool CPZIniFile::IsKey(const char* name) const {
    return name && strcasecmp(key, name) == 0;
}

int CPZIniFile::LimitedValue(int lo, int hi) {
    return Limit(strtoll(value, nullptr, 10), lo, hi);
}

int CPZIniFile::ReadNumbers(int lo, int hi, std::initializer_list<int*> into) {
    CPZIList list;
    // The numbers go through a local list first, so a wrong count leaves all targets untouched. A
    // matching count also keeps the indexing below in bounds.
    if (LimitedList(&list, static_cast<int>(into.size()), lo, hi) < 0)
        return PZ_FAIL;
    int i = 0;
    for (int* n : into)
        *n = list.data[i++];
    return 0;
}

int CPZIniFile::ReadNumbers(int lo, int hi, float scale, std::initializer_list<float*> into) {
    CPZIList list;
    // The limits apply before the scale: with 0..100 and scale 0.5, "150" is held to 100 and
    // stored as 50.
    if (LimitedList(&list, static_cast<int>(into.size()), lo, hi) < 0)
        return PZ_FAIL;
    int i = 0;
    for (float* f : into)
        *f = list.data[i++] * scale;
    return 0;
}

int CPZIniFile::LimitedList(CPZIList* list, int count, int lo, int hi) {
    // Passing the current key as the name makes the comparison in GetIntList match, so the value
    // is parsed whatever the key is.
    const int found = GetIntList(key, list, count);
    if (found >= 0)
        LimitList(list, lo, hi);
    return found;
}

int CPZIniFile::GetInt(const char* name, int* out) {
    if (!name)
        return PZ_FAIL;
    if (strcasecmp(key, name) != 0)
        return 0;
    // No limit but int's own, and no log line; GetIntInRange is the form that reports.
    if (out)
        *out = ToInt(value);
    return 1;
}

const char* CPZIniFile::GetString(const char* name) {
    if (!name || strcasecmp(key, name) != 0)
        return nullptr;
    // Points into the reader's own buffer, so the text changes when the next key line is read.
    return value;
}

int CPZIniFile::GetIntList(const char* name, CPZIList* list, int expected) {
    if (!name || !list)
        return -1;
    if (strcasecmp(key, name) != 0)
        return 0;
    // Reached only for a matching key; for another key the caller's list keeps its contents.
    list->Clear();
    int found = list->CreateFromString(value);
    if (found < 0)
        return found;
    if (expected > 0 && found != expected) {
        Error("Wrong param count in key '%s' (%i <> %i)", key, found, expected);
        return -2;
    }
    return found;
}

int CPZIniFile::Limit(long long v, int lo, int hi) {
    if (v >= lo && v <= hi)
        return static_cast<int>(v);
    const int taken = v < lo ? lo : hi;
    Log("%s: Key %s = %lld is out of range (%i - %i), %i is used at line %i in file '%s'",
        callerName, key, v, lo, hi, taken, lineNumber, path);
    return taken;
}

void CPZIniFile::LimitList(CPZIList* list, int lo, int hi) {
    bool logged = false;
    for (int i = 0; list && i < list->count; ++i) {
        int& v = list->data[i];
        if (v >= lo && v <= hi)
            continue;
        // Limit is called for its log line only. With 0..255 the values 5, 300, 400 become 5, 255,
        // 255, and the one line names 300.
        if (!logged) {
            Limit(v, lo, hi);
            logged = true;
        }
        v = v < lo ? lo : hi;
    }
}

int CPZIniFile::GetIntInRange(const char* name, int* out, int lo, int hi) {
    // A null name counts as another key here, unlike in GetInt, which fails.
    if (!name || strcasecmp(key, name) != 0)
        return 0;
    const int v = LimitedValue(lo, hi);
    if (out)
        *out = v;
    return 1;
}

void CPZIniFile::Error(const char* format, ...) {
    // Longer messages are cut to 255 characters; a null format logs an empty one. The line named
    // is the last one counted, so lineNumber must be raised before a line's error is reported.
    char message[256] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    LogError("%s: %s at line %i in file '%s'", callerName, message, lineNumber, path);
}

// For faults of the file as a whole, where the last line read would mislead.
void CPZIniFile::FileError(const char* format, ...) {
    char message[256] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    LogError("%s: %s in file '%s'", callerName, message, path);
}
