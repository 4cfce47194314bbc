/*
 * Exports the explorer on the session bus and tells connected client programs about the site the
 * window shows. Attach takes the bus names, and after that each change of the event source's sinks
 * refreshes the cached client list from which the menus and Fire work. A notification starts a
 * wait that ends with the last answer, on a timeout the user confirms, or through StopAnswerWait,
 * and a Close that arrives meanwhile is held back until then. Separately, the callers that opened
 * or showed the explorer are recorded as holders, and after a destroy event the program ends once
 * none is left.
 */
#include "explorer/bus/MarivaneAutomation.h"

#include "explorer/bus/BusProperties.h"

#include "components/eventsource/BusNames.h"
#include "components/eventsource/ObsEventSorce.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/ResourceClients.h"
#include "explorer/ui/frame/MainFrame.h"
#include "platform/CodePage.h"
#include "platform/QtCodePage.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"
#include "sitefile/LocationFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <ctime>
#include <unistd.h>

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }
// Only the part before the first line break is used, because the callers put it into a status tip.
QString FirstLine(unsigned id) { return Text(id).section(QLatin1Char('\n'), 0, 0); }

// The tick count of the system in milliseconds (time since boot).
unsigned long TickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole milliseconds, with the rest cut off: 12 s and 345678901 ns give 12345.
    return static_cast<unsigned long>(ts.tv_sec) * 1000UL + static_cast<unsigned long>(ts.tv_nsec / 1000000);
}

// Window edges a client may set: far beyond any screen, never a size of 0.
constexpr int kMaxCoordinate = 100000;

// The marks of the submenus' client items: a filled red disc 9 pixels
// across with the check, a smaller dark red disc 5 pixels across without.
QIcon ClientMarkIcon()
{
    auto disc = [](int diameter, QColor colour) {
        QPixmap pixmap(16, 15);
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // Integer division centres the disc in the 16 by 15 pixmap: a diameter of 9 starts at (3,
        // 3), one of 5 at (5, 5).
        painter.drawEllipse(QRect((16 - diameter) / 2, (15 - diameter) / 2, diameter, diameter));
        return pixmap;
    };
    // Qt picks the pixmap by the action's checked state, so one icon serves both marks and nothing
    // has to be swapped when the state differs.
    QIcon icon;
    icon.addPixmap(disc(9, QColor(255, 0, 0)), QIcon::Normal, QIcon::On);
    icon.addPixmap(disc(5, QColor(128, 0, 0)), QIcon::Normal, QIcon::Off);
    return icon;
}

// The bus error of a path a client asked the explorer to open.
const QString kCannotOpenError = QStringLiteral("org.quorvel.Marivane.Error.CannotOpen");

} // namespace

// Walks the name by code point, drops the unwanted categories and stops once kMaxOwnerName
// characters are kept. Dropped characters do not count towards the limit. Spaces at the ends go
// last, after the cut, so the result can be shorter than the limit or empty. CanOpen uses it to
// clean a path for an error text, RefreshClientNames to make menu labels.
QString CMarivaneAutomation::SanitizedOwnerName(const QString& name)
{
    // Other programs choose the owner name and the window title shows it:
    // no control or format characters (bidi marks, zero-width characters),
    // no line breaks, and no more than a title has room for.
    QString out;
    // Counts code points rather than UTF-16 units: a character stored as a surrogate pair adds 1
    // here but 2 to out.size().
    int kept = 0;
    for (qsizetype i = 0; i < name.size() && kept < kMaxOwnerName; ++i) {
        char32_t c = name[i].unicode();
        // A valid pair is joined and its second half skipped, so it is judged by its real category
        // and never cut in two. A surrogate without its partner stays as it is and is dropped
        // below as Other_Surrogate.
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i].unicode(), name[i + 1].unicode());
            ++i;
        }
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: continue;
        default: break;
        }
        out.append(QString::fromUcs4(&c, 1));
        ++kept;
    }
    return out.trimmed();
}

