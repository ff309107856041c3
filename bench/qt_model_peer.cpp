/*
 * Wraps a Qt SQLite connection registered under one fixed name. The constructor creates a
 * QCoreApplication only when none exists, then adds and opens the connection, exiting on failure.
 * fetchToEnd selects Parent sorted by SysId, fetches every batch and reads all cells of the last
 * 20 rows. lastPage uses a throwaway model, while lastPageKept stores its model in Impl until the
 * next call or destruction. The destructor drops the kept model before closing and removing the
 * connection.
 */
#include "bench/qt_model_peer.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlTableModel>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

const QString Connection = QStringLiteral("tarsk_bench_peer");

}  // namespace

struct QtModelPeer::Impl {
  // Qt loads its SQL drivers as plugins, which needs an application object.
  std::unique_ptr<QCoreApplication> app;
  std::unique_ptr<QSqlTableModel> kept;
};

QtModelPeer::QtModelPeer(const std::string& sqliteFile) : impl_(std::make_unique<Impl>()) {
  if (!QCoreApplication::instance()) {
    // Static because QCoreApplication keeps references to argc and argv, so they must outlive the
    // application object.
    static int argc = 1;
    static char name[] = "browse_bench";
    static char* argv[] = {name, nullptr};
    impl_->app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
  db.setDatabaseName(QString::fromStdString(sqliteFile));
  if (!db.open()) {
    std::fprintf(stderr, "browse_bench: Qt cannot open %s: %s\n", sqliteFile.c_str(),
                 db.lastError().text().toStdString().c_str());
    std::exit(1);
  }
}

QtModelPeer::~QtModelPeer() {
  // The kept model uses the connection, so it is released before the connection is closed and
  // removed.
  impl_->kept.reset();
  // The false argument looks the connection up without opening it.
  QSqlDatabase::database(Connection, false).close();
  QSqlDatabase::removeDatabase(Connection);
}

namespace {

long fetchToEnd(QSqlTableModel& model, std::string* lastName) {
  model.setTable(QStringLiteral("Parent"));
  model.setSort(model.fieldIndex(QStringLiteral("SysId")), Qt::AscendingOrder);
  if (!model.select()) {
    std::fprintf(stderr, "browse_bench: Qt select: %s\n", model.lastError().text().toStdString().c_str());
    std::exit(1);
  }
  while (model.canFetchMore()) model.fetchMore();
  const int rows = model.rowCount();
  QString last;
  // With 1,000 rows this reads rows 980 to 999. Every cell is fetched through data(), and last
  // only receives them.
  for (int r = rows > 20 ? rows - 20 : 0; r < rows; ++r)
    for (int c = 0; c < model.columnCount(); ++c) last = model.data(model.index(r, c)).toString();
  // Column 0 of the last row; nothing is written when the table is empty.
  if (lastName && rows > 0) *lastName = model.data(model.index(rows - 1, 0)).toString().toStdString();
  return rows;
}

}  // namespace

long QtModelPeer::lastPage(std::string* lastName) {
  QSqlTableModel model(nullptr, QSqlDatabase::database(Connection));
  return fetchToEnd(model, lastName);
}

long QtModelPeer::lastPageKept() {
  // Assigning here destroys the model kept by the previous call.
  impl_->kept = std::make_unique<QSqlTableModel>(nullptr, QSqlDatabase::database(Connection));
  return fetchToEnd(*impl_->kept, nullptr);
}

}  // namespace bench
