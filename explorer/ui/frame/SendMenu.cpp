/*
 * Runs two kinds of background job for the main window: sending the shown site to a target, and
 * reading a receiver's position to make a new site from it. A job sets its flag, shows the shared
 * busy bar and hangs a future watcher on the controller; the finished handler clears the flag and
 * then reports. A send and a read may overlap, but a second job of the same kind is turned away. A
 * read passes from the dialog's GpsRequest through the watcher to MakeSite, which inserts the
 * entry, fills it in and selects it. AttachSendMenu has to create m_menu before FillMenu can run.
 */
#include "explorer/ui/frame/SendMenu.h"

#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/DstRuleForm.h"
#include "astro/SiteZone.h"
#include "astro/TimeEx.h"
#include "astro/ZoneInfo.h"
#include "astro/ZoneMap.h"
#include "explorer/checks/SiteChecks.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/ResourceSend.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/views/PropertyBar.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/SettingKeys.h"
#include "platform/Strings.h"
#include "send/SendModule.h"
#include "send/SitePosition.h"
#include "sitefile/LocationFile.h"

#include <QAction>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <ctime>

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

void Warn(const QString& text)
{
    platform::MessageBox(text.toStdString(), platform::Icon::Exclamation, platform::Buttons::Ok);
}

// The receiver last read: "indi://HOST:PORT/DEVICE" or "gpsd://HOST:PORT".
constexpr platform::SettingKey kGpsSource{"Marivane", "Gps", "Source", platform::SettingKey::Type::String,
                                          0, "indi://127.0.0.1:7624/GPS Simulator"};
constexpr const char* kDefaultGpsd = "127.0.0.1:2947";
constexpr int kGpsdPort = 2947;

// A target as the menu names it: its name and where it is.
QString TargetTitle(const sitesend::Target& target)
{
    const QString address = QString::fromStdString(sitesend::FormatTarget(target));
    return target.name.empty() ? address : QString::fromStdString(target.name) + QStringLiteral(" (") + address + ")";
}

// Folds a message of several lines into one for the status bar, dropping empty lines: "a\n\nb"
// becomes "a / b".
QString OneLine(const std::string& message)
{
    return QString::fromStdString(message).split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral(" / "));
}

} // namespace

// ---- the GPS dialog ----

CGpsSiteDialog::CGpsSiteDialog(const QString& folderName, QWidget* parent) : QDialog(parent)
{
    // Comes before the first Text call, since the labels below are looked up by their ids.
    RegisterSendWindowStrings();
    setWindowTitle(Text(IDS_GPS_TITLE));
    m_indi = new QRadioButton(Text(IDS_GPS_SOURCE_INDI), this);
    m_gpsd = new QRadioButton(Text(IDS_GPS_SOURCE_GPSD), this);
    m_indiAddress = new QLineEdit(this);
    m_indiAddress->setPlaceholderText(Text(IDS_GPS_INDI_HINT));
    m_indiAddress->setToolTip(Text(IDS_GPS_INDI_HINT));
    m_gpsdAddress = new QLineEdit(QString::fromLatin1(kDefaultGpsd), this);
    m_gpsdAddress->setPlaceholderText(Text(IDS_GPS_GPSD_HINT));
    m_gpsdAddress->setToolTip(Text(IDS_GPS_GPSD_HINT));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    m_name = new QLineEdit(Text(IDS_GPS_NAME_DEFAULT).arg(stamp), this);

    const QString source = QString::fromStdString(platform::ReadSettingString(kGpsSource));
    if (source.startsWith(QLatin1String("gpsd://"))) {
        m_gpsd->setChecked(true);
        m_gpsdAddress->setText(source.mid(7));
        // One source is remembered, not one for each kind, so the INDI field falls back to the
        // built-in default here.
        m_indiAddress->setText(QString::fromLatin1(kGpsSource.defaultString).mid(7));
    } else {
        m_indi->setChecked(true);
        // A stored value with neither scheme is shown whole as an INDI address, for the user to
        // correct.
        m_indiAddress->setText(source.startsWith(QLatin1String("indi://")) ? source.mid(7) : source);
    }

    auto* form = new QFormLayout;
    form->addRow(m_indi);
    auto* indiLabel = new QLabel(Text(IDS_GPS_INDI_ADDRESS), this);
    indiLabel->setBuddy(m_indiAddress);
    form->addRow(indiLabel, m_indiAddress);
    form->addRow(m_gpsd);
    auto* gpsdLabel = new QLabel(Text(IDS_GPS_GPSD_ADDRESS), this);
    gpsdLabel->setBuddy(m_gpsdAddress);
    form->addRow(gpsdLabel, m_gpsdAddress);
    auto* nameLabel = new QLabel(Text(IDS_GPS_NAME), this);
    nameLabel->setBuddy(m_name);
    form->addRow(nameLabel, m_name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGpsSiteDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(Text(IDS_GPS_FOLDER).arg(folderName), this));
    layout->addWidget(buttons);
    // The two buttons share a parent and so exclude each other; the toggling of one tells the
    // state of both.
    connect(m_indi, &QRadioButton::toggled, this, &CGpsSiteDialog::UpdateFields);
    // The choice above was made before the signal was connected, so the fields are set once by
    // hand.
    UpdateFields();
    setMinimumWidth(480);
    m_name->setFocus();
    m_name->selectAll();
}

