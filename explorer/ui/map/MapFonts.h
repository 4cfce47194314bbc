// The settings keep fonts as font texts with their face names as written
// (for instance a Windows face); the map draws with the named face where the
// machine has it, and otherwise with the nearest installed face that holds
// Japanese.
#pragma once

#include "common/CmnLib.h"

#include <QFont>
#include <QString>

#include <string>

namespace mapfonts {

// The face name of a font record (its Shift-JIS bytes), as text.
QString FaceName(const LOGFONT& font);
// The installed family the map uses for a face: the face itself when
// installed, else a Japanese family (a serif one for a Mincho face).
QString InstalledFamily(const QString& face);
QFont FontFromLogfont(const LOGFONT& font);
// From a font text of the string table (UTF-8).
QFont FontFromText(const std::string& utf8Text);
// A record for a chosen font, keeping the rest of base.
LOGFONT LogfontFromFont(const QFont& font, const LOGFONT& base);

} // namespace mapfonts
