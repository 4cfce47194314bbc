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
    IDS_NOT_REGULAR_FILE = 122,
    IDS_FILE_TOO_LARGE = 123,
    IDS_SAME_AS_SITE_FILE = 124,
    IDS_CANNOT_REPLACE = 125,
    IDS_IMPORT_BAD_LINE = 126,
    IDS_IMPORT_BAD_RECORD = 127,
    IDS_IMPORT_NOTHING = 128,
    IDS_COPY_FAILED = 129,
    // Field names for the import errors.
    IDS_FIELD_NAME1 = 140,
    IDS_FIELD_NAME2 = 141,
    IDS_FIELD_LONGITUDE = 142,
    IDS_FIELD_LATITUDE = 143,
    IDS_FIELD_ELEVATION = 144,
    IDS_FIELD_TIME_DIFFERENCE = 145,
    IDS_FIELD_DST_CODE = 146,
    IDS_FIELD_NOTES = 147,
    IDS_FIELD_POSITION_LINE = 148,
    IDS_FIELD_HEMISPHERE = 149,
    IDS_FIELD_URL = 150,
};

} // namespace convart
