/*
 * Gives the process one temporary folder, made by Init and removed at normal exit, and stores fuzz
 * inputs there as files. Init must come before WriteInput, since g_Dir is empty until then; a
 * set-up or write failure aborts.
 */
#include "tests/support/fuzz/fuzz_input.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace vtxfuzz {

namespace {

std::string g_Dir;

void RemoveDir() {
    if (g_Dir.empty())
        return;
    std::string command = "rm -rf '" + g_Dir + "'";
    if (system(command.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", g_Dir.c_str());
}

} // namespace

void Init() {
    if (!g_Dir.empty())
        return;
    char tmpl[] = "/tmp/vtx_fuzz_XXXXXX";
    if (!mkdtemp(tmpl))
        abort();
    g_Dir = tmpl;
    atexit(RemoveDir);
    if (chdir(VTX_SOURCE_DIR) != 0)
        abort();
}

std::string WriteInput(const char* name, const void* data, size_t size) {
    std::string path = g_Dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    if (size > 0 && fwrite(data, 1, size, f) != size)
        abort();
    fclose(f);
    return path;
}

// n must be at least 1, as the rest of the text goes to parts[part] even when no separator is
// found.
std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t n) {
    std::vector<std::string> parts(n);
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t part = 0, start = 0;
    while (part + 1 < n) {
        size_t at = text.find("\n%%\n", start);
        if (at == std::string::npos)
            break;
        // The part keeps its own newline: "a\n%%\nb" has its match at 1, so part 0 is "a\n" and
        // the next part starts at 5 with "b".
        parts[part++] = text.substr(start, at + 1 - start);
        start = at + 4;
    }
    parts[part] = text.substr(start);
    return parts;
}

} // namespace vtxfuzz
