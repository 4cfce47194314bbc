/*
 * Keeps a table of sinks that clients connect over the session bus and sends them the explorer's
 * events. RegisterRunningObjectTable opens the connection and exports a SourceObject, whose Advise
 * and Unadvise slots fill and empty the table in Impl; a service watcher empties the slots of
 * clients that leave the bus. Fire walks the table to send an event, while GetSink and
 * GetSinkAsync walk it to ask for names and drop sinks that are gone. The table has no lock, so
 * everything here belongs on the owner's thread.
 */
#include "components/eventsource/ObsEventSorce.h"

#include "components/eventsource/BusNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QObject>

#include <atomic>
#include <dlfcn.h>

namespace {

// One connection slot: the sink's unique bus name and object path; empty
// when the sink has gone.
struct Slot {
    QString service;
    QString path;
    bool Empty() const { return service.isEmpty(); }
};

// The question for a sink's name.
QDBusMessage SinkNameCall(const Slot& s, const std::string& explorer)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(s.service, s.path, marivanebus::kSinkInterface, QStringLiteral("GetSinkName"));
    // A sink that has left stays gone: the bus is not asked to start a program for it.
    call.setAutoStartService(false);
    call << QString::fromStdString(explorer);
    return call;
}

// A sink that did not answer in time or is no longer there.
bool SinkGone(QDBusError::ErrorType type)
{
    // Other errors, such as an unknown method, still prove that somebody answered. The callers
    // then leave the name empty but keep the slot.
    return type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut ||
           type == QDBusError::ServiceUnknown || type == QDBusError::UnknownObject || type == QDBusError::Disconnected;
}

// A client connects at most this many sinks to one explorer; more is a
// client gone wrong, and the table must not grow without bound.
constexpr int kMaxSlots = 1024;

// dladdr looks up the address of this very function, so the result is the file this code was
// loaded from, not the program that loaded it. Empty when the lookup fails.
std::string ModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) && info.dli_fname) return info.dli_fname;
    return {};
}

} // namespace

// The object the clients see on the bus: the connection point.
class SourceObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvel.Marivane.IObsEventSorce")
public:
    explicit SourceObject(ObsEventSorce::Impl* impl) : m_impl(impl) {}

public Q_SLOTS:
    // Advise and Unadvise read the caller from message(), which holds only while a bus call is
    // being handled, so they cannot be called directly from C++. As exported slots, their names
    // and signatures are part of the bus interface.
    uint Advise(const QDBusObjectPath& sink);
    void Unadvise(uint cookie);
    QString Name() { return QString::fromStdString(ObsEventSorce::Name()); }
    QString FullName() { return QString::fromStdString(ObsEventSorce::FullName()); }

private:
    // Not owned: Impl owns this object, and the destructor of ObsEventSorce resets it while Impl
    // is still there.
    ObsEventSorce::Impl* m_impl;
};

struct ObsEventSorce::Impl {
    QDBusConnection connection{QString()};
    // Differs for each source, so that disconnecting one source in its destructor does not cut
    // another in the same process.
    QString connectionName;
    QString registeredName;
    // Also the parent of the watchers made in GetSinkAsync; resetting it drops their pending
    // answers.
    std::unique_ptr<SourceObject> object;
    // Watches the unique names of clients that hold at least one slot.
    std::unique_ptr<QDBusServiceWatcher> watcher;
    // A slot's index plus one is the cookie its client holds. Slots are therefore emptied in place
    // and never erased or moved, and the table does not shrink.
    std::vector<Slot> table;
    std::function<void()> changed;

    // Calls the method named by event on each connected sink. sinkName selects nothing here: it
    // travels as the second argument, and the sinks see whom the event is meant for.
    void Fire(const char* event, const std::string& explorer, const std::string& sinkName)
    {
        const QString e = QString::fromStdString(explorer), n = QString::fromStdString(sinkName);
        for (const Slot& s : table) {
            if (s.Empty()) continue;
            QDBusMessage call = QDBusMessage::createMethodCall(s.service, s.path, marivanebus::kSinkInterface,
                                                               QString::fromLatin1(event));
            call.setAutoStartService(false);
            call << e << n;
            // The reply is not awaited: the sink reads the explorer while it handles this.
            connection.send(call);
        }
    }

