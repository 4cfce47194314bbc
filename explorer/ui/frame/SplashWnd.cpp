/*
 * Draws and runs the start-up picture. The timer and an application-wide event filter are two ways
 * to end it, and both lead to Finish. Finish lets the first call through, emits closed() and then
 * calls close(), which also deletes the window because of WA_DeleteOnClose. Listeners must
 * therefore not keep a pointer to it past closed().
 */
#include "explorer/ui/frame/SplashWnd.h"

#include "explorer/resources/ResourceFrame.h"
#include "platform/Strings.h"

#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>

CSplashWnd::CSplashWnd(const QPixmap& picture, int milliseconds, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_picture(picture)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Size in device-independent pixels: an 800 x 500 picture with ratio 2 gives a 400 x 250
    // window.
    setFixedSize(m_picture.size() / m_picture.devicePixelRatio());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CSplashWnd::Finish);
    m_timer.start(milliseconds);
    // Any key or button anywhere in the program ends the picture early.
    qApp->installEventFilter(this);
}

CSplashWnd::~CSplashWnd()
{
    if (qApp) qApp->removeEventFilter(this);
}

bool CSplashWnd::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // Runs Finish from the event loop, so the key or click is delivered before the window
        // closes. Returning false below lets it reach its target.
        QTimer::singleShot(0, this, &CSplashWnd::Finish);
        break;
    default: break;
    }
    return false;
}

void CSplashWnd::Finish()
{
    if (m_finished) return;
    m_finished = true;
    qApp->removeEventFilter(this);
    Q_EMIT closed();
    close();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

QPixmap CSplashWnd::StartupPicture()
{
    QPixmap pixmap(400, 250);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 250);
    sky.setColorAt(0, QColor(0x05, 0x0a, 0x30));
    sky.setColorAt(1, QColor(0x20, 0x40, 0x80));
    p.fillRect(pixmap.rect(), sky);
    // A fixed sky, the same at every start.
    QRandomGenerator stars(142);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 120; ++i) {
        // bounded(15) gives 0 to 14, so the radius runs from 0.5 to 1.9.
        const qreal size = 0.5 + stars.bounded(15) / 10.0;
        p.setBrush(QColor(255, 255, 255, 120 + stars.bounded(135)));
        p.drawEllipse(QPointF(stars.bounded(400), stars.bounded(180)), size, size);
    }
    p.setBrush(QColor(0x10, 0x20, 0x10));
    // Much larger than the picture, so just its upper arc shows, as a hill from y = 190 down.
    p.drawEllipse(QRectF(-100, 190, 600, 160));
    QFont title = p.font();
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 60, 400, 60), Qt::AlignCenter, QStringLiteral("Marivane"));
    QFont sub = p.font();
    sub.setPixelSize(14);
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(0xc0, 0xd0, 0xff));
    p.drawText(QRect(0, 120, 400, 24), Qt::AlignCenter, QString::fromStdString(platform::LoadString(IDS_SPLASH_SUBTITLE)));
    p.end();
    return pixmap;
}
