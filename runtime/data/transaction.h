#pragma once
// Transactions of the calling thread. Files are enlisted first (File::enlist);
// LOGOUT then begins a transaction on the connection of every enlisted file,
// waiting at most the given seconds for locks; COMMIT and ROLLBACK end it.
// Each leaves the runtime error code.
#include <memory>

#include "runtime/data/connection.h"

namespace rt {

void enlistConnection(std::shared_ptr<Connection> connection);
void logout(int waitSeconds);
void commit();
void rollback();
bool inTransaction();

}  // namespace rt