bool CMarivaneAutomation::CanOpen(const QString& path)
{
    // An empty path means that no file was named, which each caller accepts.
    if (path.isEmpty()) return true;
    const CLocationFileStatus status = CLocationFile::ProbePath(path.toStdString());
    if (status.code == CLocationFileStatus::ok) return true;
    // An error reply needs the message being handled, so a direct call from within the program
    // gets only the false. The path in the text is cleaned like an owner name and so shows at most
    // 64 characters.
    if (calledFromDBus())
        sendErrorReply(kCannotOpenError,
                       SanitizedOwnerName(path.left(kMaxOwnerName * 4)) + QStringLiteral(": ") +
                           QString::fromStdString(CLocationFile::StatusText(status)));
    return false;
}

CMarivaneAutomation::CMarivaneAutomation(CMarivaneDoc* doc, CMainFrame* frame, QObject* parent)
    : QObject(parent), m_doc(doc), m_frame(frame), m_source(std::make_unique<ObsEventSorce>())
{
    RegisterClientStrings();
    m_ownerName = QStringLiteral("Marivane");
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(10000);
    connect(&m_answerTimer, &QTimer::timeout, this, &CMarivaneAutomation::OnAnswerTimeout);
    // The close is queued, so the frame closes from the event loop after the current bus call or
    // answer handler has returned, not in the middle of it.
    m_postClose = [this] {
        if (m_frame) QMetaObject::invokeMethod(m_frame, &QWidget::close, Qt::QueuedConnection);
    };
    // Runs when a client connects its sink or goes. MaybeEnd is asked here too, because a destroy
    // event may already have been sent.
    m_source->SetSinksChanged([this] {
        RefreshClientNames();
        Q_EMIT stateChanged();
        MaybeEnd();
    });
}

CMarivaneAutomation::~CMarivaneAutomation()
{
    // Only a completed Attach leaves the object and the service name registered, since its failure
    // paths undo their own steps. The event source is revoked in either case.
    if (m_attached) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QString::fromLatin1(marivanebus::kExplorerPath));
        bus.unregisterService(m_busName);
    }
    m_source->RevokeRunningObjectTable();
}

// Takes three things in order: the event source's name, the object path, the service name. The
// service name comes last, so a program that sees it on the bus already finds the object behind
// it. A step that fails gives back what the earlier ones took.
bool CMarivaneAutomation::Attach(std::string& error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error = "no session bus (" + bus.lastError().message().toStdString() + ")";
        return false;
    }
    // The source name: the tick count in lower-case hexadecimal and the
    // application name. Two explorers started in the same millisecond would
    // share it, so a taken name moves on to the next tick.
    unsigned long tick = TickCount();
    bool registered = false;
    for (int attempt = 0; attempt < 16 && !registered; ++attempt, ++tick) {
        // Tick 255 gives "ffMarivane"; if that is taken, the next attempt asks for "100Marivane".
        // After 16 refusals Attach gives up.
        m_sourceName = QString::number(qulonglong(tick), 16) + QStringLiteral("Marivane");
        registered = m_source->RegisterRunningObjectTable(m_sourceName.toStdString());
    }
    if (!registered) {
        error = "the event source could not take its bus name";
        return false;
    }
    m_busName = QString::fromLatin1(marivanebus::kExplorerServicePrefix) + QStringLiteral("p%1").arg(::getpid());
    // The properties are answered by the program's own Properties interface
    // (an adaptor found before QtDBus's), so a refused write is an error.
    if (!m_properties)
        m_properties = new CBusProperties(this, QString::fromLatin1(marivanebus::kExplorerInterface), bus);
    if (!bus.registerObject(QString::fromLatin1(marivanebus::kExplorerPath), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                QDBusConnection::ExportAdaptors)) {
        m_source->RevokeRunningObjectTable();
        error = "the automation object could not be exported";
        return false;
    }
    if (!bus.registerService(m_busName)) {
        bus.unregisterObject(QString::fromLatin1(marivanebus::kExplorerPath));
        m_source->RevokeRunningObjectTable();
        error = "the bus name " + m_busName.toStdString() + " is taken";
        return false;
    }
    m_holderWatch = new QDBusServiceWatcher(QString(), bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_holderWatch, &QDBusServiceWatcher::serviceUnregistered, this, &CMarivaneAutomation::HolderGone);
    // Set only when everything is registered: until then RefreshClientNames empties the client
    // lists instead of asking, so notification finds no clients.
    m_attached = true;
    return true;
}

