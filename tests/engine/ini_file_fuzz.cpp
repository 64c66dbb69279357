// Fuzzes the definition-file reader: each input is read as a plain file and
// as a scrambled one, and its plain lines are also scrambled the way the
// game writes them and read back; every key goes through every getter.

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "engine/ini_file.h"
#include "engine/pz_ilist.h"
#include "engine/text_utils.h"
#include "tests/support/fuzz/fuzz_engine.h"

namespace {

void ReadAll(const std::string& path, bool scrambled) {
    CPZIniFile ini;
    if (ini.Open(path.c_str(), "IniFuzz") != 0)
        return;
    CPZIList list;
    int v = 0;
    while (ini.ReadKey(scrambled) > 0) {
        ini.GetInt(ini.key, &v);
        ini.GetString(ini.key);
        ini.GetIntList(ini.key, &list, 0);
        ini.GetIntList(ini.key, &list, 3);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxfuzz::InitEngine();
    const std::string plain = vtxfuzz::WriteInput("plain.txt", data, size);
    ReadAll(plain, false);
    ReadAll(plain, true);

    std::string text(reinterpret_cast<const char*>(data), size);
    std::string scrambled;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, std::min<size_t>(end - start, 255));
        line = line.c_str(); // up to a zero byte, as the writer sees it
        char out[256];
        ScrambleLine(line.c_str(), out, false);
        scrambled.append(out, strlen(out));
        scrambled.push_back(static_cast<char>(SCRAMBLE_MARKER));
        start = end + 1;
    }
    ReadAll(vtxfuzz::WriteInput("scrambled.txt", scrambled), true);
    return 0;
}
