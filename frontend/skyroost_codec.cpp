/*
 * Builds and reads the binary messages of the score client: 32-bit fields, high byte first,
 * followed by text or raw data. Scores travel as decimal text in the C locale. The message
 * builders share PutU32, and SkyroostParsePayload is the reading side, with GetU32 and
 * SkyroostParseNumber.
 */
#include "frontend/skyroost_codec.h"

#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Made once and kept for the whole run, so scores use a decimal point whatever locale the game has
// set.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

void PutU32(std::string& out, uint32_t v) {
    char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                 static_cast<char>(v)};
    out.append(b, 4);
}

uint32_t GetU32(const unsigned char* p) {
    // Widened to uint32_t before the shift, since a byte of 128 or more shifted by 24 would not
    // fit an int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::string Text(const char* s) {
    return s ? s : "";
}

} // namespace

std::string SkyroostFormatScore(double score) {
    char buf[512];
    // uselocale acts on the calling thread alone, and its old locale is put back below. 1234.5
    // gives "1234.500"; 512 bytes hold even the largest double, which has 309 digits before the
    // point.
    locale_t old = uselocale(CLocale());
    snprintf(buf, sizeof buf, "%.3f", score);
    uselocale(old);
    return buf;
}

double SkyroostParseNumber(const char* text, size_t n) {
    // The copy adds the terminator that strtod_l needs and keeps it within n bytes. Text that is
    // no number gives 0, and so does "1e999", which overflows to infinity.
    std::string copy(text ? text : "", text ? n : 0);
    double v = strtod_l(copy.c_str(), nullptr, CLocale());
    return isfinite(v) ? v : 0.0;
}

std::string SkyroostScoreMessage(uint32_t type, const char* table, double score) {
    std::string t = Text(table), out;
    PutU32(out, type);
    PutU32(out, static_cast<uint32_t>(t.size()));
    return out + t + SkyroostFormatScore(score);
}

std::string SkyroostTableRequest(uint32_t type, uint32_t id, const char* table) {
    std::string out;
    PutU32(out, type);
    PutU32(out, id);
    return out + Text(table);
}

std::string SkyroostTextMessage(uint32_t type, uint32_t id, const char* text) {
    std::string t = Text(text), out;
    PutU32(out, type);
    PutU32(out, id);
    PutU32(out, static_cast<uint32_t>(t.size()));
    return out + t;
}

std::string SkyroostPairMessage(const char* name, const char* value) {
    std::string n = Text(name), v = Text(value), out;
    // An empty value yields an empty string, not a message.
    if (v.empty())
        return out;
    PutU32(out, 8);
    PutU32(out, static_cast<uint32_t>(n.size()));
    out += n;
    PutU32(out, static_cast<uint32_t>(v.size()));
    return out + v;
}

std::string SkyroostDataMessage(const void* data, size_t size) {
    std::string out;
    PutU32(out, 9);
    if (data && size)
        out.append(static_cast<const char*>(data), size);
    return out;
}

std::string SkyroostValueMessage(uint32_t value) {
    std::string out;
    PutU32(out, 10);
    PutU32(out, value);
    return out;
}

std::string SkyroostTaggedDataMessage(uint32_t id, const void* data, size_t size,
                                      const char* text) {
    // The length in front of the text shows where the data begins.
    std::string out = SkyroostTextMessage(12, id, text);
    if (data && size)
        out.append(static_cast<const char*>(data), size);
    return out;
}

// Fills a local payload and moves it to out at the end, so a refused message leaves out unchanged.
bool SkyroostParsePayload(const void* payload, size_t size, SkyroostPayload& out) {
    const unsigned char* p = static_cast<const unsigned char*>(payload);
    if (!p || size < 4)
        return false;
    const char* c = reinterpret_cast<const char*>(p);
    SkyroostPayload r;
    r.type = GetU32(p);
    auto need = [&](size_t n) { return size >= n; };
    switch (r.type) {
    case 3:
    case 7: {
        if (!need(12))
            return false;
        r.id = static_cast<int32_t>(GetU32(p + 4));
        uint32_t n = GetU32(p + 8);
        // Compared by subtraction, which cannot wrap since size is at least 12. With size 20, a
        // text length of 3 leaves 5 bytes for the number, and a length of 9 is refused.
        if (n > size - 12)
            return false;
        r.text.assign(c + 12, n);
        size_t v = size - 12 - n;
        if (r.type == 7 && v > kSkyroostValueChars)
            v = kSkyroostValueChars; // a user message's value text is cut
        r.number = SkyroostParseNumber(c + 12 + n, v);
        break;
    }
    case 4:
        if (!need(12))
            return false;
        r.id = static_cast<int32_t>(GetU32(p + 4));
        r.rank = static_cast<int32_t>(GetU32(p + 8));
        r.text.assign(c + 12, size - 12);
        break;
    case 5:
        if (!need(8))
            return false;
        r.port = static_cast<int32_t>(GetU32(p + 4));
        r.text.assign(c + 8, size - 8);
        break;
    case 6:
    case 8:
    case 11:
    case 14:
        if (!need(8))
            return false;
        r.id = static_cast<int32_t>(GetU32(p + 4));
        break;
    case 10:
    case 13:
        if (!need(8))
            return false;
        r.id = static_cast<int32_t>(GetU32(p + 4));
        r.data.assign(c + 8, size - 8);
        break;
    default:
        return false;
    }
    out = std::move(r);
    return true;
}
