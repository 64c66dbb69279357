// The process exit status of a shut-down code: the code's low byte, and 1 for
// a failure whose low byte is 0, so that no failure reads as success.
#include "shell/shutdown.h"

#include <gtest/gtest.h>

namespace {

TEST(ShutDownStatus, LowByteAndNoFailureAsSuccess) {
    struct Case {
        int code;
        int status;
    } cases[] = {{0, 0},      {1, 1},   {112, 112}, {333, 77}, {555, 43},  {666, 154},
                 {-111, 145}, {256, 1}, {4352, 1},  {-256, 1}, {4971, 107}};
    for (const Case& c : cases)
        EXPECT_EQ(ExitStatusOf(c.code), c.status) << c.code;
}

} // namespace
