#pragma once

#include <cstddef>
#include <new>

namespace engine {

// Memory of freed objects kept for the next object of the same size class, per thread:
// a busy frame makes and frees dozens of objects, components and tweens of a few sizes,
// and the general heap is slow to hand the same memory back. Sanitizer builds pass every
// call to the heap, so that a use after free is still caught.
namespace recycling {
void* Take(std::size_t size);
void Give(void* block, std::size_t size) noexcept;
}  // namespace recycling

// Gives a class (and the classes derived from it) recycled memory.
struct Recycled {
    static void* operator new(std::size_t size) { return recycling::Take(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        recycling::Give(block, size);
    }
};

// The same for std::allocate_shared.
template <class T>
struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(recycling::Take(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { recycling::Give(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
