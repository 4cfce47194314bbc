// Writing the starter's folder: the standard site file and the account of
// its sources.
#pragma once

#include "tools/starter/StarterPlan.h"

#include <string>
#include <vector>

namespace starter {

// Writes Standard.obs (the tree below its root folder) and SOURCES.txt
// (sources, written last: a folder holding it is complete) into out, which
// is made when missing. The files are written in a fresh folder of their own
// inside out and then moved in; nothing already in out is replaced or
// followed, a link included. False with the reason in error; out then holds
// nothing new. The site file library's identity must be installed.
bool WriteStarterFolder(const std::string& out, std::vector<StarterNode>& tree, const std::string& sources,
                        std::string& error);

} // namespace starter
