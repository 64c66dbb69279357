// The money text of the whole game: the prefix, the value with a dot between
// groups of three digits counted from the right, then "|$".
#pragma once

#include <stddef.h>

constexpr size_t kMoneyTextSize = 64; // holds any int with a prefix of up to 40 characters

// Writes prefix + grouped value + "|$" into output (at most size characters
// with the terminator; a longer text is cut). -1234 gives "-1.234|$".
void FormatMoney(int value, char* output, size_t size, const char* prefix);
