// Borders between the prefectures of Japan from the `japan` map of the R
// package mapdata (Debian's r-cran-mapdata, unpacked without installing R):
// its line file holds every boundary line, its polygon file lists the lines
// round each region, and its name file tells each region's prefecture. A line
// that bounds regions of two prefectures is a prefecture border.
#pragma once

#include <string>
#include <vector>

namespace prefectures {

// Lines as latitude, longitude pairs; false (with a message) when the files are missing or damaged.
bool Load(const std::string& folder, std::vector<std::vector<float>>& lines, std::string& error);

} // namespace prefectures
