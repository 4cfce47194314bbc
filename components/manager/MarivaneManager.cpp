/*
 * Starts an explorer process, connects to event sources on the session bus and passes the sites
 * they announce to the client's notify object. CreateMarivane runs the program, waits for its bus
 * name, checks who owns it and then lets ConnectSource advise the exported sink. ManagerSink
 * checks an incoming event against the stored connections and queues the work, so a client must
 * run an event loop, for instance through ProcessEvents. Sink, watcher and public methods share
 * one Impl, whose state can change during a wait; that is why the code works on copies and looks
 * things up again after a call.
 */
#include "components/manager/MarivaneManager.h"

#include "components/eventsource/BusNames.h"
#include "components/manager/BusCall.h"
#include "components/manager/ManagerStrings.h"
#include "sitefile/LocationFile.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <vector>

// CreateMarivane appends a line break and the reason in parentheses to form LastError().
const char* const MarivaneManager::kStartFailedMessage =
    "　観測地情報ファイルの編集／管理を行なう\n｢Marivane｣アプリケーションを\n起動することができませんでした。\n\n"
    "　｢Marivane｣アプリケーションが\nインストールされていないか、あるいは正しく\nセットアップされていません。";

namespace {

// One connected event source.
struct Connection {
    // Mark for one ConnectSource pass: cleared on all entries, set again for sources still on the
    // bus; unmarked entries are erased at the end.
    bool visited = false;
    // The number Advise returned, which Unadvise needs. It is 0 until the reply is in, and a reply
    // of 0 counts as a refusal.
    uint cookie = 0;
    QString source; // the source's bus name (its display name)
    QString owner;  // the unique name that owns it: events must come from it
};

} // namespace

// The sink the explorers call: it receives their events and answers their
// question for the client's name.
class ManagerSink : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvel.Marivane.ObsEventSorceEvents")
public:
    // The plain pointer stays valid because Impl owns the sink.
    explicit ManagerSink(MarivaneManager::Impl* impl) : m_impl(impl) {}

public Q_SLOTS:
    // ExportAllSlots publishes these slots under their C++ names and signatures, so the spelling,
    // SelChenged included, is part of the bus interface and must not be changed alone.
    void SelChenged(const QString& explorer, const QString& sinkName);
    void Cancel(const QString& explorer, const QString& sinkName);
    void Close(const QString& explorer, const QString& sinkName);
    QString GetSinkName(const QString& explorer);
    void Ready(const QString& explorer, const QString& sinkName);
    void Destroy(const QString& explorer, const QString& sinkName);

private:
    // Kept out of the slots section, so these two are not callable over the bus.
    void DeliverSite(const QString& explorer, const QString& sinkName, bool thenClose);
    bool FromConnectedSource(const QString& explorer);
    MarivaneManager::Impl* m_impl;
};

struct MarivaneManager::Impl {
    // Nonzero: an event with an empty sink name counts as meant for this client too.
    long broadcast = 0;
    // Nonzero: the explorer started here is closed after a SelChenged event from it.
    long close = 0;
    // Nonzero: only the event source of the explorer started here is connected and listened to.
    long startedOnly = 0;
    // The process started by CreateMarivane and the unique bus names that
    // owned the explorer's name and its event source's when it was checked.
    qint64 startedPid = 0;
    QString explorerOwner, sourceOwner;
    // Borrowed, not deleted here; it may be null, and callers test it.
    IMarivaneManagerNotify* notify = nullptr;
    std::string standardFile, favoriteFile;
    // Invalid while no explorer is held. A valid one makes CreateMarivane bring it to the front
    // instead of starting another.
    CMarivaneExplorer explorer;
    std::vector<Connection> connections;
    // True while CreateMarivane waits in its event loop; ConnectSource does nothing then, as the
    // new explorer is not yet verified.
    bool starting = false;
    // Set by Destroy when it asks the explorer to close; ExplorerGone then completes the shutdown.
    bool closing = false;
    // Blocks ConnectSource until the next Create and tells the destructor that everything has been
    // let go.
    bool destroyed = false;
    std::string lastError;
    int startTimeoutMs = 30000;
    std::string program;
    QString sinkPath;
    std::unique_ptr<ManagerSink> sink;
    std::unique_ptr<QDBusServiceWatcher> watcher;

