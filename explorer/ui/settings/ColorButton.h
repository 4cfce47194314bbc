// A push button whose face shows a colour (a setting's colour) with its
// caption drawn over it in a colour that stays readable.
#pragma once

#include "common/CmnLib.h"

#include <QPushButton>

class CColorButtonCtrl : public QPushButton {
    Q_OBJECT
public:
    explicit CColorButtonCtrl(const QString& text, QWidget* parent = nullptr);
    void SetColor(COLORREF color);
    COLORREF Color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_color = 0;
};

// COLORREF (red in the lowest byte) and QColor.
QColor ToQColor(COLORREF color);
COLORREF ToColorRef(const QColor& color);
