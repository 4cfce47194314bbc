// String tables keyed by resource number. Each program and each plug-in
// registers its own table (UTF-8 texts) under a module name; a library given
// a resource number looks the text up in the calling program's table.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The module name of the running program's own table.
inline constexpr std::string_view kProgramStrings = "";

void RegisterStrings(std::string_view module, std::initializer_list<std::pair<unsigned, const char*>> table);
void RegisterString(std::string_view module, unsigned id, std::string text);

// Empty when the id is 0 or unknown.
std::string LoadString(unsigned id, std::string_view module = kProgramStrings);
bool HasString(unsigned id, std::string_view module = kProgramStrings);

} // namespace platform
