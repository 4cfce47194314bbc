/*
 * Converts fonts between LOGFONT records and QFont. Text is first parsed into a LOGFONT, which
 * then becomes a QFont, with a face that is not installed swapped for a Japanese family of similar
 * style. The reverse direction writes a QFont's settings over a base LOGFONT.
 */
#include "explorer/ui/map/MapFonts.h"

#include "platform/CodePage.h"
#include "platform/QtCodePage.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace mapfonts {

QString FaceName(const LOGFONT& font) { return platform::Cp932ToQString(font.lfFaceName); }

QString InstalledFamily(const QString& face)
{
    const QStringList families = QFontDatabase::families();
    if (face.isEmpty() || families.contains(face, Qt::CaseInsensitive)) return face;
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    if (japanese.isEmpty()) return face;
    const bool serif = face.contains(QStringLiteral("明朝")) || face.contains(QStringLiteral("Mincho"), Qt::CaseInsensitive);
    const bool proportional = face.contains(QStringLiteral("Ｐ")) || face.contains(QStringLiteral(" P"));
    // The best match by style, then any Japanese family.
    QString best = japanese.front();
    // Matching serif style counts 2 and matching proportional width 1, so style outweighs width.
    // For ＭＳ Ｐゴシック, MS PGothic scores 3, MS Gothic 2 and MS PMincho 1. On a tie the earlier family
    // stays.
    int bestScore = -1;
    for (const QString& family : japanese) {
        int score = 0;
        const bool familySerif = family.contains(QStringLiteral("Mincho"), Qt::CaseInsensitive) ||
                                 family.contains(QStringLiteral("Serif"), Qt::CaseInsensitive) ||
                                 family.contains(QStringLiteral("明朝"));
        const bool familyProportional = family.contains(QStringLiteral("PGothic")) ||
                                        family.contains(QStringLiteral("PMincho")) ||
                                        family.contains(QStringLiteral(" P"));
        if (familySerif == serif) score += 2;
        if (familyProportional == proportional) score += 1;
        if (score > bestScore) bestScore = score, best = family;
    }
    return best;
}

QFont FontFromLogfont(const LOGFONT& font)
{
    QFont result(InstalledFamily(FaceName(font)));
    const int height = std::abs(font.lfHeight);
    // The sign of lfHeight is dropped, so -16 and 16 both give 16 pixels; 0 or anything from 1000
    // up gives 13.
    result.setPixelSize(height > 0 && height < 1000 ? height : 13);
    result.setWeight(QFont::Weight(std::clamp(font.lfWeight > 0 ? font.lfWeight : 400, 100, 900)));
    result.setItalic(font.lfItalic != 0);
    result.setUnderline(font.lfUnderline != 0);
    result.setStrikeOut(font.lfStrikeOut != 0);
    return result;
}

QFont FontFromText(const std::string& utf8Text)
{
    std::string text;
    platform::Utf8ToCp932(utf8Text, text);
    LOGFONT font;
    CCmnLib().StringToLogfont(text, font);
    return FontFromLogfont(font);
}

// Fields not overwritten here keep their values from base.
LOGFONT LogfontFromFont(const QFont& font, const LOGFONT& base)
{
    LOGFONT result = base;
    std::string face;
    // The limit counts CP932 bytes, so a double-byte character uses two. A longer or unconvertible
    // name leaves the base face in place.
    if (platform::Utf8ToCp932(font.family().toStdString(), face) && face.size() <= 31) result.lfFaceName = face;
    // QFont reports a pixel size of -1 when it was set in points; points are then converted at 96
    // dpi, so 10 points become 13 pixels.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    // A negative lfHeight means character height rather than cell height.
    if (pixels > 0) result.lfHeight = -pixels;
    result.lfWeight = int(font.weight());
    result.lfItalic = font.italic() ? 1 : 0;
    result.lfUnderline = font.underline() ? 1 : 0;
    result.lfStrikeOut = font.strikeOut() ? 1 : 0;
    return result;
}

} // namespace mapfonts