// ---- the site the window shows ----

const CSiteItem* CMarivaneAutomation::Current() const
{
    // The frame's idea of the shown entry wins when m_shownItem is set; without it the document's
    // current item counts. A negative index means no entry, and callers must expect null.
    const int item = m_shownItem ? m_shownItem() : m_doc->m_iCurrentItem;
    return item >= 0 ? m_doc->GetItem(item) : nullptr;
}

// The site getters look the entry up anew on each read, so a client sees what is shown at that
// moment. With no entry they answer an empty string, false or 0, which a client cannot tell from a
// site that really holds such a value. Texts are stored in code page 932 and converted here.
QString CMarivaneAutomation::ObsName1() const { return Current() ? platform::Cp932ToQString(Current()->m_Data.m_strName1) : QString(); }
QString CMarivaneAutomation::ObsName2() const { return Current() ? platform::Cp932ToQString(Current()->m_Data.m_strName2) : QString(); }
QString CMarivaneAutomation::Url() const { return Current() ? platform::Cp932ToQString(Current()->m_Data.m_strUrl) : QString(); }
bool CMarivaneAutomation::LatitudeN() const { return Current() && Current()->m_Data.m_Position.m_iLatitudeN != 0; }
int CMarivaneAutomation::LatitudeD() const { return Current() ? int(Current()->m_Data.m_Position.m_uiLatitudeD) : 0; }
int CMarivaneAutomation::LatitudeM() const { return Current() ? int(Current()->m_Data.m_Position.m_uiLatitudeM) : 0; }
int CMarivaneAutomation::LatitudeS() const { return Current() ? int(Current()->m_Data.m_Position.m_uiLatitudeS) : 0; }
bool CMarivaneAutomation::LongitudeE() const { return Current() && Current()->m_Data.m_Position.m_iLongitudeE != 0; }
int CMarivaneAutomation::LongitudeD() const { return Current() ? int(Current()->m_Data.m_Position.m_uiLongitudeD) : 0; }
int CMarivaneAutomation::LongitudeM() const { return Current() ? int(Current()->m_Data.m_Position.m_uiLongitudeM) : 0; }
int CMarivaneAutomation::LongitudeS() const { return Current() ? int(Current()->m_Data.m_Position.m_uiLongitudeS) : 0; }
bool CMarivaneAutomation::TimeDifferencePlus() const { return Current() && Current()->m_Data.m_iTimeDifferencePlus != 0; }
int CMarivaneAutomation::TimeDifferenceH() const { return Current() ? Current()->m_Data.m_iTimeDifferenceH : 0; }
int CMarivaneAutomation::TimeDifferenceM() const { return Current() ? Current()->m_Data.m_iTimeDifferenceM : 0; }
int CMarivaneAutomation::LandHeight() const { return Current() ? Current()->m_Data.m_Position.m_iLandHeight : 0; }
int CMarivaneAutomation::DstCode() const { return Current() ? Current()->m_Data.m_iDstCode : 0; }

bool CMarivaneAutomation::Modified() const
{
    // 0 is the standard file and 1 the favorite file, as in Path and SetPath; a file that is not
    // open counts as unmodified.
    for (int type : {0, 1})
        if (const CLocationFile* file = m_doc->File(type); file && file->IsModify()) return true;
    return false;
}

int CMarivaneAutomation::Notes(int index)
{
    const CSiteItem* it = Current();
    // No shown entry, a negative index and one past the end all answer 0 without a bus error.
    if (!it || index < 0 || size_t(index) >= it->m_Data.m_Notes.size()) return 0;
    return int(it->m_Data.m_Notes[size_t(index)]);
}

// ---- the program and its window ----

QString CMarivaneAutomation::Name() const { return QStringLiteral("Marivane"); }
QString CMarivaneAutomation::FullName() const { return QCoreApplication::applicationFilePath().left(260); }
QString CMarivaneAutomation::Event() const { return QString::fromStdString(m_source->RegisteredName()); }

