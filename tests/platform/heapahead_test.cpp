// The heap set aside and made present at start-up: the allocations after it land on its pages.
#include "platform/heapahead.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace sonaro;

// The sanitizer's allocator has a heap of its own: what the test looks at is not there.
#if defined(__SANITIZE_ADDRESS__)
#define SONARO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SONARO_OWN_ALLOCATOR 1
#endif
#endif

namespace {

[[maybe_unused]] long threadPageFaults() {
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    return r.ru_minflt;
}

// Page faults of this thread while it takes `total` bytes in small blocks and writes them, as a
// window being built does. The blocks stay taken, so each round needs memory of its own.
[[maybe_unused]] long faultsTaking(std::size_t total, std::vector<void *> &kept) {
    constexpr std::size_t kBlock = 160;
    const long before = threadPageFaults();
    for (std::size_t taken = 0; taken < total; taken += kBlock) {
        void *p = std::malloc(kBlock);
        std::memset(p, 0x5A, kBlock);
        kept.push_back(p);
    }
    return threadPageFaults() - before;
}

}  // namespace

TEST(HeapAhead, TheAllocationsAfterItLandOnPagesAlreadyPresent) {
#if defined(SONARO_OWN_ALLOCATOR)
    GTEST_SKIP() << "the sanitizer's allocator has a heap of its own";
#else
    constexpr std::size_t kSpan = 1024 * 1024;
    constexpr std::size_t kTake = kSpan / 2;
    std::vector<void *> kept;
    kept.reserve(2 * kTake / 160 + 16);
    // Without it: new memory is new pages, and each is a fault.
    const long without = faultsTaking(kTake, kept);
    if (without < long(kTake / 4096 / 2)) GTEST_SKIP() << "the heap had room to spare already";
    HeapAhead ahead(kSpan);
    if (!ahead.release()) GTEST_SKIP() << "this kernel cannot make pages present ahead";
    const long with = faultsTaking(kTake, kept);
    EXPECT_LT(with, without / 8) << "without: " << without << " faults, with: " << with;
    EXPECT_FALSE(ahead.release());  // given back once
    for (void *p : kept) std::free(p);
#endif
}
