// Watching tables for changes, on both backends: a commit on another
// connection reaches the subscriber as one notice until it is taken, however
// many rows it changed; a subscriber of another table hears of it only where
// the backend cannot tell tables apart; a watch that lost its server dials
// again; and a database no one watches any more lets its watch go, so that
// watching it again starts afresh.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend_fixture.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/change_watch.h"
#include "runtime/data/database_location.h"

namespace rt::test {
namespace {

// Counts the notices a subscription is given, on the watch's thread.
class Listener {
 public:
  ChangeNotice notice() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  // Waits until `n` notices have come in all; false after a generous limit.
  bool waitFor(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return count_ >= n; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

class ChangeWatch : public BackendTest {
 protected:
  std::unique_ptr<ChangeSubscription> watch(const std::string& table, Listener& listener) {
    auto s = watchTable(resolveDatabase(""), table, listener.notice());
    EXPECT_TRUE(s) << errorCode() << " " << fileErrorText();
    return s;
  }
  std::string manyParents(int n) {
    return "INSERT INTO " + tableName("dbo.Parent") +
           " (\"ParName\") WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < " +
           std::to_string(n) + ") SELECT 'n' || CAST(i AS TEXT) FROM g";
  }
};

TEST_P(ChangeWatch, ACommitIsOneNoticeUntilTakenHoweverManyRowsItChanged) {
  Listener parentsChanged;
  auto subscription = watch("dbo.Parent", parentsChanged);
  ASSERT_TRUE(subscription);
  EXPECT_FALSE(subscription->pending());
  EXPECT_FALSE(subscription->take()) << "nothing has changed yet";

  const std::int64_t given = changeNoticesGiven();
  sql(manyParents(10000));
  ASSERT_TRUE(parentsChanged.waitFor(1));
  EXPECT_TRUE(subscription->pending());
  EXPECT_EQ(pendingChangeNotices(), 1);

  // Not taken: further commits add no notice.
  sql("UPDATE " + tableName("dbo.Parent") + " SET \"ParName\" = 'x' WHERE \"SysId\" < 10");
  sql("DELETE FROM " + tableName("dbo.Parent") + " WHERE \"SysId\" = 20");
  EXPECT_TRUE(subscription->take());
  EXPECT_FALSE(subscription->take()) << "a notice is taken once";
  EXPECT_EQ(pendingChangeNotices(), 0);

  // Taken: the next commit notifies again. The two above may still be on
  // their way, so the marker is a commit after a notice was seen.
  sql("DELETE FROM " + tableName("dbo.Parent") + " WHERE \"SysId\" = 30");
  ASSERT_TRUE(parentsChanged.waitFor(2));
  EXPECT_TRUE(subscription->take());
  EXPECT_LE(changeNoticesGiven() - given, 3) << "one for the 10,000 rows, at most one for each later commit";
}

TEST_P(ChangeWatch, OtherTablesNotifyOnlyWhereTheBackendCannotTellThemApart) {
  Listener childrenChanged, parentsChanged;
  auto children = watch("dbo.child", childrenChanged);
  auto parents = watch("dbo.Parent", parentsChanged);
  ASSERT_TRUE(children && parents);

  sql("INSERT INTO " + tableName("dbo.Parent") + " (\"ParName\") VALUES ('p')");
  ASSERT_TRUE(parentsChanged.waitFor(1));
  // Then a commit to the child table: its notice comes after any for the
  // parent's commit, on either backend.
  sql("INSERT INTO " + tableName("dbo.child") + " (\"ChiName\", \"ParSysid\") VALUES ('c', 1)");
  ASSERT_TRUE(childrenChanged.waitFor(1));
  EXPECT_TRUE(children->take());
  // SQLite's counter covers the whole file: both commits may have come as
  // one notice or two. PostgreSQL names the table: the parent's commit
  // never reached the child table's subscriber.
  if (postgres()) {
    EXPECT_EQ(childrenChanged.count(), 1);
    EXPECT_FALSE(children->pending());
  }
  EXPECT_TRUE(parents->take());
}

TEST_P(ChangeWatch, TheLastSubscriberLetsTheWatchGoAndWatchingAgainStartsAfresh) {
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Listener listener;
    auto subscription = watch("dbo.Parent", listener);
    ASSERT_TRUE(subscription);
    sql("INSERT INTO " + tableName("dbo.Parent") + " (\"ParName\") VALUES ('p')");
    ASSERT_TRUE(listener.waitFor(1));
    subscription.reset();
    EXPECT_EQ(pendingChangeNotices(), 0) << "a dropped subscription's notice is no longer pending";
  }
}

// Only a server has a connection to lose.
class ChangeWatchOnServer : public ChangeWatch {};

TEST_P(ChangeWatchOnServer, AWatchWhoseConnectionIsLostDialsAgainAndCountsEverythingChanged) {
  Listener listener;
  auto subscription = watch("dbo.Parent", listener);
  ASSERT_TRUE(subscription);
  // Whatever changed while the watch was away is unknown: once it listens
  // again, every table counts as changed.
  ASSERT_EQ(column("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                   "WHERE application_name = 'tarsk change watch' AND datname = current_database()"),
            std::vector<std::string>{"1"});
  ASSERT_TRUE(listener.waitFor(1));
  EXPECT_TRUE(subscription->take());
  // And it listens again.
  sql("INSERT INTO " + tableName("dbo.Parent") + " (\"ParName\") VALUES ('p')");
  ASSERT_TRUE(listener.waitFor(2));
  EXPECT_TRUE(subscription->take());
}

TEST_P(ChangeWatch, ADatabaseWithoutAChangeSourceCannotBeWatched) {
  Listener listener;
  EXPECT_FALSE(watchTable(DatabaseTarget{"nowhere", "x"}, "dbo.Parent", listener.notice()));
  EXPECT_EQ(errorCode(), FileDriverError);
}

INSTANTIATE_TEST_SUITE_P(Backends, ChangeWatch, ::testing::Values("sqlite", "postgresql"), backendName);
INSTANTIATE_TEST_SUITE_P(Server, ChangeWatchOnServer, ::testing::Values("postgresql"), backendName);

}  // namespace
}  // namespace rt::test
