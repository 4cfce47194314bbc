// The texts of the JSON form: why a JSON file cannot be read as a site tree,
// in the program's own language (Japanese) and in English.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace sitejson {

inline constexpr const char* kModuleStrings = "sitejson";

enum StringId : unsigned {
    IDS_TREE_DAMAGED = 100,
    IDS_RECORD_UNREADABLE,
    IDS_CHILDREN_LIST,
    IDS_WHERE,
    IDS_WHERE_FAULT,
    IDS_ENTRY_OBJECT,
    IDS_KIND,
    IDS_NOTES_DIGITS,
    IDS_MUST_BE_STRING,
    IDS_MUST_BE_BOOL,
    IDS_NOT_SHIFT_JIS,
    IDS_TOO_LONG,
    IDS_HOLDS_NUL,
    IDS_WHOLE_NUMBER,
    IDS_OUTSIDE,
    IDS_WRITING_FAILED,
    IDS_NOT_VALID_JSON,
    IDS_EXPECTED_ROOT,
    // What the parser found, and where.
    IDS_AT_BYTE = 130,
    IDS_SHORT_U_ESCAPE,
    IDS_BAD_U_ESCAPE,
    IDS_EXPECTED_STRING,
    IDS_UNTERMINATED_STRING,
    IDS_CONTROL_CHARACTER,
    IDS_LONE_SURROGATE,
    IDS_BAD_ESCAPE,
    IDS_BAD_NUMBER,
    IDS_UNEXPECTED_CHARACTER,
    IDS_UNEXPECTED_END,
    IDS_EXPECTED_KEY,
    IDS_EXPECTED_OBJECT_END,
    IDS_EXPECTED_ARRAY_END,
    IDS_TEXT_AFTER_VALUE,
};

// Registers the table (both languages); Reason() does it on first use.
void RegisterStrings();

// The text in the current language with its numbered places (%1 ...) filled.
std::string Reason(unsigned id, std::initializer_list<std::string_view> arguments = {});

} // namespace sitejson
