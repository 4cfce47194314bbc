// String table numbers of the converter module.
#pragma once

namespace convart {

inline constexpr const char* kModuleStrings = "marvfcnv";

enum StringId : unsigned {
    IDS_PROJNAME = 100,
    IDS_DESC_TARVO95 = 101,
    IDS_FILTER_TARVO95 = 102,
    IDS_NAME_TARVO95 = 103,
    IDS_DESC_THESKY = 104,
    IDS_NAME_THESKY = 105,
    IDS_FILTER_THESKY = 106,
    IDS_DESC_STELLANAV = 107,
    IDS_NAME_STELLANAV = 108,
    IDS_FILTER_STELLANAV = 109,
    IDS_DESC_CSV = 110,
    IDS_NAME_CSV = 111,
    IDS_FILTER_CSV = 112,
    IDS_SCAN_STELLANAV = 113,
    IDS_THESKY_JAPAN = 114,
    IDS_DESC_TEXT = 115,
    IDS_FILTER_TEXT = 116,
    IDS_NAME_TEXT = 117,
    IDS_SCAN_TEXT = 118,
    // Our own additions: why an export was refused, and the file error box.
    IDS_VALUE_DOES_NOT_FIT = 119,
    IDS_THESKY_TOO_MANY = 120,
    IDS_FILE_ERROR = 121,
};

} // namespace convart
