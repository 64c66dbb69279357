// The money text: dots between groups of three digits, the sign in front,
// the prefix before and "|$" after.
#include <gtest/gtest.h>
#include <limits.h>

#include "game/level/money_format.h"

namespace {

// The sign is not counted as a digit: -999 gets no dot, while -1234 becomes -1.234. INT_MIN
// matters because its magnitude, 2147483648, does not fit in an int. A null prefix gives the same
// text as an empty one.
TEST(FormatMoney, GroupsOfThreeDigitsFromTheRight) {
    struct Case {
        int value;
        const char* prefix;
        const char* text;
    };
    const Case cases[] = {
        {0, "", "0|$"},
        {7, "", "7|$"},
        {-999, "", "-999|$"},
        {1000, "", "1.000|$"},
        {-1234, "", "-1.234|$"},
        {123456, "", "123.456|$"},
        {1234567, "Price: ", "Price: 1.234.567|$"},
        {INT_MAX, "", "2.147.483.647|$"},
        {INT_MIN, "", "-2.147.483.648|$"},
        {5, nullptr, "5|$"},
    };
    for (const Case& c : cases) {
        char out[kMoneyTextSize];
        FormatMoney(c.value, out, sizeof out, c.prefix);
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

TEST(FormatMoney, ASmallBufferIsCutAndTerminated) {
    char out[6];
    // Filling with 'x' ensures that any terminator found was written by FormatMoney. Six bytes
    // hold five characters and the terminator, so 1.234.567|$ is cut to 1.234.
    memset(out, 'x', sizeof out);
    FormatMoney(1234567, out, sizeof out, "");
    EXPECT_STREQ(out, "1.234");
}

} // namespace