    std::string ClientName()
    {
        std::string name = notify ? notify->GetClientName() : std::string();
        // One line: the explorer shows it as a menu item.
        for (char& c : name)
            if (c == '\n' || c == '\r') c = ' ';
        return name;
    }
    std::string SinkNameFor(const QString& explorerName)
    {
        // The first character marks the explorer this manager started: a client named "Atlas" is
        // "*Atlas" to that one and " Atlas" to others.
        const bool mine = explorer.IsValid() && explorerName.toStdString() == explorer.BusName();
        return (mine ? "*" : " ") + ClientName();
    }
    bool MeantForMe(const QString& explorerName, const QString& sinkName)
    {
        // A non-empty sink name must match exactly, mark included, even with broadcast on.
        if (broadcast && sinkName.isEmpty()) return true;
        return sinkName.toStdString() == SinkNameFor(explorerName);
    }
    bool IsMine(const QString& explorerName) const
    {
        return explorer.IsValid() && explorerName.toStdString() == explorer.BusName();
    }
    void CloseIfMine(const QString& explorerName)
    {
        if (IsMine(explorerName)) {
            // The call goes through a copy because DropExplorer may reset the member while the
            // call is waiting.
            CMarivaneExplorer e = explorer;
            e.Close();
        }
    }
    void DropExplorer()
    {
        if (!explorer.IsValid()) return;
        CMarivaneExplorer e = explorer;
        // The member is emptied and the watch ended before Release goes out. If the explorer then
        // leaves the bus, IsMine fails and its end is not reported as unexpected.
        explorer = CMarivaneExplorer();
        if (watcher) watcher->setWatchedServices({});
        e.Release();
    }
    void Disconnect()
    {
        for (const Connection& c : connections) {
            QDBusMessage call = QDBusMessage::createMethodCall(c.source, QString::fromLatin1(marivanebus::kSourcePath),
                                                               QString::fromLatin1(marivanebus::kSourceInterface),
                                                               QStringLiteral("Unadvise"));
            call << c.cookie;
            // The result is ignored, since a source may already be gone; the list is emptied
            // either way.
            marvmng::Call(call, marivanebus::kSinkCallTimeoutMs);
        }
        connections.clear();
    }
    void ShutDown()
    {
        // Set first, so that a ConnectSource call made during the waits below adds no connection.
        destroyed = true;
        Disconnect();
        DropExplorer();
        // Remembered and reset before the client is told, so OnExplorerClosed is sent once and
        // finds the manager in its final state. It is sent only when Destroy had asked an explorer
        // to close.
        const bool wasClosing = closing;
        closing = false;
        if (wasClosing && notify) notify->OnExplorerClosed();
    }
    // The explorer this manager started has gone: by its Destroy event or
    // by leaving the bus.
    void ExplorerGone()
    {
        // The Destroy event and the loss of the bus name can both report the same end. The first
        // empties explorer, so the second stops here and the client hears of it once.
        if (!explorer.IsValid()) return;
        DropExplorer();
        if (notify) notify->OnExplorerGone();
        // Completes a Destroy that was waiting for this end; the client gets OnExplorerGone first,
        // then OnExplorerClosed.
        if (closing) ShutDown();
    }
    void ConnectStartedSource();
    std::string ExplorerProgram() const
    {
        // Order of choice: the path set by SetExplorerProgram, taken unchecked; then
        // ../bin/marivane beside this library, so /opt/app/lib leads to /opt/app/bin/marivane;
        // then the search path. An empty result makes CreateMarivane fail.
        if (!program.empty()) return program;
        const QFileInfo module(QString::fromStdString(marvmng::ModulePath()));
        const QString beside = module.absoluteDir().absoluteFilePath(QStringLiteral("../bin/marivane"));
        if (QFileInfo(beside).isExecutable()) return QFileInfo(beside).canonicalFilePath().toStdString();
        return QStandardPaths::findExecutable(QStringLiteral("marivane")).toStdString();
    }
};

