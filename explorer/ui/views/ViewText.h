// Small helpers every view and dialog of the explorer shares: texts from the
// string table, the tooltip of a control (the string with the control's own
// number) and the checks of Shift-JIS fields.
#pragma once

#include <QString>
#include <QValidator>

#include <string>

class QWidget;

namespace views {

// Registers the views' strings once.
void EnsureViewStrings();

QString Text(unsigned id);
// Gives the widget the tooltip numbered id.
void SetToolTipFromString(QWidget* widget, unsigned id);

std::string ToSjis(const QString& text, bool* ok = nullptr);

// Accepts a text whose Shift-JIS form fits in maxBytes and that Shift-JIS can
// hold at all.
class SjisLengthValidator : public QValidator {
public:
    SjisLengthValidator(int maxBytes, QObject* parent) : QValidator(parent), m_maxBytes(maxBytes) {}
    State validate(QString& input, int& pos) const override;
    int MaxBytes() const { return m_maxBytes; }

private:
    int m_maxBytes;
};

// The longest names a record holds: the label length less its terminator.
inline constexpr int kNameMaxBytes = 59;
inline constexpr int kUrlMaxBytes = 2084;

} // namespace views