void CGpsSiteDialog::UpdateFields()
{
    m_indiAddress->setEnabled(m_indi->isChecked());
    m_gpsdAddress->setEnabled(!m_indi->isChecked());
}

// Checks the address first and then the name. A failed check warns, puts the focus on the field at
// fault and returns without calling QDialog::accept, so the dialog stays open. The stored source
// and m_request change only when everything has passed, which means a cancelled dialog leaves both
// as they were.
void CGpsSiteDialog::accept()
{
    GpsRequest request;
    std::string why;
    std::string source;
    if (m_indi->isChecked()) {
        request.receiver.kind = sitesend::Receiver::Kind::IndiGps;
        std::string text = m_indiAddress->text().trimmed().toStdString();
        if (text.rfind("indi://", 0) == 0) text = text.substr(7);
        if (!sitesend::ParseHostPort(text, sitesend::kIndiDefaultPort, request.receiver.host, request.receiver.port,
                                     &request.receiver.device, &why)) {
            Warn(Text(IDS_TARGET_BAD_ADDRESS).arg(QString::fromStdString(why)));
            m_indiAddress->setFocus();
            return;
        }
        source = "indi://" + text;
    } else {
        request.receiver.kind = sitesend::Receiver::Kind::Gpsd;
        const std::string text = m_gpsdAddress->text().trimmed().toStdString();
        // The null stands where the INDI branch passes its device: a gpsd address is just host and
        // port.
        if (!sitesend::ParseHostPort(text, kGpsdPort, request.receiver.host, request.receiver.port, nullptr, &why)) {
            Warn(Text(IDS_TARGET_BAD_ADDRESS).arg(QString::fromStdString(why)));
            m_gpsdAddress->setFocus();
            return;
        }
        source = "gpsd://" + text;
    }
    // The name goes into the site file as Shift-JIS: it must fit, whole.
    const std::string name = m_name->text().trimmed().toStdString();
    std::string sjis;
    // The limit counts Shift-JIS bytes, not characters, so a name of ten two-byte characters needs
    // 20. The converted text serves for this check alone; the request carries the UTF-8 name.
    if (name.empty() || !platform::Utf8ToCp932(name, sjis) || sjis.size() > size_t(CLocationFile::GetLabelLength())) {
        Warn(Text(IDS_GPS_BAD_NAME).arg(CLocationFile::GetLabelLength()));
        m_name->setFocus();
        return;
    }
    request.name = name;
    platform::WriteSetting(kGpsSource, source);
    m_request = request;
    QDialog::accept();
}

