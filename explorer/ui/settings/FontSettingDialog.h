// The fonts of the map's three kinds of label: a working copy of each font
// and colour, a preview on the land colour, and the system's font chooser.
// A face the machine does not have is kept in the settings as written; the
// dialog says which installed face the map draws with instead.
#pragma once

#include "common/CmnLib.h"

#include <QDialog>
#include <QFont>

#include <array>
#include <functional>

class CMarivaneCtrl;
class CMarivaneDoc;
class QComboBox;
class QLabel;
class QPushButton;

class CFontPreviewWnd : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void SetPreview(const QFont& font, const QColor& color, const QColor& background);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QColor m_color;
    QColor m_background;
};

class CFontSettingDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kKinds = 3;
    struct Entry {
        LOGFONT font;
        COLORREF color = 0;
    };

    CFontSettingDialog(QWidget* parent, CMarivaneDoc* doc, int kind);

    static LOGFONT& FontOf(CMarivaneCtrl& ctrl, int kind);
    static COLORREF& ColorOf(CMarivaneCtrl& ctrl, int kind);
    static Entry DefaultEntry(int kind);

    int Kind() const;
    void SetKind(int kind);
    const Entry& Current(int kind) const { return m_entries[size_t(kind)]; }
    bool IsModified() const { return m_bModified; }
    QPushButton* ApplyButton() const { return m_apply; }
    CFontPreviewWnd* Preview() const { return m_preview; }
    // The note under the preview: which face stands in for a missing one, or empty.
    QString SubstituteNote() const;

    void ChangeFont();
    void ResetKind();
    void ResetAll();
    void Apply();
    // OK: applies, then closes.
    void accept() override;

    // The font chooser: font and colour in and out; false on cancel.
    std::function<bool(QFont& font, QColor& color)> m_chooseFont;

private:
    void Refresh();

    CMarivaneDoc* m_doc;
    std::array<Entry, kKinds> m_entries;
    bool m_bModified = false;
    QComboBox* m_kinds;
    CFontPreviewWnd* m_preview;
    QLabel* m_note;
    QPushButton* m_apply;
};