bool ManagerSink::FromConnectedSource(const QString& explorer)
{
    // Events count only from the event sources this manager connected to,
    // and only about the explorer in the same process as that source.
    const QString sender = message().service();
    // Here the owner stored by ConnectStartedSource decides, without a new question to the bus
    // daemon.
    if (m_impl->startedOnly)
        return !m_impl->sourceOwner.isEmpty() && sender == m_impl->sourceOwner && m_impl->IsMine(explorer);
    bool known = false;
    for (const Connection& c : m_impl->connections) known = known || c.owner == sender;
    if (!known || !explorer.startsWith(QString::fromLatin1(marivanebus::kExplorerServicePrefix))) return false;
    const uint pid = marvmng::NamePid(explorer);
    // 0 is refused explicitly; otherwise two lookups that both gave 0 would pass as the same
    // process.
    return pid != 0 && pid == marvmng::NamePid(sender);
}

// Events are handled after the call has returned: inside a call's handler
// QtDBus delivers no other incoming call, so the explorer's question for the
// client's name would wait while the client reads the site from it.
void ManagerSink::SelChenged(const QString& explorer, const QString& sinkName)
{
    DeliverSite(explorer, sinkName, false);
}

// A site sent to this client (or to all) reaches it; then the explorer this
// manager started closes when asked to, or always after a send-and-exit.
void ManagerSink::DeliverSite(const QString& explorer, const QString& sinkName, bool thenClose)
{
    // Must run before queuing: message() knows the sender only while the D-Bus call is being
    // handled.
    if (!FromConnectedSource(explorer)) return;
    MarivaneManager::Impl* d = m_impl;
    // The values are captured by copy because the arguments end with the call. With this as
    // context, Qt drops the queued work if the sink is deleted first, so d is not used after its
    // Impl has gone.
    QMetaObject::invokeMethod(this, [d, explorer, sinkName, thenClose] {
        if (d->MeantForMe(explorer, sinkName) && d->notify) {
            // Made from the event's name, since the site may come from an explorer this manager
            // did not start.
            CMarivaneExplorer e(explorer.toStdString());
            d->notify->OnSiteSent(e);
        }
        // Stands outside the test above: the manager's own explorer closes even when the site was
        // addressed to another client.
        if (thenClose || d->close) d->CloseIfMine(explorer);
    }, Qt::QueuedConnection);
}

void ManagerSink::Cancel(const QString& explorer, const QString&)
{
    if (!FromConnectedSource(explorer)) return;
    MarivaneManager::Impl* d = m_impl;
    // Closes the manager's own explorer whatever the sink name or the close setting; for another
    // explorer CloseIfMine does nothing.
    QMetaObject::invokeMethod(this, [d, explorer] { d->CloseIfMine(explorer); }, Qt::QueuedConnection);
}

void ManagerSink::Close(const QString& explorer, const QString& sinkName)
{
    DeliverSite(explorer, sinkName, true);
}

QString ManagerSink::GetSinkName(const QString& explorer)
{
    // Answered directly and not queued, because the caller waits for the return value.
    return QString::fromStdString(m_impl->SinkNameFor(explorer));
}

// Does nothing, but must exist: without the slot the explorer's call would get an unknown-method
// error.
void ManagerSink::Ready(const QString&, const QString&) {}

void ManagerSink::Destroy(const QString& explorer, const QString&)
{
    if (!FromConnectedSource(explorer)) return;
    MarivaneManager::Impl* d = m_impl;
    QMetaObject::invokeMethod(this, [d, explorer] {
        // Tested when the queued work runs, as the explorer may have been dropped since the event
        // came in.
        if (d->IsMine(explorer)) d->ExplorerGone();
    }, Qt::QueuedConnection);
}

MarivaneManager::MarivaneManager() : m_impl(std::make_unique<Impl>())
{
    // Gives each manager in the process its own object path, /Sink0, /Sink1 and so on, because one
    // connection holds one object per path.
    static std::atomic<int> counter{0};
    m_impl->sinkPath = QStringLiteral("/Sink%1").arg(counter++);
    QDBusConnection bus = marvmng::Bus();
    // Without a bus the sink and watcher stay null, which is why watcher is tested before use;
    // CreateMarivane then reports the missing bus.
    if (bus.isConnected()) {
        m_impl->sink = std::make_unique<ManagerSink>(m_impl.get());
        bus.registerObject(m_impl->sinkPath, m_impl->sink.get(), QDBusConnection::ExportAllSlots);
        // Watches no name yet; CreateMarivane adds the explorer's name once it is verified.
        m_impl->watcher = std::make_unique<QDBusServiceWatcher>(QString(), bus,
                                                                QDBusServiceWatcher::WatchForUnregistration);
        Impl* d = m_impl.get();
        QObject::connect(d->watcher.get(), &QDBusServiceWatcher::serviceUnregistered, d->watcher.get(),
                         [d](const QString& service) {
                             if (d->IsMine(service)) d->ExplorerGone();
                         });
    }
}

