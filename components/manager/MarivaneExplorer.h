// An explorer's automation object (IMarivane) seen from a client program: the
// site the user sent and the calls that open, show and close the explorer.
// Every call goes over the session bus with a time limit; a call that fails
// or runs out of time returns false (or an empty or zero value) and leaves
// the reason in LastError(). The header carries no Qt.
#pragma once

#include <memory>
#include <string>

class CMarivaneExplorer {
public:
    // busName: the explorer's bus name, as events and the manager give it.
    explicit CMarivaneExplorer(std::string busName = {});
    ~CMarivaneExplorer();
    CMarivaneExplorer(const CMarivaneExplorer& other);
    CMarivaneExplorer& operator=(const CMarivaneExplorer& other);

    const std::string& BusName() const { return m_busName; }
    bool IsValid() const { return !m_busName.empty(); }
    const std::string& LastError() const { return m_lastError; }

    // Properties (UTF-8 strings; BOOL values as 0/1).
    std::string GetName();
    std::string GetFullName();
    long GetLeft();
    long GetTop();
    long GetHeight();
    long GetWidth();
    bool GetVisible();
    std::string GetStandardFileName();
    std::string GetFavoriteFileName();
    std::string GetEvent();
    std::string GetObsName1();
    std::string GetObsName2();
    long GetLatitudeN();
    long GetLatitudeD();
    long GetLatitudeM();
    long GetLatitudeS();
    long GetLongitudeE();
    long GetLongitudeD();
    long GetLongitudeM();
    long GetLongitudeS();
    long GetTimeDifferencePlus();
    long GetTimeDifferenceH();
    long GetTimeDifferenceM();
    long GetLandHeight();
    long GetDstCode();
    std::string GetSourceName();
    std::string GetUrl();
    long GetNotes(long index);

    bool SetLeft(long v);
    bool SetTop(long v);
    bool SetHeight(long v);
    bool SetWidth(long v);
    bool SetVisible(bool visible);
    bool SetStandardFileName(const std::string& path);
    bool SetFavoriteFileName(const std::string& path);
    bool SetOwnerName(const std::string& name);

    // Methods.
    bool Close();
    long Open(const std::string& owner, const std::string& standardPath, const std::string& favoritePath);
    bool SetFocus();
    bool GotObsDataNotify(const std::string& clientName);
    // Lets the explorer go: one that a client started ends when its window
    // was closed and every client that opened it has let it go.
    bool Release();

    // Generic access by member name, for wrappers.
    bool GetProperty(const char* name, std::string& value);
    bool GetProperty(const char* name, long& value);
    bool SetProperty(const char* name, long value);
    bool SetProperty(const char* name, const std::string& value);

    struct Impl;

private:
    std::string m_busName;
    std::string m_lastError;
};