    // Empties slot i and reports the change; an index out of range or a slot already empty does
    // nothing, so changed runs once for each sink that goes.
    void EmptySlot(size_t i)
    {
        if (i >= table.size() || table[i].Empty()) return;
        // Copied before the slot is overwritten, since the name is still needed to decide about
        // the watch.
        const QString service = table[i].service;
        table[i] = Slot{};
        bool still = false;
        for (const Slot& s : table) still = still || s.service == service;
        // A client is watched once however many sinks it has. If it holds slots 0 and 2, emptying
        // 0 must keep the watch, or its exit would leave slot 2 filled.
        if (!still && watcher) watcher->removeWatchedService(service);
        if (changed) changed();
    }

    // Runs when a client leaves the bus, with or without Unadvise, and empties each of its slots.
    // EmptySlot leaves the table's size alone, so the index stays good during the loop.
    void SinkVanished(const QString& service)
    {
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].service == service) EmptySlot(i);
    }
};

// Puts the caller's sink into the first empty slot and returns its cookie. After sendErrorReply
// the client gets the error, and the 0 returned here is not sent.
uint SourceObject::Advise(const QDBusObjectPath& sink)
{
    // Events go back only to the caller itself: a client cannot name another
    // program as the receiver.
    const QString sender = message().service();
    const QString path = sink.path();
    if (sender.isEmpty() || path.isEmpty()) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no sink"));
        return 0;
    }
    auto& table = m_impl->table;
    int own = 0;
    // Counted afresh from the table, so there is no separate counter to keep in step when slots
    // are emptied.
    for (const Slot& s : table) own += s.service == sender ? 1 : 0;
    if (own >= marivanebus::kMaxSinksPerClient) {
        sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("too many sinks of one client"));
        return 0;
    }
    size_t i = 0;
    while (i < table.size() && !table[i].Empty()) ++i;
    if (i == table.size()) {
        // The size runs 1, 2, 4 and so on and meets 1024 exactly, so testing before the doubling
        // is enough to keep the table within the limit.
        if (int(table.size()) >= kMaxSlots) {
            sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("too many sinks"));
            return 0;
        }
        // A full table doubles.
        table.resize(table.empty() ? 1 : table.size() * 2);
    }
    table[i] = Slot{sender, path};
    // Adding a name that is already watched changes nothing, so a second sink of the same client
    // needs no test here.
    if (m_impl->watcher) m_impl->watcher->addWatchedService(sender);
    if (m_impl->changed) m_impl->changed();
    // Slot 0 gives cookie 1, which keeps 0 free to mean no connection. The cookie of an emptied
    // slot is given out again to the next sink placed there.
    return uint(i + 1);
}

void SourceObject::Unadvise(uint cookie)
{
    auto& table = m_impl->table;
    // The order matters: 0 is refused before cookie - 1 could wrap around, and the size is tested
    // before the table is indexed.
    if (cookie == 0 || cookie > table.size() || table[cookie - 1].Empty() ||
        table[cookie - 1].service != message().service()) {
        // Only the sink's own program may disconnect it.
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such connection"));
        return;
    }
    m_impl->EmptySlot(cookie - 1);
}

ObsEventSorce::ObsEventSorce() : m_impl(std::make_unique<Impl>())
{
    // Atomic, so sources created on different threads still get different numbers: marvsrc-0,
    // marvsrc-1 and so on.
    static std::atomic<int> counter{0};
    m_impl->connectionName = QStringLiteral("marvsrc-%1").arg(counter++);
}

// The name is given up while the connection still works. The watcher and the object go next,
// because their handlers refer to Impl; the connection is closed last.
ObsEventSorce::~ObsEventSorce()
{
    RevokeRunningObjectTable();
    m_impl->watcher.reset();
    m_impl->object.reset();
    QDBusConnection::disconnectFromBus(m_impl->connectionName);
}

