#pragma once
// Watches a PostgreSQL database for changes to its tables: the schema's
// triggers send a notification on a channel named after the table (with the
// range of keys changed) for each statement that changed rows, and a
// connection of the watch's own LISTENs on those channels. Its thread waits
// on the connection's socket and a wake-up descriptor, so a database where
// nothing changes costs nothing, on the server or here. A lost server is
// dialled again every second; once back, every table counts as changed,
// since notifications sent meanwhile are lost.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "runtime/data/change_watch.h"

struct pg_conn;

namespace rt {

class PostgresChangeSource : public ChangeSource {
 public:
  // Null with code 90 and the server's text when it cannot be reached.
  static std::unique_ptr<ChangeSource> start(const DatabaseTarget& target, TableChanged changed);
  ~PostgresChangeSource() override;

  bool watch(const std::string& table) override;

 private:
  struct ConnectionCloser {
    void operator()(pg_conn* c) const;
  };
  // The eventfd that wakes the thread from its wait on the socket.
  class WakeUp {
   public:
    WakeUp();
    ~WakeUp();
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;
    int descriptor() const { return fd_; }
    void signal();
    void clear();

   private:
    int fd_;
  };

  PostgresChangeSource(pg_conn* connection, TableChanged changed);
  void run();
  // LISTENs on the channels asked for since; false when the server is gone.
  bool listenToNewTables();
  bool takeNotifications();
  bool reconnect();

  std::unique_ptr<pg_conn, ConnectionCloser> connection_;  // the thread's alone once it runs
  TableChanged changed_;
  WakeUp wake_;
  // Between the thread and callers of watch(), which wait for their LISTEN;
  // the runtime lock is no help, since the thread runs without it.
  std::mutex mutex_;
  std::condition_variable listened_;
  std::set<std::string> wanted_, listening_;
  std::string failure_;  // the server's text when a LISTEN failed
  bool connected_ = true;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace rt
