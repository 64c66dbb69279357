/*
 * Trims and splits text, reads sections, draws random numbers and scrambles lines. The key
 * functions and GetSectionString rest on TrimString, which may work in place. ScrambleLine and
 * WriteScrambledLine both run their bytes through ScrambleByte, with a ScrambleState carried along
 * the text, so bytes must be processed in order from the start. Files are opened, read and written
 * through the pkio calls.
 */
#include "engine/text_utils.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "engine/given_names.h"
#include "engine/log.h"
#include "platform/pkio.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void LowerCase(char* text) {
    // The cast matters where char is signed: tolower is undefined for negative values other than
    // EOF.
    for (; *text; ++text)
        *text = static_cast<char>(tolower(static_cast<unsigned char>(*text)));
}

// Rolling shift of the scrambler, carried from byte to byte.
struct ScrambleState {
    int shift = 0;
    // Has no default, so it must be set before the first byte: true to scramble, false to reverse.
    bool adding;
};

unsigned char ScrambleByte(unsigned char b, ScrambleState& state) {
    // Returns before the shift moves on. The marker is itself out of range, so unscrambling skips
    // it too and both directions stay in step.
    if (b < SCRAMBLE_MIN || b > SCRAMBLE_MAX)
        return SCRAMBLE_MARKER;
    const int span = SCRAMBLE_MAX - SCRAMBLE_MIN + 1;
    int offset = b - SCRAMBLE_MIN;
    offset = state.adding ? offset + state.shift : offset - state.shift;
    // The second remainder brings negative offsets back into range: with span 242, -3 becomes 239.
    offset = ((offset % span) + span) % span;
    // After eight bytes the direction turns. Scrambling a run of A gives A to H, then A, @ and so
    // on downwards.
    if (++state.shift > SCRAMBLE_LIMIT) {
        state.shift = 0;
        state.adding = !state.adding;
    }
    return static_cast<unsigned char>(SCRAMBLE_MIN + offset);
}

} // namespace

void TrimRight(const char* src, char* dst) {
    size_t n = strlen(src);
    if (dst != src)
        memmove(dst, src, n + 1);
    while (n > 0 && IsSpace(dst[n - 1]))
        --n;
    dst[n] = '\0';
}

void TrimLeft(const char* src, char* dst) {
    const char* start = src;
    while (*start && IsSpace(*start))
        ++start;
    // memmove, because the ranges overlap when trimming in place.
    memmove(dst, start, strlen(start) + 1);
}

void TrimString(const char* src, char* dst) {
    // The first call copies into dst, so the second needs only dst. A line of white space ends up
    // empty.
    TrimRight(src, dst);
    TrimLeft(dst, dst);
}

bool GetKeyPart(const char* line, char* out, const char* separator) {
    if (!line || !line[0] || !separator || !separator[0])
        return false;
    char copy[1025];
    // Cut in a copy, because line must stay unchanged. "Speed = 5" with "=" gives "Speed".
    snprintf(copy, sizeof copy, "%s", line);
    char* at = strstr(copy, separator);
    if (!at)
        return false;
    *at = '\0';
    TrimString(copy, out);
    return true;
}

bool IsKey(const char* line, const char* name, const char* separator) {
    char key[1025];
    if (!name || !GetKeyPart(line, key, separator))
        return false;
    return strcasecmp(key, name) == 0;
}

bool GetValuePart(const char* line, char* out, const char* separator) {
    if (!line || !separator || !separator[0]) {
        if (out)
            out[0] = '\0';
        return false;
    }
    // The whole line is stored first, so out holds it when the separator is missing and the result
    // is false.
    memmove(out, line, strlen(line) + 1);
    const char* at = strstr(line, separator);
    if (!at)
        return false;
    const char* rest = at + 1;
    memmove(out, rest, strlen(rest) + 1);
    return out[0] != '\0';
}

bool CompareAt(const char* text, const char* part, int offset, bool caseSensitive) {
    if (!text || !part || offset < 0)
        return false;
    size_t textLength = strlen(text);
    size_t partLength = strlen(part);
    // Keeps text + offset within the string before it is read.
    if (textLength < static_cast<size_t>(offset) + partLength)
        return false;
    if (caseSensitive)
        return strncmp(text + offset, part, partLength) == 0;
    return strncasecmp(text + offset, part, partLength) == 0;
}

int CountTokens(const char* text) {
    if (!text)
        return 0;
    int tokens = 0;
    bool inToken = false;
    for (; *text; ++text) {
        bool separator = *text == ' ' || *text == '\t' || *text == '\n';
        // Counted at the first character, so a run of blanks separates only once.
        if (!separator && !inToken)
            ++tokens;
        inToken = !separator;
    }
    return tokens;
}

