#include "engine/ini_file.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/text_utils.h"
#include "platform/pkio.h"

namespace {

// Base-10 reading with the usual "leading digits, else 0" rule, kept in int range.
int ToInt(const char* text) {
    errno = 0;
    long v = strtol(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Copies at most size - 1 characters of src and terminates.
void CopyCut(char* dst, size_t size, const char* src) {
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
    if (!(scaled == scaled))
        return 0;
    if (scaled >= limit)
        return limit;
    if (scaled <= -limit)
        return -limit;
    return static_cast<int>(scaled);
}

CPZIniFile::CPZIniFile() : lineNumber(0), keyIndex(-1), lineKind(KIND_NONE), file(nullptr) {
    value[0] = '\0';
    key[0] = '\0';
    path[0] = '\0';
    keySuffix[0] = '\0';
    line[0] = '\0';
    CopyCut(callerName, sizeof callerName, "CPZIniFile (unknown)");
}

CPZIniFile::~CPZIniFile() {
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
    FILE* f = filePath ? pkio_fopen(filePath, "r") : nullptr;
    if (!f) {
        LogError("%s: Unable to open file '%s'", callerName, filePath ? filePath : "");
        return PZ_FAIL;
    }
    file = f;
    CopyCut(path, sizeof path, filePath);
    lineNumber = 0;
    return 0;
}

int CPZIniFile::ReadLine(bool scrambled) {
    keySuffix[0] = '\0';
    lineKind = KIND_NONE;
    if (!file) {
        line[0] = '\0';
        return 0;
    }

    if (!scrambled) {
        if (!pkio_fgets(line, sizeof line, file)) {
            line[0] = '\0';
            return 0;
        }
        ++lineNumber;
        if (!LineEnded()) {
            // Nothing of an over-long line is read, its tail included.
            Error("Line length overflow");
            line[0] = '\0';
            return lineNumber;
        }
    } else {
        char raw[256];
        size_t n = 0;
        for (;;) {
            unsigned char c;
            if (pkio_fread(&c, 1, 1, file) != 1)
                return 0;
            if (c == '\n' || c == SCRAMBLE_MARKER)
                break;
            if (n == sizeof raw - 1) {
                // Name the over-long line itself, not the one before it.
                ++lineNumber;
                Error("Line length overflow");
                return -1;
            }
            raw[n++] = static_cast<char>(c);
        }
        raw[n] = '\0';
        ScrambleLine(raw, line, true);
        ++lineNumber;
    }

    const char* equals = strchr(line, '=');
    if (!equals)
        return lineNumber;

    size_t keyLength = static_cast<size_t>(equals - line);
    memcpy(key, line, keyLength);
    key[keyLength] = '\0';
    TrimString(key, key);

    char* dot = strchr(key, '.');
    if (dot) {
        *dot = '\0';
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
        memmove(key, key + 1, strlen(key));
        size_t n = strlen(value);
        if (n > 0 && value[n - 1] == closing)
            value[n - 1] = '\0';
        TrimString(value, value);
    } else {
        lineKind = KIND_KEY;
    }
    return lineNumber;
}

bool CPZIniFile::LineEnded() {
    const size_t n = strlen(line);
    if (n < sizeof line - 1 || line[n - 1] == '\n')
        return true;
    // A full buffer: the line ended when the newline (or the end) comes next.
    unsigned char c = 0;
    if (pkio_fread(&c, 1, 1, file) != 1 || c == '\n')
        return true;
    bool ended = false;
    if (c == '\r')
        ended = pkio_fread(&c, 1, 1, file) != 1 || c == '\n';
    while (c != '\n' && pkio_fread(&c, 1, 1, file) == 1) {
    }
    return ended;
}

int CPZIniFile::ReadKey(bool scrambled) {
    for (;;) {
        int result = ReadLine(scrambled);
        if (result <= 0 || lineKind != KIND_NONE)
            return result;
    }
}

int CPZIniFile::GetInt(const char* name, int* out) {
    if (!name)
        return PZ_FAIL;
    if (strcasecmp(key, name) != 0)
        return 0;
    if (out)
        *out = ToInt(value);
    return 1;
}

const char* CPZIniFile::GetString(const char* name) {
    if (!name || strcasecmp(key, name) != 0)
        return nullptr;
    return value;
}

int CPZIniFile::GetIntList(const char* name, CPZIList* list, int expected) {
    if (!name || !list)
        return -1;
    if (strcasecmp(key, name) != 0)
        return 0;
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

void CPZIniFile::Error(const char* format, ...) {
    char message[256] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    LogError("%s: %s at line %i in file '%s'", callerName, message, lineNumber, path);
}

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
