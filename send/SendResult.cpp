/*
 * Names each send outcome and makes text from a peer fit to show.
 */
#include "send/SendResult.h"

namespace sitesend {

const char* StatusName(SendStatus status)
{
    switch (status) {
    case SendStatus::Done: return "done";
    case SendStatus::Slaved: return "slaved";
    case SendStatus::Ignored: return "ignored";
    case SendStatus::Refused: return "refused";
    case SendStatus::Failed: return "failed";
    }
    return "failed";
}

std::string PeerText(const std::string& text, size_t limit)
{
    std::string out;
    // The unsigned type keeps UTF-8 bytes from 0x80 up from counting as below 0x20, as negative
    // chars would.
    for (unsigned char c : text.substr(0, limit)) out += c < 0x20 || c == 0x7f ? '?' : char(c);
    if (text.size() > limit) out += "...";
    return out;
}

} // namespace sitesend
