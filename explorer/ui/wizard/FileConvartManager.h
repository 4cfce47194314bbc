// The converters' host for one wizard: finds the converters of one direction
// in the program's converter registry, keeps them for the wizard's life and
// runs one conversion at a time.
//
// A run never lets a converter near the open site files: an import is read
// into a private temporary site file on a worker thread, and only a complete
// import is copied into the document (into a new folder, on this thread); an
// export first copies the chosen subtree into such a file and converts from
// there. The window stays responsive meanwhile, and a failed or cancelled
// run leaves the open site files as they were.
#pragma once

#include "components/converters/host/FileConvartRegistry.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CLeftView;
class CSiteWorld;
class CLocationFile;
class CMarivaneDoc;

class CFileConvartManager : public QObject {
    Q_OBJECT
public:
    // import: 1 import manager, 0 export manager. folders: where to look for
    // converter modules; empty for the program's own and the user's.
    CFileConvartManager(int import, CMarivaneDoc* doc, CLeftView* view, QObject* parent = nullptr,
                        const std::vector<std::string>& folders = {});
    ~CFileConvartManager() override;

    int IsImport() const { return m_iImport; }
    CMarivaneDoc* Document() const { return m_pDoc; }
    // The format names, in the order of the registry (UTF-8).
    const QStringList& GetNames() const { return m_Names; }
    // The converter's file-dialog filter as the string tables hold it ("Name (*.x) |*.x||").
    std::string GetFilter(int index) const;

    // Starts a run: from baseItem (a document item), with the converter at
    // converterIndex, on the foreign file path; an import's folder is named
    // folderName (Shift-JIS). Returns false when a run is going on or nothing
    // can start; runEnded follows every true answer.
    bool DoFileConvart(int baseItem, int converterIndex, const std::string& path, const std::string& folderName);
    // Characters Shift-JIS cannot hold become "?" (counted in a message)
    // instead of refusing the entry.
    void SetReplaceUnknown(bool replace) { m_bReplaceUnknown = replace; }
    // The imported sites take the UTC offset and daylight-saving rule of the
    // zone at their position (the formats without rules).
    void SetZonesFromPosition(bool take) { m_bZonesFromPosition = take; }
    // Whether the converter reads a format that carries no rule: text, CSV,
    // Stella Navigator, Tarvo95.
    bool OffersZonesFromPosition(int converterIndex) const;
    // The sites of the last import that took their zone's values; -1 when
    // the import was not asked to.
    int ZonesTaken() const { return m_iZonesTaken; }
    // Asks the running conversion to stop; returns whether one is running.
    bool CancelFileConvart();
    bool IsBusy() const { return m_bBusy; }
    // The folder the last successful import made, -1 when none.
    int ImportedFolder() const { return m_iImportedFolder; }
    // What the last import brought in, below its own folder.
    int ImportedSites() const { return m_iImportedSites; }
    int ImportedFolders() const { return m_iImportedFolders; }
    // The converter's messages of the last run (UTF-8).
    const std::vector<std::string>& Messages() const { return m_Messages; }

Q_SIGNALS:
    // percent in 0-100; text is the entry's name or the converter's message (may be empty).
    void progress(int percent, const QString& text);
    void runEnded(bool success);

private:
    void Finish(int result);
    bool CopyImportIntoDocument();
    int CreateImportFolder();

    int m_iImport;
    CMarivaneDoc* m_pDoc;
    CLeftView* m_pView;
    std::unique_ptr<CFileConvartRegistry> m_pRegistry;
    std::vector<CFileConvartRegistry::Converter> m_Converters;
    QStringList m_Names;

    // The run.
    bool m_bBusy = false;
    std::atomic<bool> m_bCancel{false};
    // The worker has left its converter: it asks the window for nothing more.
    std::atomic<bool> m_bWorkerDone{true};
    std::thread m_Worker;
    std::unique_ptr<CLocationFile> m_pScratch; // the private site file of the run
    int m_iBaseItem = -1;
    std::string m_strFolderName;
    std::vector<std::string> m_Messages;
    int m_iImportedFolder = -1;
    int m_iImportedSites = 0;
    int m_iImportedFolders = 0;
    bool m_bReplaceUnknown = false;
    bool m_bZonesFromPosition = false;
    int m_iZonesTaken = -1;
    std::unique_ptr<CSiteWorld> m_pWorld; // the zones of one run, read by its worker
};
