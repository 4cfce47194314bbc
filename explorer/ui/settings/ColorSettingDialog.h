// The colour settings of the map: a working copy of the sixteen map colours,
// a preview of the chosen kind, and the system's colour chooser.
#pragma once

#include "common/CmnLib.h"

#include <QDialog>

#include <array>
#include <functional>

class CMarivaneCtrl;
class CMarivaneDoc;
class QComboBox;
class QPushButton;

class CColorSettingDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kKinds = 16;
    using Colors = std::array<COLORREF, kKinds>;

    CColorSettingDialog(QWidget* parent, CMarivaneDoc* doc, int kind);

    // The settings' colour of a kind (0 frame ... 6 grid, 7-15 the contour stops).
    static COLORREF& ColorOf(CMarivaneCtrl& ctrl, int kind);
    static COLORREF DefaultColor(int kind);
    static Colors ColorsOf(CMarivaneCtrl& ctrl);

    int Kind() const;
    void SetKind(int kind);
    COLORREF Color(int kind) const { return m_colors[size_t(kind)]; }
    bool IsModified() const { return m_bModified; }
    // Where the preview is painted: the placeholder's place on the dialog.
    QRect PreviewRect() const;
    QPushButton* ApplyButton() const { return m_apply; }

    // "Change colour": the chooser with the kind's colour and the custom colours.
    void ChangeColor();
    void ResetKind();
    void ResetAll();
    // Copies the working colours into the settings and redraws the map.
    void Apply();
    // OK: applies, then closes.
    void accept() override;

    // The preview of a kind into a painter over rect.
    static void PaintPreview(QPainter& painter, const QRect& rect, const Colors& colors, int kind);

    // The colour chooser: color in and out, custom colours in and out; false on cancel.
    std::function<bool(COLORREF& color, COLORREF custom[16])> m_chooseColor;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Refresh();

    CMarivaneDoc* m_doc;
    Colors m_colors{};
    bool m_bModified = false;
    QComboBox* m_kinds;
    QPushButton* m_apply;
    QWidget* m_placeholder;
};
