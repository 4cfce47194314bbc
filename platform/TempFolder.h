// The private per-user temporary folder ($XDG_RUNTIME_DIR/marivane, else
// $TMPDIR or /tmp + /marivane-<uid>, mode 0700) with unique file names.
#pragma once

#include <string>

namespace platform {

// Creates the folder when missing; empty when it cannot be made private.
std::string TempFolder();

// Creates a new empty file "<prefix>XXXXXX<suffix>" in the temporary folder
// and returns its path, or empty on failure.
std::string CreateUniqueTempFile(const std::string& prefix = "OBS", const std::string& suffix = ".tmp");

// True when path names an entry directly inside the temporary folder.
bool IsInTempFolder(const std::string& path);

} // namespace platform
