/*
 * Tests the doubly linked list, whose links live inside the elements, and the string class it can
 * hold. Tables of cases build small lists, and Walk() then checks the forward links, back links,
 * tail and count together. A Node adds to a counter when it is deleted, which lets the tests tell
 * an element that was merely unlinked from one that was freed. The string tests cover ownership of
 * the text and its length and capacity.
 */
#include "engine/pz_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pz_string.h"

namespace {

// An element that counts its deletions, so that leaks and double deletes show.
struct Node {
    // The counter belongs to the test and must outlive the node, since the destructor writes
    // through this pointer.
    explicit Node(int v, int* deaths) : value(v), deaths(deaths) {}
    ~Node() { ++*deaths; }
    int value;
    int* deaths;
    Node* next = nullptr;
    Node* prev = nullptr;
};

// Values from head to tail, checked against the back links and the count.
std::vector<int> Walk(const CPZList<Node>& list) {
    std::vector<int> values;
    const Node* prev = nullptr;
    // prev trails one step behind, so after the loop it is the last node reached, or null for an
    // empty list, and must equal the tail.
    for (const Node* n = list.head; n; n = n->next) {
        EXPECT_EQ(n->prev, prev);
        values.push_back(n->value);
        prev = n;
    }
    EXPECT_EQ(list.tail, prev);
    EXPECT_EQ(list.count, static_cast<int>(values.size()));
    return values;
}

TEST(PZListTest, AddInsertGetAt) {
    struct Op {
        char what; // 'a' add at tail, 'h' add at head, 'i' insert at index
        int value;
        int index;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"tail adds", {{'a', 1, 0}, {'a', 2, 0}, {'a', 3, 0}}, {1, 2, 3}},
        {"head adds", {{'h', 1, 0}, {'h', 2, 0}, {'a', 3, 0}}, {2, 1, 3}},
        {"insert into empty", {{'i', 7, 5}}, {7}},
        {"insert at count appends", {{'a', 1, 0}, {'a', 2, 0}, {'i', 9, 2}}, {1, 2, 9}},
        {"insert past count appends", {{'a', 1, 0}, {'i', 9, 40}}, {1, 9}},
        {"negative insert is head", {{'a', 1, 0}, {'a', 2, 0}, {'i', 9, -3}}, {9, 1, 2}},
        {"insert at 0 is head", {{'a', 1, 0}, {'i', 9, 0}}, {9, 1}},
        {"insert in the middle",
         {{'a', 1, 0}, {'a', 2, 0}, {'a', 3, 0}, {'i', 9, 2}},
         {1, 2, 9, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int deaths = 0;
        CPZList<Node> list;
        for (const Op& op : c.ops) {
            Node* n = new Node(op.value, &deaths);
            if (op.what == 'a')
                list.Add(n, true);
            else if (op.what == 'h')
                list.Add(n, false);
            else
                list.Insert(n, op.index);
        }
        EXPECT_EQ(Walk(list), c.want);
        for (int i = 0; i < list.count; ++i)
            EXPECT_EQ(list.GetAt(i)->value, c.want[i]);
        EXPECT_EQ(list.GetAt(-1), nullptr);
        EXPECT_EQ(list.GetAt(list.count), nullptr);
        list.Add(nullptr, true);
        list.Insert(nullptr, 0);
        EXPECT_EQ(list.count, static_cast<int>(c.want.size()));
        list.Clear(true);
        EXPECT_EQ(deaths, static_cast<int>(c.want.size()));
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(list.tail, nullptr);
    }
    CPZList<Node> empty;
    EXPECT_EQ(empty.GetAt(0), nullptr);
}

TEST(PZListTest, RemoveReturnsFollowerAndSweepIsSafe) {
    struct Case {
        const char* name;
        int removeAt;
        bool del;
        std::vector<int> want;
        int follower; // value of the returned element, -1 for null
    };
    const Case cases[] = {
        {"head", 0, true, {1, 2, 3}, 1},
        {"middle", 2, true, {0, 1, 3}, 3},
        {"tail", 3, true, {0, 1, 2}, -1},
        {"tail kept alive", 3, false, {0, 1, 2}, -1},
        {"out of range", 4, true, {0, 1, 2, 3}, -1},
        {"negative", -1, true, {0, 1, 2, 3}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int deaths = 0;
        CPZList<Node> list;
        for (int v = 0; v < 4; ++v)
            list.Add(new Node(v, &deaths), true);
        Node* removed = list.GetAt(c.removeAt);
        Node* it = removed;
        // Remove() takes the pointer by reference and moves it to the follower, which is why the
        // node itself is kept in removed. In the case of the tail kept alive, it becomes null
        // while removed still points at node 3.
        Node* follower = c.del ? list.RemoveAt(c.removeAt, true) : list.Remove(it, false);
        if (!c.del) {
            EXPECT_EQ(it, follower);
        }
        EXPECT_EQ(follower ? follower->value : -1, c.follower);
        EXPECT_EQ(Walk(list), c.want);
        // Four nodes went in, so three expected values mean that one was taken out; the two
        // out-of-range cases expect all four.
        bool removedOne = c.want.size() == 3;
        EXPECT_EQ(deaths, removedOne && c.del ? 1 : 0);
        // A node unlinked without deletion belongs to the test again. Deleting it brings deaths to
        // 1, and the three left in the list make it 4.
        if (removedOne && !c.del)
            delete removed;
        list.Clear(true);
        EXPECT_EQ(deaths, 4);
    }

    // The usual sweep: remove the odd ones while walking.
    int deaths = 0;
    CPZList<Node> list;
    for (int v = 0; v < 7; ++v)
        list.Add(new Node(v, &deaths), true);
    // The loop has no step of its own, because Remove() already moves it on. Removing 1 leaves it
    // at 2, and a further step would skip that node unseen.
    for (Node* it = list.head; it;) {
        if (it->value % 2)
            list.Remove(it, true);
        else
            it = it->next;
    }
    EXPECT_EQ(Walk(list), (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(deaths, 3);

    // Removing the only element empties the list.
    Node* only = list.head;
    // Four nodes are left, and each removal sets only to the next one, so the loop ends with null
    // once node 6 is gone.
    while (only)
        list.Remove(only, true);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    Node* none = nullptr;
    EXPECT_EQ(list.Remove(none, true), nullptr);
}

TEST(PZListTest, DestructorUnlinksWithoutDeleting) {
    int deaths = 0;
    // These nodes live on the stack, so a list that deleted them in its destructor would free
    // memory that did not come from new. They are declared outside the block so that their links
    // can be looked at after the list is gone.
    Node a(1, &deaths), b(2, &deaths);
    {
        CPZList<Node> list;
        list.Add(&a, true);
        list.Add(&b, true);
    }
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);
}

TEST(PZListTest, StringListDeletesThroughVirtualDestructor) {
    CPZList<CPZString> lines;
    lines.Add(new CPZString("one"), true);
    lines.Add(new CPZString("two"), true);
    lines.Add(new CPZString("zero"), false);
    EXPECT_STREQ(lines.GetAt(0)->text, "zero");
    EXPECT_STREQ(lines.GetAt(2)->text, "two");
    EXPECT_EQ(lines.RemoveAt(0, true), lines.head);
    EXPECT_STREQ(lines.head->text, "one");
    lines.Clear(true); // ASan reports a leak or double free here if deletion is wrong
    EXPECT_EQ(lines.count, 0);
}

TEST(PZStringTest, SetAndConstruct) {
    struct Case {
        const char* text;
        bool nullText;
        int length;
        int capacity;
    };
    const Case cases[] = {
        {nullptr, true, 0, 0},
        {"", false, 0, 1},
        {"abc", false, 3, 4},
        {"with\nbreak", false, 10, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        CPZString set("old text");
        EXPECT_EQ(set.Set(c.text), 0);
        CPZString built(c.text);
        // Set() and the constructor must leave the same state: capacity is the length plus one for
        // the terminator, so abc gives 3 and 4, while null gives 0 and 0.
        for (const CPZString* s : {&set, &built}) {
            EXPECT_EQ(s->text == nullptr, c.nullText);
            if (!c.nullText) {
                EXPECT_STREQ(s->text, c.text);
                EXPECT_NE(s->text, c.text);
            }
            EXPECT_EQ(s->length, c.length);
            EXPECT_EQ(s->capacity, c.capacity);
        }
    }
    CPZString empty;
    EXPECT_STREQ(empty.text, "");
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(empty.capacity, 1);
}

} // namespace
