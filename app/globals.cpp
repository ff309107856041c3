/*
 * Defines the shared managers and the per-thread request globals, zero at each thread's start.
 */
#include "app/globals.h"

ErrorManager GlobalErrors;
IniManager INIMgr;

thread_local std::uint8_t GlobalRequest = 0;
thread_local std::uint8_t GlobalResponse = 0;
thread_local std::int32_t GlobalVCRRequest = 0;
