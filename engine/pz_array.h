// CPZArray<T>: the growable table of pointers behind every definition table.
// Slots may be null (gaps); the table never deletes its elements by itself.
// FindByName is the shared rule of the tables' finders; DeleteTable frees a
// table its owner holds by pointer.
#pragma once

#include <stdlib.h>
#include <string.h>
#include <strings.h>

template <class T> class CPZArray {
public:
    CPZArray() = default;
    // Frees the slot array only; owners delete the elements first (DeleteAll).
    ~CPZArray() { free(items); }

    CPZArray(const CPZArray&) = delete;
    CPZArray& operator=(const CPZArray&) = delete;

    // Grows the table to index + 1 slots when needed (new slots null) and sets
    // the slot. A negative index changes nothing. False when out of memory.
    bool SetAt(int index, T* item) {
        if (index < 0)
            return false;
        if (index >= count) {
            T** grown;
            if (!items)
                grown = static_cast<T**>(calloc(static_cast<size_t>(index) + 1, sizeof(T*)));
            else
                grown =
                    static_cast<T**>(realloc(items, (static_cast<size_t>(index) + 1) * sizeof(T*)));
            if (!grown)
                return false;
            for (int i = count; i <= index; ++i)
                grown[i] = nullptr;
            items = grown;
            count = index + 1;
        }
        items[index] = item;
        return true;
    }

    // Appends one slot.
    bool Add(T* item) { return SetAt(count, item); }

    // The slot, or null outside 0..count-1.
    T* GetAt(int index) const {
        if (index < 0 || index >= count)
            return nullptr;
        return items[index];
    }

    // Deletes every non-null element and frees the slots; the table is then empty.
    void DeleteAll() {
        for (int i = 0; i < count; ++i)
            delete items[i];
        free(items);
        items = nullptr;
        count = 0;
    }

    int count = 0;
    T** items = nullptr;
};

// Deletes the table with every element it holds and leaves the pointer
// null; a null table is left as it is.
template <class T> void DeleteTable(CPZArray<T>*& table) {
    if (!table)
        return;
    table->DeleteAll();
    delete table;
    table = nullptr;
}

// Index of the first non-null entry whose name (nameOf(const T&) gives a
// C string) equals name without regard to case; -1 when none, also for a
// missing or empty table or a null name.
template <class T, class NameOf>
int FindByName(const CPZArray<T>* table, const char* name, NameOf nameOf) {
    if (!table || !name)
        return -1;
    for (int i = 0; i < table->count; ++i) {
        const T* entry = table->items[i];
        if (!entry)
            continue;
        const char* entryName = nameOf(*entry);
        if (entryName && strcasecmp(entryName, name) == 0)
            return i;
    }
    return -1;
}
