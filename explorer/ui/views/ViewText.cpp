/*
 * Turns string numbers into Qt texts and measures typed text in Shift-JIS bytes. Text makes sure
 * the strings are registered before it looks one up, so callers need no set-up; the validator
 * counts the bytes ToSjis gives it.
 */
#include "explorer/ui/views/ViewText.h"

#include "explorer/resources/StringTableViews.h"
#include "platform/CodePage.h"
#include "platform/QtCodePage.h"
#include "platform/Strings.h"

#include <QWidget>

#include <mutex>

namespace views {

void EnsureViewStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterViewStrings(); });
}

QString Text(unsigned id)
{
    EnsureViewStrings();
    return QString::fromStdString(platform::LoadString(id));
}

void SetToolTipFromString(QWidget* widget, unsigned id)
{
    if (widget) widget->setToolTip(Text(id));
}

std::string ToSjis(const QString& text, bool* ok)
{
    std::string out;
    const bool done = platform::Utf8ToCp932(text.toStdString(), out);
    if (ok) *ok = done;
    return out;
}


QValidator::State SjisLengthValidator::validate(QString& input, int&) const
{
    bool ok = false;
    const std::string bytes = ToSjis(input, &ok);
    // Invalid, not Intermediate, makes a line edit undo the keystroke: at 59 bytes, 29 two-byte
    // characters pass and a thirtieth does not.
    if (!ok || int(bytes.size()) > m_maxBytes) return Invalid;
    return Acceptable;
}

} // namespace views
