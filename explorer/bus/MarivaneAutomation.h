// The explorer's automation object on the session bus (IMarivane): the site
// the window shows, read by client programs while they handle an event; the
// event source the explorer tells its clients through; the Notify submenus
// that list the clients; the wait for their answers; and how closing and
// exiting are coordinated with clients in a program that a client started.
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBusProperties;
class CMainFrame;
class CMarivaneDoc;
class ObsEventSorce;
class QMenu;

class CMarivaneAutomation : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvel.Marivane.IMarivane")
    Q_PROPERTY(QString Application READ Application)
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString FullName READ FullName)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString StandardFileName READ StandardFileName WRITE SetStandardFileName)
    Q_PROPERTY(QString FavoriteFileName READ FavoriteFileName WRITE SetFavoriteFileName)
    Q_PROPERTY(QString Event READ Event)
    Q_PROPERTY(QString OwnerName READ OwnerName WRITE SetOwnerName)
    Q_PROPERTY(QString ObsName1 READ ObsName1)
    Q_PROPERTY(bool LatitudeN READ LatitudeN)
    Q_PROPERTY(int LatitudeD READ LatitudeD)
    Q_PROPERTY(int LatitudeM READ LatitudeM)
    Q_PROPERTY(int LatitudeS READ LatitudeS)
    Q_PROPERTY(bool LongitudeE READ LongitudeE)
    Q_PROPERTY(int LongitudeD READ LongitudeD)
    Q_PROPERTY(int LongitudeM READ LongitudeM)
    Q_PROPERTY(int LongitudeS READ LongitudeS)
    Q_PROPERTY(bool TimeDifferencePlus READ TimeDifferencePlus)
    Q_PROPERTY(int TimeDifferenceH READ TimeDifferenceH)
    Q_PROPERTY(int TimeDifferenceM READ TimeDifferenceM)
    Q_PROPERTY(int LandHeight READ LandHeight)
    Q_PROPERTY(int DstCode READ DstCode)
    Q_PROPERTY(QString SourceName READ SourceName)
    Q_PROPERTY(QString Url READ Url)
    Q_PROPERTY(QString ObsName2 READ ObsName2)
    // The user has edited one of the open site files and not saved it yet.
    Q_PROPERTY(bool Modified READ Modified)

