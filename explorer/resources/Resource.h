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
};
