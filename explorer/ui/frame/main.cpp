// The explorer program: the start and shutdown of CMarivaneApp with the main
// window added through its hooks.
//
// MARIVANE_QUIT_AFTER_PAINT=1 closes the window (normally) right after its
// first paint, for measuring the start; MARIVANE_SCREENSHOT=path saves a
// picture of the window to path once it has settled, then closes it;
// MARIVANE_SCREENSHOT_AT_CLOSE=path saves one when the user closes the window;
// MARIVANE_SCREENSHOT_DELAY=ms waits that long before the picture instead.
// MARIVANE_SCREENSHOT_ON_SIGNAL=path saves a picture of the window (with its
// dialogs and menus) to path each time the process gets SIGUSR1, for scripted
// sessions that take pictures of dialogs.
#include "explorer/bus/BusAttach.h"
#include "explorer/core/MarivaneApp.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/ui/frame/ExplorerViews.h"
#include "explorer/ui/frame/FileKindDialog.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/frame/QtPrompt.h"
#include "explorer/ui/map/MapView.h"
#include "explorer/ui/settings/SettingsCommands.h"
#include "explorer/ui/frame/SendMenu.h"
#include "explorer/ui/checks/AttachChecks.h"
#include "explorer/ui/wizard/AttachWizard.h"

#include "platform/Settings.h"
#include "platform/Strings.h"
#include "platform/TempFolder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Watches for the window's first paint.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_then) {
            watched->removeEventFilter(this);
            auto then = std::move(m_then);
            m_then = nullptr;
            QTimer::singleShot(0, watched, then);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

// The window as the user sees it: the screen's pixels over the frame, so that
// floating bars over it are in the picture too; the frame alone where the
// platform cannot read the screen.
QPixmap Picture(QWidget* frame)
{
    QScreen* screen = frame->screen();
    const QRect area = frame->frameGeometry();
    if (screen && QGuiApplication::platformName() == QLatin1String("xcb")) {
        QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        if (!shot.isNull()) return shot;
    }
    return frame->grab();
}

// Saves a picture of the window when it is asked to close.
class CloseShot : public QObject {
public:
    CloseShot(QWidget* window, std::string path) : QObject(window), m_path(std::move(path))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string m_path;
};

// SIGUSR1 reaches the window's thread through a pipe.
int g_pictureSignal[2] = {-1, -1};

void OnPictureSignal(int)
{
    const char one = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pictureSignal[1], &one, 1);
}

bool EnvFlag(const char* name)
{
    const char* value = std::getenv(name);
    return value && std::strcmp(value, "1") == 0;
}

// MARIVANE_START_TIMES=1 prints, on standard error, how long the start's
// phases took: from the process's start (the kernel's clock of it) to main,
// then each step to the first painted window.
class StartTimes {
public:
    StartTimes() : m_on(EnvFlag("MARIVANE_START_TIMES")), m_last(ProcessStartMs()) {}
    void Mark(const char* phase)
    {
        if (!m_on) return;
        const double now = NowMs();
        std::fprintf(stderr, "marivane: start %-28s %7.1f ms (at %7.1f ms)\n", phase, now - m_last,
                     now - ProcessStartMs());
        m_last = now;
    }

private:
    static double NowMs()
    {
        timespec t {};
        ::clock_gettime(CLOCK_BOOTTIME, &t);
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    }
    // Field 22 of /proc/self/stat: the start in clock ticks since boot.
    static double ProcessStartMs()
    {
        static const double start = [] {
            std::FILE* f = std::fopen("/proc/self/stat", "r");
            if (!f) return NowMs();
            char buffer[1024] = {};
            const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
            std::fclose(f);
            const char* p = std::strrchr(buffer, ')');
            if (!p || n == 0) return NowMs();
            unsigned long long ticks = 0;
            int field = 2;
            for (++p; *p && field < 22; ++p)
                if (*p == ' ') ++field;
            ticks = std::strtoull(p, nullptr, 10);
            return double(ticks) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
        }();
        return start;
    }

    bool m_on;
    double m_last;
};

} // namespace

bool CloseShot::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        if (!Picture(static_cast<QWidget*>(watched)).save(QString::fromStdString(m_path), "PNG"))
            std::fprintf(stderr, "marivane: could not save the picture to %s\n", m_path.c_str());
    }
    return false;
}

