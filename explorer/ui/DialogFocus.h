// Where the keyboard starts in a dialog: its first field, so the user types
// at once (not on a tab of the page bar or on a button).
#pragma once

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace dialogfocus {

// Whether a widget takes typed values (a field) rather than starting
// something (a button) or choosing a page (a tab bar).
inline bool IsField(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return true;
    // Check boxes and radio buttons are fields; push and tool buttons are not.
    return w->inherits("QCheckBox") || w->inherits("QRadioButton");
}

// The first field of the dialog's focus chain that can take the focus.
inline QWidget* FirstField(QWidget* dialog)
{
    QWidget* w = dialog->nextInFocusChain();
    for (int guard = 0; w && w != dialog && guard < 10000; ++guard, w = w->nextInFocusChain()) {
        if (!dialog->isAncestorOf(w)) continue;
        if (IsField(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) return w;
    }
    return nullptr;
}

// Puts the focus in the dialog's first field (its text selected, as a Tab
// into it would); nothing changes when the dialog has none.
inline void FocusFirstField(QWidget* dialog)
{
    if (QWidget* field = FirstField(dialog)) field->setFocus(Qt::TabFocusReason);
}

// Makes every showing of the dialog start in its first field.
inline void Install(QWidget* dialog)
{
    class OnShow : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && watched == parent()) FocusFirstField(static_cast<QWidget*>(watched));
            return false;
        }
    };
    dialog->installEventFilter(new OnShow(dialog));
}

} // namespace dialogfocus
