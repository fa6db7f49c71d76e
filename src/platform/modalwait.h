// A box, a file dialog or a sheet that waits for its answer in an event loop of its own. The code
// that showed it goes on afterwards with what it left (the window, its document, its song), so
// nothing may close and delete those while one waits.
#pragma once

#include <functional>

namespace sonaro {

// Held for as long as a box, dialog or sheet waits for its answer.
class ModalWait {
  public:
    ModalWait();
    ~ModalWait();
    ModalWait(const ModalWait &) = delete;
    ModalWait &operator=(const ModalWait &) = delete;
};

// Whether a box, dialog or sheet waits for its answer now.
bool modalWaiting();

// Calls `then` from the event loop once the innermost wait now running has returned, and the code
// that showed it has gone back to the event loop. Outer waits may still run by then.
void whenModalWaitEnds(std::function<void()> then);

}  // namespace sonaro
