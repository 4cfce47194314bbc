// The block that clipboard and drag transfers carry under the program's own
// format: which transfer file holds the entries, the entries' item indices,
// points and record numbers there, and the drag image. Little-endian 32-bit
// fields; other programs and client applications read the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

inline constexpr size_t kHeaderSize = 292;
inline constexpr size_t kEntrySize = 16;
inline constexpr size_t kPathSize = 264; // zero-terminated
inline constexpr uint32_t kFlagPointsRelative = 2;

struct Entry {
    int32_t item = 0;   // item index in the sending program's document
    int32_t x = 0, y = 0;
    int32_t record = 0; // record of the copy in the transfer file
};

struct Block {
    uint32_t flags = 0;
    uint32_t window = 0; // the sender's main window (its process id here); 0 none
    int32_t hotX = 0, hotY = 0;
    std::string path;    // the transfer file
    std::vector<Entry> entries;
    std::string image;   // drag image bytes (PNG here), empty for none
};

// The block's bytes; empty when the path does not fit its field.
std::string Encode(const Block& block);
// False when bytes are no well-formed block (short, counts or image position
// beyond the bytes, path without terminator).
bool Decode(const std::string& bytes, Block& block);

} // namespace transfer
