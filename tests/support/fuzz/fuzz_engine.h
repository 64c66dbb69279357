// Shared set-up of the libFuzzer targets, engine part: the platform's lines
// go into the engine's log, which writes to /dev/null, and texture names come
// from a stand-in, so that pictures load without a window or GL driver.
#pragma once

#include "engine/pz_array.h"
#include "tests/support/fuzz/fuzz_input.h"

namespace vtxfuzz {

// Once per process: Init, the engine's hooks, the log, the texture names.
void InitEngine();

// Deletes a table of the CPZArray kind and clears its pointer.
template <class Table> void Drop(Table*& table) {
    if (table) {
        table->DeleteAll();
        delete table;
        table = nullptr;
    }
}

} // namespace vtxfuzz
