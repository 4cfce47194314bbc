// Resource numbers of the program's string table.
#pragma once

enum MarivaneStringId : unsigned {
    IDS_OBSFILE_FILTER = 3001,
    IDS_OBSFILE_READONLY = 3002,
    IDS_OBSFILE_LOCKED = 3003,
    IDS_OBSFILE_NOT_OBS = 3004,
    IDS_OBSFILE_OPEN_FAILED = 3005,
    IDS_OBSFILE_SAVE_FAILED = 3006,
    IDS_OBSFILE_SAVE_CONFIRM = 3007,
    IDS_ROOT_STANDARD = 3010,
    IDS_ROOT_FAVORITE = 3011,
    IDS_DST_GAP = 3020,
    IDS_DST_OVERLAP = 3021,
    IDS_FORMAT_DATE = 3022,
    IDS_FORMAT_TIME = 3023,
    IDS_FORMAT_DATETIME = 3024,
    // The list's position and offset columns (the language's punctuation).
    IDS_FORMAT_TIME_DIFFERENCE = 3025,
    IDS_FORMAT_LONGITUDE = 3026,
    IDS_FORMAT_LATITUDE = 3027,
    // The units after the property bar's minutes and seconds fields.
    IDS_UNIT_ARCMINUTE = 3028,
    IDS_UNIT_ARCSECOND = 3029,
    // Start-up and shutdown
    IDS_OBS_FOLDER_CAPTION = 3100,
    IDS_DST_FILE_NOT_FOUND = 3101,
    IDS_DST_FILE_FILTER = 3102,
    IDS_EVENT_SOURCE_FAILED = 3103,
    IDS_FATAL_FILE_ERROR = 3104,
    IDS_FATAL_MEMORY_ERROR = 3105,
    IDS_CLIPBOARD_AT_EXIT = 3106,
    IDS_APPLICATION_NAME = 3107,
    // Document
    IDS_NEW_FOLDER_NAME = 3120,
    IDS_NEW_SITE_NAME = 3121,
    IDS_HYPERLINK_FAILED = 3122,
    IDS_EAST = 3123,
    IDS_WEST = 3124,
    IDS_NORTH = 3125,
    IDS_SOUTH = 3126,
    IDS_LABEL_LONGITUDE = 3127,
    IDS_LABEL_LATITUDE = 3128,
    IDS_LABEL_ELEVATION = 3129,
    IDS_LABEL_TIME_DIFFERENCE = 3130,
    IDS_LABEL_DST = 3131,
    // Search
    IDS_SEARCH_NOT_FOUND = 3140,
    // The map's site text (position panel and marker tooltips)
    IDS_MAP_SITE_UNKNOWN = 3150,
    IDS_MAP_SITE_LONGITUDE = 3151,
    IDS_MAP_SITE_LATITUDE = 3152,
    IDS_MAP_SITE_ELEVATION = 3153,
    // Daylight-saving rule names by rule code (3200 + code), other languages
    // only: the program's own names are those of the rules file.
    IDS_DST_RULE_BASE = 3200,
    IDS_DST_RULE_LAST = 3999,
};
