// The start-up picture: a borderless window centred on the screen that closes
// after a given time or at the first key or mouse press anywhere in the
// program, and then says so.
#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    CSplashWnd(const QPixmap& picture, int milliseconds, QWidget* parent = nullptr);
    ~CSplashWnd() override;
    // The program's start-up picture, drawn in the size of the original bitmap.
    static QPixmap StartupPicture();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Finish();

    QPixmap m_picture;
    QTimer m_timer;
    bool m_finished = false;
};
