// The converter module's own description (classes, strings) and its count of
// live objects and locks, which decides whether the host may unload it.
#pragma once

#include "components/converters/ComponentModule.h"

#include <string>

namespace convart {

const MarivaneModuleInfo& ThisModule();

void ModuleLock();
void ModuleUnlock();
int CanUnloadNow();

// A text of the module's string table (UTF-8); the table is registered on first use.
std::string LoadModuleString(unsigned id);

} // namespace convart
