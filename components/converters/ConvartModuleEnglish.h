// The converter module's texts in English (the module's own table is Japanese).
#pragma once

namespace convart {

void RegisterEnglishModuleStrings();

} // namespace convart
