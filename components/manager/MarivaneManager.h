// libmarvmng.so: what a client program uses to reach explorers. The manager
// starts an explorer for its client, or connects to the explorers already
// running, answers their question for the client's name, hands the client
// every site sent to it, and closes the explorer it started.
//
// The manager reports to its client through the callback interface below,
// always on the thread that made the manager, while that thread runs a Qt
// event loop or calls ProcessEvents(). The header carries no Qt.
#pragma once

#include "components/manager/MarivaneExplorer.h"

#include <memory>
#include <string>

class IMarivaneManagerNotify {
public:
    virtual ~IMarivaneManagerNotify() = default;
    // The client's name as the explorers list it.
    virtual std::string GetClientName() = 0;
    // The explorer this manager started has closed after Destroy.
    virtual void OnExplorerClosed() {}
    // A site was sent to this client: read it from explorer during the call,
    // then call GetDataComplete(explorer).
    virtual void OnSiteSent(CMarivaneExplorer& explorer) = 0;
    // The explorer this manager started has gone (its window was closed, or
    // it ended): the manager has dropped it.
    virtual void OnExplorerGone() {}
};

class MarivaneManager {
public:
    MarivaneManager();
    ~MarivaneManager();
    MarivaneManager(const MarivaneManager&) = delete;
    MarivaneManager& operator=(const MarivaneManager&) = delete;

    // Stores the client and both flags; forgets the explorer and the
    // connections (without disconnecting) and clears the state flags.
    void Create(IMarivaneManagerNotify* notify, long broadcast, long close);
    // 0 when the explorer this manager started was asked to close (the shut
    // down completes when it has gone); 1 when the manager shut down at once.
    long Destroy();
    // Connects to every running explorer not connected yet; drops the
    // connections of explorers that have gone.
    void ConnectSource();
    // Starts an explorer (marivane --automation) and waits for it on the bus
    // at most the start time limit; or brings the one it started to the
    // front. Empty paths stand for the default site files. False with
    // LastError() when the explorer could not be started.
    bool CreateMarivane(const std::string& appName, const std::string& standardFile,
                        const std::string& favoriteFile);
    // startedOnly 1: events count only from the explorer this manager
    // starts, known by the process it started: the bus daemon must report
    // that process as the owner of both the explorer's bus name and its event
    // source's, and no other explorer is connected. For a client that wants
    // the site the user chose in the window it opened (marivane-cli pick).
    void SetStartedOnly(long startedOnly);
    void SetBroadCast(long broadcast);
    void SetClose(long close);
    // Tells that explorer that this client has taken the site.
    void GetDataComplete(CMarivaneExplorer& explorer);
    std::string GetName() const;
    std::string GetFullName() const;

    // The explorer this manager started (invalid when none), the number of
    // explorers connected, and this client's name for one explorer.
    CMarivaneExplorer Explorer() const;
    int ConnectionCount() const;
    std::string SinkNameFor(const std::string& explorerBusName);
    const std::string& LastError() const;
    // The time limit of CreateMarivane's wait for the explorer (30 s).
    void SetStartTimeout(int milliseconds);
    // The explorer program to start; by default "marivane" beside this
    // library's folder (<root>/bin next to <root>/lib), else on the PATH.
    void SetExplorerProgram(const std::string& path);

    // For programs without a Qt event loop: handles calls and events for
    // the given time.
    static void ProcessEvents(int milliseconds);

    // The text shown when the explorer cannot be started.
    static const char* const kStartFailedMessage;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