// Connection, object and watcher are set up on the first successful connect and kept, so a later
// call with another title changes only the bus name and the connected sinks stay in the table.
bool ObsEventSorce::RegisterRunningObjectTable(const std::string& title)
{
    RevokeRunningObjectTable();
    Impl& d = *m_impl;
    if (!d.connection.isConnected()) {
        d.connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, d.connectionName);
        if (!d.connection.isConnected()) return false;
        d.object = std::make_unique<SourceObject>(&d);
        if (!d.connection.registerObject(QString::fromLatin1(marivanebus::kSourcePath), d.object.get(),
                                         QDBusConnection::ExportAllSlots))
            return false;
        d.watcher = std::make_unique<QDBusServiceWatcher>(QString(), d.connection,
                                                          QDBusServiceWatcher::WatchForUnregistration);
        // The watcher is also the context of the connection, so the reference to Impl is not used
        // once the watcher is gone.
        QObject::connect(d.watcher.get(), &QDBusServiceWatcher::serviceUnregistered, d.watcher.get(),
                         [&d](const QString& service) { d.SinkVanished(service); });
    }
    // Title 021 gives the prefix followed by s021. The title goes in unchanged, so one with
    // characters D-Bus does not allow in a name is refused by the bus and the function returns
    // false.
    const QString name = QString::fromLatin1(marivanebus::kSourceServicePrefix) + QLatin1Char('s') +
                         QString::fromStdString(title);
    if (!d.connection.interface()) return false;
    // A taken name fails at once instead of waiting in the bus's queue, and a name once held
    // cannot be taken over by another program.
    const auto reply = d.connection.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) return false;
    d.registeredName = name;
    return true;
}

// Gives up only the name. The connection, the object and the sinks' slots stay, so events still
// reach the connected sinks afterwards.
void ObsEventSorce::RevokeRunningObjectTable()
{
    Impl& d = *m_impl;
    if (d.registeredName.isEmpty()) return;
    if (d.connection.isConnected() && d.connection.interface())
        d.connection.interface()->unregisterService(d.registeredName);
    d.registeredName.clear();
}

std::string ObsEventSorce::RegisteredName() const { return m_impl->registeredName.toStdString(); }

// The string is the method name called on the sink, so its spelling here must match what the sinks
// implement.
void ObsEventSorce::SelChenged(const std::string& e, const std::string& n) { m_impl->Fire("SelChenged", e, n); }
void ObsEventSorce::Cancel(const std::string& e, const std::string& n) { m_impl->Fire("Cancel", e, n); }
void ObsEventSorce::Close(const std::string& e, const std::string& n) { m_impl->Fire("Close", e, n); }
void ObsEventSorce::Ready(const std::string& e, const std::string& n) { m_impl->Fire("Ready", e, n); }
void ObsEventSorce::Destroy(const std::string& e, const std::string& n) { m_impl->Fire("Destroy", e, n); }

std::vector<std::string> ObsEventSorce::GetSink(const std::string& explorer)
{
    Impl& d = *m_impl;
    std::vector<std::string> names(d.table.size());
    // Every sink is asked at once; the answers are awaited together, so the
    // whole query takes at most one time limit however many sinks hang.
    std::vector<std::pair<size_t, QDBusPendingCall>> pending;
    for (size_t i = 0; i < d.table.size(); ++i) {
        const Slot& s = d.table[i];
        if (s.Empty()) continue;
        pending.emplace_back(i, d.connection.asyncCall(SinkNameCall(s, explorer), marivanebus::kSinkNameTimeoutMs));
    }
    // Slots are emptied only after all answers are in, so the changed callback does not run in the
    // middle of the collection.
    std::vector<size_t> hung;
    for (auto& [i, call] : pending) {
        QDBusPendingReply<QString> reply(call);
        reply.waitForFinished();
        if (reply.isValid()) {
            const QString name = reply.value();
            // Checked in characters first: a UTF-8 copy of a huge name is not made.
            if (name.size() <= marivanebus::kMaxSinkNameBytes) {
                names[i] = name.toStdString();
                // A name can pass the first test and fail this one: a Japanese kana counts as one
                // character there but takes three bytes here.
                if (names[i].size() <= size_t(marivanebus::kMaxSinkNameBytes)) continue;
                names[i].clear();
            }
            hung.push_back(i);
            continue;
        }
        if (SinkGone(reply.error().type())) hung.push_back(i);
    }
    for (size_t i : hung) d.EmptySlot(i);
    return names;
}

