/*
 * Keeps freed blocks of one size on a linked list and hands them out again. Take pops the head of
 * that list and calls AddSlab first when it is empty; Give pushes a block back, so the last one
 * freed is the next one used. The links lie inside the free blocks themselves, and a second list
 * through the slabs lets the destructor release them.
 */
#include "engine/block_pool.h"

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A kept block reads as freed memory to the sanitizer, but for its link.
#define VTX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VTX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VTX_POISON(p, n) ((void)(p), (void)(n))
#define VTX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Alignment of each block, enough for any type without extended alignment.
constexpr size_t kAlign = alignof(std::max_align_t);

size_t RoundUp(size_t n) {
    // With kAlign 16, a size of 20 gives 35 / 16 * 16 = 32.
    return (n + kAlign - 1) / kAlign * kAlign;
}

} // namespace

CPZBlockPool::CPZBlockPool(size_t blockSize) : size_(RoundUp(blockSize ? blockSize : 1)) {}

CPZBlockPool::~CPZBlockPool() {
    while (slabList_) {
        Link* next = slabList_->next;
        VTX_UNPOISON(slabList_, kAlign + size_ * kSlabBlocks);
        ::operator delete(slabList_);
        slabList_ = next;
    }
}

void CPZBlockPool::AddSlab() {
    // The slab's link first, on its own aligned cell, then the blocks.
    char* slab = static_cast<char*>(::operator new(kAlign + size_ * kSlabBlocks));
    Link* head = reinterpret_cast<Link*>(slab);
    head->next = slabList_;
    slabList_ = head;
    ++slabs_;
    // Last block first, so Take then hands them out in address order.
    for (int i = kSlabBlocks - 1; i >= 0; --i)
        Give(slab + kAlign + size_ * static_cast<size_t>(i));
}

void* CPZBlockPool::Take() {
    if (!free_)
        AddSlab();
    Link* block = free_;
    VTX_UNPOISON(block, size_);
    free_ = block->next;
    --freeBlocks_;
    return block;
}

void CPZBlockPool::Give(void* block) {
    if (!block)
        return;
    Link* link = static_cast<Link*>(block);
    VTX_UNPOISON(link, sizeof(Link));
    link->next = free_;
    free_ = link;
    ++freeBlocks_;
    VTX_POISON(reinterpret_cast<char*>(block) + sizeof(Link), size_ - sizeof(Link));
}
