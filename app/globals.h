#pragma once
// The program's global objects and the request/response globals through
// which one procedure tells another what to do and hears how it went.
#include <cstdint>

#include "framework/errors/error_manager.h"
#include "framework/services/ini_manager.h"

extern ErrorManager GlobalErrors;
extern IniManager INIMgr;

// One copy per thread, so that browses on different threads never see each
// other's request or response. The caller sets GlobalRequest just before a
// call; the callee takes it into its REQUEST and resets it at once.
extern thread_local std::uint8_t GlobalRequest;    // 0 none, 1 insert, 2 change, 3 delete, 4 select
extern thread_local std::uint8_t GlobalResponse;   // 0 none, 1 completed, 2 cancelled
extern thread_local std::int32_t GlobalVCRRequest; // pending toolbar navigation request
