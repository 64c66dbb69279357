/*
 * Builds the money text in two passes, plain digits first and then a copy with dots.
 */
#include "game/level/money_format.h"

#include <stdio.h>
#include <string.h>

void FormatMoney(int value, char* output, size_t size, const char* prefix) {
    if (!output || size == 0)
        return;
    char digits[16];
    // The magnitude as unsigned, so that INT_MIN has one too.
    const unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    snprintf(digits, sizeof digits, "%u", magnitude);
    char grouped[32];
    size_t n = 0;
    if (value < 0)
        grouped[n++] = '-';
    const size_t count = strlen(digits);
    for (size_t i = 0; i < count; ++i) {
        // A dot goes in where the digits left are a multiple of three: 1234 gets one at i = 1.
        if (i > 0 && (count - i) % 3 == 0)
            grouped[n++] = '.';
        grouped[n++] = digits[i];
    }
    grouped[n] = '\0';
    snprintf(output, size, "%s%s|$", prefix ? prefix : "", grouped);
}
