// The real peers the send tests talk to, each started by the test on this
// computer and stopped with it: an INDI server with its simulators, gpsd fed
// by gpsfake, a private D-Bus daemon. Everything listens on loopback only:
// the test process moves into a network namespace of its own where it may.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace sendtest {

// Once per process, before any thread: a private network namespace with only
// the loopback interface, when the system allows it (else the host's).
void EnterPrivateNetwork();
// A QCoreApplication for Qt's network, bus and thread-pool classes.
void EnsureApplication();
// A fresh folder of this process's own under the test's temporary folder.
std::string PrivateFolder(const std::string& what);
// A TCP port on 127.0.0.1 that nothing listens on right now.
int FreeLoopbackPort();

// A program in a process group of its own; the group is ended with the object.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }
    // Output to logPath; env entries "NAME=value" are added to this process's.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& logPath,
               int* stdoutPipe = nullptr);
    void Stop();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// indiserver with the named drivers on a free loopback port, HOME in a private
// folder, and (as root) without the capability to set the system clock.
class IndiServer {
public:
    ~IndiServer();
    bool Start(const std::vector<std::string>& drivers);
    int Port() const { return port_; }
    pid_t Pid() const { return child_.Pid(); }
    std::string Log() const;
    // The processes the server started (its drivers).
    std::vector<pid_t> Drivers() const;

private:
    Child child_;
    int port_ = 0;
    std::string folder_;
};

// Reads one property element with indi_getprop, a client that is not ours.
std::string GetProp(int port, const std::string& what);

// gpsd fed by gpsfake with NMEA sentences.
class FakeGps {
public:
    ~FakeGps();
    bool Start(const std::string& nmea);
    int Port() const { return port_; }

private:
    Child child_;
    int port_ = 0;
    std::string folder_;
};

// A private session bus; Address() is what clients connect to.
class PrivateBus {
public:
    ~PrivateBus();
    bool Start();
    const std::string& Address() const { return address_; }

private:
    Child child_;
    std::string address_;
    std::string folder_;
};

// "$GPGGA,...*hh\r\n" with the checksum of body.
std::string Nmea(const std::string& body);

} // namespace sendtest
