// marivane-cli's own texts: its errors, notices and the results it reports,
// each in the program's own language (Japanese) and in English. Usage lines
// and the list of formats stay as they are written in the commands.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace cli {

inline constexpr const char* kModuleStrings = "marivane-cli";

enum StringId : unsigned {
    // main
    IDS_UNKNOWN_COMMAND = 100,
    IDS_TEXTS_MISSING,
    // files and outputs
    IDS_PATH_REASON = 120,
    IDS_STANDARD_INPUT,
    IDS_STANDARD_OUTPUT,
    IDS_NO_SUCH_FILE,
    IDS_CANNOT_BE_READ,
    IDS_LARGER_THAN,
    IDS_CANNOT_OPEN_FOR_WRITING,
    IDS_IS_FOLDER_NOT_FILE,
    IDS_IS_BLOCK_DEVICE,
    IDS_CANNOT_BE_OPENED,
    IDS_CONVERTED_UNREADABLE,
    IDS_APPEND_AND_FORCE,
    IDS_CANNOT_APPEND,
    IDS_LINK_TO_MISSING_FILE,
    IDS_IS_THE_SOURCE,
    IDS_IS_FOLDER_GIVE_NAME,
    IDS_IS_DEVICE,
    IDS_IS_SITE_FILE_FORCE,
    IDS_EXISTS_APPEND_OR_FORCE,
    IDS_EXISTS_FORCE,
    IDS_CANNOT_BE_WRITTEN_LEFT,
    IDS_REPLACED,
    IDS_APPENDED,
    IDS_NOT_A_FILE_NAME,
    // site files
    IDS_NO_SUCH_FILE_CREATE = 160,
    IDS_PERMISSION_DENIED,
    IDS_IS_FOLDER_NOT_SITE_FILE,
    IDS_NOT_REGULAR_FILE,
    IDS_IS_READ_ONLY,
    IDS_READ_ONLY_FILE_SYSTEM,
    IDS_CANNOT_BE_WRITTEN_PERMISSION,
    IDS_NOT_VALID_JSON,
    IDS_EXPECTED_ROOT,
    IDS_NOTHING_WRITTEN,
    IDS_WRITING_FAILED,
    IDS_LEFT_UNCHANGED,
    IDS_NAMES_REPLACED,
    IDS_UNKNOWN_OPTION,
    IDS_UNKNOWN_FORMAT,
    IDS_FORMAT_NO_IMPORT,
    IDS_ZONES_NEED_NO_RULE,
    IDS_FORMAT_NO_EXPORT,
    IDS_PRETTY_IS_FOR_JSON,
    IDS_TREE_DAMAGED,
    IDS_NAME_MUST_END_OBS,
    IDS_EXISTS_FORCE_TO_REPLACE,
    IDS_IN_USE,
    IDS_CANNOT_BE_REPLACED,
    IDS_CANNOT_BE_CREATED_WHY,
    IDS_CANNOT_BE_CREATED,
    IDS_CHECK_FAULT,
    IDS_CHECK_ENTRIES,
    IDS_CHECK_LOST,
    IDS_FOLDER_CANNOT_BE_MADE,
    IDS_LINK_LEADS_NOWHERE,
    IDS_LABEL_STANDARD,
    IDS_LABEL_FAVORITES,
    IDS_DEFAULT_NOT_SET,
    IDS_DEFAULT_MISSING,
    IDS_NOT_SHIFT_JIS,
    IDS_NO_FOLDER,
    IDS_NO_ENTRY,
    IDS_SAVING_FAILED,
    IDS_SAVING_DISK_FULL,
    IDS_LOCKED_NOTHING_WRITTEN,
    IDS_DAMAGED_NOTHING_WRITTEN,
    // converters
    IDS_CONVERTER_MISSING = 220,
    IDS_REASON_SEPARATOR,
    IDS_REASONS_NONE,
    IDS_TEMP_UNWRITABLE,
    IDS_IMPORT_CANCELLED,
    IDS_IMPORT_FAILED,
    IDS_ERROR_LEFT_UNCHANGED,
    IDS_ZONES_TAKEN,
    IDS_SQLITE_LEFTOVER,
    IDS_EXPORT_CANCELLED,
    IDS_EXPORT_FAILED,
    // pick
    IDS_PICK_EXPLORER_STAYS = 250,
    IDS_PICK_TIMEOUT_RANGE,
    IDS_PICK_CANNOT_WATCH,
    IDS_PICK_START_FAILED,
    IDS_PICK_SITE_UNREADABLE,
    IDS_PICK_CLOSED_WITHOUT_SITE,
    IDS_PICK_INTERRUPTED,
    IDS_PICK_NOT_IN_TIME,
    IDS_PICK_UNREACHABLE,
};

// Registers the tool's table (both languages); Msg() does it on first use.
void RegisterCliStrings();

// The text in the current language with its numbered places (%1 ...) filled.
std::string Msg(unsigned id, std::initializer_list<std::string_view> arguments = {});

} // namespace cli