// ---- the controller ----

CSendController::CSendController(CMainFrame& frame, CMarivaneDoc* doc) : QObject(&frame), m_frame(frame), m_doc(doc)
{
    RegisterSendWindowStrings();
    // The default way of asking. It can be replaced from outside, so NewSiteFromGps relies on
    // nothing but the returned bool and the filled request. The folder name stays empty when no
    // live item is selected.
    m_askGps = [this](GpsRequest& request) {
        const int folder = m_doc->m_iCurrentFolder;
        CGpsSiteDialog dialog(m_doc->IsLiveItem(folder) ? m_doc->FormatItemText(folder, 0) : QString(), &m_frame);
        if (dialog.exec() != QDialog::Accepted) return false;
        request = dialog.Request();
        return true;
    };
    // Item numbers name other entries once the files are opened again.
    connect(m_doc, &CMarivaneDoc::notice, this, [this](int code, int) {
        if (code == CMarivaneDoc::kReopened) m_reopened = true;
    });
}

// Defined here and not in the header, where SiteZones is only declared: the unique_ptr needs the
// complete type to delete it.
CSendController::~CSendController() = default;

// Builds the menu anew each time it is about to show. What is enabled reflects that moment, so
// Send checks the site and the running send again for itself.
void CSendController::FillMenu()
{
    m_menu->clear();
    // The targets are read when the menu opens: marivane-cli may have changed them.
    const std::vector<sitesend::Target> targets = sitesend::LoadTargets();
    const int item = m_frame.PropertyBarRecord();
    const bool site = m_doc->IsLiveItem(item) && !m_doc->GetItem(item)->m_Data.IsFolder();
    // A disabled line stands in for the list, so the submenu explains why it offers no target.
    if (targets.empty()) m_menu->addAction(Text(IDS_SEND_NO_TARGETS))->setEnabled(false);
    for (const sitesend::Target& target : targets) {
        const QString address = QString::fromStdString(sitesend::FormatTarget(target));
        QString title = target.name.empty() ? address : QString::fromStdString(target.name);
        // A single ampersand in a menu text marks the shortcut letter and vanishes; "R&D" has to
        // be passed as "R&&D" to show as written.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Qt sets the text after a tab in the column for shortcuts, which lines the addresses up
        // on the right.
        QAction* action = m_menu->addAction(title + QStringLiteral("\t") + address);
        action->setEnabled(site && !m_sending);
        action->setStatusTip(Text(IDS_SEND_PROMPT).arg(address));
        // The target is captured by value because the list it comes from is gone when the menu is
        // used.
        connect(action, &QAction::triggered, this, [this, target] { Send(target); });
    }
    m_menu->addSeparator();
    QAction* settings = m_menu->addAction(Text(IDS_SEND_SETTINGS_ITEM));
    settings->setEnabled(bool(m_openTargetSettings));
    connect(settings, &QAction::triggered, this, [this] {
        if (m_openTargetSettings) m_openTargetSettings();
    });
}

// One bar serves both jobs. A finished job has to clear its own flag before it calls this with
// false, or the bar stays; while the other job still runs, the bar stays as well.
void CSendController::ShowBusy(bool busy)
{
    if (busy && !m_busy) {
        m_busy = new QProgressBar(&m_frame);
        // An empty range makes Qt show a moving bar without a percentage, as the length of the job
        // is not known.
        m_busy->setRange(0, 0);
        m_busy->setMaximumWidth(120);
        m_busy->setMaximumHeight(14);
        m_frame.statusBar()->addPermanentWidget(m_busy);
    } else if (!busy && m_busy && !m_sending && !m_reading) {
        // removeWidget only takes the bar out of the status bar and hides it, so it still has to
        // be deleted.
        m_frame.statusBar()->removeWidget(m_busy);
        m_busy->deleteLater();
    }
}

