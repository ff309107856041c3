#pragma once
// The reference a Qt program would reach for to show the end of the parent
// table: a QSqlTableModel sorted by SysId, fetched to the end as a table
// view must before it can show the last row. Kept behind this plain
// interface so that nothing else in the benchmark sees Qt.
#include <memory>
#include <string>

namespace bench {

class QtModelPeer {
 public:
  // Opens the SQLite file through Qt's own SQLite driver; exits the
  // process when that fails.
  explicit QtModelPeer(const std::string& sqliteFile);
  ~QtModelPeer();
  QtModelPeer(const QtModelPeer&) = delete;
  QtModelPeer& operator=(const QtModelPeer&) = delete;

  // A fresh model: select, fetch to the end, read the cells of the last 20
  // rows. Gives the rows the model holds and the last row's ParName.
  long lastPage(std::string* lastName = nullptr);
  // The same, but the model is kept, as a view showing the end keeps it.
  long lastPageKept();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