MarivaneManager::~MarivaneManager()
{
    if (!m_impl->destroyed) {
        // Cleared first, so the client gets no callback from a manager that is being destroyed.
        m_impl->notify = nullptr;
        m_impl->Disconnect();
        m_impl->DropExplorer();
    }
    marvmng::Bus().unregisterObject(m_impl->sinkPath);
}

void MarivaneManager::Create(IMarivaneManagerNotify* notify, long broadcast, long close)
{
    Impl& d = *m_impl;
    // Create only resets local state and sends nothing, so an earlier session has to be ended with
    // Destroy first. The started-only mode, program path and start timeout are kept.
    d.notify = notify;
    d.broadcast = broadcast;
    d.close = close;
    d.standardFile.clear();
    d.favoriteFile.clear();
    d.explorer = CMarivaneExplorer();
    d.connections.clear();
    d.starting = d.closing = d.destroyed = false;
    d.startedPid = 0;
    d.explorerOwner.clear();
    d.sourceOwner.clear();
}

long MarivaneManager::Destroy()
{
    Impl& d = *m_impl;
    if (d.explorer.IsValid()) {
        CMarivaneExplorer e = d.explorer;
        // Set before the call, so that an explorer that ends while Close is waiting still
        // completes the shutdown through ExplorerGone.
        d.closing = true;
        // 0 means the end is still to come and OnExplorerClosed will report it; 1 means the
        // shutdown is already done.
        if (e.Close()) return 0;
        // The explorer did not take the request: it has gone.
        d.ExplorerGone();
        return 1;
    }
    d.ShutDown();
    return 1;
}

// Advises the sink to the event source of the explorer this manager started
// and nothing else, once the bus daemon confirms that the source belongs to
// the started process.
void MarivaneManager::Impl::ConnectStartedSource()
{
    // With no started explorer there is nothing to listen to, so connections left over are given
    // up.
    if (!explorer.IsValid() || startedPid <= 0) {
        Disconnect();
        return;
    }
    // This mode needs a single connection, so calling ConnectSource again changes nothing.
    if (!connections.empty()) return;
    CMarivaneExplorer e = explorer;
    const QString source = QString::fromStdString(e.GetEvent());
    // Also stops when GetEvent failed, since it then returns an empty string.
    if (!source.startsWith(QString::fromLatin1(marivanebus::kSourceServicePrefix))) return;
    const QString owner = marvmng::NameOwner(source);
    if (owner.isEmpty() || marvmng::NamePid(owner) != uint(startedPid)) return;
    // The explorer's name must still be held by the connection checked at the start.
    if (marvmng::NameOwner(QString::fromStdString(explorer.BusName())) != explorerOwner) return;
    connections.push_back(Connection{true, 0, source, owner});
    // Stored before Advise is sent: FromConnectedSource compares senders with it, and an event may
    // arrive before the reply.
    sourceOwner = owner;
    QDBusMessage call = QDBusMessage::createMethodCall(source, QString::fromLatin1(marivanebus::kSourcePath),
                                                       QString::fromLatin1(marivanebus::kSourceInterface),
                                                       QStringLiteral("Advise"));
    call << QVariant::fromValue(QDBusObjectPath(sinkPath));
    const QDBusMessage reply = marvmng::Call(call, marivanebus::kSinkCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        reply.arguments().front().toUInt() != 0) {
        // The list may have been emptied while the call waited, for example because the explorer
        // went away.
        if (!connections.empty()) connections.front().cookie = reply.arguments().front().toUInt();
    } else {
        connections.clear();
        sourceOwner.clear();
    }
}

