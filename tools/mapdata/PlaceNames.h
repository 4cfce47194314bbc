// Place names from libgeonames: its cities with their population, English
// names folded to ASCII and Japanese names from its translations.
#pragma once

#include "tools/mapdata/MapFileWriter.h"

#include <vector>

namespace placenames {

// Lowest zoom level (1 at x1 ... 7 at x64) at which a place of this size is named.
int MinZoomForPopulation(unsigned population);
std::vector<CMapFileWriter::Place> Load();
// Shift-JIS text cut to at most maxBytes without splitting a character.
std::string CutCp932(const std::string& text, size_t maxBytes);

} // namespace placenames
