/*
 * Checks the text helpers: trimming, splitting key and value, comparing, counting words, random
 * numbers, reading a named section from a file, and the line scrambler. Most of it is tables of
 * input and exact output. The random tests rely on the rand defined here, which returns either a
 * fixed value or a repeatable sequence. The scrambler tests check the round trip first, then bytes
 * it cannot carry, and last the exact shifts that saved files depend on.
 */
#include "engine/text_utils.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "tests/support/test_env.h"

// The test's own generator replaces the C library's, so that the random
// helpers can be driven to the ends of their range.
namespace {
// Zero or more is returned by rand as it stands; a negative value switches to the generator below.
long long g_fixedRand = -1;
unsigned int g_randState = 12345;
} // namespace

extern "C" int rand() noexcept {
    if (g_fixedRand >= 0)
        return static_cast<int>(g_fixedRand);
    // The arithmetic is unsigned, so overflow wraps instead of being undefined, and the fixed
    // start value makes each run draw the same numbers.
    g_randState = g_randState * 1103515245u + 12345u;
    return static_cast<int>(g_randState & 0x7FFFFFFF);
}

namespace {

TEST(TextUtilsTest, Trim) {
    struct Case {
        const char* src;
        const char* right;
        const char* left;
        const char* both;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {" \t \t", "", "", ""},
        {"  key = v \r\n", "  key = v", "key = v \r\n", "key = v"},
        {"\v\fx\f\v", "\v\fx", "x\f\v", "x"},
        {"inner  space", "inner  space", "inner  space", "inner  space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        char buf[64];
        TrimRight(c.src, buf);
        EXPECT_STREQ(buf, c.right);
        TrimLeft(c.src, buf);
        EXPECT_STREQ(buf, c.left);
        TrimString(c.src, buf);
        EXPECT_STREQ(buf, c.both);
        strcpy(buf, c.src);
        // Source and target may be the same buffer.
        TrimString(buf, buf);
        EXPECT_STREQ(buf, c.both);
    }
}

// The key is trimmed, the value is not. The split is at the first separator, so "a=b=c" gives
// "b=c", and the value starts one character after the place where the separator begins. Without a
// separator GetValuePart returns false but still copies the whole line; with nothing after it, it
// returns false and an empty value.
TEST(TextUtilsTest, KeyAndValueParts) {
    struct Case {
        const char* line;
        const char* sep;
        bool keyOk;
        const char* key;
        bool valueOk;
        const char* value;
    };
    const Case cases[] = {
        {" Name = Big Gun ", "=", true, "Name", true, " Big Gun "},
        {"a=b=c", "=", true, "a", true, "b=c"},
        {"key =", "=", true, "key", false, ""},
        {"no separator", "=", false, "", false, "no separator"},
        {"", "=", false, "", false, ""},
        {"left :: right", "::", true, "left", true, ": right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        char key[1025] = "";
        char value[256] = "";
        EXPECT_EQ(GetKeyPart(c.line, key, c.sep), c.keyOk);
        if (c.keyOk) {
            EXPECT_STREQ(key, c.key);
        }
        EXPECT_EQ(GetValuePart(c.line, value, c.sep), c.valueOk);
        EXPECT_STREQ(value, c.value);
        EXPECT_EQ(IsKey(c.line, c.key, c.sep), c.keyOk);
    }
    // IsKey ignores case but wants the whole key, not just its beginning.
    EXPECT_TRUE(IsKey("SOUND = 3", "sound", "="));
    EXPECT_FALSE(IsKey("sounds = 3", "sound", "="));

    // Only the first 1024 characters are looked at for the key.
    std::string longLine(1030, 'k');
    // Puts the separator at index 1030, past the limit. The buffer below holds 1024 characters and
    // the terminator.
    longLine += "=v";
    char key[1025];
    EXPECT_FALSE(GetKeyPart(longLine.c_str(), key, "="));
}

// An offset equal to the length is allowed and matches an empty part; one beyond it is a plain
// false. A part longer than the rest of the text does not match either. Words are split at white
// space only, so "a,b" is one.
TEST(TextUtilsTest, CompareAtAndCountTokens) {
    struct Compare {
        const char* text;
        const char* part;
        int offset;
        bool caseSensitive;
        bool want;
    };
    const Compare compares[] = {
        {"level_04", "04", 6, true, true},     {"level_04", "LEVEL", 0, false, true},
        {"level_04", "LEVEL", 0, true, false}, {"level_04", "04", 7, true, false},
        {"abc", "c", 2, true, true},           {"abc", "", 3, true, true},
        {"abc", "x", 10, false, false},        {"abc", "bcd", 1, false, false},
    };
    for (const Compare& c : compares)
        EXPECT_EQ(CompareAt(c.text, c.part, c.offset, c.caseSensitive), c.want)
            << c.text << " / " << c.part << " @" << c.offset;

    struct Count {
        const char* text;
        int want;
    };
    const Count counts[] = {
        {"", 0}, {"   ", 0}, {"one", 1}, {" one  two\t\tthree\nfour ", 4}, {"a,b c", 2},
    };
    for (const Count& c : counts)
        EXPECT_EQ(CountTokens(c.text), c.want) << c.text;
}

// Rand01 scales by 2^-31, so 0x40000000 gives 0.5, and RandInt(-3, 3) gives -3 + 0.5 * 6 = 0.
// 0x7FFFFF7F rounds to the largest float below 1, which still yields 9 of 0..10. The upper end
// needs exactly 1.
TEST(TextUtilsTest, RandomHelpersAtTheEndsOfTheirRange) {
    struct Case {
        long long r;
        float rand01;
        int randInt0To10;
        int randIntMinus3To3;
        float randFloat2To4;
    };
    const Case cases[] = {
        {0, 0.0f, 0, -3, 2.0f},
        {0x40000000, 0.5f, 5, 0, 3.0f},
        {0x7FFFFF7F, 0x7FFFFF7F * 4.656612873077392578125e-10f, 9, 2,
         2.0f + 2 * (0x7FFFFF7F * 4.656612873077392578125e-10f)},
        {0x7FFFFFFF, 1.0f, 10, 3, 4.0f}, // the conversion rounds up to exactly 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        g_fixedRand = c.r;
        EXPECT_EQ(Rand01(), c.rand01);
        EXPECT_EQ(RandInt(0, 10), c.randInt0To10);
        EXPECT_EQ(RandInt(-3, 3), c.randIntMinus3To3);
        EXPECT_FLOAT_EQ(RandFloat(2.0f, 4.0f), c.randFloat2To4);
        EXPECT_EQ(RandInt(5, 5), 5);
        // With the limits swapped or equal the second argument is returned.
        EXPECT_EQ(RandInt(7, 3), 3);
        EXPECT_EQ(RandFloat(2.0f, 1.0f), 1.0f);
    }
    // Back to the generator; otherwise the loop would see the last fixed value 20000 times.
    g_fixedRand = -1;
    std::vector<int> seen(11, 0);
    for (int i = 0; i < 20000; ++i) {
        int v = RandInt(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 10);
        ++seen[v];
    }
    // 10 is left out on purpose: it needs Rand01 to round up to 1, which only the top 64 of the
    // 2^31 values do. The others come up about 2000 times each.
    for (int v = 0; v < 10; ++v)
        EXPECT_GT(seen[v], 1000) << v;
}

// The section looked for is the name with the indexes added, as in [brief_2_1], ignoring case and
// blanks around the header. An index of -1 is left out, and with i at -1 the j of 5 is ignored
// too. Lines are joined with blanks, remarks are skipped, and a section ends at the next header or
// the end of the file.
TEST(TextUtilsTest, GetSectionString) {
    std::string dir = vtxtest::MakeTempDir("section");
    std::string path = dir + "/briefing.txt";
    ASSERT_TRUE(vtxtest::WriteFile(path, "[other]\n"
                                         "not this\n"
                                         "  [Brief_2]  \r\n"
                                         "  Fly east. \n"
                                         "# a remark\n"
                                         "\n"
                                         "Kill the boss.\n"
                                         "[next]\n"
                                         "later\n"
                                         "[BRIEF_2_1]\n"
                                         "to the end\n"
                                         "of the file"));
    struct Case {
        const char* name;
        int i, j, size;
        bool want;
        const char* text;
        bool tooLong;
    };
    // A size of 12 leaves room for 11 characters. "Fly east." fits and the next line does not, so
    // it is dropped whole; the call still returns true but logs an error.
    const Case cases[] = {
        {"brief", 2, -1, 256, true, "Fly east.  Kill the boss.", false},
        {"Brief", 2, 1, 256, true, "to the end of the file", false},
        {"other", -1, 5, 256, true, "not this", false},
        {"brief", 3, -1, 256, false, "", false},
        {"brief", 2, -1, 12, true, "Fly east.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.i) + " " + std::to_string(c.j));
        // Filled beforehand, so that a section that is not found must be seen to clear the buffer.
        char out[256] = "junk";
        int errors = GetLogErrorCount();
        // Only one capture can be open at a time, so it has to be fetched before the next pass
        // starts another.
        testing::internal::CaptureStderr();
        EXPECT_EQ(GetSectionString(path.c_str(), c.name, c.i, c.j, out, c.size), c.want);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(GetLogErrorCount(), errors + (c.tooLong ? 1 : 0));
        if (c.tooLong) {
            EXPECT_EQ(err, "! GetSectionString: Section [brief_2] string in file \"" + path +
                               "\" too long (len > 11) !\n");
        }
    }
    std::string missing = dir + "/missing.txt";
    char out[64] = "junk";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GetSectionString(missing.c_str(), "brief", -1, -1, out, sizeof out));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "! GetSectionString: Soubor \"" + missing + "\" se nepovedlo otevrit !\n");
    EXPECT_STREQ(out, "");

    EXPECT_TRUE(FileExists(path.c_str()));
    EXPECT_FALSE(FileExists(missing.c_str()));
    vtxtest::RemoveTree(dir);
}

std::vector<unsigned char> GameBytes() {
    std::vector<unsigned char> bytes;
    for (int b = 0x20; b <= 0x7E; ++b)
        bytes.push_back(static_cast<unsigned char>(b));
    bytes.push_back(0xA8);
    bytes.push_back(0xB8);
    for (int b = 0xC0; b <= 0xFF; ++b)
        bytes.push_back(static_cast<unsigned char>(b));
    return bytes;
}

// ScrambleLine with false scrambles and with true restores.
TEST(ScramblerTest, EveryGameByteSurvivesAtEveryShift) {
    const std::vector<unsigned char> bytes = GameBytes();
    // Each byte at every phase of the rolling shift, both directions included.
    for (int lead = 0; lead < 2 * (SCRAMBLE_LIMIT + 1); ++lead) {
        std::string line(static_cast<size_t>(lead), 'a');
        for (unsigned char b : bytes)
            line.push_back(static_cast<char>(b));
        char scrambled[512];
        char back[512];
        ASSERT_TRUE(ScrambleLine(line.c_str(), scrambled, false));
        ASSERT_EQ(strlen(scrambled), line.size());
        for (size_t i = 0; i < line.size(); ++i) {
            unsigned char s = static_cast<unsigned char>(scrambled[i]);
            // A line break in the output would split the saved line, and a marker would look like
            // a lost byte.
            ASSERT_TRUE(s >= SCRAMBLE_MIN && s != '\n' && s != '\r' && s != SCRAMBLE_MARKER)
                << "lead " << lead << " byte " << i << " -> " << int(s);
        }
        ASSERT_TRUE(ScrambleLine(scrambled, back, true));
        EXPECT_EQ(std::string(back), line) << "lead " << lead;
        if (lead > 0) {
            EXPECT_NE(std::string(scrambled), line);
        }
    }
}

// In "ab\tc" the letters get shifts 0, 1 and 2, so c becomes e; had the tab used up a shift, it
// would become f.
TEST(ScramblerTest, BytesOutsideTheRangeBecomeTheMarker) {
    struct Case {
        const char* with;    // holds bytes outside the range
        const char* without; // the same text without them
    };
    const Case cases[] = {
        {"ab\tcdefghijklmnop", "abcdefghijklmnop"},
        {"name=Hero\n", "name=Hero"},
        {"\x01\x02x\x0Dy\x0Ez", "xy\x0Ez"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.with);
        char with[64], without[64], back[64];
        ScrambleLine(c.with, with, false);
        ScrambleLine(c.without, without, false);
        // Out-of-range bytes do not move the shift: dropping the markers gives
        // the scrambled text without them.
        std::string kept;
        for (const char* p = with; *p; ++p)
            if (static_cast<unsigned char>(*p) != SCRAMBLE_MARKER)
                kept.push_back(*p);
        EXPECT_EQ(kept, without);
        ScrambleLine(with, back, true);
        std::string expected;
        for (const char* p = c.with; *p; ++p) {
            unsigned char b = static_cast<unsigned char>(*p);
            // The original byte is lost: restoring leaves the marker in its place.
            expected.push_back(b < SCRAMBLE_MIN ? static_cast<char>(SCRAMBLE_MARKER) : *p);
        }
        EXPECT_EQ(std::string(back), expected);
    }
}

TEST(ScramblerTest, KnownShiftSequence) {
    // Save files written earlier must stay readable: pin the rolling shift.
    // Shift 0..7 added, then 0..7 subtracted, then adding again; wrap-around
    // stays inside the accepted range.
    const std::string plain =
        std::string(8, 'a') + "\x0E\x0E" + std::string(6, 'a') + "\xFF\xFF" + "aa";
    // The pieces must stay separate literals: c and d are hex digits, so written straight after
    // \x0E they would be read as part of the escape.
    const std::string want = "abcdefgh" // +0 .. +7
                             "\x0E\xFF" // -0, then -1 wraps to the top of the range
                             "_^]\\[Z"  // -2 .. -7
                             "\xFF\x0E" // +0, then +1 wraps to the bottom
                             "cd";      // +2, +3
    char out[64];
    ScrambleLine(plain.c_str(), out, false);
    EXPECT_EQ(std::string(out), want);
    char back[64];
    // Each call starts again at shift 0, so a line can be restored on its own.
    ScrambleLine(out, back, true);
    EXPECT_EQ(std::string(back), plain);
}

} // namespace
