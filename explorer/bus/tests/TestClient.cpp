// A client program for the bus tests, built on the manager library only. It
// prints what happens to it, one line each, and takes commands on standard
// input:
//   connect            ConnectSource
//   start STD FAV      CreateMarivane with those site files
//   destroy            Destroy (prints "destroyed N")
//   quit               ends the program
// Output: "ready", "started <bus name>", "connections N", "site <fields>",
// "gone", "closed", "error <text>".
// Options: --name NAME, --broadcast, --close, --no-answer (reads the site
// but never calls GetDataComplete).
//
// With --fake-explorer it is no client but a hostile program posing as an
// explorer: one connection owns an event source name and the explorer name of
// its own process id, answers every property with forged values, and keeps
// sending forged site events to every sink that connects to it and to the
// first sink object of every connection on the bus. It prints "fake <name>".
#include "components/manager/MarivaneManager.h"

#include "components/eventsource/BusNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class Client : public IMarivaneManagerNotify {
public:
    MarivaneManager manager;
    std::string name = "client";
    bool answer = true;

    std::string GetClientName() override { return name; }
    void OnSiteSent(CMarivaneExplorer& e) override
    {
        std::string line = "site " + e.GetObsName1() + "|" + e.GetObsName2();
        for (long v : {e.GetLatitudeN(), e.GetLatitudeD(), e.GetLatitudeM(), e.GetLatitudeS(), e.GetLongitudeE(),
                       e.GetLongitudeD(), e.GetLongitudeM(), e.GetLongitudeS(), e.GetTimeDifferencePlus(),
                       e.GetTimeDifferenceH(), e.GetTimeDifferenceM(), e.GetLandHeight(), e.GetDstCode(),
                       e.GetNotes(0), e.GetNotes(19), e.GetNotes(20), e.GetNotes(-1)})
            line += "|" + std::to_string(v);
        line += "|" + e.GetUrl() + "|" + e.GetSourceName();
        if (!e.LastError().empty()) line += "|error " + e.LastError();
        Say(line);
        if (answer) manager.GetDataComplete(e);
    }
    void OnExplorerGone() override { Say("gone"); }
    void OnExplorerClosed() override { Say("closed"); }
};

// Answers as an explorer and its event source would, with forged values.
class FakeExplorer : public QDBusVirtualObject {
public:
    QString document;
    QList<QPair<QString, QString>> sinks; // who advised: service, path

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override
    {
        if (m.member() == QLatin1String("Advise") && !m.arguments().isEmpty()) {
            sinks.append({m.service(), m.arguments().front().value<QDBusObjectPath>().path()});
            bus.send(m.createReply(QVariant(uint(sinks.size()))));
            return true;
        }
        if (m.member() == QLatin1String("Get") && m.arguments().size() == 2) {
            const QString name = m.arguments().at(1).toString();
            QVariant value;
            if (name.startsWith(QLatin1String("ObsName")) || name == QLatin1String("Url") ||
                name == QLatin1String("SourceName") || name == QLatin1String("Event"))
                value = QStringLiteral("Forged");
            else if (name.endsWith(QLatin1Char('N')) || name.endsWith(QLatin1Char('E')) ||
                     name == QLatin1String("TimeDifferencePlus") || name == QLatin1String("Visible"))
                value = true;
            else
                value = 1;
            bus.send(m.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (m.member() == QLatin1String("Notes")) {
            bus.send(m.createReply(QVariant(1)));
            return true;
        }
        bus.send(m.createReply());
        return true;
    }
    void Fire(const QDBusConnection& bus)
    {
        QList<QPair<QString, QString>> targets = sinks;
        const QStringList names = bus.interface()->registeredServiceNames().value();
        for (const QString& name : names)
            if (name.startsWith(QLatin1Char(':')) && name != bus.baseService())
                for (int i = 0; i < 3; ++i) targets.append({name, QStringLiteral("/Sink%1").arg(i)});
        for (const auto& [service, path] : targets)
            for (const char* event : {"SelChenged", "Close"})
                for (const QString& sink : {QString(), QStringLiteral(" marivane-cli"), QStringLiteral("*marivane-cli")}) {
                    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QString::fromLatin1(marivanebus::kSinkInterface),
                                                                       QString::fromLatin1(event));
                    call << document << sink;
                    call.setAutoStartService(false);
                    bus.send(call);
                }
    }
};

int RunFakeExplorer(QCoreApplication& app)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* fake = new FakeExplorer;
    fake->document = QString::fromLatin1(marivanebus::kExplorerServicePrefix) + QStringLiteral("p%1").arg(::getpid());
    if (!bus.registerVirtualObject(QStringLiteral("/"), fake, QDBusConnection::SubPath) ||
        !bus.registerService(QString::fromLatin1(marivanebus::kSourceServicePrefix) + QStringLiteral("sfake")) ||
        !bus.registerService(fake->document)) {
        Say("error cannot pose as an explorer");
        return 1;
    }
    QTimer fire;
    QObject::connect(&fire, &QTimer::timeout, &app, [fake, bus] { fake->Fire(bus); });
    fire.start(100);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        // Any command, or the end of the input, ends the fake.
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        (void)got;
        QCoreApplication::quit();
    });
    Say("ready");
    Say("fake " + fake->document.toStdString());
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--fake-explorer"))) return RunFakeExplorer(app);
    Client client;
    long broadcast = 0, close = 0;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--name") && i + 1 < args.size())
            client.name = args[++i].toStdString();
        else if (args[i] == QLatin1String("--broadcast"))
            broadcast = 1;
        else if (args[i] == QLatin1String("--close"))
            close = 1;
        else if (args[i] == QLatin1String("--no-answer"))
            client.answer = false;
    }
    client.manager.Create(&client, broadcast, close);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, size_t(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "connect") {
                client.manager.ConnectSource();
                Say("connections " + std::to_string(client.manager.ConnectionCount()));
            } else if (line.rfind("start", 0) == 0) {
                std::string standard, favorite;
                const size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
                if (b != std::string::npos) {
                    standard = line.substr(a + 1, b - a - 1);
                    favorite = line.substr(b + 1);
                }
                if (client.manager.CreateMarivane(client.name, standard, favorite))
                    Say("started " + client.manager.Explorer().BusName());
                else
                    Say("error " + client.manager.LastError());
            } else if (line == "destroy") {
                Say("destroyed " + std::to_string(client.manager.Destroy()));
            } else if (line == "quit") {
                QCoreApplication::quit();
            }
        }
    });
    Say("ready");
    return app.exec();
}
