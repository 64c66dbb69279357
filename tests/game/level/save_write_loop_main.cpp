// Writes the contents of two files over a target in turn, without end,
// through the atomic writer: the process that the save kill test kills.
// Usage: save_write_loop TARGET FIRST SECOND
#include <fstream>
#include <iterator>
#include <string>

#include "platform/atomic_file.h"

namespace {

std::string Contents(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const std::string contents[2] = {Contents(argv[2]), Contents(argv[3])};
    for (unsigned n = 0;; ++n)
        tfp_write_file_atomic(argv[1], contents[n % 2]);
}
