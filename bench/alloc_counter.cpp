#include "bench/alloc_counter.h"

#include <errno.h>
#include <stddef.h>

#include <atomic>

namespace {

std::atomic<uint64_t> s_allocations{0};

void Count() {
    s_allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

uint64_t vtxbench::AllocationCount() {
    return s_allocations.load(std::memory_order_relaxed);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc; its hook sees every block it hands out,
// operator new's included. (Declared here: not every compiler ships the
// sanitizer's allocator header.)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*,
                                                                          size_t),
                                                         void (*onFree)(const volatile void*));

namespace {

void OnMalloc(const volatile void*, size_t) {
    Count();
}

void OnFree(const volatile void*) {}

[[maybe_unused]] const int s_hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

} // namespace

#else
// glibc's own entry points under the public names: every library of the
// process, operator new included, allocates through these.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    Count();
    return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, size);
    if (!p && size)
        return ENOMEM;
    *block = p;
    return 0;
}

void free(void* block) {
    __libc_free(block);
}
}
#endif
