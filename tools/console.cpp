#include "tools/console.h"

#include <stdarg.h>
#include <stdio.h>

CConsole* g_Console = nullptr;

CConsole::~CConsole() {
    if (lines) {
        lines->Clear(true);
        delete lines;
    }
}

void CConsole::Print(const char* format, ...) {
    char text[256] = "";
    if (format && format[0]) {
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    if (!lines)
        lines = new CPZList<CPZString>();
    if (lines->count >= maxLines && lines->head) {
        CPZString* oldest = lines->head;
        lines->Remove(oldest, true);
    }
    lines->Add(new CPZString(text), true);
}