int main(int argc, char** argv)
{
    StartTimes times;
    times.Mark("to main (loading libraries)");
    QApplication qapp(argc, argv);
    times.Mark("application object");
    QApplication::setApplicationName(QStringLiteral("Marivane"));
    // The desktop entry's name: Wayland desktops find the window's icon and
    // name through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvel.Marivane"));
    // Working copies that killed runs left behind go; a run ended by a signal
    // removes its own.
    platform::InstallTemporaryFileCleanup();
    // Japanese is the program's own language; other locales read English.
    platform::ChooseLanguageFromEnvironment();
    QTranslator qtTexts;
    if (platform::CurrentLanguage() == platform::kLanguageJapanese &&
        qtTexts.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    RegisterFrameStrings();
    CQtPrompt prompt;
    prompt.Install();
    times.Mark("texts");

    QPointer<CMainFrame> frame;
    CMarivaneApp app;
    app.m_chooseFileKind = [&frame](int operation) { return CFileKindDialog::Choose(operation, frame); };
    // The start-up picture belongs to the user's start; a picture-taking run
    // shows the window alone.
    CMainFrame::EnableSplash(!std::getenv("MARIVANE_SCREENSHOT") && !EnvFlag("MARIVANE_QUIT_AFTER_PAINT"));
    // The main window with every view, dialog and the bus; false when the
    // bus could not be reached (busError says why).
    auto buildWindow = [&](std::string& busError) {
        times.Mark("site files opened");
        frame = new CMainFrame(app.Document());
        frame->m_closeCheck = [&app] { return app.OnCloseMainWindow(); };
        times.Mark("frame");
        AttachViews(*frame, app.Document());
        times.Mark("tree and list");
        AttachWizard(*frame, app.Document());
        CMapView* map = AttachMap(*frame, app.Document());
        times.Mark("map");
        AttachSettings(*frame, app.Document(), map);
        AttachChecks(*frame, app.Document());
        CSendController* send = AttachSendMenu(*frame, app.Document());
        times.Mark("wizard, settings, checks, send");
        QPointer<CMapView> mapView(map);
        send->m_openTargetSettings = [&frame, &app, mapView] {
            if (frame) OpenSettingsSheet(*frame, app.Document(), mapView, 3);
        };
        prompt.SetOwner(frame);
        const bool attached = AttachBus(*frame, app, busError);
        times.Mark("bus");
        return attached;
    };
    app.m_showMainWindow = [&] {
        std::string busError;
        if (!buildWindow(busError))
            std::fprintf(stderr, "marivane: %s; other programs cannot reach this window\n", busError.c_str());
        frame->show();
        times.Mark("shown");
    };
    // A fatal error ends the program through the window's normal close.
    app.m_postExit = [&frame] {
        if (frame)
            QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    };

    if (!app.InitInstance(QApplication::arguments())) {
        delete frame;
        app.ExitInstance();
        CQtPrompt::Uninstall();
        return 1;
    }
    if (!app.IsInteractive()) {
        // Started for a client: the window stays hidden until the client
        // shows it; without the bus no client could ever reach it.
        qapp.setQuitOnLastWindowClosed(false);
        std::string busError;
        if (!buildWindow(busError)) {
            std::fprintf(stderr, "marivane: started for a client, but %s; ending\n", busError.c_str());
            delete frame;
            app.ExitInstance();
            CQtPrompt::Uninstall();
            return 1;
        }
    }

    if (const char* atClose = std::getenv("MARIVANE_SCREENSHOT_AT_CLOSE"); frame && atClose && *atClose)
        new CloseShot(frame, atClose);
    const char* screenshot = std::getenv("MARIVANE_SCREENSHOT");
    const std::string shotPath = screenshot ? screenshot : "";
    const bool quitAfterPaint = EnvFlag("MARIVANE_QUIT_AFTER_PAINT");
    if (frame && (quitAfterPaint || !shotPath.empty())) {
        new FirstPaintWatch(frame, [&frame, shotPath, quitAfterPaint, &times] {
            times.Mark("first paint");
            if (!frame) return;
            if (shotPath.empty()) {
                frame->close();
                return;
            }
            // Let the layout settle before the picture is taken (or wait
            // MARIVANE_SCREENSHOT_DELAY milliseconds, for a scripted session).
            int delay = 500;
            if (const char* wait = std::getenv("MARIVANE_SCREENSHOT_DELAY"); wait && *wait)
                delay = std::clamp(std::atoi(wait), 0, 600000);
            QTimer::singleShot(quitAfterPaint ? 0 : delay, frame, [&frame, shotPath] {
                if (!frame) return;
                const bool saved = Picture(frame).save(QString::fromStdString(shotPath), "PNG");
                if (!saved) std::fprintf(stderr, "marivane: could not save the picture to %s\n", shotPath.c_str());
                frame->close();
            });
        });
    }

    if (const char* onSignal = std::getenv("MARIVANE_SCREENSHOT_ON_SIGNAL");
        frame && onSignal && *onSignal && ::pipe2(g_pictureSignal, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto* notifier = new QSocketNotifier(g_pictureSignal[0], QSocketNotifier::Read, frame);
        const QString path = QString::fromLocal8Bit(onSignal);
        QObject::connect(notifier, &QSocketNotifier::activated, frame, [&frame, path] {
            char buffer[16];
            while (::read(g_pictureSignal[0], buffer, sizeof buffer) > 0) {
            }
            if (frame && !Picture(frame).save(path, "PNG"))
                std::fprintf(stderr, "marivane: could not save the picture to %s\n", qPrintable(path));
        });
        std::signal(SIGUSR1, OnPictureSignal);
    }

    int code = frame ? qapp.exec() : 0;
    times.Mark("event loop ended");
    platform::SettingsBatch batch; // the shutdown's settings in one write
    delete frame;
    times.Mark("window gone");
    const int exitCode = app.ExitInstance();
    batch.Flush();
    CQtPrompt::Uninstall();
    times.Mark("site files closed");
    return code != 0 ? code : exitCode;
}
