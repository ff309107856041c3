#pragma once
// Owns one ODBC handle (environment, connection or statement) and frees it
// when it goes. A connection handle must be disconnected before it is
// freed: the connection that owns one does that first (OdbcConnection).
#include <sql.h>
#include <sqlext.h>

namespace rt {

template <SQLSMALLINT Type>
class OdbcHandle {
 public:
  OdbcHandle() = default;
  ~OdbcHandle() { reset(); }
  OdbcHandle(OdbcHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = SQL_NULL_HANDLE; }
  OdbcHandle& operator=(OdbcHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.handle_;
      other.handle_ = SQL_NULL_HANDLE;
    }
    return *this;
  }
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;

  // A new handle under its parent (none for an environment).
  [[nodiscard]] bool allocate(SQLHANDLE parent) {
    reset();
    return SQL_SUCCEEDED(SQLAllocHandle(Type, parent, &handle_));
  }
  void reset() {
    if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(Type, handle_);
    handle_ = SQL_NULL_HANDLE;
  }
  SQLHANDLE get() const { return handle_; }
  static constexpr SQLSMALLINT kType = Type;

 private:
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

using OdbcEnvironment = OdbcHandle<SQL_HANDLE_ENV>;
using OdbcLink = OdbcHandle<SQL_HANDLE_DBC>;
using OdbcStatement = OdbcHandle<SQL_HANDLE_STMT>;

}  // namespace rt
