// Why the manager could not start an explorer, in the program's own language
// (Japanese) and in English; the detail after the start-failed message.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace marvmng {

inline constexpr const char* kModuleStrings = "marvmng";

enum StringId : unsigned {
    IDS_NO_SESSION_BUS = 100,
    IDS_PROGRAM_NOT_FOUND,
    IDS_COULD_NOT_RUN,
    IDS_ENDED_BEFORE_BUS,
    IDS_BUS_NOT_IN_TIME,
    IDS_BUS_NAME_TAKEN,
};

// Registers the table (both languages); Reason() does it on first use.
void RegisterStrings();

// The text in the current language with its numbered places (%1 ...) filled.
std::string Reason(unsigned id, std::initializer_list<std::string_view> arguments = {});

} // namespace marvmng
