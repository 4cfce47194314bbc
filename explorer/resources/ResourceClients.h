// Resource numbers of the client notification (the Notify submenus and the
// wait for the clients' answers), the block 6000-6499.
#pragma once

enum MarivaneClientStringId : unsigned {
    IDS_NOTIFY_NO_SITE = 6000,
    IDS_NOTIFY_NO_CLIENTS = 6001,
    IDS_NOTIFY_STANDALONE = 6002,
    IDS_NOTIFY_ALL_CLIENTS = 6003,
    // "prompt\ntooltip\ncaption" of the items of the two submenus.
    IDS_NOTIFY_ITEM_PROMPT = 6004,
    IDS_NOTIFY_EXIT_ITEM_PROMPT = 6005,
    IDS_ANSWER_WAIT_QUESTION = 6006,
};

// Adds the texts (and their English forms) to the program's table; safe to
// call more than once.
void RegisterClientStrings();
