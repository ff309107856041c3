/*
 * Implements the PostgreSQL change watch, using its own libpq connection and one background
 * thread. start connects, names the connection, builds the source and launches run(). watch() adds
 * a table to wanted_, wakes the thread through the eventfd, and blocks until the thread reports
 * that the LISTEN succeeded, failed or lost the connection. run() loops: it issues LISTENs for new
 * tables, polls the wake-up descriptor and the socket, and delivers notifications through
 * changed_. After a lost connection it redials about once a second. mutex_ guards the table sets,
 * failure_ and stop_; the destructor sets stop_, wakes the thread and joins it.
 */
#include "runtime/data/postgres/postgres_change_source.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "runtime/core/runtime_error.h"

namespace rt {
namespace {

// How long watch() waits for the thread to LISTEN; only a server that has
// stopped answering takes that long.
constexpr auto kListenLimit = std::chrono::seconds(10);
// This is the poll timeout while disconnected, so reconnect() is retried about once a second.
constexpr int kRedialMilliseconds = 1000;

// What libpq hands out, each freed by its own call.
struct ResultClearer {
  void operator()(PGresult* r) const { PQclear(r); }
};
struct MemoryFreer {
  void operator()(void* p) const { PQfreemem(p); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// Runs a statement that returns no rows; true when it did.
bool command(pg_conn* c, const std::string& statement) {
  // Result frees the PGresult on every path; a null result counts as failure.
  Result result(PQexec(c, statement.c_str()));
  return PQresultStatus(result.get()) == PGRES_COMMAND_OK;
}

// Named, so that a server's administrator can tell the watch from the
// stations' working connections.
constexpr const char* kNameTheConnection = "SET application_name = 'tarsk change watch'";

std::string serverText(pg_conn* c) {
  // A null connection means libpq could not allocate one, so a fixed text is used instead.
  std::string s = c ? PQerrorMessage(c) : "out of memory";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

void PostgresChangeSource::ConnectionCloser::operator()(pg_conn* c) const { PQfinish(c); }

// EFD_NONBLOCK keeps clear() from blocking when the counter is already zero.
PostgresChangeSource::WakeUp::WakeUp() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
PostgresChangeSource::WakeUp::~WakeUp() {
  if (fd_ >= 0) ::close(fd_);
}
// Adds one to the eventfd counter, which makes the descriptor readable and ends the thread's poll.
void PostgresChangeSource::WakeUp::signal() {
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
}
// Reads the 8-byte counter, which resets it to zero so the next poll waits again. Several signals
// therefore collapse into one wake-up.
void PostgresChangeSource::WakeUp::clear() {
  std::uint64_t count = 0;
  [[maybe_unused]] auto n = ::read(fd_, &count, sizeof count);
}

std::unique_ptr<ChangeSource> PostgresChangeSource::start(const DatabaseTarget& target, TableChanged changed) {
  std::unique_ptr<pg_conn, ConnectionCloser> c(PQconnectdb(target.location.c_str()));
  if (!c || PQstatus(c.get()) != CONNECTION_OK) {
    setError(FileDriverError, {}, "08001", serverText(c.get()));
    return nullptr;
  }
  PQsetNoticeProcessor(c.get(), [](void*, const char*) {}, nullptr);
  // Naming the connection is best effort; if it fails, the watch still starts.
  [[maybe_unused]] const bool named = command(c.get(), kNameTheConnection);
  std::unique_ptr<PostgresChangeSource> source(new PostgresChangeSource(c.release(), std::move(changed)));
  // This is checked before the thread starts, because without the descriptor the thread could
  // never be woken to stop.
  if (source->wake_.descriptor() < 0) {
    setError(FileDriverError, {}, "eventfd", "No descriptor left to watch the database with");
    return nullptr;
  }
  // The thread gets a raw pointer. The destructor joins the thread before any member is destroyed,
  // so the pointer stays valid for the thread's whole life.
  source->thread_ = std::thread([s = source.get()] { s->run(); });
  return source;
}

PostgresChangeSource::PostgresChangeSource(pg_conn* connection, TableChanged changed)
    : connection_(connection), changed_(std::move(changed)) {}

PostgresChangeSource::~PostgresChangeSource() {
  {
    std::lock_guard lock(mutex_);
    // stop_ is set under the same lock run() reads it under. The signal then ends any poll, so
    // join returns once the loop's current step finishes.
    stop_ = true;
  }
  wake_.signal();
  if (thread_.joinable()) thread_.join();
}

bool PostgresChangeSource::watch(const std::string& table) {
  std::unique_lock lock(mutex_);
  wanted_.insert(table);
  // Clearing failure_ keeps an earlier LISTEN's failure from being taken for this one.
  failure_.clear();
  wake_.signal();
  // Waits up to kListenLimit. The thread notifies listened_ after each LISTEN attempt and when the
  // connection drops. The predicate also ends the wait on any failure or disconnection, since
  // neither case would bring an answer.
  listened_.wait_for(lock, kListenLimit,
                     [&] { return listening_.contains(table) || !failure_.empty() || !connected_; });
  if (listening_.contains(table)) return true;
  // A table that is not being listened to is dropped from wanted_, so the thread does not retry
  // it.
  wanted_.erase(table);
  setError(FileDriverError, {}, "08006",
           failure_.empty() ? "The server did not answer the request to watch " + table : failure_);
  return false;
}

void PostgresChangeSource::run() {
  // Set by a successful reconnect, so the next successful round of LISTENs reports every table as
  // changed.
  bool redialled = false;
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    // connected_ is written only by this thread, under the lock, so reading it here without the
    // lock sees this thread's own writes.
    if (connected_) {
      // A failed round marks the connection lost and wakes any waiting watch(), whose predicate
      // tests connected_.
      if (!listenToNewTables()) {
        std::lock_guard lock(mutex_);
        connected_ = false;
        listened_.notify_all();
      } else if (redialled) {
        // Listening again: whatever changed while the server was away
        // is read afresh.
        redialled = false;
        // An empty table name tells the receiver that any table may have changed.
        changed_({});
      }
    }
    const int socket = connected_ ? PQsocket(connection_.get()) : -1;
    pollfd waits[2] = {{wake_.descriptor(), POLLIN, 0}, {socket, POLLIN, 0}};
    ::poll(waits, socket >= 0 ? 2 : 1, socket >= 0 ? -1 : kRedialMilliseconds);
    if (waits[0].revents & POLLIN) wake_.clear();
    if (!connected_) {
      // A successful reconnect empties listening_, so the next pass reissues a LISTEN for each
      // wanted table.
      redialled = reconnect();
    } else if (waits[1].revents != 0 && !takeNotifications()) {
      std::lock_guard lock(mutex_);
      connected_ = false;
    }
  }
}

bool PostgresChangeSource::listenToNewTables() {
  // The tables are copied out under the lock, so the server round trips below run without holding
  // it. Tables that watch() adds meanwhile are picked up after the next wake-up.
  std::vector<std::string> tables;
  {
    std::lock_guard lock(mutex_);
    for (const std::string& t : wanted_)
      if (!listening_.contains(t)) tables.push_back(t);
  }
  for (const std::string& table : tables) {
    // libpq quotes the table name as an identifier, so any name forms a valid channel. A null
    // result is treated as the connection being gone.
    std::unique_ptr<char, MemoryFreer> channel(PQescapeIdentifier(connection_.get(), table.c_str(), table.size()));
    if (!channel) return false;
    const bool ok = command(connection_.get(), std::string("LISTEN ") + channel.get());
    std::lock_guard lock(mutex_);
    if (ok) listening_.insert(table);
    else failure_ = serverText(connection_.get());
    listened_.notify_all();
    // A refused LISTEN ends this round. It reports the connection lost only if the connection
    // itself is no longer OK.
    if (!ok) return PQstatus(connection_.get()) == CONNECTION_OK;
  }
  // A statement's reply may have brought notifications along.
  return takeNotifications();
}

bool PostgresChangeSource::takeNotifications() {
  // PQconsumeInput reads whatever the socket holds; false means the connection is broken.
  if (!PQconsumeInput(connection_.get())) return false;
  while (std::unique_ptr<PGnotify, MemoryFreer> notice{PQnotifies(connection_.get())}) changed_(notice->relname);
  return true;
}

bool PostgresChangeSource::reconnect() {
  // PQreset closes the connection and reopens it with the same parameters, blocking until it
  // succeeds or fails.
  PQreset(connection_.get());
  if (PQstatus(connection_.get()) != CONNECTION_OK) return false;
  [[maybe_unused]] const bool named = command(connection_.get(), kNameTheConnection);
  std::lock_guard lock(mutex_);
  // The old session's LISTENs ended with it, so listening_ is emptied for run() to listen again.
  listening_.clear();
  connected_ = true;
  return true;
}

}  // namespace rt
