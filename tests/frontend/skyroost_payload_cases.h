// Received user-message payloads of the online score protocol with what they
// decode to (type 0: no event). The unit tests check them; the fuzzer's seed
// corpus is written from them.
#pragma once

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

// Packs 32-bit words into received payloads and tables them beside the fields that decoding should
// give. Each word goes out high byte first and the tail follows unchanged, so a row reads as type,
// further words, then text or raw data. Rows that should yield no event expect type 0 with the
// other result fields zero or empty.
inline std::string PayloadBytes(std::initializer_list<uint32_t> words,
                                const std::string& tail = "") {
    std::string out;
    for (uint32_t w : words) {
        // Each cast keeps the low eight bits of its shift: 1999 (0x7cf) becomes 00 00 07 cf.
        out += static_cast<char>(w >> 24);
        out += static_cast<char>(w >> 16);
        out += static_cast<char>(w >> 8);
        out += static_cast<char>(w);
    }
    return out + tail;
}

// Rows fill this aggregate by position, so reordering fields means reordering every row.
struct SkyroostPayloadCase {
    const char* name;
    std::string bytes;
    uint32_t type; // 0: no event
    // Signed, so the word 0xffffffff is expected back as -1.
    int32_t id;
    // For types 3 and 7 the third word is this text's length: 5 splits "Score1234.500" into
    // "Score" and 1234.5.
    std::string text;
    // Text that is no number, and nan, give 0. Type 7 reads at most 30 characters, so a 1 with 35
    // zeros gives 1e29; type 3 reads them all and gives 1e35.
    double number;
    int32_t rank;
    int32_t port;
    std::string data;
};

// The huge lengths catch bounds checks done in 32 bits: 12 + 0xffffffff wraps to 11, which would
// pass as inside a 13-byte payload, and 0x80000000 turns negative as a signed int.
inline const std::vector<SkyroostPayloadCase> kSkyroostPayloadCases = {
    {"score", PayloadBytes({3, 0, 5}, "Score1234.500"), 3, 0, "Score", 1234.5, 0, 0, ""},
    {"score that is no number", PayloadBytes({3, 7, 1}, "Tabc"), 3, 7, "T", 0.0, 0, 0, ""},
    {"score of an empty table", PayloadBytes({3, 1, 0}, "-5"), 3, 1, "", -5.0, 0, 0, ""},
    {"score without score text", PayloadBytes({3, 1, 5}, "Score"), 3, 1, "Score", 0.0, 0, 0, ""},
    {"score nan", PayloadBytes({3, 1, 1}, "Snan"), 3, 1, "S", 0.0, 0, 0, ""},
    {"score not cut at 30 characters", PayloadBytes({3, 1, 1}, "S1" + std::string(35, '0')), 3, 1,
     "S", 1e35, 0, 0, ""},
    {"rank", PayloadBytes({4, 0, 42}, "Score"), 4, 0, "Score", 0.0, 42, 0, ""},
    {"rank of an empty table", PayloadBytes({4, 2, 1}), 4, 2, "", 0.0, 1, 0, ""},
    {"traversal address", PayloadBytes({5, 1999}, "127.0.0.1"), 5, 0, "127.0.0.1", 0.0, 0, 1999,
     ""},
    {"id 6", PayloadBytes({6, 9}), 6, 9, "", 0.0, 0, 0, ""},
    {"id 8", PayloadBytes({8, 9}, "extra"), 8, 9, "", 0.0, 0, 0, ""},
    {"id 11", PayloadBytes({11, 0xffffffff}), 11, -1, "", 0.0, 0, 0, ""},
    {"id 14", PayloadBytes({14, 1}), 14, 1, "", 0.0, 0, 0, ""},
    {"value", PayloadBytes({7, 3, 5}, "speed12.5"), 7, 3, "speed", 12.5, 0, 0, ""},
    {"value cut at 30 characters", PayloadBytes({7, 3, 1}, "v1" + std::string(35, '0')), 7, 3, "v",
     1e29, 0, 0, ""},
    {"data", PayloadBytes({10, 4}, std::string("\0\xff", 2)), 10, 4, "", 0.0, 0, 0,
     std::string("\0\xff", 2)},
    {"tagged data", PayloadBytes({13, 4}, "xyz"), 13, 4, "", 0.0, 0, 0, "xyz"},
    {"empty", "", 0, 0, "", 0, 0, 0, ""},
    {"three bytes", std::string("\0\0\0", 3), 0, 0, "", 0, 0, 0, ""},
    {"type 0", PayloadBytes({0, 0}), 0, 0, "", 0, 0, 0, ""},
    {"type 1 is only sent", PayloadBytes({1, 5}, "Score1.000"), 0, 0, "", 0, 0, 0, ""},
    {"type 2", PayloadBytes({2, 0}), 0, 0, "", 0, 0, 0, ""},
    {"type 9", PayloadBytes({9, 0}), 0, 0, "", 0, 0, 0, ""},
    {"type 12", PayloadBytes({12, 0, 0}), 0, 0, "", 0, 0, 0, ""},
    {"type 15", PayloadBytes({15, 0}), 0, 0, "", 0, 0, 0, ""},
    {"score without a length", PayloadBytes({3, 0}), 0, 0, "", 0, 0, 0, ""},
    {"score length past the end", PayloadBytes({3, 0, 6}, "Score"), 0, 0, "", 0, 0, 0, ""},
    {"score huge length", PayloadBytes({3, 0, 0xffffffff}, "S"), 0, 0, "", 0, 0, 0, ""},
    {"score length 2^31", PayloadBytes({3, 0, 0x80000000}, "S1"), 0, 0, "", 0, 0, 0, ""},
    {"rank without a rank", PayloadBytes({4, 0}), 0, 0, "", 0, 0, 0, ""},
    {"address without a port", PayloadBytes({5}), 0, 0, "", 0, 0, 0, ""},
    {"id 6 cut short", PayloadBytes({6}, "\0\0\0"), 0, 0, "", 0, 0, 0, ""},
    {"value length past the end", PayloadBytes({7, 1, 10}, "abc"), 0, 0, "", 0, 0, 0, ""},
    {"value huge length", PayloadBytes({7, 1, 0xfffffff0}), 0, 0, "", 0, 0, 0, ""},
    {"data without an id", PayloadBytes({10}), 0, 0, "", 0, 0, 0, ""},
};
