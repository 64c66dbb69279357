// The score service's texts: names, game ids and tables it accepts, and
// scores as the protocol carries them ("%.3f" in the C locale).
#pragma once

#include <stddef.h>

#include <string>

constexpr size_t kMaxNameLength = 64;

// A name, game id or table: 1 to kMaxNameLength bytes, no control character.
bool PlainText(const std::string& s);
// A finite decimal number of at most 64 characters, read in the C locale.
bool ParseScore(const std::string& text, double& out);
std::string FormatScore(double v);
