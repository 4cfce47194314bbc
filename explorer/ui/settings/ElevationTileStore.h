// The elevation tiles of the user's elevation folder, block by block: the
// block map's geometry, which blocks are installed, and copying a block in
// or deleting it. A block is installed only when both its data file and its
// index file are there; a copy goes to temporary names and is renamed into
// place once both files are complete, so a cancelled or failed copy leaves
// nothing behind. Deleting touches only a block's own two files.
#pragma once

#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tilestore {

inline constexpr int kBlocks = 36;

// A block's rectangle inside an area of the given size (relative to its top left).
QRect BlockRect(const QSize& area, int block);
// The block under a point of the block map, -1 for none (the strip the
// integer division leaves at the right and bottom edges selects none).
int BlockAt(const QRect& map, const QPoint& point);

// The two file names of a block, "w180n90.dat" and "w180n90.idx".
std::string DataFile(int block);
std::string IndexFile(int block);
bool IsInstalled(const std::string& folder, int block);
std::array<bool, kBlocks> InstalledFlags(const std::string& folder);

// Whether installing into and deleting from the folder is allowed: it must
// not be the program's own data (never written while the program runs).
bool IsUserFolder(const std::string& folder);

enum class Result { Done, Cancelled, Failed };
// progress(done, total) is asked after every chunk; false cancels.
using Progress = std::function<bool(int64_t done, int64_t total)>;
// Copies block's two files from source into folder (created when missing).
Result Install(const std::string& source, const std::string& folder, int block, const Progress& progress,
               std::string& error);
// Deletes block's two files from folder.
Result Remove(const std::string& folder, int block, std::string& error);

} // namespace tilestore
