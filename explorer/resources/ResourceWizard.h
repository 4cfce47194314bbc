// Resource numbers of the import and export wizard (the block 7000-7499). A
// control's number is also the number of its tooltip.
#pragma once

enum MarivaneWizardStringId : unsigned {
    // Window titles, with the step number.
    IDS_WIZ_TITLE_IMPORT = 7000,
    IDS_WIZ_TITLE_EXPORT = 7001,

    // The texts of the four steps and of the end.
    IDS_WIZ_EXPORT_STEP1 = 7010,
    IDS_WIZ_EXPORT_STEP2 = 7011,
    IDS_WIZ_EXPORT_STEP3 = 7012,
    IDS_WIZ_EXPORT_STEP4 = 7013,
    IDS_WIZ_EXPORT_DONE = 7014,
    IDS_WIZ_EXPORT_FAILED = 7015,
    IDS_WIZ_IMPORT_STEP1 = 7020,
    IDS_WIZ_IMPORT_STEP2 = 7021,
    IDS_WIZ_IMPORT_STEP3 = 7022,
    IDS_WIZ_IMPORT_STEP4 = 7023,
    IDS_WIZ_IMPORT_DONE = 7024,
    IDS_WIZ_IMPORT_FAILED = 7025,
    IDS_WIZ_IMPORT_CONVERTING = 7030,
    IDS_WIZ_EXPORT_CONVERTING = 7031,
    IDS_WIZ_BACKUP_FIRST = 7032,
    IDS_WIZ_NO_SUCH_FILE = 7033,
    IDS_WIZ_START = 7034,
    IDS_WIZ_ABORT = 7035,
    IDS_WIZ_FILE_LABEL = 7036,
    IDS_WIZ_FOLDER_NAME_TOO_LONG = 7037,
    IDS_WIZ_FOLDER_NAME_NOT_SJIS = 7038,
    IDS_WIZ_RUN_REFUSED = 7039,
    IDS_WIZ_IMPORT_COUNTS = 7044,
    IDS_WIZ_IMPORT_NOTES = 7045,
    // The sheet's buttons, named as the step texts name them.
    IDS_WIZ_BACK = 7040,
    IDS_WIZ_NEXT = 7041,
    IDS_WIZ_FINISH = 7042,
    IDS_WIZ_CANCEL = 7043,

    // Controls (their tooltips have the same numbers).
    IDC_WIZ_FORMAT_LIST = 7132,
    IDC_WIZ_BASE_STANDARD = 7133,
    IDC_WIZ_BASE_FAVORITE = 7134,
    IDC_WIZ_FILE_NAME = 7135,
    IDC_WIZ_BASE_SELECTED = 7136,
    IDC_WIZ_FOLDER_NAME = 7137,
    IDC_WIZ_FOLDER_LABEL = 7140,
    IDC_WIZ_BROWSE = 7154,
    IDC_WIZ_REPLACE_UNKNOWN = 7155,

    // Tooltips of the sheet's buttons.
    IDS_WIZ_TIP_BACK = 7150,
    IDS_WIZ_TIP_NEXT = 7151,
    IDS_WIZ_TIP_FINISH = 7152,
    IDS_WIZ_TIP_START = 7153,

    // The captions of the first step's choices.
    IDS_WIZ_BASE_STANDARD_TEXT = 7160,
    IDS_WIZ_BASE_FAVORITE_TEXT = 7161,
    IDS_WIZ_BASE_SELECTED_TEXT = 7162,
};
