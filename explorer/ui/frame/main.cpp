// The explorer program: the start and shutdown of CMarivaneApp with the main
// window added through its hooks.
//
// MARIVANE_QUIT_AFTER_PAINT=1 closes the window (normally) right after its
// first paint, for measuring the start; MARIVANE_SCREENSHOT=path saves a
// picture of the window to path once it has settled, then closes it.
#include "explorer/bus/BusAttach.h"
#include "explorer/core/MarivaneApp.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/StringTableViews.h"
#include "explorer/ui/frame/FileKindDialog.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/frame/QtPrompt.h"
#include "explorer/ui/views/MarivaneView.h"
#include "explorer/ui/views/PropertyBar.h"
#include "explorer/ui/views/SearchDialog.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool EnvFlag(const char* name)
{
    const char* value = std::getenv(name);
    return value && std::strcmp(value, "1") == 0;
}

// The right pane's site list, the property bar and the search command: the
// views listen to the document, the frame only hosts them.
void AttachViews(CMainFrame& frame, CMarivaneDoc* doc)
{
    RegisterViewStrings();
    auto* list = new CMarivaneView(doc);
    frame.SetListWidget(list);
    auto* bar = new CPropertyBar(doc);
    frame.SetPropertyBar(bar);
    QObject::connect(list, &CMarivaneView::showRecord, &frame, [&frame](int item) { frame.ShowRecord(true, item); });
    QObject::connect(&frame, &CMainFrame::propertyRecordChanged, bar, &CPropertyBar::ShowRecord);
    QObject::connect(&frame, &CMainFrame::listStyleChanged, list, &CMarivaneView::SetStyle);
    QObject::connect(list, &CMarivaneView::activated, &frame, &CMainFrame::UpdateActions);
    frame.SetCommandHandler(
        ID_EDIT_SEARCH,
        [doc, &frame] {
            CSearchDialog dialog(doc, &frame);
            dialog.exec();
        },
        [doc] { return doc->IsReady(); });
    const unsigned sorts[] = {ID_SORT_NAME1, ID_SORT_NAME2, ID_SORT_LONGITUDE, ID_SORT_LATITUDE,
                              ID_SORT_ELEVATION, ID_SORT_TIME_DIFFERENCE, ID_SORT_DST, ID_SORT_REGISTRATION};
    for (int kind = 0; kind < 8; ++kind)
        frame.SetCommandHandler(sorts[kind], [list, kind] { list->SortBy(kind); }, [doc] { return doc->IsReady(); });
    // The tree chose its folder while the frame was built, before the list listened.
    list->ShowFolder(doc->m_iCurrentFolder);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marivane"));
    RegisterFrameStrings();
    CQtPrompt prompt;
    prompt.Install();

    QPointer<CMainFrame> frame;
    CMarivaneApp app;
    app.m_chooseFileKind = [&frame](int operation) { return CFileKindDialog::Choose(operation, frame); };
    // The start-up picture belongs to the user's start; a picture-taking run
    // shows the window alone.
    CMainFrame::EnableSplash(!std::getenv("MARIVANE_SCREENSHOT") && !EnvFlag("MARIVANE_QUIT_AFTER_PAINT"));
    app.m_showMainWindow = [&] {
        frame = new CMainFrame(app.Document());
        frame->m_closeCheck = [&app] { return app.OnCloseMainWindow(); };
        AttachViews(*frame, app.Document());
        prompt.SetOwner(frame);
        std::string busError;
        if (!AttachBus(*frame, app, busError))
            std::fprintf(stderr, "marivane: %s; other programs cannot reach this window\n", busError.c_str());
        frame->show();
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
        frame = new CMainFrame(app.Document());
        frame->m_closeCheck = [&app] { return app.OnCloseMainWindow(); };
        AttachViews(*frame, app.Document());
        prompt.SetOwner(frame);
        std::string busError;
        if (!AttachBus(*frame, app, busError)) {
            std::fprintf(stderr, "marivane: started for a client, but %s; ending\n", busError.c_str());
            delete frame;
            app.ExitInstance();
            CQtPrompt::Uninstall();
            return 1;
        }
    }

    const char* screenshot = std::getenv("MARIVANE_SCREENSHOT");
    const std::string shotPath = screenshot ? screenshot : "";
    const bool quitAfterPaint = EnvFlag("MARIVANE_QUIT_AFTER_PAINT");
    if (frame && (quitAfterPaint || !shotPath.empty())) {
        new FirstPaintWatch(frame, [&frame, shotPath, quitAfterPaint] {
            if (!frame) return;
            if (shotPath.empty()) {
                frame->close();
                return;
            }
            // Let the layout settle before the picture is taken.
            QTimer::singleShot(quitAfterPaint ? 0 : 500, frame, [&frame, shotPath] {
                if (!frame) return;
                const bool saved = frame->grab().save(QString::fromStdString(shotPath), "PNG");
                if (!saved) std::fprintf(stderr, "marivane: could not save the picture to %s\n", shotPath.c_str());
                frame->close();
            });
        });
    }

    int code = frame ? qapp.exec() : 0;
    delete frame;
    const int exitCode = app.ExitInstance();
    CQtPrompt::Uninstall();
    return code != 0 ? code : exitCode;
}
