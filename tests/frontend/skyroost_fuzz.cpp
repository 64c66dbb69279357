// libFuzzer target over the online protocol's parsers: the transport's frame
// reader and record decoder, and the user-message payload parser. The first
// input byte picks which parsers see the rest.

#include <stddef.h>
#include <stdint.h>

#include "frontend/skyroost_codec.h"
#include "platform/tether_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t* p = data + 1;
    size_t n = size - 1;
    SkyroostPayload payload;
    SkyroostParsePayload(p, n, payload);
    TetherRecord record;
    TetherDecodeRecord(p, n, record);
    // Frames, fed in pieces of the size the first byte gives.
    TetherFrameReader reader;
    size_t piece = (data[0] & 0x3f) + 1;
    for (size_t at = 0; at < n; at += piece)
        reader.Feed(p + at, piece < n - at ? piece : n - at);
    TetherFrame frame;
    while (reader.Next(frame)) {
        TetherDecodeRecord(frame.payload.data(), frame.payload.size(), record);
        SkyroostParsePayload(frame.payload.data(), frame.payload.size(), payload);
    }
    return 0;
}
