// libmarvsrc.so: the explorer's event source. The explorer registers it on the
// session bus under a name built from its source name; clients connect their
// sinks to it (Advise) and it calls every sink when the explorer has something
// to tell them.
//
// Firing an event sends the call to each sink in slot order without waiting
// for the sinks' returns, so a sink can read the explorer's properties while
// it handles the event. GetSink asks every sink for its name and waits for the
// answers at most kSinkNameTimeoutMs in all. One client connects at most
// kMaxSinksPerClient sinks, so that no client can take every slot.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ObsEventSorce {
public:
    ObsEventSorce();
    ~ObsEventSorce();
    ObsEventSorce(const ObsEventSorce&) = delete;
    ObsEventSorce& operator=(const ObsEventSorce&) = delete;

    // Registers the object under the bus name made from title; false when
    // there is no session bus or the name is taken. Registering again first
    // revokes the previous registration.
    bool RegisterRunningObjectTable(const std::string& title);
    // Gives the bus name up; does nothing when none is held.
    void RevokeRunningObjectTable();
    // The bus name held, empty when none.
    std::string RegisteredName() const;

    // explorer: the bus name of the explorer's automation object; sinkName:
    // the client the event is meant for, empty for all.
    void SelChenged(const std::string& explorer, const std::string& sinkName);
    void Cancel(const std::string& explorer, const std::string& sinkName);
    void Close(const std::string& explorer, const std::string& sinkName);
    void Ready(const std::string& explorer, const std::string& sinkName);
    void Destroy(const std::string& explorer, const std::string& sinkName);
    // One element per slot in slot order: the sink's name, or empty for an
    // empty slot or a sink that did not answer in time. A sink that did not
    // answer in time is disconnected, so it cannot slow every later query.
    std::vector<std::string> GetSink(const std::string& explorer);
    // The same question without waiting: done runs later on the owner's
    // thread (from its event loop) with the answers, once every sink has
    // answered or timed out. It never runs after the source is gone.
    void GetSinkAsync(const std::string& explorer, std::function<void(std::vector<std::string>)> done);
    // One element per slot in slot order: the unique bus name of the
    // connection that connected the sink, empty for an empty slot. Who a sink
    // is comes from here, never from the name it gives.
    std::vector<std::string> SinkOwners() const;

    // Number of slots (empty ones included) and of connected sinks.
    int SlotCount() const;
    int SinkCount() const;
    // Called (on the owner's thread) whenever a sink connects or goes.
    void SetSinksChanged(std::function<void()> changed);

    // The module's file name and full path.
    static std::string Name();
    static std::string FullName();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
