#pragma once
// 4GL threads on std::thread and the one runtime lock. A 4GL thread holds the
// lock while it runs program code and lets go of it only while it waits (for
// its next event, for a dialog's answer, while a thread it started gets
// going), so program code never runs on two threads at once.
//
// State that other threads or the screen change while a thread waits (event
// queues, input boxes, dialog answers) is kept under the mailbox lock, a
// small mutex held only for a few instructions; the screen takes it, never
// the runtime lock.
//
// Per-thread state (record buffers, each file's cursor and current record,
// connections, transactions) is kept one way: ThreadCopies, by the runtime
// thread number, dropped when the thread ends (thread_copies.h). The calling
// thread's number and its last error stay thread_local: every thread sets
// an error, the screen's too, and a thread_local ends with its thread.
//
// How the other locks relate to the runtime lock. Everything the file layer
// shares between threads - a file's per-thread states, a record's copies,
// the SQLite hold table, the registered drivers - is used only by program
// code, so the runtime lock covers it and it has no lock of its own; code
// outside the runtime (a test playing another station) calls it from one
// thread at a time. Three small mutexes remain, each because a thread without
// the runtime lock reaches what it guards:
//  - the mailbox lock (above): the screen;
//  - the table of thread copies: threads the runtime did not start share
//    thread number 0 and use it freely, and it is where a thread's state is
//    dropped as the thread ends;
//  - the settings file lock: getIniValue and putIniValue serialise a read
//    and a write of the file from any thread, with or without the runtime
//    lock, so that no change is lost.
// The database target (database_location.h) is set from outside the runtime
// (tests, tools) and keeps its own mutex for that.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace rt {

using ThreadProcedure = std::function<void(std::string_view parameter)>;

// START: runs the procedure on a new 4GL thread with the next thread number
// (numbers are never reused while the process runs) and returns that number.
// Called from a 4GL thread, the caller lets go of the runtime lock until the
// new thread waits with nothing to do, or ends. From any other thread it
// returns at once. The stack size is accepted for the program's sake; the
// system's default stack is always used, since the sizes that were right for
// the original platform are far too small here.
int startThread(ThreadProcedure procedure, std::string parameter = {}, std::size_t stackSize = 0);

// Whether the calling thread is a 4GL thread that holds the runtime lock.
bool holdsRuntimeLock();

// Number of 4GL threads started and not yet ended.
int liveThreadCount();
bool threadAlive(int number);
// The same, for a waitUntil condition (the mailbox lock is already held).
int liveThreadCountLocked();

// Held while reading or changing state that a waiting thread's condition
// looks at. On release every waiting thread re-checks its condition.
class MailboxLock {
 public:
  MailboxLock();
  ~MailboxLock();
  MailboxLock(const MailboxLock&) = delete;
  MailboxLock& operator=(const MailboxLock&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
};

// Waits until `ready` answers true. `ready` is called with the mailbox lock
// held and may look only at state guarded by it; it must not take the lock
// itself. A 4GL thread lets go of the runtime lock while it waits and has it
// again when this returns; any other thread simply waits.
void waitUntil(const std::function<bool()>& ready);

// For tests and screens (never from a 4GL thread): waits until every 4GL
// thread is idle - blocked in waitUntil with its condition false - or no
// thread is alive. Answers false if that does not happen within the limit,
// which only guards a test against hanging for ever.
bool waitUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(60));

// Waits until no 4GL thread is alive (not from a 4GL thread).
bool waitUntilNoThreads(std::chrono::milliseconds limit = std::chrono::seconds(60));

// Waits until the thread has ended (not from that thread itself).
bool waitUntilEnded(int number, std::chrono::milliseconds limit = std::chrono::seconds(60));

// Called on each 4GL thread just before it ends, with the runtime lock still
// held: lets the window layer close what the thread left open.
void addThreadEndHook(std::function<void(int number)> hook);

}  // namespace rt
