// Layout and constants of the packed data archive, shared by the reader (pkio)
// and the packer (vtxpack): header, directory and block-table records, the
// running-key scrambler and the Adler-32 variant that starts from any value.
// The scrambler only obscures the data; Adler-32 only detects damage.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Files are cut into blocks of this many bytes.
constexpr uint32_t PKIO_BLOCK_SIZE = 32768;
// Header: u32 tag, u32 entry count, u32 directory offset, u32 Adler-32 (from 0) of the first 12
// bytes.
constexpr uint32_t PKIO_HEADER_SIZE = 16;
// Block-table record: u32 offset, u32 Adler-32 from the offset, u16 stored length (0 raw), u16
// spare.
constexpr uint32_t PKIO_BLOCK_RECORD_SIZE = 12;
// Smallest directory entry: u16 name length, one name byte, u32 size, u32 block-table offset.
constexpr uint32_t PKIO_MIN_ENTRY_SIZE = 2 + 1 + 4 + 4;
// The block count of an open file is a u16.
constexpr uint32_t PKIO_MAX_BLOCKS = 65535;
constexpr uint64_t PKIO_MAX_FILE_SIZE = uint64_t(PKIO_MAX_BLOCKS) * PKIO_BLOCK_SIZE;
// Longest entry name, terminating zero excluded.
constexpr uint32_t PKIO_MAX_NAME = 255;
// Separator of the stored names.
constexpr char PKIO_SEPARATOR = '\\';

// The header's first word is not read back; the packer writes this tag.
constexpr uint32_t PKIO_HEADER_TAG = 0x31585456u;
// Scrambler: the key advances by this step after each word or byte.
constexpr uint32_t PKIO_KEY_STEP = 0x9E3779B9u;
// Key at the start of every block.
constexpr uint32_t PKIO_BLOCK_KEY = 0x5A17C3E5u;
// The entry key of the first entry is the directory offset; each further entry multiplies it by
// this.
constexpr uint32_t PKIO_ENTRY_MULTIPLIER = 0x0019660Du;

// Adler-32 (as in the zlib format) continued from start (a raw state: low half a, high half b).
uint32_t pkio_adler32(uint32_t start, const void* bytes, size_t len);

// XORs a run in place with the running key starting at key; the same call undoes it.
void pkio_scramble(uint8_t* bytes, size_t len, uint32_t key);

// XORs the first two bytes of a stored file size with the entry key.
void pkio_scramble_size(uint8_t* size4, uint32_t entryKey);

// Little-endian field access.
inline uint16_t pkio_get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t pkio_get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void pkio_put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void pkio_put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
