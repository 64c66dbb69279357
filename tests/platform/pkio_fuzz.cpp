// Fuzzes the archive reader: each input is written to a file, opened as an
// archive and every entry it names is read through every call. The header
// checksum is recomputed so that mutations reach the directory and blocks.

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pkio.h"

// The reader's porting-layer calls, reduced to plain stdio for this program.
FILE* tfp_fopen(const char* name, const char* mode) {
    return fopen(name, mode);
}
int tfp_fclose(FILE* stream) {
    return fclose(stream);
}
size_t tfp_fread(void* ptr, size_t size, size_t n, FILE* stream) {
    return fread(ptr, size, n, stream);
}
size_t tfp_fwrite(const void* ptr, size_t size, size_t n, FILE* stream) {
    return fwrite(ptr, size, n, stream);
}
int tfp_fseek(FILE* stream, long offset, int whence) {
    return fseek(stream, offset, whence);
}
long tfp_ftell(FILE* stream) {
    return ftell(stream);
}
bool tfp_user_file_exists(const char*) {
    return false; // no user directory: every name comes from the archive
}
int lstrcpyn(char* dst, const char* src, int size) {
    int n = 0;
    while (n < size - 1 && src[n]) {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = '\0';
    return n;
}
void ConvertPathSeparators(char* text) {
    for (; *text; ++text)
        if (*text == '\\')
            *text = '/';
}

namespace {

std::string g_path;

void RemoveFile() {
    if (!g_path.empty())
        unlink(g_path.c_str());
}

// Names of the directory as far as it parses; the reader decides what is valid.
std::vector<std::string> Names(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    if (size < PKIO_HEADER_SIZE)
        return names;
    uint32_t count = pkio_get32(data + 4);
    uint32_t key = pkio_get32(data + 8);
    size_t pos = key;
    for (uint32_t i = 0; i < count && names.size() < 8; ++i) {
        if (pos > size || size - pos < 2)
            break;
        uint16_t len = pkio_get16(data + pos);
        if (len == 0 || size - pos - 2 < size_t(len) + 8)
            break;
        std::vector<uint8_t> name(data + pos + 2, data + pos + 2 + len);
        pkio_scramble(name.data(), len, key);
        name.push_back(0);
        names.emplace_back(reinterpret_cast<const char*>(name.data()));
        pos += 2 + size_t(len) + 8;
        key *= PKIO_ENTRY_MULTIPLIER;
    }
    return names;
}

void Exercise(FILE* h, uint32_t seed) {
    static uint8_t buf[70000];
    size_t chunk = 1 + seed % 40000;
    while (pkio_fread(buf, 1, chunk, h) == chunk)
        ;
    pkio_verify(h);
    const long offsets[] = {0, 1, -1, 32767, 32768, 65536, long(seed), -long(seed)};
    const int whences[] = {SEEK_SET, SEEK_CUR, SEEK_END, 9};
    for (long off : offsets)
        for (int whence : whences) {
            if (pkio_fseek(h, off, whence) == 0)
                pkio_fread(buf, 3, 1000, h);
            pkio_ftell(h);
        }
    pkio_fseek(h, 0, SEEK_SET);
    char line[300];
    int n = int(2 + seed % 290);
    while (pkio_fgets(line, n, h))
        ;
    pkio_fwrite("x", 1, 1, h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_path.empty()) {
        char tmpl[] = "/tmp/pkio_fuzz_XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd < 0)
            abort();
        close(fd);
        g_path = tmpl;
        atexit(RemoveFile);
    }
    std::vector<uint8_t> bytes(data, data + size);
    if (size >= PKIO_HEADER_SIZE)
        pkio_put32(&bytes[12], pkio_adler32(0, bytes.data(), 12));
    FILE* f = fopen(g_path.c_str(), "wb");
    if (!f)
        abort();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);

    if (pkio_open_archive(g_path.c_str(), -1) == PKIO_OK) {
        uint32_t seed = size >= 4 ? pkio_get32(data + size - 4) : 0;
        for (const std::string& name : Names(bytes.data(), bytes.size())) {
            FILE* h = pkio_fopen(name.c_str(), "rb");
            if (!h)
                continue;
            Exercise(h, seed);
            pkio_fclose(h);
        }
    }
    pkio_close_all();
    return 0;
}
