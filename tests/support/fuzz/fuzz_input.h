// Shared set-up of the libFuzzer targets: each input is written to a file in
// a per-process temporary directory and read through the real loader; the
// sample data under data/ is reachable by its relative names ("data/...");
// the log goes nowhere and texture names come from a stand-in, so no window
// or GL driver is needed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "engine/pz_array.h"

namespace vtxfuzz {

// Once per process: working directory = the source tree, log started on
// /dev/null, texture name calls of the GL table answered in process.
void Init();

// Writes size bytes of data to the file name in the temporary directory;
// returns its path.
std::string WriteInput(const char* name, const void* data, size_t size);
inline std::string WriteInput(const char* name, const std::string& text) {
    return WriteInput(name, text.data(), text.size());
}

// Cuts an input into parts at lines that read "%%"; always n parts (missing
// ones empty, the last takes the rest).
std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t n);

// The tables that definition files name, loaded once from the sample data:
// the global sounds by name (no sound data), the sprite sheets of the scenes
// under data/ (also under the names the sample level and weapon file use),
// with effects the particle, emitter, explosion and shot types (and the shot
// names the weapon file uses), with enemies the enemy types and paths too.
void LoadWorld(bool effects, bool enemies);
// Deletes a table of the CPZArray kind and clears its pointer.
template <class Table> void Drop(Table*& table) {
    if (table) {
        table->DeleteAll();
        delete table;
        table = nullptr;
    }
}

} // namespace vtxfuzz