int CMarivaneAutomation::Left() const { return m_frame ? m_frame->geometry().left() : 0; }
int CMarivaneAutomation::Top() const { return m_frame ? m_frame->geometry().top() : 0; }
int CMarivaneAutomation::Height() const { return m_frame ? m_frame->geometry().height() : 0; }
int CMarivaneAutomation::Width() const { return m_frame ? m_frame->geometry().width() : 0; }

// The common end of the four edge setters. The whole rectangle is checked before the frame is
// touched, so a refused value leaves the window as it was, and a bus caller gets InvalidArgs.
bool CMarivaneAutomation::SetGeometryChecked(int left, int top, int width, int height)
{
    const bool inRange = left >= -kMaxCoordinate && left <= kMaxCoordinate && top >= -kMaxCoordinate &&
                         top <= kMaxCoordinate && width > 0 && width <= kMaxCoordinate && height > 0 &&
                         height <= kMaxCoordinate;
    if (!inRange) {
        if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("window edge out of range"));
        return false;
    }
    if (m_frame) m_frame->setGeometry(left, top, width, height);
    return true;
}

void CMarivaneAutomation::SetLeft(int v)
{
    const QRect g = m_frame ? m_frame->geometry() : QRect();
    // The right edge stays in place, so the width takes up the difference: left 100 and width 400
    // with v = 150 give width 350. A v of 500 or more would leave no width and is refused.
    SetGeometryChecked(v, g.top(), g.left() + g.width() - v, g.height());
}
void CMarivaneAutomation::SetTop(int v)
{
    const QRect g = m_frame ? m_frame->geometry() : QRect();
    // Like SetLeft, this keeps the opposite edge: the bottom stays and the height changes with the
    // top.
    SetGeometryChecked(g.left(), v, g.width(), g.top() + g.height() - v);
}
void CMarivaneAutomation::SetHeight(int v)
{
    const QRect g = m_frame ? m_frame->geometry() : QRect();
    SetGeometryChecked(g.left(), g.top(), g.width(), v);
}
void CMarivaneAutomation::SetWidth(int v)
{
    const QRect g = m_frame ? m_frame->geometry() : QRect();
    SetGeometryChecked(g.left(), g.top(), v, g.height());
}

void CMarivaneAutomation::NoteCaller()
{
    if (!calledFromDBus()) return;
    // The unique bus name of the sender is the key. Since this is a set, a program that calls
    // several times is held once, and a single Release lets it go.
    m_holders.insert(message().service());
    // The program that started a client's explorer shows itself first.
    if (m_starter.isEmpty() && !m_doc->IsInteractive()) {
        // Only the first caller becomes the starter. The names are asked for again because the
        // starter marks are worked out in the answer to that question, and a sink connected
        // earlier was judged without a starter.
        m_starter = message().service();
        RefreshClientNames();
    }
}

void CMarivaneAutomation::SetVisible(bool visible)
{
    // Showing or hiding the explorer over the bus makes the caller a holder, as Open does.
    NoteCaller();
    m_visible = visible;
    if (!m_frame) return;
    m_frame->setAcceptDrops(visible);
    m_frame->setVisible(visible);
}

QString CMarivaneAutomation::StandardFileName() const { return QString::fromStdString(m_doc->Path(0)); }
QString CMarivaneAutomation::FavoriteFileName() const { return QString::fromStdString(m_doc->Path(1)); }
void CMarivaneAutomation::SetStandardFileName(const QString& path)
{
    // An empty path passes CanOpen and is handed on to SetPath, unlike in Open, where an empty
    // path leaves the document's path alone.
    if (CanOpen(path)) m_doc->SetPath(0, path.toStdString());
}
void CMarivaneAutomation::SetFavoriteFileName(const QString& path)
{
    if (CanOpen(path)) m_doc->SetPath(1, path.toStdString());
}

void CMarivaneAutomation::SetOwnerName(const QString& name)
{
    if (name.size() > kMaxOwnerNameSent) {
        if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("owner name too long"));
        return;
    }
    m_ownerName = SanitizedOwnerName(name);
}

void CMarivaneAutomation::SetFocus()
{
    if (!m_frame) return;
    m_frame->raise();
    m_frame->activateWindow();
}

