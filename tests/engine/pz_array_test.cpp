/*
 * Tests a growable table of owned pointers and a list of integers. The first test fills a table
 * past its end, so that null gaps appear, searches it by name without regard to case, and then
 * frees it. The list tests split text into numbers, fill gaps with zeros, and store lists in a
 * table, where an entry is the table's own copy of the list handed in.
 */
#include "engine/pz_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pz_ilist.h"

namespace {

struct Def {
    explicit Def(const char* n) : name(n) {}
    std::string name;
};

// The key function takes the Def by reference, because the pointer it returns belongs to that
// Def's string and must outlive the call.
int FindDef(const CPZArray<Def>* table, const char* name) {
    return FindByName(table, name, [](const Def& d) { return d.name.c_str(); });
}

TEST(PZArrayTest, SetAtGrowsWithGapsAndFinderSkipsThem) {
    CPZArray<Def> table;
    ASSERT_TRUE(table.Add(new Def("Alpha")));
    ASSERT_TRUE(table.Add(new Def("beta")));
    EXPECT_EQ(table.count, 2);
    // With two elements present, index 5 makes the count 6 and leaves slots 2 to 4 null, so later
    // lookups have real gaps to step over.
    ASSERT_TRUE(table.SetAt(5, new Def("BETA")));
    EXPECT_EQ(table.count, 6);
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(table.GetAt(i), nullptr) << i;
    EXPECT_FALSE(table.SetAt(-1, nullptr));
    EXPECT_EQ(table.count, 6);
    EXPECT_EQ(table.GetAt(-1), nullptr);
    EXPECT_EQ(table.GetAt(6), nullptr);
    ASSERT_TRUE(table.Add(new Def("gamma")));
    EXPECT_EQ(table.count, 7);
    EXPECT_EQ(table.GetAt(6)->name, "gamma");

    struct Case {
        const char* name;
        int want;
    };
    const Case cases[] = {
        {"alpha", 0},  {"ALPHA", 0}, {"Beta", 1},   {"gamma", 6},
        {"delta", -1}, {"", -1},     {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindDef(&table, c.name), c.want) << (c.name ? c.name : "(null)");

    // The lower index wins once the first one is gone.
    delete table.items[1];
    // The slot must be nulled after the delete by hand, or DeleteAll() below would delete the same
    // Def again.
    table.items[1] = nullptr;
    EXPECT_EQ(FindDef(&table, "beta"), 5);

    CPZArray<Def> empty;
    EXPECT_EQ(FindDef(&empty, "alpha"), -1);
    EXPECT_EQ(FindDef(nullptr, "alpha"), -1);
    table.DeleteAll(); // ASan sees a leak or a double delete of the gaps
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.items, nullptr);
}

std::vector<int> Values(const CPZIList& list) {
    return std::vector<int>(list.data, list.data + list.count);
}

TEST(PZIListTest, CreateFromString) {
    struct Case {
        const char* text;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"10, 20,, 30", {10, 20, 30}},
        {"a, 5", {0, 5}},
        {"", {}},
        {" \t,\n", {}},
        {"12abc\t-4\n+7 x9", {12, -4, 7, 0}},
        {"1 2\n3\t4,5", {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CPZIList list;
        // A value is already in the list, so the results below also show that parsing replaces the
        // old contents.
        list.Add(99);
        EXPECT_EQ(list.CreateFromString(c.text), static_cast<int>(c.want.size()));
        EXPECT_EQ(Values(list), c.want);
    }

    // Only the first 256 characters are split.
    std::string text(254, ' ');
    // The 254 blanks leave room for two more characters, so the text is cut after 12 and 3456 is
    // lost.
    text += "123456";
    CPZIList list;
    EXPECT_EQ(list.CreateFromString(text.c_str()), 1);
    EXPECT_EQ(Values(list), std::vector<int>{12});
}

TEST(PZIListTest, SetAtAndEntries) {
    CPZIList list;
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.data, nullptr);
    ASSERT_TRUE(list.SetAt(3, 7));
    EXPECT_EQ(Values(list), (std::vector<int>{0, 0, 0, 7}));
    EXPECT_FALSE(list.SetAt(-2, 1));
    ASSERT_TRUE(list.Add(8));
    EXPECT_EQ(Values(list), (std::vector<int>{0, 0, 0, 7, 8}));
    CPZIList copy = list;
    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(Values(copy), (std::vector<int>{0, 0, 0, 7, 8}));

    CPZArray<CPZIList> table;
    CPZIList a;
    a.CreateFromString("1,2");
    CPZIList b;
    b.CreateFromString("3");
    CPZIList* first = SetIntListEntry(&table, &a, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(table.GetAt(0), nullptr);
    EXPECT_EQ(table.GetAt(2), first);
    EXPECT_EQ(Values(*first), (std::vector<int>{1, 2}));
    // The same slot is refilled in place.
    EXPECT_EQ(SetIntListEntry(&table, &b, 2), first);
    EXPECT_EQ(Values(*first), std::vector<int>{3});
    // A negative index appends.
    CPZIList* appended = SetIntListEntry(&table, &a, -1);
    EXPECT_EQ(table.count, 4);
    EXPECT_EQ(table.GetAt(3), appended);
    EXPECT_EQ(Values(*appended), (std::vector<int>{1, 2}));
    // The entry is a copy, so a change to the source list afterwards must not show in it.
    a.Add(5);
    EXPECT_EQ(Values(*appended), (std::vector<int>{1, 2}));
    table.DeleteAll();
}

} // namespace
