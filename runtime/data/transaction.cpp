/*
 * Keeps, for each thread, the connections enlisted for the next LOGOUT and the connections in its
 * running transaction. enlistConnection adds to the first list. logout begins a transaction on
 * each enlisted connection and moves them to the active list only when every one has begun. commit
 * and rollback end each active connection and empty the list. Each verb sets or clears the runtime
 * error.
 */
#include "runtime/data/transaction.h"

#include <algorithm>
#include <vector>

#include "runtime/core/runtime_error.h"
#include "runtime/core/thread_copies.h"

namespace rt {
namespace {

struct ThreadTransaction {
  std::vector<std::shared_ptr<Connection>> enlisted;  // for the next LOGOUT
  std::vector<std::shared_ptr<Connection>> active;    // in the running transaction
};

// Each thread's; a thread that ends inside a transaction lets go of its
// connections, and the database rolls the transaction back.
ThreadTransaction& mine() {
  static ThreadCopies<ThreadTransaction> transactions;
  return transactions.get();
}

// Compares the shared pointers, so a connection object enlisted twice is kept once and LOGOUT
// begins it only once.
void add(std::vector<std::shared_ptr<Connection>>& list, std::shared_ptr<Connection> c) {
  if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(std::move(c));
}

}  // namespace

void enlistConnection(std::shared_ptr<Connection> connection) { add(mine().enlisted, std::move(connection)); }

void logout(int waitSeconds) {
  auto& [enlisted, active] = mine();
  if (!active.empty()) {
    setError(NotSupported, {}, "", "A transaction is already running on this thread");
    return;
  }
  std::vector<std::shared_ptr<Connection>> started;
  for (auto& c : enlisted) {
    // At the first connection that will not begin, the ones already begun are rolled back and the
    // enlistment is dropped. The begin failure is captured first and set again after the
    // rollbacks, so it is the one reported.
    if (!c->begin(waitSeconds)) {
      RuntimeError failure = lastError();
      for (auto& s : started) s->rollback();
      enlisted.clear();
      setError(failure.code, failure.text, failure.fileCode, failure.fileText);
      return;
    }
    started.push_back(c);
  }
  enlisted.clear();
  active = std::move(started);
  clearError();
}

void commit() {
  auto& active = mine().active;
  RuntimeError failure;
  // Every connection is committed even after one fails; only the first failure becomes the runtime
  // error.
  for (auto& c : active)
    if (!c->commit() && failure.code == 0) failure = lastError();
  active.clear();
  if (failure.code) setError(failure.code, failure.text, failure.fileCode, failure.fileText);
  else clearError();
}

void rollback() {
  auto& active = mine().active;
  for (auto& c : active) c->rollback();
  active.clear();
  clearError();
}

bool inTransaction() { return !mine().active.empty(); }

}  // namespace rt