// Starts the send and returns at once; the outcome arrives in the finished handler below. The item
// is read from the property bar now, not when the menu was filled. With a send running, or with a
// folder or nothing shown, it leaves a message for five seconds and does nothing else.
void CSendController::Send(const sitesend::Target& target)
{
    if (m_sending) {
        m_frame.statusBar()->showMessage(Text(IDS_SEND_BUSY), 5000);
        return;
    }
    const int item = m_frame.PropertyBarRecord();
    const CSiteItem* it = m_doc->IsLiveItem(item) ? m_doc->GetItem(item) : nullptr;
    if (!it || it->m_Data.IsFolder()) {
        m_frame.statusBar()->showMessage(Text(IDS_SEND_NO_SITE), 5000);
        return;
    }
    const QString where = TargetTitle(target);
    const QString name = target.name.empty() ? QString::fromStdString(sitesend::FormatTarget(target))
                                             : QString::fromStdString(target.name);
    m_sending = true;
    ShowBusy(true);
    m_frame.statusBar()->showMessage(Text(IDS_SEND_RUNNING).arg(where));
    auto* watcher = new QFutureWatcher<sitesend::SendResult>(this);
    connect(watcher, &QFutureWatcherBase::progressTextChanged, this, [this, where](const QString& text) {
        // The check keeps a progress text from overwriting the result once the send is over.
        if (m_sending) m_frame.statusBar()->showMessage(Text(IDS_SEND_STEP).arg(where, text));
    });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, where, name] {
        const sitesend::SendResult result = watcher->result();
        // The watcher is still emitting this signal, so it may not be deleted on the spot.
        watcher->deleteLater();
        m_sending = false;
        ShowBusy(false);
        // What the target now holds, read back after the write; the whole
        // story in the box when it is not simply done.
        QString status = Text(IDS_SEND_RESULT).arg(name, OneLine(result.message));
        // What was read back takes the place of the message, even after a send that did not end as
        // Done; the text chosen tells the two cases apart.
        if (result.readBack) {
            QString holds = QString::fromStdString(
                sitesend::DescribePosition(result.holds.latitude, result.holds.longitude, result.holds.elevation));
            // The sign is always written: 9 shows as "+9.00 h" and -3.5 as "-3.50 h".
            if (result.hasOffset)
                holds += Text(IDS_SEND_HOLDS_OFFSET).arg(QString::asprintf("%+.2f h", result.offsetHours));
            status = Text(result.status == sitesend::SendStatus::Done ? IDS_SEND_DONE : IDS_SEND_HOLDS).arg(name, holds);
        }
        m_frame.statusBar()->showMessage(status, 30000);
        if (result.status != sitesend::SendStatus::Done)
            platform::MessageBox((where + QStringLiteral("\n\n") + QString::fromStdString(result.message)).toStdString(),
                                 result.status == sitesend::SendStatus::Slaved ? platform::Icon::Information
                                                                               : platform::Icon::Exclamation,
                                 platform::Buttons::Ok);
        // Emitted last, when the box has been closed and m_sending is false, so a listener may
        // start the next send from here.
        Q_EMIT sendFinished(QString::fromStdString(result.message));
    });
    sitesend::SendOptions options;
    options.timeoutMs = m_sendTimeoutMs;
    // Set after the connections, because a future that finishes quickly could otherwise report
    // before anyone listens. The site's data is read here, on the window's thread, and not in the
    // background job.
    watcher->setFuture(sitesend::sendmodule::SendSiteAsync(target, sitesend::FromLocationData(it->m_Data, std::time(nullptr)), options));
}

bool CSendController::CanNewSiteFromGps() const { return m_doc->CanEditFolders() && !m_reading; }