// Returns 0 when the request was taken up and 1 when it was refused. All checks come before the
// first change of state, and a bus caller that is refused receives the error reply instead of the
// 1.
int CMarivaneAutomation::Open(const QString& owner, const QString& standardPath, const QString& favoritePath)
{
    // An owner name no program would send, or a path that cannot be opened as
    // a site file, is the caller's error and changes nothing: no question to
    // the user, no file made, no exit.
    if (owner.size() > kMaxOwnerNameSent) {
        if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("owner name too long"));
        return 1;
    }
    // The second path is not probed when the first fails, so at most one error reply is sent for
    // the call.
    if (!CanOpen(standardPath) || !CanOpen(favoritePath)) return 1;
    NoteCaller();
    // Takes back what DestroyForClients set: a program that was waiting for its last holder to go
    // is in use again and must not end.
    m_destroyFired = false;
    m_doc->SetReady(true);
    m_ownerName = SanitizedOwnerName(owner);
    // Files the explorer has open are saved or closed as the user says
    // before other files take their place.
    if (m_doc->File(0) || m_doc->File(1)) m_doc->SaveOrCloseAll();
    m_doc->SetOwnerName(m_ownerName);
    if (!standardPath.isEmpty()) m_doc->SetPath(0, standardPath.toStdString());
    if (!favoritePath.isEmpty()) m_doc->SetPath(1, favoritePath.toStdString());
    m_doc->OpenFiles(CMarivaneDoc::kOpenAfterOpen);
    Q_EMIT stateChanged();
    return 0;
}

void CMarivaneAutomation::Release()
{
    if (!calledFromDBus()) return;
    HolderGone(message().service());
}

void CMarivaneAutomation::HolderGone(const QString& service)
{
    // Reached from Release and from the bus watch. A name that is not a holder is not found in the
    // set and has no effect, so a program that releases and then leaves the bus is handled once.
    if (m_holders.remove(service)) MaybeEnd();
}

// A client-started program whose window was closed ends when its clients
// have let it go.
void CMarivaneAutomation::MaybeEnd()
{
    if (!m_destroyFired || !m_holders.isEmpty()) return;
    if (m_source->SinkCount() > 0 && !m_holders.isEmpty()) return;
    // Cleared before the end is queued, so a further holder or sink change does not queue a second
    // one. The queued call lets the running bus call or callback finish first, and m_endProgram is
    // tested again when it runs.
    m_destroyFired = false;
    if (m_endProgram) QMetaObject::invokeMethod(this, [this] { if (m_endProgram) m_endProgram(); }, Qt::QueuedConnection);
}

// ---- client names and notification ----

void CMarivaneAutomation::RefreshClientNames()
{
    if (!m_attached) {
        m_clientNames.clear();
        m_clientLabels.clear();
        m_clientIsStarter.clear();
        return;
    }
    // One question at a time; a change meanwhile asks once more after it.
    if (m_clientQuery) {
        m_clientQueryAgain = true;
        return;
    }
    m_clientQuery = true;
    // Who connected each sink, as the slots stand when the question goes out.
    const std::vector<std::string> owners = m_source->SinkOwners();
    m_source->GetSinkAsync(m_busName.toStdString(), [this, owners](std::vector<std::string> names) {
        // Events carry a name as the client gave it (the client compares it);
        // the menus show it cleaned, and whether the client started this
        // explorer comes from the connection that connected the sink, not
        // from the mark the name begins with.
        QStringList clients, labels;
        QList<bool> starters;
        for (size_t i = 0; i < names.size(); ++i) {
            // Slots without a name are skipped, so a position in the lists is not a slot number.
            // That is why owners is read with i: with names in slots 0 and 2 only, the second
            // client is at list index 1 but its owner is owners[2].
            if (names[i].empty()) continue;
            const QString name = QString::fromStdString(names[i]);
            clients.append(name);
            labels.append(SanitizedOwnerName(name.mid(1)));
            starters.append(!m_starter.isEmpty() && i < owners.size() && QString::fromStdString(owners[i]) == m_starter);
        }
        // Cleared before the signals go out, so a receiver that asks for a refresh starts a new
        // question instead of only marking one as wanted.
        m_clientQuery = false;
        const bool changed = clients != m_clientNames || labels != m_clientLabels || starters != m_clientIsStarter;
        m_clientNames = clients;
        m_clientLabels = labels;
        m_clientIsStarter = starters;
        if (changed) {
            Q_EMIT clientsChanged();
            Q_EMIT stateChanged();
        }
        if (m_clientQueryAgain) {
            m_clientQueryAgain = false;
            RefreshClientNames();
        }
    });
}

