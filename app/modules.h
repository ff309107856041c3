#pragma once
// The program's module initialisers, in the order the runtime must call
// them: with 0 at start-up, with a non-zero argument at close-down.
#include <span>

#include "runtime/ui/program.h"

std::span<const rt::ModuleInitialiser> ProgramModules();
