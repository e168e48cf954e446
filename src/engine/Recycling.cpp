/*
 * Keeps freed blocks in per-thread lists by rounded size, so Take can return the block Give stored
 * last without a heap call. Blocks carry no header, so Give must be passed a size of the same
 * class as Take was. A block freed on another thread joins that thread's list.
 */
#include "engine/Recycling.h"

#include <array>
#include <vector>

namespace engine::recycling {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool RECYCLE = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool RECYCLE = false;
#else
constexpr bool RECYCLE = true;
#endif
#else
constexpr bool RECYCLE = true;
#endif

constexpr std::size_t GRAIN = 16;
constexpr std::size_t CLASSES = 32;  // blocks up to 512 bytes
constexpr std::size_t KEPT_PER_CLASS = 1024;

// Rounds up: 40 bytes gives (40 + 15) / 16 = 3, a 48-byte block.
std::size_t ClassOf(std::size_t size) {
    return (size + GRAIN - 1) / GRAIN;
}

struct FreeLists {
    std::array<std::vector<void*>, CLASSES + 1> lists;
    ~FreeLists();
};

// Blocks freed while the thread's lists are being torn down go straight to the heap.
thread_local bool listsGone = false;

FreeLists& Lists() {
    thread_local FreeLists lists;
    return lists;
}

FreeLists::~FreeLists() {
    // Set first, since destructors that run later in the thread's exit may still call Take or
    // Give.
    listsGone = true;
    for (auto& list : lists)
        for (void* block : list)
            ::operator delete(block);
}

}  // namespace

void* Take(std::size_t size) {
    const std::size_t k = ClassOf(size);
    if (!RECYCLE || k == 0 || k > CLASSES || listsGone)
        return ::operator new(size);
    auto& list = Lists().lists[k];
    // Allocates the full class size, so a block first taken for 40 bytes can later serve 48.
    if (list.empty())
        return ::operator new(k* GRAIN);
    void* block = list.back();
    list.pop_back();
    return block;
}

void Give(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    const std::size_t k = ClassOf(size);
    if (!RECYCLE || k == 0 || k > CLASSES || listsGone) {
        ::operator delete(block);
        return;
    }
    auto& list = Lists().lists[k];
    if (list.size() >= KEPT_PER_CLASS) {
        ::operator delete(block);
        return;
    }
    // Growing the list can throw, which must not leave a noexcept function.
    try {
        list.push_back(block);
    } catch (...) {
        ::operator delete(block);
    }
}

}  // namespace engine::recycling