int CMarivaneAutomation::Fire(int position, bool close)
{
    // Positions count from 1 in the cached list, and 0 addresses all clients. With three clients 0
    // to 3 are valid; anything else, or an empty list, sends nothing, starts no wait and returns
    // 0.
    const QStringList names = GetClientNames();
    if (names.isEmpty() || position < 0 || position > names.size()) return 0;
    const QString sink = position > 0 ? names[position - 1] : QString();
    // The wait starts first: clients answer from inside the event.
    StartAnswerWait(position, int(names.size()));
    if (close)
        m_source->Close(m_busName.toStdString(), sink.toStdString());
    else
        m_source->SelChenged(m_busName.toStdString(), sink.toStdString());
    return 1;
}

int CMarivaneAutomation::NotifyClients(int position) { return Fire(position, false); }
int CMarivaneAutomation::NotifyClientsAndClose(int position) { return Fire(position, true); }

void CMarivaneAutomation::StartAnswerWait(int position, int clientCount)
{
    // One answer is expected from a single client, or one from each: position 2 of 3 waits for 1,
    // position 0 for 3. A new notification replaces the earlier count and restarts the timer.
    m_answersOutstanding = position > 0 ? 1 : clientCount;
    m_answerTimer.start();
    if (m_frame) m_frame->SetBusy(true);
    Q_EMIT stateChanged();
}

void CMarivaneAutomation::EndAnswerWait()
{
    m_answerTimer.stop();
    if (m_frame) m_frame->SetBusy(false);
    // The count must be 0 before a held-back close is carried out, and m_closePending is cleared
    // first, so a Close called from there goes straight through and the held one runs once.
    m_answersOutstanding = 0;
    Q_EMIT stateChanged();
    if (m_closePending) {
        m_closePending = false;
        CarryOutClose();
    }
}

void CMarivaneAutomation::StopAnswerWait() { EndAnswerWait(); }

void CMarivaneAutomation::GotObsDataNotify(const QString&)
{
    // An answer nobody waits for (late, or from a program that was not
    // asked) changes nothing.
    if (m_answersOutstanding <= 0) return;
    // The sender's name is not looked at, only the number of answers: with 2 outstanding the first
    // leaves 1 and the wait goes on, the second ends it.
    if (--m_answersOutstanding > 0) return;
    EndAnswerWait();
}

void CMarivaneAutomation::OnAnswerTimeout()
{
    m_answerTimer.stop();
    // The busy state is lifted while the question is up and set again only if the user chooses to
    // go on waiting.
    if (m_frame) m_frame->SetBusy(false);
    const platform::Answer answer = platform::MessageBox(platform::LoadString(IDS_ANSWER_WAIT_QUESTION),
                                                         platform::Icon::Question, platform::Buttons::YesNo);
    // Yes gives up on the missing answers, and a close held back by the wait is then carried out.
    if (answer == platform::Answer::Yes) {
        EndAnswerWait();
        return;
    }
    // Wait another round, unless the answers came while the question was up.
    if (m_answersOutstanding > 0) {
        m_answerTimer.start();
        if (m_frame) m_frame->SetBusy(true);
    }
}

bool CMarivaneAutomation::Close()
{
    // Clients read the site from this object while they handle the event, so the window stays
    // until they have answered. The caller gets true in both cases; ClosePending tells them apart.
    if (m_answersOutstanding > 0) {
        m_closePending = true;
        return true;
    }
    CarryOutClose();
    return true;
}

void CMarivaneAutomation::CarryOutClose()
{
    if (m_postClose) m_postClose();
}

int CMarivaneAutomation::CancelByClients()
{
    if (GetClientNames().isEmpty()) return 0;
    m_source->Cancel(m_busName.toStdString(), std::string());
    return 1;
}

