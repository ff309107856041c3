#pragma once
// The runtime's number of the calling 4GL thread: 1 for the program's first
// thread, 2, 3, ... for the threads it starts (never reused while the
// program runs); 0 on a thread the runtime did not start (the screen's own
// thread, or a test's).
namespace rt {

int currentThreadNumber();

namespace detail {
// Called once by the thread layer at the top of every 4GL thread.
void setCurrentThreadNumber(int number);
}  // namespace detail

}  // namespace rt
