// What a send achieved, read back from the target after the write.
#pragma once

#include "send/SitePosition.h"

#include <string>

namespace sitesend {

enum class SendStatus {
    Done,     // the target holds the site (read back and compared)
    Slaved,   // written, but the target follows a GPS that will take its position back
    Ignored,  // the target kept or took other values than those sent
    Refused,  // the target said no, or nothing was sent (a value it cannot take)
    Failed,   // the target could not be reached or answered nonsense, or the time ran out
};

struct SendResult {
    SendStatus status = SendStatus::Failed;
    // One or more lines for the user: what the target now holds, or why not.
    std::string message;
    bool readBack = false;   // holds is what the target reported after the write
    SitePosition holds;      // position and standardOffset (the offset as the target keeps it)
    double offsetHours = 0;  // the offset the target reported, in its own form
    bool hasOffset = false;
};

const char* StatusName(SendStatus status);

// Text a peer sent (a device's name or message, a name it holds), made fit to
// show: control characters become "?" and it is cut to limit bytes.
std::string PeerText(const std::string& text, size_t limit = 200);

} // namespace sitesend