// Query is shared by the handlers of all the calls, and the last one to finish passes the names to
// done. names keeps the table size of this moment even if sinks connect meanwhile.
void ObsEventSorce::GetSinkAsync(const std::string& explorer, std::function<void(std::vector<std::string>)> done)
{
    Impl& d = *m_impl;
    struct Query {
        std::vector<std::string> names;
        std::vector<Slot> asked;
        size_t remaining = 0;
        std::function<void(std::vector<std::string>)> done;
    };
    auto query = std::make_shared<Query>();
    query->names.resize(d.table.size());
    // A copy of the slots as they are now, to be compared with the table when a call fails later.
    query->asked = d.table;
    query->done = std::move(done);
    QObject* owner = d.object.get();
    // Without a bus object no client can have called Advise, so the list is empty and done runs
    // within this call.
    if (!owner) {
        if (query->done) query->done(query->names);
        return;
    }
    for (size_t i = 0; i < d.table.size(); ++i) {
        const Slot& s = d.table[i];
        if (s.Empty()) continue;
        // The watchers belong to the bus object: they go with it, answers unread.
        auto* watcher = new QDBusPendingCallWatcher(
            d.connection.asyncCall(SinkNameCall(s, explorer), marivanebus::kSinkNameTimeoutMs), owner);
        ++query->remaining;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner, [&d, query, i, watcher] {
            watcher->deleteLater();
            QDBusPendingReply<QString> reply(*watcher);
            // A name longer than any client's counts as no answer: that sink goes.
            const bool tooLong = reply.isValid() && (reply.value().size() > marivanebus::kMaxSinkNameBytes ||
                                                     reply.value().toUtf8().size() > marivanebus::kMaxSinkNameBytes);
            if (reply.isValid() && !tooLong) {
                query->names[i] = reply.value().toStdString();
            } else {
                const bool hung = tooLong || SinkGone(reply.error().type());
                // Only the sink that was asked: the slot may have changed hands meanwhile.
                if (hung && i < d.table.size() && d.table[i].service == query->asked[i].service &&
                    d.table[i].path == query->asked[i].path)
                    d.EmptySlot(i);
            }
            // Failures count down too, so done runs even when no sink gave a name; by then the
            // slots of the sinks that are gone have been emptied.
            if (--query->remaining == 0 && query->done) query->done(query->names);
        });
    }
    // Nothing was asked, so no handler will run. The queued call still lets done run from the
    // event loop, and it is dropped if the owner goes first.
    if (query->remaining == 0)
        QMetaObject::invokeMethod(owner, [query] { if (query->done) query->done(query->names); }, Qt::QueuedConnection);
}

// Lines up with GetSink's list index by index, but reads the table as it is now: a sink that
// GetSink has just dropped shows up empty.
std::vector<std::string> ObsEventSorce::SinkOwners() const
{
    std::vector<std::string> owners;
    owners.reserve(m_impl->table.size());
    for (const Slot& s : m_impl->table) owners.push_back(s.service.toStdString());
    return owners;
}

int ObsEventSorce::SlotCount() const { return int(m_impl->table.size()); }

// After three Advise calls on a new source this gives 3, while SlotCount gives 4.
int ObsEventSorce::SinkCount() const
{
    int n = 0;
    for (const Slot& s : m_impl->table) n += s.Empty() ? 0 : 1;
    return n;
}

// Replaces the earlier callback; an empty function turns the reports off. The callback runs inside
// Advise and EmptySlot, after the table has been updated.
void ObsEventSorce::SetSinksChanged(std::function<void()> changed) { m_impl->changed = std::move(changed); }

std::string ObsEventSorce::FullName() { return ModulePath(); }

std::string ObsEventSorce::Name()
{
    const std::string path = ModulePath();
    const size_t slash = path.rfind('/');
    // A path without a slash is already a bare file name and is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

#include "ObsEventSorce.moc"