public:
    // Command numbers of the submenus' items: a block of 50 each.
    static constexpr unsigned kNotifyBase = 33000;
    static constexpr unsigned kNotifyExitBase = 33050;
    static constexpr int kMaxMenuClients = 49;
    // Characters of an owner name the window shows, and of one a client may
    // send at all (a longer one is refused).
    static constexpr int kMaxOwnerName = 64;
    static constexpr int kMaxOwnerNameSent = 4096;

    // name without control and format characters (bidi marks among them) and
    // cut to kMaxOwnerName characters.
    static QString SanitizedOwnerName(const QString& name);

    // frame may be null (a document without a window).
    CMarivaneAutomation(CMarivaneDoc* doc, CMainFrame* frame, QObject* parent = nullptr);
    ~CMarivaneAutomation() override;

    // Registers the event source and this object on the session bus; false
    // (with the reason) when there is no bus. Without it nothing is exported
    // and notification behaves as if no client were connected.
    bool Attach(std::string& error);
    bool IsAttached() const { return m_attached; }
    QString BusName() const { return m_busName; }

    // --- the document's operations for notification ---
    // The connected clients' names in slot order, as last asked: never a
    // bus call, so menus and enable rules can read it on the window's thread.
    QStringList GetClientNames() const { return m_clientNames; }
    // Asks the clients for their names again without waiting; the list
    // changes (clientsChanged) when the answers are in. Runs by itself when
    // a client connects or goes.
    void RefreshClientNames();
    int NotifyClients(int position);
    int NotifyClientsAndClose(int position);
    void StartAnswerWait(int position, int clientCount);
    void StopAnswerWait();
    int CancelByClients();
    int DestroyForClients();
    int AnswersOutstanding() const { return m_answersOutstanding; }
    bool ClosePending() const { return m_closePending; }
    // Rebuilds submenu which (0 notify only, 1 notify and exit) for the shown
    // item; true when its items can be chosen.
    bool BuildNotifyMenu(int which, int shownItem);
    bool MenuEnabled(int which) const { return m_menuEnabled[which & 1]; }
    int StartingClientPosition() const { return m_startingClient; }
    // The answer wait's length (10 s; tests shorten it).
    void SetAnswerWaitMs(int ms) { m_answerTimer.setInterval(ms); }
    // Runs a command of the Notify submenus (33000-33099) as if it was chosen.
    bool RunNotifyCommand(unsigned id);

    // The entry the site properties describe (the property bar's record).
    std::function<int()> m_shownItem;
    // Carries out the frame's close request; the default closes the frame.
    std::function<void()> m_postClose;
    // The program ends (a client-started program whose clients let it go).
    std::function<void()> m_endProgram;

    // --- IMarivane ---
    QString Application() const { return m_busName; }
    QString Name() const;
    QString FullName() const;
    int Left() const;
    int Top() const;
    int Height() const;
    int Width() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetHeight(int v);
    void SetWidth(int v);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    QString StandardFileName() const;
    QString FavoriteFileName() const;
    void SetStandardFileName(const QString& path);
    void SetFavoriteFileName(const QString& path);
    QString Event() const;
    QString OwnerName() const { return m_ownerName; }
    void SetOwnerName(const QString& name);
    QString ObsName1() const;
    bool LatitudeN() const;
    int LatitudeD() const;
    int LatitudeM() const;
    int LatitudeS() const;
    bool LongitudeE() const;
    int LongitudeD() const;
    int LongitudeM() const;
    int LongitudeS() const;
    bool TimeDifferencePlus() const;
    int TimeDifferenceH() const;
    int TimeDifferenceM() const;
    int LandHeight() const;
    int DstCode() const;
    QString SourceName() const { return m_sourceName; }
    QString Url() const;
    QString ObsName2() const;
    bool Modified() const;

public Q_SLOTS:
    bool Close();
    int Open(const QString& owner, const QString& standardPath, const QString& favoritePath);
    void SetFocus();
    void GotObsDataNotify(const QString& clientName);
    int Notes(int index);
    // A client that opened the explorer lets it go (the end of its reference).
    void Release();

Q_SIGNALS:
    // The client list or the wait changed: the frame's command states follow.
    void stateChanged();
    // The client list changed (a menu that is open is built again).
    void clientsChanged();

private:
    // path is empty or names a site file that can be opened; otherwise a bus
    // caller gets an error naming it.
    bool CanOpen(const QString& path);
    // Records a bus caller as a program that holds this explorer.
    void NoteCaller();
    const struct CSiteItem* Current() const;
    void OnAnswerTimeout();
    void EndAnswerWait();
    void CarryOutClose();
    void HolderGone(const QString& service);
    void MaybeEnd();
    bool SetGeometryChecked(int left, int top, int width, int height);
    int Fire(int position, bool close);

    CMarivaneDoc* m_doc;
    CMainFrame* m_frame;
    std::unique_ptr<ObsEventSorce> m_source;
    bool m_attached = false;
    CBusProperties* m_properties = nullptr; // a child: the object's Properties interface
    QString m_busName;
    QString m_sourceName;
    QString m_ownerName;
    QStringList m_clientNames;      // as the clients gave them
    QStringList m_clientLabels;     // as the menus show them
    QList<bool> m_clientIsStarter;  // the sink's connection started this explorer
    QString m_starter;              // the unique bus name of that connection
    bool m_clientQuery = false, m_clientQueryAgain = false;
    int m_answersOutstanding = 0;
    bool m_closePending = false;
    bool m_visible = false;
    bool m_destroyFired = false;
    bool m_menuEnabled[2] = {false, false};
    int m_startingClient = -1;
    QTimer m_answerTimer;
    // Programs that opened this explorer and have not let it go.
    QSet<QString> m_holders;
    class QDBusServiceWatcher* m_holderWatch = nullptr;
};