int CMarivaneAutomation::DestroyForClients()
{
    // Without clients nothing changes, and the 0 tells the caller that no event was sent.
    if (GetClientNames().isEmpty()) return 0;
    m_doc->SetReady(false);
    // Set before the event goes out, because a client may let the explorer go in response, and
    // MaybeEnd acts only when it finds this flag.
    m_destroyFired = true;
    m_source->Destroy(m_busName.toStdString(), std::string());
    Q_EMIT stateChanged();
    return 1;
}

// ---- the Notify submenus ----

bool CMarivaneAutomation::BuildNotifyMenu(int which, int shownItem)
{
    // Any value is reduced to 0 or 1, so the index into m_menuEnabled stays in range. The enabled
    // state is worked out even without a frame, so RunNotifyCommand follows the same rules then.
    which &= 1;
    QMenu* menu = m_frame ? m_frame->NotifyMenu(which) : nullptr;
    const unsigned base = which == 0 ? kNotifyBase : kNotifyExitBase;
    // Leaves the submenu with a single greyed-out line that gives the reason, and blocks its
    // commands in RunNotifyCommand as well.
    auto only = [&](unsigned textId) {
        if (menu) {
            QAction* a = menu->addAction(Text(textId));
            a->setData(base);
            a->setEnabled(false);
        }
        m_menuEnabled[which] = false;
        return false;
    };
    // Clearing deletes the actions the menu owns and their connections with them, so a rebuild
    // does not make a command run twice.
    if (menu) menu->clear();
    const CSiteItem* shown = shownItem >= 0 ? m_doc->GetItem(shownItem) : nullptr;
    if (!shown || shown->m_Data.IsFolder()) return only(IDS_NOTIFY_NO_SITE);
    const QStringList names = GetClientNames();
    if (names.isEmpty()) return only(IDS_NOTIFY_NO_CLIENTS);
    if (which == 1 && m_doc->IsInteractive()) return only(IDS_NOTIFY_STANDALONE);

    const QString prompt = FirstLine(which == 0 ? IDS_NOTIFY_ITEM_PROMPT : IDS_NOTIFY_EXIT_ITEM_PROMPT);
    for (int p = 1; p <= names.size(); ++p)
        if (m_clientIsStarter.value(p - 1)) m_startingClient = p;
    if (menu) {
        QAction* all = menu->addAction(Text(IDS_NOTIFY_ALL_CLIENTS));
        all->setData(base);
        all->setStatusTip(prompt);
        connect(all, &QAction::triggered, this, [this, base] { RunNotifyCommand(base); });
        menu->addSeparator();
        const QIcon marks = ClientMarkIcon();
        // A block holds 49 clients; the rest would reach other commands.
        for (int p = 1; p <= names.size() && p <= kMaxMenuClients; ++p) {
            QAction* a = menu->addAction(m_clientLabels.value(p - 1));
            // The command number carries the position: the third client has 33003 in the first
            // submenu and 33053 in the second.
            a->setData(base + unsigned(p));
            a->setStatusTip(prompt);
            a->setIcon(marks);
            a->setCheckable(true);
            a->setChecked(m_clientIsStarter.value(p - 1));
            // In the notify-and-exit submenu only the client that started the explorer can be
            // picked by itself; the others are listed but greyed out.
            a->setEnabled(which == 0 || p == m_startingClient);
            connect(a, &QAction::triggered, this, [this, id = base + unsigned(p)] { RunNotifyCommand(id); });
        }
    }
    m_menuEnabled[which] = true;
    return true;
}

// Turns the command number back into a position and applies the menu's rules again, since a
// command can arrive without the menu: 33052 means position 2 and runs only if the starter is
// there. A position beyond the client list passes the range check here but is refused by Fire,
// which gives false.
bool CMarivaneAutomation::RunNotifyCommand(unsigned id)
{
    if (id >= kNotifyBase && id < kNotifyBase + 50) {
        if (!m_menuEnabled[0]) return false;
        return NotifyClients(int(id - kNotifyBase)) != 0;
    }
    if (id >= kNotifyExitBase && id < kNotifyExitBase + 50) {
        const int position = int(id - kNotifyExitBase);
        if (!m_menuEnabled[1] || (position != 0 && position != m_startingClient)) return false;
        return NotifyClientsAndClose(position) != 0;
    }
    return false;
}
