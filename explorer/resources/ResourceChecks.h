// Resource numbers of the site checks in the window: the zone question after
// a marker move, the check dialog, the notice of newer time-zone data and the
// wizard's zone check box (the block 7500-7599).
#pragma once

enum MarivaneCheckStringId : unsigned {
    // The map: take the zone of the new position too?
    IDS_ZONE_TAKE_QUESTION = 7500,

    // The check dialog.
    IDS_CHECK_TITLE = 7510,
    IDS_CHECK_COL_SITE = 7511,
    IDS_CHECK_COL_PROBLEM = 7512,
    IDS_CHECK_COL_DETAIL = 7513,
    IDS_CHECK_COL_FIX = 7514,
    // Kinds of finding, in the order of sitecheck::Kind.
    IDS_CHECK_KIND_TIME = 7515,
    IDS_CHECK_KIND_RULE = 7516,
    IDS_CHECK_KIND_ELEVATION = 7517,
    IDS_CHECK_KIND_SEA = 7518,
    IDS_CHECK_KIND_SIGN = 7519,
    IDS_CHECK_KIND_RANGE = 7520,
    // Proposed fixes.
    IDS_CHECK_FIX_TIME = 7521,
    IDS_CHECK_FIX_RULE = 7522,
    IDS_CHECK_FIX_ELEVATION = 7523,
    IDS_CHECK_FIX_LONGITUDE = 7524,
    IDS_CHECK_FIX_NONE = 7525,
    IDS_CHECK_SUMMARY = 7526,
    IDS_CHECK_NOTHING_FOUND = 7527,
    IDS_CHECK_APPLY = 7528,
    IDS_CHECK_SHOW = 7529,
    IDS_CHECK_CLOSE = 7530,
    IDS_CHECK_PROGRESS = 7531,
    IDS_CHECK_STOP = 7532,
    IDS_CHECK_NO_ZONES = 7533,
    IDS_CHECK_NO_TILES = 7534,
    IDS_CHECK_TILES_COARSE = 7535,
    IDS_CHECK_APPLIED = 7536,
    IDS_CHECK_APPLY_FAILED = 7537,
    IDS_CHECK_STOPPED = 7538,
    // What is wrong, by kind.
    IDS_CHECK_DETAIL_TIME = 7540,
    IDS_CHECK_DETAIL_RULE = 7541,
    IDS_CHECK_DETAIL_ELEVATION = 7542,
    IDS_CHECK_DETAIL_SEA = 7543,
    IDS_CHECK_DETAIL_SIGN = 7544,
    IDS_CHECK_DETAIL_RANGE = 7545,
    IDS_CHECK_NO_SITE = 7546,
    IDS_CHECK_LIST_TIP = 7547,

    // Newer time-zone data than the rules file was made from.
    IDS_TZDATA_NEWER = 7550,
    IDS_TZDATA_UPDATE = 7551,
    IDS_TZDATA_DISMISS = 7552,
    IDS_TZDATA_UPDATING = 7553,
    IDS_TZDATA_UPDATED = 7554,
    IDS_TZDATA_FAILED = 7555,
    IDS_TZDATA_UPDATE_TIP = 7556,

    // The import wizard's check box (its number is also its label's).
    IDC_WIZ_ZONES_FROM_POSITION = 7560,
    IDS_WIZ_ZONES_TIP = 7561,
    IDS_WIZ_ZONES_UNAVAILABLE = 7562,
    IDS_WIZ_ZONES_TAKEN = 7563,
};
