/*
 * Owns one malloc copy of a text; a capacity other than 0 marks memory to free.
 */
#include "engine/pz_string.h"

#include <stdlib.h>
#include <string.h>

CPZString::CPZString() {
    Set("");
}

CPZString::CPZString(const char* t) {
    Set(t);
}

CPZString::~CPZString() {
    if (capacity != 0)
        free(text);
}

int CPZString::Set(const char* t) {
    if (capacity != 0)
        free(text);
    // Reset first, so a null t or a failed malloc leaves a consistent null text.
    text = nullptr;
    length = 0;
    capacity = 0;
    if (!t)
        return 0;
    size_t n = strlen(t);
    char* copy = static_cast<char*>(malloc(n + 1));
    if (!copy)
        return 0;
    memcpy(copy, t, n + 1);
    text = copy;
    length = static_cast<int>(n);
    capacity = length + 1;
    return 0;
}
