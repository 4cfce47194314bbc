// The site file library's own texts: why an operation failed, what a check
// found. Each text has the program's own (Japanese) form and an English one;
// the library registers both under its module name on first use, and callers
// get the form of the language the program chose.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace sitefile {

inline constexpr const char* kModuleStrings = "qvofile";

enum StringId : unsigned {
    // The states of CLocationFileStatus.
    IDS_STATUS_OK = 100,
    IDS_STATUS_MISSING = 101,
    IDS_STATUS_NOT_SITE_FILE = 102,
    IDS_STATUS_DAMAGED = 103,
    IDS_STATUS_LOCKED = 104,
    IDS_STATUS_READ_ONLY = 105,
    IDS_STATUS_PERMISSION = 106,
    IDS_STATUS_DISK_FULL = 107,
    IDS_STATUS_IS_DIRECTORY = 108,
    IDS_STATUS_NOT_REGULAR = 109,
    IDS_STATUS_IO_ERROR = 110,
    IDS_STATUS_NOT_OPEN = 111,
    IDS_STATUS_READING_ONLY = 112,
    IDS_STATUS_NO_SUCH_RECORD = 113,
    IDS_STATUS_NOT_AN_ENTRY = 114,
    IDS_STATUS_DOES_NOT_FIT = 115,
    IDS_STATUS_INTO_ITSELF = 116,
    IDS_STATUS_UNKNOWN = 117,
    IDS_STATUS_WITH_FAULT = 118, // %1 the state, %2 what exactly went wrong
    // Faults of opening, saving and record operations.
    IDS_FAULT_NOT_BARE_NAME = 130,
    IDS_FAULT_UNKNOWN_MODE = 131,
    IDS_FAULT_NOT_OBS_NAME = 132,
    IDS_FAULT_NO_HEADER = 133,
    IDS_FAULT_HEADER_MISMATCH = 134,
    IDS_FAULT_EDITS_KEPT = 135,
    IDS_FAULT_AND = 136,
    IDS_FAULT_RECORD_OUTSIDE = 137,
    IDS_FAULT_RECORD_NOT_ENTRY = 138,
    IDS_FAULT_ENDS_INSIDE = 139,
    IDS_FAULT_URL_DAMAGED = 140,
    IDS_FAULT_REACHED_TWICE = 141,
    IDS_FAULT_FREE_LIST_DAMAGED = 142,
    IDS_FAULT_CANNOT_RELEASE = 143,
    IDS_FAULT_VALUE_DOES_NOT_FIT = 144,
    IDS_FAULT_CIRCLE = 145,
    IDS_FAULT_WRONG_BACK_LINK = 146,
    IDS_FAULT_ROOT_DELETE = 147,
    IDS_FAULT_ROOT_MOVE = 148,
    // What the whole-file check finds.
    IDS_CHECK_RECORD_COUNT = 160,
    IDS_CHECK_SIZE_UNREADABLE = 161,
    IDS_CHECK_TRUNCATED = 162,
    IDS_CHECK_FIRST_FREE = 163,
    IDS_CHECK_LINK_OUTSIDE = 164,
    IDS_CHECK_REACHED_TWICE_FROM = 165,
    IDS_CHECK_FROM_ROOT = 166,
    IDS_CHECK_FROM_URL = 167,
    IDS_CHECK_FROM_RECORD = 168,
    IDS_CHECK_FROM_FREE_LIST = 169,
    IDS_CHECK_CANNOT_READ = 170,
    IDS_CHECK_URL_CANNOT_READ = 171,
    IDS_CHECK_BACK_LINK = 172,
    IDS_CHECK_FREE_CANNOT_READ = 173,
    // Values a site cannot hold.
    IDS_VALUE_LONGITUDE = 190,
    IDS_VALUE_LATITUDE = 191,
    IDS_VALUE_ANGLE_OUTSIDE = 192,
    IDS_VALUE_ELEVATION_OUTSIDE = 193,
    IDS_VALUE_TIME_DIFFERENCE_OUTSIDE = 194,
    IDS_VALUE_DST_CODE_OUTSIDE = 195,
    // The starter copy of the standard file.
    IDS_STARTER_NONE = 210,
    IDS_STARTER_NONE_AT = 211,
    IDS_STARTER_DAMAGED = 212,
    IDS_STARTER_UNREADABLE = 213,
    IDS_STARTER_CANNOT_CREATE = 214,
};

// Registers the library's tables (both languages); Text() does it on first use.
void RegisterStrings();

// The text in the current language with its numbered places (%1 ...) filled.
std::string Text(unsigned id, std::initializer_list<std::string_view> arguments = {});

} // namespace sitefile
