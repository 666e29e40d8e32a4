// Large-page memory: anonymous mappings trimmed to a 2 MiB boundary.
#include "large_pages.h"

#include <cstdint>

#include <sys/mman.h>

namespace {
// The size of a large page, which the system is asked to use.
constexpr std::size_t large_page = std::size_t(1) << 21;

std::size_t whole_pages(std::size_t bytes) {
    return (bytes + large_page - 1) & ~(large_page - 1);
}
} // namespace

// A mapping one large page longer than the block, whose ends are given back so that the block
// starts on a large-page boundary; pages are zero when first used.
void* large_page_allocate(std::size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * large_page) return nullptr;
    bytes   = whole_pages(bytes);
    void* p = mmap(nullptr, bytes + large_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
    if (p == MAP_FAILED) return nullptr;
    std::uintptr_t const start   = reinterpret_cast<std::uintptr_t>(p);
    std::uintptr_t const aligned = (start + large_page - 1) & ~std::uintptr_t(large_page - 1);
    std::uintptr_t const end     = start + bytes + large_page;
    if (aligned > start) munmap(p, aligned - start);
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void large_page_release(void* block, std::size_t bytes) {
    if (block && bytes) munmap(block, whole_pages(bytes));
}
