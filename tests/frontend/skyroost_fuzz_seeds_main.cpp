// Writes the seed corpus of skyroost_fuzz: each payload of the unit tests'
// table, bare and wrapped in a lobby user-message frame.

#include <stdio.h>

#include <string>

#include "platform/tether_frame.h"
#include "tests/frontend/skyroost_payload_cases.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: skyroost_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    int n = 0;
    auto write = [&](const std::string& bytes) {
        std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
        FILE* f = fopen(path.c_str(), "wb");
        if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0)
            return false;
        return true;
    };
    for (const SkyroostPayloadCase& c : kSkyroostPayloadCases) {
        TetherRecord r;
        r.strings = {c.bytes};
        std::string record = TetherEncodeRecord(r);
        if (!write(std::string(1, '\x07') + c.bytes) ||
            !write(std::string(1, '\x00') + TetherEncodeFrame(12, record.data(), record.size())))
            return 1;
    }
    return 0;
}
