// Kept blocks for objects that come and go by the dozen every frame
// (particles, shots, score numbers, cargo items): a class that derives from
// CPZPooled<T> takes its blocks from a list of freed ones and gives them
// back there, so that once a level has run a while its objects reuse the
// blocks earlier ones held and a frame asks the heap for nothing. Blocks come
// from the heap in slabs of 64 and are never given back. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class CPZBlockPool {
public:
    explicit CPZBlockPool(size_t blockSize);
    ~CPZBlockPool();
    CPZBlockPool(const CPZBlockPool&) = delete;
    CPZBlockPool& operator=(const CPZBlockPool&) = delete;

    static constexpr int kSlabBlocks = 64;

    // A block of the pool's size: a kept one, else one of a new slab; throws
    // std::bad_alloc as operator new does.
    void* Take();
    void Give(void* block);

    size_t BlockSize() const { return size_; }
    // Slabs taken from the heap so far, and the blocks lying free.
    uint64_t Slabs() const { return slabs_; }
    uint64_t FreeBlocks() const { return freeBlocks_; }

private:
    struct Link {
        Link* next;
    };
    void AddSlab();

    size_t size_;
    Link* free_ = nullptr;
    Link* slabList_ = nullptr; // each slab's first word links the next
    uint64_t slabs_ = 0, freeBlocks_ = 0;
};

// The class-wide operator new and delete of T through one pool per T; a
// derived class of another size goes to the heap as usual.
template <class T> class CPZPooled {
public:
    static void* operator new(size_t size) {
        return size == sizeof(T) ? Pool().Take() : ::operator new(size);
    }
    static void operator delete(void* block, size_t size) {
        if (!block)
            return;
        if (size == sizeof(T))
            Pool().Give(block);
        else
            ::operator delete(block);
    }
    // Never destroyed: objects freed while the program ends still find it.
    static CPZBlockPool& Pool() {
        static CPZBlockPool* pool = new CPZBlockPool(sizeof(T));
        return *pool;
    }
};
