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
#include "components/manager/MarivaneManager.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
