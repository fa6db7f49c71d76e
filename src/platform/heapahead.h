// Start-up: the heap memory the first window is built in, made present ahead on a helper thread.
// Building the window takes a couple of megabytes of new heap, and every new page of it stops the
// program for a page fault; on a virtual machine one costs about ten microseconds, several
// hundred of them some milliseconds. The span is set aside at once, made present while the
// application object starts, and handed back to the heap before the window is built, so that the
// window's allocations land on pages already there. The span is smaller than what the window
// takes, so no page is made present that the window would not have touched anyway.
#pragma once

#include <cstddef>
#include <thread>

namespace sonaro {

class HeapAhead {
  public:
    explicit HeapAhead(std::size_t bytes);
    ~HeapAhead() { release(); }
    HeapAhead(const HeapAhead &) = delete;
    HeapAhead &operator=(const HeapAhead &) = delete;

    // Waits for the helper and gives the span back to the heap. True when its pages were made
    // present ahead (a kernel older than 5.14 cannot); false too on a second call.
    bool release();

  private:
    void *block_ = nullptr;
    std::size_t bytes_ = 0;
    bool present_ = false;
    std::thread thread_;
};

// About what the main window takes from the heap while it is built and first shown, less a margin.
inline constexpr std::size_t kFirstWindowHeap = 1280 * 1024;

}  // namespace sonaro
