// siteclient: a small client of the Marivane explorer, built only on the
// manager library (libmarvmng) and the client support library (libqvaapcmn).
// It starts an explorer or connects to the running ones, shows every site it
// is sent with all its properties, offers the favourites as a menu, takes a
// site dropped from an explorer, and switches to night colours.
//
//   siteclient [--name NAME] [--broadcast] [--start] [--quit-after-site]
#include "clientsupport/AstroDoc.h"
#include "clientsupport/AstroView.h"
#include "clientsupport/FavoritesMenu.h"
#include "clientsupport/MarivaneWrappers.h"
#include "clientsupport/NightVision.h"
#include "sitefile/LocationFile.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

constexpr unsigned kFavoriteBase = 20000;

// The document: a site dropped from an explorer is written to the log.
class SiteDoc : public CAstroDoc {
public:
    explicit SiteDoc(std::function<void(const QString&)> show) : m_show(std::move(show)) {}
    int OnDropSite() override
    {
        std::string name1, url;
        long height = 0;
        Reader().GetObsName1(name1);
        Reader().GetUrl(url);
        Reader().GetLong("LandHeight", height);
        m_show(QStringLiteral("site dropped: %1, %2 m %3")
                   .arg(QString::fromStdString(name1)).arg(height).arg(QString::fromStdString(url)));
        return 1;
    }

private:
    std::function<void(const QString&)> m_show;
};

// The view: the log, read-only; drops land on the view, not in the text.
class SiteView : public CAstroView {
public:
    SiteView(CAstroDoc* doc, QWidget* parent) : CAstroView(doc, parent), m_text(new QPlainTextEdit(this))
    {
        m_text->setReadOnly(true);
        m_text->setAcceptDrops(false);
        m_text->viewport()->setAcceptDrops(false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_text);
    }
    void Append(const QString& text) { m_text->appendPlainText(text); }

private:
    QPlainTextEdit* m_text;
};

class SiteWindow : public QMainWindow, public IMarivaneManagerNotify {
public:
    SiteWindow(const QString& name, bool broadcast, bool quitAfterSite)
        : m_name(name.toStdString()), m_quitAfterSite(quitAfterSite)
    {
        setWindowTitle(QStringLiteral("siteclient - %1").arg(name));
        m_view = new SiteView(&m_doc, this);
        setCentralWidget(m_view);

        QMenu* explorer = menuBar()->addMenu(QStringLiteral("&Explorer"));
        explorer->addAction(QStringLiteral("&Start"), this, [this] { StartExplorer(); });
        explorer->addAction(QStringLiteral("&Connect to running explorers"), this, [this] {
            m_manager.ConnectSource();
            statusBar()->showMessage(QStringLiteral("%1 explorer(s) connected").arg(m_manager.ConnectionCount()));
        });
        explorer->addAction(QStringLiteral("&Close the explorer"), this, [this] { m_manager.Destroy(); });
        QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
        QAction* night = view->addAction(QStringLiteral("&Night colours"));
        night->setCheckable(true);
        connect(night, &QAction::toggled, this, [this](bool on) { on ? m_night.On() : m_night.Off(); });

        // The favourites, rebuilt whenever the file changes.
        QMenu* favorites = menuBar()->addMenu(QStringLiteral("&Favourites"));
        m_favorites.Create(kFavoriteBase, CFavoriteMenuResourceID{});
        const std::string file = CLocationFile::GetDefaultObsFileNameFavorite();
        if (!file.empty()) m_favorites.Watch(file, favorites, 0);
        connect(favorites, &QMenu::triggered, this, [this](QAction* a) {
            if (a->data().toUInt() >= kFavoriteBase)
                Show(QStringLiteral("favourite record %1: %2").arg(a->data().toUInt() - kFavoriteBase).arg(a->text()));
        });

        m_manager.Create(this, broadcast ? 1 : 0, 0);
        m_manager.ConnectSource();
    }

    void StartExplorer()
    {
        if (!m_manager.CreateMarivane(m_name, std::string(), std::string()))
            QMessageBox::critical(this, windowTitle(), QString::fromStdString(m_manager.LastError()));
    }

    std::string GetClientName() override { return m_name; }
    void OnSiteSent(CMarivaneExplorer& e) override
    {
        QString notes;
        for (long i = 0; i < 20; ++i) notes += QStringLiteral("%1 ").arg(e.GetNotes(i));
        Show(QStringLiteral("site from %1\n  %2 / %3\n  %4 %5°%6'%7\"  %8 %9°%10'%11\"  %12 m\n"
                            "  UTC %13%14:%15  daylight-saving code %16\n  %17\n  notes %18")
                 .arg(QString::fromStdString(e.GetSourceName()), QString::fromStdString(e.GetObsName1()),
                      QString::fromStdString(e.GetObsName2()), e.GetLatitudeN() ? QStringLiteral("N") : QStringLiteral("S"))
                 .arg(e.GetLatitudeD())
                 .arg(e.GetLatitudeM())
                 .arg(e.GetLatitudeS())
                 .arg(e.GetLongitudeE() ? QStringLiteral("E") : QStringLiteral("W"))
                 .arg(e.GetLongitudeD())
                 .arg(e.GetLongitudeM())
                 .arg(e.GetLongitudeS())
                 .arg(e.GetLandHeight())
                 .arg(e.GetTimeDifferencePlus() ? QStringLiteral("+") : QStringLiteral("-"))
                 .arg(e.GetTimeDifferenceH())
                 .arg(e.GetTimeDifferenceM(), 2, 10, QLatin1Char('0'))
                 .arg(e.GetDstCode())
                 .arg(QString::fromStdString(e.GetUrl()), notes.trimmed()));
        m_manager.GetDataComplete(e);
        if (m_quitAfterSite) QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
    }
    void OnExplorerGone() override { Show(QStringLiteral("the explorer has gone")); }

private:
    void Show(const QString& text)
    {
        m_view->Append(text);
        std::printf("%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    }

    std::string m_name;
    bool m_quitAfterSite;
    SiteDoc m_doc{[this](const QString& text) { Show(text); }};
    SiteView* m_view;
    IMarivaneManager m_manager;
    CFavoritesMenu m_favorites;
    CNightVision m_night;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString name = QStringLiteral("siteclient");
    bool broadcast = false, start = false, quitAfterSite = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--name") && i + 1 < args.size())
            name = args[++i];
        else if (args[i] == QLatin1String("--broadcast"))
            broadcast = true;
        else if (args[i] == QLatin1String("--start"))
            start = true;
        else if (args[i] == QLatin1String("--quit-after-site"))
            quitAfterSite = true;
    }
    // The site file library's identity: the files an explorer hands over
    // (a dropped site's transfer file) name Marivane as the program whose
    // format they are, and a reader must name the same one to open them.
    CLocationFileInfo info;
    CLocationFile::InitializeConstData(&info);
    SiteWindow window(name, broadcast, quitAfterSite);
    window.resize(640, 400);
    window.show();
    if (start) QTimer::singleShot(0, &window, [&window] { window.StartExplorer(); });
    return app.exec();
}
