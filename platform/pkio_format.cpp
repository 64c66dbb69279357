#include "platform/pkio_format.h"

#include <string.h>

uint32_t pkio_adler32(uint32_t start, const void* bytes, size_t len) {
    constexpr uint32_t kMod = 65521;
    // Largest run whose sums cannot overflow 32 bits before the reduction.
    constexpr size_t kRun = 5552;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t a = (start & 0xFFFF) % kMod;
    uint32_t b = (start >> 16) % kMod;
    while (len > 0) {
        size_t n = len < kRun ? len : kRun;
        len -= n;
        while (n-- > 0) {
            a += *p++;
            b += a;
        }
        a %= kMod;
        b %= kMod;
    }
    return (b << 16) | a;
}

void pkio_scramble(uint8_t* bytes, size_t len, uint32_t key) {
    size_t words = len / 4;
    size_t groups = words / 4;
    uint8_t* p = bytes;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Four lanes of keys, each advancing by four steps per group, so that the
    // compiler can do a group in one vector operation.
    uint32_t lanes[4] = {key, key + PKIO_KEY_STEP, key + 2 * PKIO_KEY_STEP,
                         key + 3 * PKIO_KEY_STEP};
    for (size_t g = 0; g < groups; ++g, p += 16) {
        uint32_t w[4];
        memcpy(w, p, 16);
        for (int i = 0; i < 4; ++i) {
            w[i] ^= lanes[i];
            lanes[i] += 4 * PKIO_KEY_STEP;
        }
        memcpy(p, w, 16);
    }
    key = lanes[0];
#else
    for (size_t g = 0; g < groups; ++g)
        for (int i = 0; i < 4; ++i, p += 4) {
            pkio_put32(p, pkio_get32(p) ^ key);
            key += PKIO_KEY_STEP;
        }
#endif
    // The last whole words (at most three) count as that many single bytes.
    for (size_t i = 0; i < words - groups * 4; ++i) {
        p[i] ^= uint8_t(key);
        key += PKIO_KEY_STEP;
    }
}

void pkio_scramble_size(uint8_t* size4, uint32_t entryKey) {
    size4[0] ^= uint8_t(entryKey);
    entryKey += PKIO_KEY_STEP;
    size4[1] ^= uint8_t(entryKey);
}
