// The site files' Shift-JIS texts as the window's QString, and back: the one
// place the Qt parts of the program convert them.
#pragma once

#include "platform/CodePage.h"

#include <QString>

#include <string>
#include <string_view>

namespace platform {

// Lenient, for display: undecodable bytes become U+FFFD.
inline QString Cp932ToQString(std::string_view cp932) { return QString::fromStdString(Cp932ToUtf8Lossy(cp932)); }

} // namespace platform