// Asks for the receiver, starts the read and returns; MakeSite carries on when the position has
// come. A cancelled question ends it without a gpsFinished signal, as nothing was started.
void CSendController::NewSiteFromGps()
{
    if (m_reading) {
        m_frame.statusBar()->showMessage(Text(IDS_GPS_BUSY), 5000);
        return;
    }
    if (!m_doc->CanEditFolders()) return;
    // The folder the user has selected now; a site's own folder when a site is.
    int folder = m_doc->m_iCurrentFolder;
    // With a site selected, the new one becomes its sibling.
    if (m_doc->IsLiveItem(folder) && !m_doc->GetItem(folder)->m_Data.IsFolder()) folder = m_doc->ParentItem(folder);
    GpsRequest request;
    if (!m_askGps || !m_askGps(request)) return;
    m_reading = true;
    // Cleared as the read begins. A reopening of the files during the read sets it and tells
    // MakeSite that the folder number kept here no longer counts.
    m_reopened = false;
    ShowBusy(true);
    const QString where = QString::fromStdString(
        request.receiver.kind == sitesend::Receiver::Kind::IndiGps
            ? request.receiver.device + " (" + request.receiver.host + ":" + std::to_string(request.receiver.port) + ")"
            : "gpsd (" + request.receiver.host + ":" + std::to_string(request.receiver.port) + ")");
    m_frame.statusBar()->showMessage(Text(IDS_GPS_READING).arg(where));
    // Called after m_reading has changed, here and in the finished handler, because
    // CanNewSiteFromGps answers by that flag.
    m_frame.UpdateActions();
    auto* watcher = new QFutureWatcher<sitesend::ReadResult>(this);
    connect(watcher, &QFutureWatcherBase::progressTextChanged, this, [this, where](const QString& text) {
        if (m_reading) m_frame.statusBar()->showMessage(Text(IDS_SEND_STEP).arg(where, text));
    });
    // Folder and request are captured by value, since this function has long returned when the
    // read ends.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, folder, request] {
        const sitesend::ReadResult fix = watcher->result();
        watcher->deleteLater();
        m_reading = false;
        ShowBusy(false);
        m_frame.UpdateActions();
        if (!fix.ok) {
            // The "reading" message was shown without a time limit and would otherwise stay behind
            // the warning.
            m_frame.statusBar()->clearMessage();
            Warn(Text(IDS_GPS_FAILED).arg(QString::fromStdString(fix.message)));
            Q_EMIT gpsFinished(-1);
            return;
        }
        MakeSite(folder, request, fix);
    });
    watcher->setFuture(sitesend::sendmodule::ReadPositionAsync(request.receiver, m_gpsTimeoutMs));
}

// Works out the site's time zone from its position and returns the text that reports it. The zone
// tables are opened at the first use and kept. A failed opening is not tried again, but as long as
// there are no daylight saving rules the attempt stays open for a later call.
QString CSendController::ZoneFor(CLocationData& site)
{
    const CDaylightSavingTime* rules = CTimeEx::GetDaylightSavingTime();
    if (!m_zonesTried && rules) {
        m_zonesTried = true;
        dstzones::ZoneList list;
        dstzones::ReadZoneList(dstzones::ZonesFileFor(rules->m_strFileName), list);
        m_zones = std::make_unique<sitezone::SiteZones>();
        // Tables that did not open are dropped, so the context below gets a null pointer and not a
        // half-opened object.
        if (!m_zones->Open(zonemap::DefaultFile(), rules->m_arrayDstData, list, zoneinfo::Folder())) m_zones.reset();
    }
    sitecheck::Context context;
    context.zones = m_zones.get();
    context.rules = rules ? &rules->m_arrayDstData : nullptr;
    if (!sitecheck::TakeZone(context, site)) return Text(IDS_GPS_NO_ZONE);
    // A second lookup, for the zone's name in the message. Where none is found, the offset is
    // shown with an empty name.
    const auto zone = m_zones->Find(site.m_Position.GetLongitude(), site.m_Position.GetLatitude());
    return Text(IDS_GPS_ZONE).arg(QString::fromStdString(dstrule::FormatOffset(sitecheck::SiteTimeDifference(site))),
                                  zone ? QString::fromUtf8(zone->zone.data(), qsizetype(zone->zone.size())) : QString());
}

