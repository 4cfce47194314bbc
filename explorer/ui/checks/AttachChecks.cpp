#include "explorer/ui/checks/AttachChecks.h"

#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/TimeEx.h"
#include "astro/ZoneInfo.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/SettingKeys.h"
#include "explorer/resources/Resource.h"
#include "explorer/resources/ResourceChecks.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/StringTableChecks.h"
#include "explorer/ui/checks/SiteCheckDialog.h"
#include "explorer/ui/checks/SiteWorld.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/views/MarivaneView.h"
#include "explorer/ui/views/PropertyBar.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace keys = explorer::keys;

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

// The rules file an update writes: the file in use, unless that is the one
// the installation ships (never written at run time), whose place the user's
// own copy takes, as `marivane-cli dst update` decides.
std::string UpdateTarget()
{
    const std::string current = CTimeEx::GetDefaultDstFileName();
    if (current.empty() || current == dstrecord::ShippedRulesFile())
        return platform::JoinPath(platform::UserDataFolder(), dstrecord::kFileName);
    return current;
}

// The notice in the status bar: what is newer, a button that rebuilds the
// rules in the background and one that puts the notice away.
class CTzdataNotice : public QFrame {
public:
    CTzdataNotice(CMainFrame& frame, CMarivaneDoc* doc, const QString& installed, const QString& built,
                  std::string cliPath)
        : QFrame(&frame), m_frame(&frame), m_doc(doc), m_installed(installed), m_cliPath(std::move(cliPath))
    {
        setObjectName(QStringLiteral("TzdataNotice"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 0, 2, 0);
        m_label = new QLabel(Text(IDS_TZDATA_NEWER).arg(installed, built), this);
        m_label->setObjectName(QStringLiteral("TzdataText"));
        m_label->setTextFormat(Qt::PlainText);
        m_label->setToolTip(Text(IDS_TZDATA_UPDATE_TIP));
        m_update = new QPushButton(Text(IDS_TZDATA_UPDATE), this);
        m_update->setObjectName(QStringLiteral("TzdataUpdate"));
        m_update->setToolTip(Text(IDS_TZDATA_UPDATE_TIP));
        // No mnemonic: Alt+letters belong to the property bar and the menus.
        m_update->setAutoDefault(false);
        m_update->setFocusPolicy(Qt::TabFocus);
        auto* dismiss = new QToolButton(this);
        dismiss->setObjectName(QStringLiteral("TzdataDismiss"));
        dismiss->setText(QStringLiteral("✕"));
        dismiss->setToolTip(Text(IDS_TZDATA_DISMISS));
        dismiss->setAutoRaise(true);
        layout->addWidget(m_label, 1);
        layout->addWidget(m_update);
        layout->addWidget(dismiss);
        connect(m_update, &QPushButton::clicked, this, [this] { Update(); });
        connect(dismiss, &QToolButton::clicked, this, [this] {
            if (!m_process) deleteLater();
        });
    }

    void Update()
    {
        if (m_process) return;
        m_target = UpdateTarget();
        m_process = new QProcess(this);
        m_process->setProgram(QString::fromStdString(m_cliPath));
        // Arguments, no shell: the path is passed as it is.
        m_process->setArguments({QStringLiteral("dst"), QStringLiteral("update"), QStringLiteral("--rules"),
                                 QString::fromStdString(m_target)});
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            Finished(status == QProcess::NormalExit && code == 0, QString::fromLocal8Bit(m_process->readAllStandardError()));
        });
        connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                Finished(false, QString::fromStdString(m_cliPath) + QStringLiteral(": ") + m_process->errorString());
        });
        m_update->setEnabled(false);
        m_label->setText(Text(IDS_TZDATA_UPDATING).arg(m_installed));
        m_process->start();
    }

