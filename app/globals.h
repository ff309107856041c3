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
//
// They live in the program itself, never in a shared library, so they take
// the direct thread-local form. The form the linker would otherwise rewrite
// them to misleads GCC 12's undefined-behaviour checker into reporting a
// store through a null pointer.
extern thread_local std::uint8_t GlobalRequest  // 0 none, 1 insert, 2 change, 3 delete, 4 select
    __attribute__((tls_model("local-exec")));
extern thread_local std::uint8_t GlobalResponse  // 0 none, 1 completed, 2 cancelled
    __attribute__((tls_model("local-exec")));
extern thread_local std::int32_t GlobalVCRRequest  // pending toolbar navigation request
    __attribute__((tls_model("local-exec")));
