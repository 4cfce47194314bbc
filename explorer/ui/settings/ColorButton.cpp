/*
 * Paints a push button as a patch of its stored colour and converts between COLORREF and QColor by
 * moving one byte per channel, so 0xFF8000 becomes red 0, green 128, blue 255.
 */
#include "explorer/ui/settings/ColorButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

QColor ToQColor(COLORREF color) { return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)); }

COLORREF ToColorRef(const QColor& color)
{
    return COLORREF(color.red()) | (COLORREF(color.green()) << 8) | (COLORREF(color.blue()) << 16);
}

CColorButtonCtrl::CColorButtonCtrl(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void CColorButtonCtrl::SetColor(COLORREF color)
{
    // Drops the top byte, which ToQColor ignores, so Color() returns plain 24-bit values.
    m_color = color & 0xFFFFFF;
    update();
}

void CColorButtonCtrl::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws only the bevel; the caption would otherwise be covered by the fill below.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const QRect face = rect().adjusted(4, 4, -4, -4);
    const QColor color = ToQColor(m_color);
    painter.fillRect(face, color);
    painter.setPen(color.lightness() > 128 ? Qt::black : Qt::white);
    painter.drawText(face, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