// Makes the entry in steps: find the folder, insert an empty site, fill a copy of its data, store
// the copy. Every way out emits gpsFinished exactly once, with the new item or with -1, so a
// listener can count on an end to each read.
void CSendController::MakeSite(int folder, const GpsRequest& request, const sitesend::ReadResult& fix)
{
    // The folder chosen at the command, unless the files were opened again
    // meanwhile or it went: then the one selected now.
    if (m_reopened || !m_doc->IsLiveItem(folder) || !m_doc->GetItem(folder)->m_Data.IsFolder()) {
        folder = m_doc->m_iCurrentFolder;
        if (m_doc->IsLiveItem(folder) && !m_doc->GetItem(folder)->m_Data.IsFolder()) folder = m_doc->ParentItem(folder);
    }
    // Asked again although the command has checked it: the read took time, and the document may
    // have changed meanwhile.
    if (!m_doc->CanEditFolders() || !m_doc->IsLiveItem(folder)) {
        Warn(Text(IDS_GPS_NO_FOLDER));
        Q_EMIT gpsFinished(-1);
        return;
    }
    const int item = m_doc->InsertNewItem(false, folder);
    if (item < 0) {
        Warn(Text(IDS_GPS_WRITE_FAILED));
        Q_EMIT gpsFinished(-1);
        return;
    }
    // Starting from the inserted entry's own data keeps whatever the position does not set.
    CLocationData data = m_doc->GetItem(item)->m_Data;
    sitesend::SitePosition position = fix.position;
    // The name typed in the dialog replaces any the receiver gave.
    position.name = request.name;
    sitesend::ToLocationData(position, data);
    // Has to come after the coordinates are in data, which it looks up, and before SetItemData, so
    // that the zone is stored with them.
    const QString zone = ZoneFor(data);
    if (!m_doc->SetItemData(item, data)) {
        // Nothing half made: the empty new entry goes again.
        m_doc->DeleteEntry(item);
        Warn(Text(IDS_GPS_WRITE_FAILED));
        Q_EMIT gpsFinished(-1);
        return;
    }
    m_lastGpsSite = item;
    // Selected, so the tree, the property bar and the map show it.
    Q_EMIT m_doc->notice(CMarivaneDoc::kShowItem, item);
    const QString described = QString::fromStdString(
        sitesend::DescribePosition(fix.position.latitude, fix.position.longitude, fix.position.elevation));
    m_frame.statusBar()->showMessage(
        Text(IDS_GPS_CREATED).arg(QString::fromStdString(request.name), described + QStringLiteral(", ") + zone), 30000);
    m_frame.UpdateActions();
    Q_EMIT gpsFinished(item);
}

// Creates the controller as a child of the frame and connects it to the menu, the property bar and
// the command. The submenu is added to the menu that holds the first Notify menu.
CSendController* AttachSendMenu(CMainFrame& frame, CMarivaneDoc* doc)
{
    auto* controller = new CSendController(frame, doc);
    auto* top = qobject_cast<QMenu*>(frame.NotifyMenu(0)->parent());
    if (top) {
        top->addSeparator();
        controller->m_menu = top->addMenu(Text(IDS_SEND_MENU));
    } else {
        // Without such a parent menu the submenu stands alone, and the property bar's button can
        // still open it.
        controller->m_menu = new QMenu(Text(IDS_SEND_MENU), &frame);
    }
    QObject::connect(controller->m_menu, &QMenu::aboutToShow, controller, &CSendController::FillMenu);
    if (auto* bar = frame.findChild<CPropertyBar*>())
        bar->SetSendMenu(controller->m_menu, Text(IDS_SEND_BUTTON), Text(IDC_PROP_SEND));
    // The handlers keep a bare pointer to the controller, which as the frame's child is destroyed
    // along with it.
    frame.SetCommandHandler(
        ID_NEW_SITE_FROM_GPS, [controller] { controller->NewSiteFromGps(); },
        [controller] { return controller->CanNewSiteFromGps(); });
    return controller;
}
