// Large-page memory: zero-filled mappings aligned to 2 MiB and marked for large pages.
#pragma once

#include <cstddef>
#include <new>

// Large tables that the search reads at random places take far fewer page faults and
// address-translation misses on large pages. A block is a whole number of large pages.
void* large_page_allocate(std::size_t bytes); // nullptr when there is no memory
void large_page_release(void* block, std::size_t bytes);

// Allocator of large-page blocks for the standard containers (alignment up to a page).
template <class T> struct LargePageAllocator {
    using value_type     = T;
    LargePageAllocator() = default;
    template <class U> LargePageAllocator(LargePageAllocator<U> const&) {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_alloc();
        void* p = large_page_allocate(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) { large_page_release(p, n * sizeof(T)); }
    template <class U> bool operator==(LargePageAllocator<U> const&) const { return true; }
    template <class U> bool operator!=(LargePageAllocator<U> const&) const { return false; }
};
