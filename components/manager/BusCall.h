// Calls from the manager's library to other programs on the session bus.
// Private to the library.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <string>

namespace marvmng {

// Makes sure the process has the Qt application object QtDBus needs.
void EnsureApplication();
// The library's own connection to the session bus.
QDBusConnection Bus();
// Sends call and waits for its reply at most timeoutMs, handling incoming
// calls meanwhile (an explorer asks this client for its name while the
// client waits for that explorer), but no user input.
QDBusMessage Call(const QDBusMessage& call, int timeoutMs);
// The unique name that owns a bus name; empty when nobody does.
QString NameOwner(const QString& name);
// The process id behind a bus name; 0 when unknown.
uint NamePid(const QString& name);
// One line for a failed reply.
std::string ErrorText(const QDBusMessage& reply);
// The path of this library and its file name.
std::string ModulePath();

} // namespace marvmng