void MarivaneManager::ConnectSource()
{
    Impl& d = *m_impl;
    // During a start CreateMarivane calls this itself, after it has verified the explorer.
    if (d.starting || d.destroyed) return;
    QDBusConnection bus = marvmng::Bus();
    if (!bus.isConnected() || !bus.interface()) return;
    if (d.startedOnly) {
        d.ConnectStartedSource();
        return;
    }
    for (Connection& c : d.connections) c.visited = false;
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    if (names.isValid()) {
        const QString prefix = QString::fromLatin1(marivanebus::kSourceServicePrefix);
        for (const QString& name : names.value()) {
            if (!name.startsWith(prefix)) continue;
            bool found = false;
            for (Connection& c : d.connections)
                if (c.source == name) found = c.visited = true;
            if (found) continue;
            const QString owner = marvmng::NameOwner(name);
            // The source left the bus between the listing and this lookup.
            if (owner.isEmpty()) continue;
            QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(marivanebus::kSourcePath),
                                                               QString::fromLatin1(marivanebus::kSourceInterface),
                                                               QStringLiteral("Advise"));
            call << QVariant::fromValue(QDBusObjectPath(d.sinkPath));
            // The owner is known before Advise: the source may ask for the
            // sink's name while Advise is still on its way back.
            d.connections.push_back(Connection{true, 0, name, owner});
            const QDBusMessage reply = marvmng::Call(call, marivanebus::kSinkCallTimeoutMs);
            // Found again by name: the list may have changed during the call, and a pointer taken
            // before it could dangle.
            Connection* c = nullptr;
            for (Connection& each : d.connections)
                if (each.source == name) c = &each;
            if (!c) continue;
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                reply.arguments().front().toUInt() != 0)
                c->cookie = reply.arguments().front().toUInt();
            else
                c->visited = false; // a failed Advise leaves that source unconnected
        }
    }
    // Removes sources that left the bus and those whose Advise failed.
    std::erase_if(d.connections, [](const Connection& c) { return !c.visited; });
}

