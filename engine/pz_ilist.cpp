/*
 * Keeps integers in one heap array that is exactly count values long, so every growth reallocates
 * it. Copying, Add, CreateFromString and SetIntListEntry all store their values through SetAt, the
 * one place that takes memory, and Clear gives it back.
 */
#include "engine/pz_ilist.h"
#include <limits.h>

#include <stdlib.h>
#include <string.h>

#include "engine/log.h"

CPZIList::CPZIList(const CPZIList& other) {
    for (int i = 0; i < other.count; ++i)
        Add(other.data[i]);
}

CPZIList& CPZIList::operator=(const CPZIList& other) {
    // Without this check, assigning a list to itself would free the values before they are copied.
    if (this == &other)
        return *this;
    Clear();
    for (int i = 0; i < other.count; ++i)
        Add(other.data[i]);
    return *this;
}

bool CPZIList::Add(int value) {
    return SetAt(count, value);
}

bool CPZIList::SetAt(int index, int value) {
    if (index < 0)
        return false;
    // On a list of 2 values, SetAt(4, 9) makes count 5: slots 2 and 3 become 0 and slot 4 becomes
    // 9.
    if (index >= count) {
        size_t n = static_cast<size_t>(index) + 1;
        int* grown = data ? static_cast<int*>(realloc(data, n * sizeof(int)))
                          : static_cast<int*>(calloc(n, sizeof(int)));
        // A failed realloc leaves the old block alone, so data and count still describe a valid
        // list.
        if (!grown)
            return false;
        // realloc does not initialise the part it adds.
        for (int i = count; i <= index; ++i)
            grown[i] = 0;
        data = grown;
        count = index + 1;
    }
    data[index] = value;
    return true;
}

void CPZIList::Clear() {
    free(data);
    data = nullptr;
    count = 0;
}

int CPZIList::CreateFromString(const char* text) {
    Clear();
    if (!text)
        return 0;
    // strtok_r writes terminators into its input, so it works on a copy. strncpy adds none when
    // text is longer than 256, hence the extra byte; a number crossing that limit is read
    // shortened.
    char copy[257];
    strncpy(copy, text, 256);
    copy[256] = '\0';
    char* save = nullptr;
    for (char* piece = strtok_r(copy, " ,\t\n", &save); piece;
         piece = strtok_r(nullptr, " ,\t\n", &save)) {
        // Numbers past int are held at its ends rather than wrapped.
        const long long number = strtoll(piece, nullptr, 10);
        // A piece without digits reads as 0 and still counts: "1,x,3" gives 1, 0, 3.
        const int value = number > INT_MAX   ? INT_MAX
                          : number < INT_MIN ? INT_MIN
                                             : static_cast<int>(number);
        if (!Add(value)) {
            LogError("CPZIList::CreateFromString(%s): Unable to add value %i", text, value);
            Clear();
            return -1;
        }
    }
    return count;
}

CPZIList* SetIntListEntry(CPZArray<CPZIList>* table, const CPZIList* list, int index) {
    if (!table)
        return nullptr;
    CPZIList* entry = table->GetAt(index);
    if (!entry) {
        entry = new CPZIList();
        // GetAt gives null for a negative index, so such a call arrives here and appends at count.
        if (!table->SetAt(index < 0 ? table->count : index, entry)) {
            delete entry;
            return nullptr;
        }
    }
    entry->Clear();
    if (list) {
        for (int i = 0; i < list->count; ++i)
            if (!entry->Add(list->data[i]))
                return nullptr;
    }
    return entry;
}