bool GetSectionString(const char* path, const char* name, int i, int j, char* out, int size) {
    // Emptied before the other checks, so a failed call leaves an empty string where out has room.
    if (out && size > 0)
        out[0] = '\0';
    if (!out || size < 1 || !name)
        return false;
    if (path && !GivenNameAllowed(path))
        return false;
    FILE* f = pkio_fopen(path, "r");
    if (!f) {
        LogError("GetSectionString: Soubor \"%s\" se nepovedlo otevrit", path ? path : "");
        return false;
    }
    char header[300];
    // j counts only along with i: a negative i drops both. Header and lines are lower-cased, so
    // case does not matter.
    if (i >= 0 && j >= 0)
        snprintf(header, sizeof header, "[%s_%i_%i]", name, i, j);
    else if (i >= 0)
        snprintf(header, sizeof header, "[%s_%i]", name, i);
    else
        snprintf(header, sizeof header, "[%s]", name);
    LowerCase(header);

    char line[256];
    bool found = false;
    while (pkio_fgets(line, sizeof line, f)) {
        TrimString(line, line);
        LowerCase(line);
        if (line[0] == '[' && strcmp(line, header) == 0) {
            found = true;
            break;
        }
    }
    if (!found) {
        pkio_fclose(f);
        return false;
    }

    size_t used = 0;
    while (pkio_fgets(line, sizeof line, f)) {
        TrimString(line, line);
        Log(">%s<", line);
        if (line[0] == '#')
            continue;
        if (line[0] == '[')
            break;
        size_t n = strlen(line);
        // A line that does not fit is left out whole; the lines joined so far are kept and the
        // result is still true.
        if (used + n >= static_cast<size_t>(size) - 1) {
            // The header without its brackets, which the message supplies.
            header[strlen(header) - 1] = '\0';
            LogError("GetSectionString: Section [%s] string in file \"%s\" too long (len > %i)",
                     header + 1, path, size - 1);
            break;
        }
        memcpy(out + used, line, n);
        used += n;
        // Lines are joined by a blank; the one after the last line is removed by the final trim.
        if (used + 1 < static_cast<size_t>(size))
            out[used++] = ' ';
        out[used] = '\0';
    }
    TrimString(out, out);
    pkio_fclose(f);
    return true;
}

float Rand01() {
    return static_cast<float>(rand()) * 4.656612873077392578125e-10f;
}

int RandInt(int lo, int hi) {
    if (lo >= hi)
        return hi;
    // Widened first, since a range such as -2000000000 to 2000000000 has a distance beyond int.
    // The product is cut toward zero: RandInt(0, 10) with Rand01 at 0.55 gives 5.
    float product = Rand01() * static_cast<float>(static_cast<long long>(hi) - lo);
    long long value = lo + static_cast<long long>(product);
    if (value < lo)
        value = lo;
    if (value > hi)
        value = hi;
    return static_cast<int>(value);
}

float RandFloat(float lo, float hi) {
    // Written as a negation so that a NaN bound also returns hi. Equal bounds return without using
    // up a random number.
    if (!(lo < hi))
        return hi;
    return lo + Rand01() * (hi - lo);
}

bool FileExists(const char* path) {
    if (!path)
        return false;
    FILE* f = pkio_fopen(path, "r");
    if (!f)
        return false;
    pkio_fclose(f);
    return true;
}

bool ScrambleLine(const char* src, char* dst, bool unscramble) {
    ScrambleState state;
    state.adding = !unscramble;
    size_t i = 0;
    for (; src[i]; ++i)
        dst[i] = static_cast<char>(ScrambleByte(static_cast<unsigned char>(src[i]), state));
    dst[i] = '\0';
    return true;
}

bool WriteScrambledLine(const char* text, FILE* stream) {
    if (!text || !stream)
        return false;
    // Kept outside the chunks, so a chunk boundary does not restart the shift and the bytes match
    // those of ScrambleLine.
    ScrambleState state;
    state.adding = true;
    char chunk[256];
    size_t filled = 0;
    for (const char* p = text; *p; ++p) {
        chunk[filled++] = static_cast<char>(ScrambleByte(static_cast<unsigned char>(*p), state));
        if (filled == sizeof chunk) {
            if (pkio_fwrite(chunk, 1, filled, stream) != filled)
                return false;
            filled = 0;
        }
    }
    // Writes the remainder without a newline or NUL; empty text writes nothing and succeeds.
    return filled == 0 || pkio_fwrite(chunk, 1, filled, stream) == filled;
}
