// The kept blocks of CPZBlockPool and CPZPooled: freed blocks are handed out
// again before the heap is asked, slabs of 64 at a time; a derived class of
// another size goes to the heap; under AddressSanitizer a kept block reads as
// freed.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/block_pool.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

TEST(BlockPool, FreedBlocksComeBackBeforeANewSlab) {
    CPZBlockPool pool(40);
    EXPECT_EQ(pool.Slabs(), 0u);
    std::vector<void*> live;
    for (int i = 0; i < CPZBlockPool::kSlabBlocks; ++i)
        live.push_back(pool.Take());
    EXPECT_EQ(pool.Slabs(), 1u);
    EXPECT_EQ(pool.FreeBlocks(), 0u);
    // Distinct blocks, each far enough from the next to hold the size.
    std::set<char*> sorted;
    for (void* p : live)
        sorted.insert(static_cast<char*>(p));
    ASSERT_EQ(sorted.size(), live.size());
    for (auto it = sorted.begin(); std::next(it) != sorted.end(); ++it)
        EXPECT_GE(*std::next(it) - *it, 40);
    for (void* p : live)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);

    // Churn below the peak never asks the heap again.
    for (int round = 0; round < 100; ++round) {
        void* a = live.back();
        live.pop_back();
        pool.Give(a);
        void* b = pool.Take();
        EXPECT_EQ(b, a); // the last freed comes back first
        live.push_back(b);
    }
    EXPECT_EQ(pool.Slabs(), 1u);
    // One more than a slab holds opens the second.
    live.push_back(pool.Take());
    EXPECT_EQ(pool.Slabs(), 2u);
    EXPECT_EQ(pool.FreeBlocks(), static_cast<uint64_t>(CPZBlockPool::kSlabBlocks - 1));
    for (void* p : live)
        pool.Give(p);
    EXPECT_EQ(pool.FreeBlocks(), static_cast<uint64_t>(2 * CPZBlockPool::kSlabBlocks));
    pool.Give(nullptr);
    EXPECT_EQ(pool.FreeBlocks(), static_cast<uint64_t>(2 * CPZBlockPool::kSlabBlocks));
}

struct Pooled : CPZPooled<Pooled> {
    explicit Pooled(int v) : value(v) {}
    int value;
    char body[52] = {};
};

struct Larger : Pooled {
    Larger() : Pooled(7) {}
    char more[200] = {};
};

TEST(BlockPool, AClassTakesItsBlocksFromItsPoolAndADerivedOneFromTheHeap) {
    CPZBlockPool& pool = Pooled::Pool();
    Pooled* a = new Pooled(1);
    const uint64_t slabs = pool.Slabs(), free = pool.FreeBlocks();
    EXPECT_GE(slabs, 1u);
    delete a;
    EXPECT_EQ(pool.FreeBlocks(), free + 1);
    Pooled* b = new Pooled(2);
    EXPECT_EQ(static_cast<void*>(b), static_cast<void*>(a));
    EXPECT_EQ(b->value, 2);
    EXPECT_EQ(pool.FreeBlocks(), free);

    Larger* big = new Larger();
    EXPECT_EQ(pool.FreeBlocks(), free);
    EXPECT_EQ(big->value, 7);
    delete big;
    EXPECT_EQ(pool.FreeBlocks(), free);
    delete b;
    EXPECT_EQ(pool.Slabs(), slabs);
    delete static_cast<Pooled*>(nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// Only the sanitizer build can see poisoning; elsewhere the case is not built.
TEST(BlockPool, AKeptBlockReadsAsFreedToTheSanitizer) {
    CPZBlockPool pool(64);
    char* p = static_cast<char*>(pool.Take());
    EXPECT_EQ(__asan_region_is_poisoned(p, 64), nullptr);
    pool.Give(p);
    EXPECT_NE(__asan_address_is_poisoned(p + 32), 0);
    char* q = static_cast<char*>(pool.Take());
    ASSERT_EQ(q, p);
    EXPECT_EQ(__asan_region_is_poisoned(q, 64), nullptr);
    pool.Give(q);
}
#endif

} // namespace
