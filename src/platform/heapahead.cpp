#include "platform/heapahead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace sonaro {

HeapAhead::HeapAhead(std::size_t bytes) : bytes_(bytes) {
    if (bytes == 0) return;
    // A block this large comes from a mapping of its own, which would go away when freed. Freeing
    // one first raises the allocator's limit for such mappings to its size (glibc adapts the limit
    // to the largest mapped block freed), so the span comes from the heap and, freed, stays in it.
    void *volatile first = std::malloc(bytes);
    std::free(first);
    block_ = std::malloc(bytes);
    if (!block_) return;
    // Only whole pages inside the block: its first and last page hold the allocator's own data.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block_);
    const std::uintptr_t from = (start + page - 1) & ~(page - 1);
    const std::uintptr_t to = (start + bytes) & ~(page - 1);
    if (to <= from) return;
    thread_ = std::thread([this, from, to] {
        present_ = ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE) == 0;
    });
}

bool HeapAhead::release() {
    if (thread_.joinable()) thread_.join();
    if (!block_) return false;
    std::free(block_);
    block_ = nullptr;
    return present_;
}

}  // namespace sonaro
