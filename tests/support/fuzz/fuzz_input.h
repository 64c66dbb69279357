// Shared set-up of the libFuzzer targets, platform part: each input is
// written to a file in a per-process temporary directory and read through the
// real loader; the sample data under data/ is reachable by its relative names
// ("data/...") because the working directory is the source tree.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace vtxfuzz {

// Once per process: the temporary directory and the working directory.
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

} // namespace vtxfuzz
