// Byte layouts of the online score protocol's user messages: every integer a
// 32-bit big-endian value, texts without a terminator (their length from a
// length field or the end of the message), scores as "%.3f" text in the C
// locale. Pure functions: the client's senders and translators use them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// Received value texts (user message 7) are cut to this many characters.
constexpr size_t kSkyroostValueChars = 30;

std::string SkyroostFormatScore(double score);
// A decimal number from n bytes (C locale); no number, or not a finite one, reads 0.0.
double SkyroostParseNumber(const char* text, size_t n);

// Types 1, 2, 6: type, table length, table, score text.
std::string SkyroostScoreMessage(uint32_t type, const char* table, double score);
// Types 3, 4: type, id, table to the end.
std::string SkyroostTableRequest(uint32_t type, uint32_t id, const char* table);
// Types 7, 13: type, id, text length (0 for no text), text.
std::string SkyroostTextMessage(uint32_t type, uint32_t id, const char* text);
// Type 8: type, name length, name, value length, value; empty when the value is empty.
std::string SkyroostPairMessage(const char* name, const char* value);
// Type 9: type, data.
std::string SkyroostDataMessage(const void* data, size_t size);
// Type 10: type, value.
std::string SkyroostValueMessage(uint32_t value);
// Type 12: type, id, text length (0 for no text), text, data.
std::string SkyroostTaggedDataMessage(uint32_t id, const void* data, size_t size, const char* text);

// A received user message, decoded; the fields its type carries are set.
struct SkyroostPayload {
    uint32_t type = 0;
    int32_t id = 0;
    std::string text;  // table (3, 4), value name (7), address (5)
    double number = 0; // score (3), value (7)
    int32_t rank = 0;  // 4
    int32_t port = 0;  // 5
    std::string data;  // 10, 13
};

// False (no event) for a payload shorter than its type's fields, a length
// past the end, or a type that is not received: 3 id, table length, table,
// score text; 4 id, rank, table; 5 port, address; 6, 8, 11, 14 id; 7 id,
// name length, name, value text (its first 30 characters); 10, 13 id, data.
bool SkyroostParsePayload(const void* payload, size_t size, SkyroostPayload& out);
