#include "explorer/core/MarivaneApp.h"

#include "astro/DstRecord.h"
#include "astro/TimeEx.h"
#include "clientsupport/AstroAppCtrl.h"
#include "components/eventsource/ObsEventSorce.h"
#include "explorer/resources/Resource.h"
#include "explorer/resources/StringTable.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/SettingKeys.h"
#include "platform/Strings.h"
#include "sitefile/LocationFile.h"
#include "sitefile/StarterFile.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <clocale>
#include <cstdio>

CMarivaneApp::CMarivaneApp(QObject* parent) : QObject(parent)
{
    m_postExit = [] {
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(1); },
                                      Qt::QueuedConnection);
    };
}

CMarivaneApp::~CMarivaneApp()
{
    m_doc.reset();
    if (m_bRulesLoaded) CTimeEx::Destroy();
}

bool CMarivaneApp::CreateEventSourceForTest()
{
    // Made once and let go: the event-source library is installed and loads.
    ObsEventSorce test;
    return !ObsEventSorce::FullName().empty();
}

namespace {

// A first start: the standard file begins as the program's starter file (the
// world's observatories and major cities) where the program has one.
void CopyStarterOnFirstStart()
{
    std::string message;
    sitefile::CopyStarterFile(CLocationFile::GetDefaultObsFileName(), &message);
    if (!message.empty()) std::fprintf(stderr, "marivane: %s\n", message.c_str());
}

} // namespace

bool CMarivaneApp::InitInstance(const QStringList& arguments)
{
    // The program's key in the settings store, the locale of the user.
    platform::SetProgramSettingsName("Marivane");
    std::setlocale(LC_ALL, "");

    // Program initialisation.
    CAstroAppCtrl::m_cuiBrowserForObsFolderCaptionID = IDS_OBS_FOLDER_CAPTION;
    CAstroAppCtrl::m_cuiDstFileNotFindID = IDS_DST_FILE_NOT_FOUND;
    CAstroAppCtrl::m_cuiDstFileFilterID = IDS_DST_FILE_FILTER;
    // Recorded for the user's other programs; written only when it moved (a
    // write rewrites the shared settings file).
    if (CAppCtrl::GetExePath() != platform::ExePath()) CAppCtrl::SetExePath();
    if (!InstallProgramIdentity()) return false;
    // A first start takes the rules file that ships with the program, as an
    // installer would have recorded it.
    if (CTimeEx::GetDefaultDstFileName().empty())
        CTimeEx::SetDefaultDstFileName(dstrecord::ShippedRulesFile());
    if (!CAstroAppCtrl::GetDstDataFileName(m_strDstFile)) return false;
    CTimeEx::Create(m_strDstFile, IDS_DST_GAP, IDS_DST_OVERLAP, IDS_FORMAT_DATE, IDS_FORMAT_TIME, IDS_FORMAT_DATETIME);
    m_bRulesLoaded = true;
    if (!CreateEventSourceForTest()) {
        platform::MessageBox(platform::LoadString(IDS_EVENT_SOURCE_FAILED), platform::Icon::Error,
                             platform::Buttons::Ok);
        return false;
    }

    // The command line: a start for a client, or the user's with a file.
    bool automation = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--automation") || a == QLatin1String("--embedding"))
            automation = true;
        else if (!a.startsWith(QLatin1Char('-')) && m_strShellFile.empty())
            m_strShellFile = a.toStdString();
    }

    if (automation) {
        // Started for a client: no window, no file until the client asks.
        m_bInteractive = false;
        m_doc = std::make_unique<CMarivaneDoc>(false);
        m_doc->m_chooseFileKind = m_chooseFileKind;
        connect(m_doc.get(), &CMarivaneDoc::fatalError, this, [this](bool) { m_postExit(); });
        return m_doc->OnNewDocument();
    }
    m_bInteractive = true;
    m_bShellOpen = !m_strShellFile.empty();
    m_doc = std::make_unique<CMarivaneDoc>(true);
    m_doc->m_chooseFileKind = m_chooseFileKind;
    connect(m_doc.get(), &CMarivaneDoc::fatalError, this, [this](bool) { m_postExit(); });
    bool opened;
    if (m_bShellOpen) {
        m_doc->SetShellOpenPending(true);
        opened = m_doc->OpenFromShell(m_strShellFile);
    } else {
        CopyStarterOnFirstStart();
        opened = m_doc->OnNewDocument();
    }
    if (!opened) return false;
    if (m_showMainWindow) m_showMainWindow();
    return true;
}

void CMarivaneApp::FatalError(bool memory)
{
    platform::MessageBox(platform::LoadString(memory ? IDS_FATAL_MEMORY_ERROR : IDS_FATAL_FILE_ERROR),
                         platform::Icon::Error, platform::Buttons::Ok);
    m_postExit();
}

bool CMarivaneApp::OnCloseMainWindow()
{
    if (m_doc && !m_doc->SaveOrCloseAllUnlessCancelled()) return false;
    if (CMarivaneDoc::IsTransferOnClipboard() &&
        platform::MessageBox(platform::LoadString(IDS_CLIPBOARD_AT_EXIT), platform::Icon::Question,
                             platform::Buttons::YesNo) == platform::Answer::Yes)
        CMarivaneDoc::ClearTransferClipboard();
    return true;
}

int CMarivaneApp::ExitInstance()
{
    m_doc.reset();
    if (m_bRulesLoaded) CTimeEx::Destroy();
    m_bRulesLoaded = false;
    return 0;
}