private:
    void Finished(bool ok, const QString& why)
    {
        if (!m_process) return;
        m_process->deleteLater();
        m_process = nullptr;
        if (!ok) {
            m_update->setEnabled(true);
            m_label->setText(Text(IDS_TZDATA_FAILED).arg(QString()).trimmed());
            platform::MessageBox(Text(IDS_TZDATA_FAILED).arg(why.trimmed()).toStdString(), platform::Icon::Exclamation,
                                 platform::Buttons::Ok);
            return;
        }
        // The program converts with the new rules from now on (same codes, so
        // every site keeps its rule); the rule names are read again.
        CTimeEx::SetDefaultDstFileName(m_target);
        CTimeEx::Create(m_target, IDS_DST_GAP, IDS_DST_OVERLAP, IDS_FORMAT_DATE, IDS_FORMAT_TIME, IDS_FORMAT_DATETIME);
        CSiteWorld::Shared().Reset();
        if (m_frame)
            for (CPropertyBar* bar : m_frame->findChildren<CPropertyBar*>()) bar->ReloadRules();
        if (m_frame && m_frame->RightPaneWidget()) m_frame->RightPaneWidget()->update();
        m_update->hide();
        m_label->setText(Text(IDS_TZDATA_UPDATED).arg(m_installed, QString::fromStdString(m_target)));
    }

    QPointer<CMainFrame> m_frame;
    CMarivaneDoc* m_doc;
    QString m_installed;
    std::string m_cliPath;
    std::string m_target;
    QLabel* m_label;
    QPushButton* m_update;
    QProcess* m_process = nullptr;
};

} // namespace

std::string MarivaneCliPath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/marivane-cli");
    if (QFileInfo(beside).isExecutable()) return beside.toStdString();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("marivane-cli"));
    return (onPath.isEmpty() ? beside : onPath).toStdString();
}

QWidget* OfferTzdataUpdate(CMainFrame& frame, CMarivaneDoc* doc, const std::string& rulesFile,
                           const std::string& zoneinfoFolder, const std::string& cliPath)
{
    RegisterCheckStrings();
    const std::string installed = dstzones::NewerTzdata(rulesFile, zoneinfoFolder);
    if (installed.empty() || platform::ReadSettingString(keys::kStateTzdataOffered) == installed) return nullptr;
    platform::WriteSetting(keys::kStateTzdataOffered, installed);
    dstzones::ZoneList list;
    dstzones::ReadZoneList(dstzones::ZonesFileFor(rulesFile), list);
    auto* notice = new CTzdataNotice(frame, doc, QString::fromStdString(installed),
                                     QString::fromStdString(list.tzdata), cliPath);
    frame.statusBar()->addWidget(notice, 1);
    notice->show();
    return notice;
}

std::vector<int> CheckTargets(CMainFrame& frame, CMarivaneDoc* doc)
{
    if (auto* list = qobject_cast<CMarivaneView*>(frame.ActiveView()); list && frame.RightPaneWidget() == list) {
        std::vector<int> selected = list->SelectedItems();
        if (!selected.empty()) return selected;
    }
    const int current = doc->IsLiveItem(doc->m_iCurrentItem) ? doc->m_iCurrentItem : doc->m_iCurrentFolder;
    if (doc->IsLiveItem(current)) return {current};
    return {};
}

void AttachChecks(CMainFrame& frame, CMarivaneDoc* doc)
{
    RegisterCheckStrings();
    auto dialog = std::make_shared<QPointer<CSiteCheckDialog>>();
    auto running = std::make_shared<bool>(false);
    frame.SetCommandHandler(
        ID_EDIT_CHECK_SITES,
        [&frame, doc, dialog, running] {
            const std::vector<int> targets = CheckTargets(frame, doc);
            if (targets.empty() || *running) return;
            // One check dialog: a new run replaces the last one.
            if (*dialog) (*dialog)->close();
            auto* shown = new CSiteCheckDialog(doc, targets, &frame);
            shown->setAttribute(Qt::WA_DeleteOnClose);
            *dialog = shown;
            *running = true;
            shown->Run();
            *running = false;
            if (*dialog && !shown->IsStale()) {
                shown->show();
                shown->raise();
                shown->activateWindow();
            }
        },
        [doc, running] { return doc->IsReady() && !*running; });
    // After the window shows, never before it: the look reads two small files.
    if (!doc->IsInteractive()) return;
    QTimer::singleShot(0, &frame, [&frame, doc] {
        OfferTzdataUpdate(frame, doc, CTimeEx::GetDefaultDstFileName(), zoneinfo::Folder(), MarivaneCliPath());
    });
}
