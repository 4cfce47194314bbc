#include "explorer/ui/frame/FrameIcons.h"

#include "explorer/resources/ResourceFrame.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace FrameIcons {
namespace {

QStyle* Style() { return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr; }

QIcon Standard(QStyle::StandardPixmap which)
{
    QStyle* style = Style();
    return style ? style->standardIcon(which) : QIcon();
}

// A small rounded plate with one or two letters, for commands without a
// standard picture.
QIcon Glyph(const QString& text, QColor colour)
{
    QIcon icon;
    for (int size : {16, 21, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(colour.darker(150));
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont font = p.font();
        font.setPixelSize(text.size() > 1 ? size * 5 / 11 : size * 2 / 3);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon Folder()
{
    QIcon icon = Standard(QStyle::SP_DirIcon);
    return icon.isNull() ? Glyph(QStringLiteral("F"), QColor(0xd0, 0xa0, 0x30)) : icon;
}

QIcon Site()
{
    QIcon icon;
    for (int size : {16, 19, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // A telescope's site: a flag on a small hill.
        p.setPen(QPen(QColor(0x30, 0x60, 0x30), 1));
        p.setBrush(QColor(0x60, 0xb0, 0x50));
        p.drawEllipse(QRectF(1, size * 0.6, size - 2, size * 0.8));
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(size * 0.45, size * 0.1), QPointF(size * 0.45, size * 0.7));
        p.setBrush(QColor(0xd0, 0x20, 0x20));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(size * 0.45, size * 0.1), QPointF(size * 0.9, size * 0.25),
                                 QPointF(size * 0.45, size * 0.4)}));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon ForCommand(unsigned id)
{
    const QColor file(0x3a, 0x6e, 0xa5), edit(0x4a, 0x8a, 0x4a), view(0x7a, 0x5a, 0xa0), map(0x20, 0x80, 0x90),
        help(0xa0, 0x60, 0x30);
    switch (id) {
    case ID_FILE_NEW: return Standard(QStyle::SP_FileIcon);
    case ID_FILE_OPEN: return Standard(QStyle::SP_DialogOpenButton);
    case ID_FILE_SAVE: return Standard(QStyle::SP_DialogSaveButton);
    case ID_FILE_SAVE_ALL: return Standard(QStyle::SP_DriveHDIcon);
    case ID_FILE_SAVE_AS: return Glyph(QStringLiteral("名"), file);
    case ID_FILE_EXPORT: return Glyph(QStringLiteral("出"), file);
    case ID_FILE_IMPORT: return Glyph(QStringLiteral("入"), file);
    case ID_NOTIFY_ONLY: return Glyph(QStringLiteral("通"), edit);
    case ID_NOTIFY_AND_EXIT: return Glyph(QStringLiteral("終"), edit);
    case ID_SETTINGS: return Glyph(QStringLiteral("設"), edit);
    case ID_UP_FOLDER: return Standard(QStyle::SP_FileDialogToParent);
    case ID_NEW_FOLDER: return Standard(QStyle::SP_FileDialogNewFolder);
    case ID_NEW_SITE: return Site();
    case ID_EDIT_CUT: return Glyph(QStringLiteral("切"), edit);
    case ID_EDIT_COPY: return Glyph(QStringLiteral("複"), edit);
    case ID_EDIT_PASTE: return Glyph(QStringLiteral("貼"), edit);
    case ID_EDIT_DELETE: return Standard(QStyle::SP_TrashIcon);
    case ID_EDIT_SEARCH: return Glyph(QStringLiteral("検"), edit);
    case ID_EDIT_HYPERLINK: return Glyph(QStringLiteral("@"), edit);
    case ID_VIEW_STYLE_TOGGLE: return Standard(QStyle::SP_FileDialogListView);
    case ID_VIEW_AUTO_ARRANGE: return Glyph(QStringLiteral("自"), view);
    case ID_SORT_NAME1: return Glyph(QStringLiteral("順"), view);
    case ID_VIEW_LINE_UP: return Glyph(QStringLiteral("整"), view);
    case ID_VIEW_PROPERTY_BAR: return Standard(QStyle::SP_FileDialogDetailedView);
    case ID_MAP_ZOOM_IN: return Glyph(QStringLiteral("+"), map);
    case ID_MAP_ZOOM_OUT: return Glyph(QStringLiteral("-"), map);
    case ID_MAP_CONTOURS: return Glyph(QStringLiteral("等"), map);
    case ID_MAP_BORDERS: return Glyph(QStringLiteral("国"), map);
    case ID_MAP_PREFECTURES: return Glyph(QStringLiteral("県"), map);
    case ID_MAP_STATES: return Glyph(QStringLiteral("州"), map);
    case ID_MAP_GRID: return Glyph(QStringLiteral("#"), map);
    case ID_MAP_PLACE_NAMES: return Glyph(QStringLiteral("地"), map);
    case ID_MAP_SAME_FOLDER: return Glyph(QStringLiteral("同"), map);
    case ID_HELP_CONTENTS: return Glyph(QStringLiteral("ヘ"), help);
    case ID_HELP_CONTEXT: return Glyph(QStringLiteral("?"), help);
    case ID_HELP_TIP: return Glyph(QStringLiteral("ワ"), help);
    case ID_HELP_HOME_PAGE: return Glyph(QStringLiteral("W"), help);
    case ID_HELP_MAIL: return Glyph(QStringLiteral("M"), help);
    case ID_HELP_CALL: return Glyph(QStringLiteral("通"), help);
    case ID_APP_ABOUT: return Standard(QStyle::SP_MessageBoxInformation);
    default: return {};
    }
}

} // namespace FrameIcons