bool MarivaneManager::CreateMarivane(const std::string& appName, const std::string& standardFile,
                                     const std::string& favoriteFile)
{
    Impl& d = *m_impl;
    d.lastError.clear();
    if (d.explorer.IsValid()) {
        // A manager holds one explorer at a time. A repeated call only brings it to the front; the
        // new application and file names are not used.
        CMarivaneExplorer e = d.explorer;
        e.SetFocus();
        return true;
    }
    d.starting = true;
    // The fallback is this library's own file name.
    const std::string app = appName.empty() ? GetName() : appName;
    d.standardFile = standardFile.empty() ? CLocationFile::GetDefaultObsFileName() : standardFile;
    d.favoriteFile = favoriteFile.empty() ? CLocationFile::GetDefaultObsFileNameFavorite() : favoriteFile;

    // Failures from here on leave through this helper, because starting must be reset or
    // ConnectSource would stay blocked.
    auto fail = [&d](const std::string& why) {
        d.lastError = std::string(kStartFailedMessage) + "\n(" + why + ")";
        d.starting = false;
        return false;
    };
    QDBusConnection bus = marvmng::Bus();
    if (!bus.isConnected() || !bus.interface()) return fail(marvmng::Reason(marvmng::IDS_NO_SESSION_BUS));
    const std::string program = d.ExplorerProgram();
    if (program.empty()) return fail(marvmng::Reason(marvmng::IDS_PROGRAM_NOT_FOUND));
    qint64 pid = 0;
    // The explorer gets standard streams of its own: one inherited from the
    // client would keep the client's pipe open (a shell's $(...) would wait
    // for the explorer to end).
    QProcess starter;
    starter.setProgram(QString::fromStdString(program));
    starter.setArguments({QStringLiteral("--automation")});
    starter.setStandardInputFile(QProcess::nullDevice());
    starter.setStandardOutputFile(QProcess::nullDevice());
    starter.setStandardErrorFile(QProcess::nullDevice());
    // Started detached, so the explorer outlives the local QProcess; the returned pid is needed
    // for the bus name and the ownership check.
    if (!starter.startDetached(&pid) || pid <= 0) return fail(marvmng::Reason(marvmng::IDS_COULD_NOT_RUN, {program}));
    // Waits for the explorer's bus name, as long as the program runs and
    // the time limit allows.
    const QString name = QString::fromLatin1(marivanebus::kExplorerServicePrefix) + QStringLiteral("p%1").arg(pid);
    // The awaited name ends in the process number: pid 4321 gives the prefix followed by "p4321".
    // The clock limits the wait.
    QElapsedTimer clock;
    clock.start();
    bool up = false;
    while (!up) {
        const QDBusReply<bool> has = bus.interface()->isServiceRegistered(name);
        up = has.isValid() && has.value();
        if (up) break;
        // Signal 0 delivers nothing; it only tests whether the process still exists.
        if (::kill(pid_t(pid), 0) != 0) return fail(marvmng::Reason(marvmng::IDS_ENDED_BEFORE_BUS, {program}));
        if (clock.elapsed() > d.startTimeoutMs) {
            ::kill(pid_t(pid), SIGTERM);
            return fail(marvmng::Reason(marvmng::IDS_BUS_NOT_IN_TIME, {program}));
        }
        // Waits about 50 ms between checks while bus messages and timers go on. User input is held
        // back, so the user cannot trigger a second start from the client's window.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The name must belong to the process just started (the bus daemon's
    // word), not to a program that took it first.
    const QString owner = marvmng::NameOwner(name);
    // The pid is asked for the unique owner name, which stays with one connection, whereas the
    // explorer's name could change hands.
    if (owner.isEmpty() || marvmng::NamePid(owner) != uint(pid))
        return fail(marvmng::Reason(marvmng::IDS_BUS_NAME_TAKEN));
    // Stored only after the ownership check, so a failed start leaves no explorer behind in d.
    d.startedPid = pid;
    d.explorerOwner = owner;
    d.sourceOwner.clear();
    d.explorer = CMarivaneExplorer(name.toStdString());
    // The watch begins before the calls below, so an explorer that ends during them is noticed.
    if (d.watcher) d.watcher->setWatchedServices({name});
    CMarivaneExplorer e = d.explorer;
    e.SetVisible(true);
    e.SetFocus();
    // Must be reset before ConnectSource, which would otherwise return at once.
    d.starting = false;
    ConnectSource();
    // The explorer may have gone meanwhile (its window closed at once).
    if (d.explorer.IsValid()) e.Open(app, d.standardFile, d.favoriteFile);
    // Means that the explorer was started and verified; a failure of the calls made to it
    // afterwards does not change the result.
    return true;
}

// Sends nothing itself; the mode is read at the next event and the next ConnectSource.
void MarivaneManager::SetStartedOnly(long startedOnly) { m_impl->startedOnly = startedOnly; }
void MarivaneManager::SetBroadCast(long broadcast) { m_impl->broadcast = broadcast; }
void MarivaneManager::SetClose(long close) { m_impl->close = close; }

void MarivaneManager::GetDataComplete(CMarivaneExplorer& explorer)
{
    // Sends the name in the same marked form that GetSinkName answers with. A failure is left in
    // the caller's explorer object.
    explorer.GotObsDataNotify(m_impl->SinkNameFor(QString::fromStdString(explorer.BusName())));
}

std::string MarivaneManager::GetFullName() const { return marvmng::ModulePath(); }

std::string MarivaneManager::GetName() const
{
    const std::string path = marvmng::ModulePath();
    const size_t slash = path.rfind('/');
    // "/opt/app/lib/libmarvmng.so" gives "libmarvmng.so"; a path without a slash is returned
    // whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns a copy, which does not follow later changes; ask again after events have run.
CMarivaneExplorer MarivaneManager::Explorer() const { return m_impl->explorer; }
int MarivaneManager::ConnectionCount() const { return int(m_impl->connections.size()); }
std::string MarivaneManager::SinkNameFor(const std::string& explorer)
{
    return m_impl->SinkNameFor(QString::fromStdString(explorer));
}
const std::string& MarivaneManager::LastError() const { return m_impl->lastError; }
// Zero or a negative time restores the default of 30000 ms.
void MarivaneManager::SetStartTimeout(int ms) { m_impl->startTimeoutMs = ms > 0 ? ms : 30000; }
// An empty path brings back the search in ExplorerProgram.
void MarivaneManager::SetExplorerProgram(const std::string& path) { m_impl->program = path; }

void MarivaneManager::ProcessEvents(int milliseconds)
{
    // Has to come before the loop, which needs a Qt application object.
    marvmng::EnsureApplication();
    QEventLoop loop;
    // With 0 or less the timer is due at once, so the loop handles what is waiting and ends.
    QTimer::singleShot(milliseconds > 0 ? milliseconds : 0, &loop, &QEventLoop::quit);
    loop.exec();
}

#include "MarivaneManager.moc"
