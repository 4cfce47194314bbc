// Sending the shown site to other programs and taking a new site from a GPS
// receiver, in the window: the Notify menu's "send to" submenu and the
// property bar's send button list the targets of the settings page (the same
// list as marivane-cli targets); "new site from GPS" reads a receiver. Both
// run off the window's thread within a time limit, with their progress in the
// status bar.
#pragma once

#include "send/SiteSender.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class CLocationData;
class CMainFrame;
class CMarivaneDoc;
class QLineEdit;
class QMenu;
class QRadioButton;
class QProgressBar;
class QWidget;
namespace sitezone {
class SiteZones;
}

// A receiver and the name of the site made from it, as the GPS dialog asks them.
struct GpsRequest {
    sitesend::Receiver receiver;
    std::string name; // UTF-8
};

// "New site from GPS": where to read the position and the new site's name;
// the last receiver is remembered.
class CGpsSiteDialog : public QDialog {
    Q_OBJECT
public:
    CGpsSiteDialog(const QString& folderName, QWidget* parent = nullptr);
    const GpsRequest& Request() const { return m_request; }
    QRadioButton* IndiChoice() const { return m_indi; }
    QRadioButton* GpsdChoice() const { return m_gpsd; }
    QLineEdit* IndiField() const { return m_indiAddress; }
    QLineEdit* GpsdField() const { return m_gpsdAddress; }
    QLineEdit* NameField() const { return m_name; }
    void accept() override;

private:
    void UpdateFields();

    GpsRequest m_request;
    QRadioButton *m_indi, *m_gpsd;
    QLineEdit *m_indiAddress, *m_gpsdAddress, *m_name;
};

class CSendController : public QObject {
    Q_OBJECT
public:
    CSendController(CMainFrame& frame, CMarivaneDoc* doc);
    ~CSendController() override;

    QMenu* Menu() const { return m_menu; }
    bool IsSending() const { return m_sending; }
    bool IsReadingGps() const { return m_reading; }
    int LastGpsSite() const { return m_lastGpsSite; }

    // Sends the property bar's site to target.
    void Send(const sitesend::Target& target);
    // The command: asks for the receiver (m_askGps), reads it, makes the site.
    void NewSiteFromGps();
    bool CanNewSiteFromGps() const;

    // Asks for the receiver and the name; false when the user cancels. The
    // program's own dialog unless a test puts another here.
    std::function<bool(GpsRequest& request)> m_askGps;
    // Opens the settings sheet on the targets page (the settings hook in here).
    std::function<void()> m_openTargetSettings;
    // Time limits.
    int m_sendTimeoutMs = 10000;
    int m_gpsTimeoutMs = 15000;

Q_SIGNALS:
    void sendFinished(const QString& message);
    // item: the new site, -1 when none was made.
    void gpsFinished(int item);

private:
    friend CSendController* AttachSendMenu(CMainFrame& frame, CMarivaneDoc* doc);
    void FillMenu();
    void ShowBusy(bool busy);
    void MakeSite(int folder, const GpsRequest& request, const sitesend::ReadResult& fix);
    QString ZoneFor(CLocationData& site);

    CMainFrame& m_frame;
    CMarivaneDoc* m_doc;
    QMenu* m_menu = nullptr;
    QPointer<QProgressBar> m_busy;
    bool m_sending = false;
    bool m_reading = false;
    bool m_reopened = false;
    int m_lastGpsSite = -1;
    std::unique_ptr<sitezone::SiteZones> m_zones;
    bool m_zonesTried = false;
};

// Hooks the controller into the frame: the submenu, the property bar's
// button, the command's handler. The frame owns the controller.
CSendController* AttachSendMenu(CMainFrame& frame, CMarivaneDoc* doc);
