// Resource numbers of sending sites to other programs and of new sites from
// a GPS receiver in the window (the block 7500-7999): the settings page of the
// send targets, the property bar's send button and the GPS dialog. A
// control's number is also the number of its tooltip.
#pragma once

enum MarivaneSendStringId : unsigned {
    // The settings page.
    IDS_PAGE_SEND = 7500,
    IDS_TARGETS_GROUP = 7501,
    IDS_TARGETS_COL_NAME = 7502,
    IDS_TARGETS_COL_KIND = 7503,
    IDS_TARGETS_COL_ADDRESS = 7504,
    IDS_TARGETS_ADD = 7505,
    IDS_TARGETS_EDIT = 7506,
    IDS_TARGETS_REMOVE = 7507,
    IDS_TARGETS_TEST = 7508,
    IDS_TARGETS_REMOVE_ASK = 7509,
    IDS_TARGETS_TESTING = 7510,
    IDS_TARGETS_TOO_MANY = 7511,
    IDS_TARGETS_SAVE_FAILED = 7512,
    IDS_TARGETS_NOTE = 7513,
    IDS_KIND_INDI = 7520,
    IDS_KIND_KSTARS = 7521,
    IDS_KIND_STELLARIUM = 7522,
    // The target dialog.
    IDS_TARGET_TITLE_ADD = 7530,
    IDS_TARGET_TITLE_EDIT = 7531,
    IDS_TARGET_NAME = 7532,
    IDS_TARGET_KIND = 7533,
    IDS_TARGET_ADDRESS = 7534,
    IDS_TARGET_HINT_INDI = 7535,
    IDS_TARGET_HINT_KSTARS = 7536,
    IDS_TARGET_HINT_STELLARIUM = 7537,
    IDS_TARGET_NO_NAME = 7538,
    IDS_TARGET_BAD_NAME = 7539,
    IDS_TARGET_DUPLICATE = 7540,
    IDS_TARGET_BAD_ADDRESS = 7541,
    IDS_TARGET_NOT_LOCAL = 7542,
    // Sending from the window.
    IDS_SEND_BUTTON = 7560,
    IDS_SEND_RESULT = 7561,
    IDS_SEND_STEP = 7562,
    IDS_SEND_BUSY = 7563,
    IDS_SEND_SETTINGS_ITEM = 7564,
    IDS_SEND_DONE = 7565,
    IDS_SEND_HOLDS = 7566,
    IDS_SEND_HOLDS_OFFSET = 7567,
    // New site from a GPS receiver.
    IDS_GPS_TITLE = 7580,
    IDS_GPS_SOURCE_INDI = 7581,
    IDS_GPS_SOURCE_GPSD = 7582,
    IDS_GPS_INDI_ADDRESS = 7583,
    IDS_GPS_GPSD_ADDRESS = 7584,
    IDS_GPS_NAME = 7585,
    IDS_GPS_NAME_DEFAULT = 7586,
    IDS_GPS_FOLDER = 7587,
    IDS_GPS_BAD_NAME = 7588,
    IDS_GPS_READING = 7589,
    IDS_GPS_FAILED = 7590,
    IDS_GPS_NO_FOLDER = 7591,
    IDS_GPS_CREATED = 7592,
    IDS_GPS_ZONE = 7593,
    IDS_GPS_NO_ZONE = 7594,
    IDS_GPS_WRITE_FAILED = 7595,
    IDS_GPS_BUSY = 7596,
    IDS_GPS_INDI_HINT = 7597,
    IDS_GPS_GPSD_HINT = 7598,
    // Tooltips (control numbers).
    IDC_TARGETS_LIST = 7700,
    IDC_TARGETS_ADD = 7701,
    IDC_TARGETS_EDIT = 7702,
    IDC_TARGETS_REMOVE = 7703,
    IDC_TARGETS_TEST = 7704,
    IDC_PROP_SEND = 7705,
};

// Adds the texts (and their English forms) to the program's table; safe to
// call more than once.
void RegisterSendWindowStrings();
