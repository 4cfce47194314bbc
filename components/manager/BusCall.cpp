/*
 * Gives the manager's library its own session bus connection and the calls made over it. Bus makes
 * sure of the application object and connects on first use; Call, NameOwner and NamePid fetch the
 * connection through it each time and turn a missing bus into an error reply, an empty name or 0.
 * Only Call runs an event loop while it waits.
 */
#include "components/manager/BusCall.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

#include <dlfcn.h>

namespace marvmng {

void EnsureApplication()
{
    if (QCoreApplication::instance()) return;
    // A client without Qt of its own: the library keeps one for the bus.
    static int argc = 1;
    // QCoreApplication keeps references to argc and argv for its whole life, so they are static.
    // The object itself is never deleted.
    static char name[] = "marvmng";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

QDBusConnection Bus()
{
    EnsureApplication();
    static const QString name = QStringLiteral("marvmng");
    // Finds the connection under this name if an earlier call opened it. The private name keeps it
    // apart from any connection the host program uses.
    QDBusConnection bus(name);
    if (!bus.isConnected()) bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    return bus;
}

// The result is always a message, with failures as error replies, so callers test its type. Other
// handlers of this process can run during the wait, so state read before the call may have changed
// after it.
QDBusMessage Call(const QDBusMessage& call, int timeoutMs)
{
    QDBusConnection bus = Bus();
    if (!bus.isConnected()) return call.createErrorReply(QDBusError::Disconnected, QStringLiteral("no session bus"));
    QDBusMessage message = call;
    message.setAutoStartService(false);
    QDBusPendingCall pending = bus.asyncCall(message, timeoutMs);
    if (!pending.isFinished()) {
        // The call's own time limit ends the wait: QtDBus answers with an
        // error when it runs out.
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // Tested again because the reply can arrive while the watcher is being set up; then there
        // is nothing to wait for.
        if (!pending.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return pending.reply();
}

QString NameOwner(const QString& name)
{
    QDBusConnection bus = Bus();
    if (!bus.isConnected() || !bus.interface()) return {};
    // The bus answers with an error when nobody owns the name, which becomes the empty string.
    const QDBusReply<QString> reply = bus.interface()->serviceOwner(name);
    return reply.isValid() ? reply.value() : QString();
}

uint NamePid(const QString& name)
{
    QDBusConnection bus = Bus();
    if (!bus.isConnected() || !bus.interface()) return 0;
    const QDBusReply<uint> reply = bus.interface()->servicePid(name);
    return reply.isValid() ? reply.value() : 0;
}

std::string ErrorText(const QDBusMessage& reply)
{
    // For callers that got a normal reply with contents they could not use.
    if (reply.type() != QDBusMessage::ErrorMessage) return "unexpected reply";
    return (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
}

std::string ModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) && info.dli_fname) return info.dli_fname;
    return {};
}

} // namespace marvmng
