// Frames and records of the score service's transport, including streams cut
// at every byte and hostile lengths.

#include "platform/tether_frame.h"

#include <gtest/gtest.h>

namespace {

// Builds the expected bytes with the transport's own integer writer, so these tests do not pin
// down its byte order.
std::string U32(uint32_t v) {
    std::string s;
    TetherPutU32(s, v);
    return s;
}

TEST(TetherFrame, EncodesLengthKindAndPayload) {
    // The length field counts the 4 bytes of the kind but not itself: 3 payload bytes give 7, and
    // an empty payload gives 4. A whole frame therefore takes 8 bytes more than its payload.
    EXPECT_EQ(TetherEncodeFrame(12, "abc", 3), U32(7) + U32(12) + "abc");
    EXPECT_EQ(TetherEncodeFrame(4, nullptr, 0), U32(4) + U32(4));
    std::string big(kTetherMaxPayload, 'x');
    EXPECT_EQ(TetherEncodeFrame(4, big.data(), big.size()).size(), kTetherMaxPayload + 8);
    // One byte above the limit gives an empty string, which cannot be mistaken for a frame, since
    // even an empty payload takes 8 bytes.
    EXPECT_EQ(TetherEncodeFrame(4, big.data(), big.size() + 1), "");
}

TEST(TetherFrame, ReaderTakesStreamsCutAnywhere) {
    std::string stream = TetherEncodeFrame(4, "host:1", 6) + TetherEncodeFrame(101, "", 0) +
                         TetherEncodeFrame(12, std::string(70000 / 2, 'q').data(), 35000);
    // Pieces of 1 and 3 bytes split the length field, and 7 ends one byte short of the first
    // 8-byte header. min trims the last piece to what is left.
    for (size_t cut : {size_t(1), size_t(3), size_t(7), size_t(4096), stream.size()}) {
        TetherFrameReader r;
        for (size_t at = 0; at < stream.size(); at += cut)
            ASSERT_TRUE(r.Feed(stream.data() + at, std::min(cut, stream.size() - at)));
        TetherFrame f;
        ASSERT_TRUE(r.Next(f));
        EXPECT_EQ(f.kind, 4u);
        EXPECT_EQ(f.payload, "host:1");
        ASSERT_TRUE(r.Next(f));
        EXPECT_EQ(f.kind, 101u);
        EXPECT_EQ(f.payload, "");
        ASSERT_TRUE(r.Next(f));
        EXPECT_EQ(f.payload.size(), 35000u);
        EXPECT_FALSE(r.Next(f)) << cut;
    }
}

TEST(TetherFrame, OversizedOrShortFramesBreakTheStream) {
    // A length below 4 cannot hold the kind, and kTetherMaxPayload + 5 means a payload one byte
    // too long. The header alone is enough for Feed to refuse it.
    for (uint32_t length :
         {uint32_t(0), uint32_t(3), uint32_t(kTetherMaxPayload + 5), 0xffffffffu}) {
        TetherFrameReader r;
        std::string good = TetherEncodeFrame(4, "x", 1);
        EXPECT_FALSE(r.Feed((good + U32(length) + U32(4)).data(), good.size() + 8)) << length;
        EXPECT_TRUE(r.Broken());
        TetherFrame f;
        EXPECT_TRUE(r.Next(f)); // what came before stays
        EXPECT_FALSE(r.Next(f));
        // A broken reader stays broken: after a bad length nothing tells where the next frame
        // begins.
        EXPECT_FALSE(r.Feed(good.data(), good.size()));
    }
    TetherFrameReader r;
    EXPECT_TRUE(r.Feed((U32(kTetherMaxPayload + 4) + U32(4)).data(), 8)); // the largest allowed
    EXPECT_FALSE(r.Broken());
}

TEST(TetherRecord, RoundTripAndLimits) {
    TetherRecord in;
    in.id = -7;
    in.words = {1, 0xffffffff};
    in.strings = {"game", std::string("\0pw", 3), ""};
    std::string bytes = TetherEncodeRecord(in);
    TetherRecord out;
    ASSERT_TRUE(TetherDecodeRecord(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.id, -7);
    EXPECT_EQ(out.words, in.words);
    EXPECT_EQ(out.strings, in.strings);
    // Asking past the last string or word gives an empty string or 0.
    EXPECT_EQ(out.String(3), "");
    EXPECT_EQ(out.Word(5), 0u);

    // The entries break the layout step by step: id, word count, words, string count, then a
    // length and bytes for each string. A length of 0xffffffff would wrap around if it were added
    // to a 32-bit position.
    struct Case {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"no word count", U32(1)},
        {"too many words", U32(1) + U32(9)},
        {"words past the end", U32(1) + U32(2) + U32(5)},
        {"no string count", U32(1) + U32(0)},
        {"too many strings", U32(1) + U32(0) + U32(5)},
        {"string length past the end", U32(1) + U32(0) + U32(1) + U32(4) + "abc"},
        {"huge string length", U32(1) + U32(0) + U32(1) + U32(0xffffffff) + "abc"},
        {"bytes after the record", bytes + "x"},
        {"cut short", bytes.substr(0, bytes.size() - 1)},
    };
    for (const Case& c : bad) {
        TetherRecord r;
        EXPECT_FALSE(TetherDecodeRecord(c.bytes.data(), c.bytes.size(), r)) << c.what;
    }
}

} // namespace
