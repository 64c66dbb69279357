// CPZIList: a growable list of integers, the form of every comma- or
// blank-separated number list read from a definition or settings file.
#pragma once

#include "engine/pz_array.h"

class CPZIList {
public:
    CPZIList() = default;
    ~CPZIList() { Clear(); }
    CPZIList(const CPZIList& other);
    CPZIList& operator=(const CPZIList& other);

    // Appends one value; false when out of memory.
    bool Add(int value);
    // Grows to index + 1 values when needed (new values 0) and sets one.
    // A negative index changes nothing. False when out of memory.
    bool SetAt(int index, int value);
    // Frees the values.
    void Clear();

    // Refills the list from the first 256 characters of text split at
    // " ,\t\n" (runs count as one), each piece read as a base-10 integer.
    // The new count, or -1 (after a log line, list emptied) when out of memory.
    int CreateFromString(const char* text);

    int count = 0;
    int* data = nullptr;
};

// Sets slot index of table to a copy of list (a negative index appends) and
// returns the slot's list; a missing slot gets a new list. Null when out of memory.
CPZIList* SetIntListEntry(CPZArray<CPZIList>* table, const CPZIList* list, int index);
