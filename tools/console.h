// CConsole: the in-game debug console. Until it exists g_Console is null and
// nothing is copied to it; the log hands it each finished line through Print.
#pragma once

#include "engine/pz_list.h"
#include "engine/pz_string.h"

class CPZBitmapFont;

class CConsole {
public:
    CConsole() = default;
    ~CConsole();

    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Sets the console up to print with the font. 0 or 0x80004005.
    int Init(CPZBitmapFont* font);
    // Appends one printf-style line (cut to 255 characters) at the end of the
    // line list, dropping the oldest line when the list is full.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CPZList<CPZString>* lines = nullptr; // oldest first; created by the first Print
    int maxLines = 1;
    int visible = 0; // 1 while the panel is shown or sliding
};

extern CConsole* g_Console;
