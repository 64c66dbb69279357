#include "tools/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const CConsole& console) {
    std::vector<std::string> out;
    for (CPZString* s = console.lines ? console.lines->head : nullptr; s; s = s->next)
        out.push_back(s->text);
    return out;
}

TEST(ConsoleTest, PrintKeepsTheNewestLinesCutTo255) {
    struct Case {
        const char* name;
        int maxLines;
        std::vector<std::string> printed;
        std::vector<std::string> want;
    };
    const std::string longLine(300, 'q');
    const Case cases[] = {
        {"before set-up only the last line", 1, {"a", "b", "c"}, {"c"}},
        {"one line more drops the oldest", 3, {"1", "2", "3", "4"}, {"2", "3", "4"}},
        {"under the limit", 5, {"x", "y"}, {"x", "y"}},
        {"long line cut", 2, {longLine}, {std::string(255, 'q')}},
        {"no split at line breaks", 2, {"two\nlines"}, {"two\nlines"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConsole console;
        console.maxLines = c.maxLines;
        EXPECT_EQ(console.lines, nullptr);
        for (const std::string& text : c.printed)
            console.Print("%s", text.c_str());
        EXPECT_EQ(Lines(console), c.want);
    }

    CConsole console;
    console.maxLines = 10;
    const char* empty = "";
    console.Print(nullptr);
    console.Print(empty);
    console.Print("%d%% at %s", 50, "%s");
    EXPECT_EQ(Lines(console), (std::vector<std::string>{"", "", "50% at %s"}));
}

} // namespace
