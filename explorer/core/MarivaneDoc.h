// The explorer's one document: the standard and the favourites site file,
// open at all times, and the table of entries read from them. Every view names
// an entry by its index in that table; the document reads, adds, changes and
// deletes entries and announces each change with a notice. Views never call
// each other: they listen to the document.
#pragma once

#include "explorer/core/MarivaneCtrl.h"
#include "sitefile/LocationFile.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QMimeData;
class QImage;

// One entry as the document holds it. Items never move in memory and an
// index names the same item for the document's life (until the files are
// opened again); a deleted entry's item stays, marked m_bDeleted.
struct CSiteItem {
    quintptr m_hTreeItem = 0; // the folder tree's node, 0 when it shows none
    int m_iFileType = 0;      // CLocationFile::typeStandard or typeFavorite
    int m_iChildrenRead = 0;
    bool m_bDeleted = false;  // its record was deleted
    CLocationDataPtr m_Ptr;
    CLocationData m_Data{CLocationFile::GetNoteSize()};
};

class CMarivaneDoc : public QObject {
    Q_OBJECT
public:
    // View notices.
    enum Notice {
        kRefresh = 0,
        kReopened = 1,     // both files (re)opened: rebuild from the two root items
        kItemChanged = 2,
        kUpFolder = 3,
        kNewSite = 4,
        kNewFolder = 5,
        kSearchStart = 6,
        kSearchStop = 7,
        kShowItem = 8,
        kRedrawMap = 9,
    };
    // The file-kind chooser's answers (a dialog of the window).
    enum FileKind { kNone = 0, kStandard = 1, kFavorite = 2, kBoth = 3 };
    enum ChooserOperation { kChooseNew = 0, kChooseOpen = 1, kChooseSave = 2, kChooseSaveAs = 3 };
    // Modes of OpenFiles.
    enum OpenMode { kOpenFirst = 0, kOpenAfterOpen = 1, kOpenAfterSave = 2, kOpenAfterSaveAs = 3 };
    static constexpr int kStandardRoot = 0;
    static constexpr int kFavoriteRoot = 1;

    // interactive: started by the user (file commands allowed), not for a client.
    explicit CMarivaneDoc(bool interactive = true, QObject* parent = nullptr);
    ~CMarivaneDoc() override;

    // --- items ---
    // One item per record: reading a record that has an item gives that item
    // (its links read again). A pointer from GetItem stays valid while the
    // files stay open, but its data may change under any write call.
    CSiteItem* GetItem(int item);
    const CSiteItem* GetItem(int item) const;
    int ItemCount() const { return int(m_items.size()); }
    // An item whose record is still there.
    bool IsLiveItem(int item) const;
    int ReadFirstChild(int item);
    int ReadNextSibling(int item);
    // The item of a record of one of the two files, read when it has none.
    int ReadRecordItem(int fileType, int record);
    // The item of a record, -1 when none was read.
    int FindItem(int fileType, int record) const;
    // The folder that holds item, from the file's links; -1 for a root or
    // an item that is gone.
    int ParentItem(int item);
    // The entry just before item in its folder, -1 when it is the first.
    int PreviousItem(int item);
    // The children of folder in file order, read where not yet read. Stops
    // at a damaged link (a record met twice).
    std::vector<int> ChildItems(int folder);

    // --- the one write path: each call checks, writes the file and announces ---
    // Replaces an entry's data (name, position, notes...); false (and the item
    // unchanged) when the file refuses. Announces kItemChanged.
    bool SetItemData(int item, const CLocationData& data);
    // A new folder or site, with the program's default name, after `after`
    // (at the end when -1) in folder. Announces
    // itemsInserted; -1 when the file refuses.
    int InsertNewItem(bool isFolder, int folder, int after = -1);
    // Deletes an entry with its subtree. Announces itemRemoved.
    bool DeleteEntry(int item);
    // Older forms kept for the library's callers.
    int AddItem(int folder, int parentItem, int afterItem, int nextItem);
    int DeleteItem(int item, int parentItem, int previousItem, int nextItem);
    int UpdateItem(int item);
    int IsRootItem(int item) const { return item == kStandardRoot || item == kFavoriteRoot; }
    // Display texts (UTF-8): 0 name 1 .. 6 rule, 253 names form, 254 fields
    // form, anything else the full line.
    // Fields 0 and 1 of an entry are the name shown first and the other one
    // (DisplayName).
    QString FormatItemText(int item, int field) const;
    // The name the window shows for an entry in the current language
    // (DisplayName.h); the two roots show their names in the user's language
    // while they carry the program's own ones. The stored bytes stay as they are.
    QString DisplayName(int item) const;
    // 0 or 1: the stored name a rename of the shown name changes.
    int ShownNameField(int item) const;
    static QString FormatDataText(const CLocationData& data, int field);
    // A daylight-saving rule's name as shown: the user's language where the
    // program knows the code's name in it, else the rules file's name.
    static QString DstRuleName(int code, const std::string& sjisName);

    // --- files ---
    CLocationFile* File(int fileType) { return m_files[size_t(fileType)].get(); }
    const std::string& Path(int fileType) const { return m_paths[size_t(fileType)]; }
    // Stores a path for the next opening of that file (a client's choice).
    void SetPath(int fileType, const std::string& path) { m_paths[size_t(fileType) & 1] = path; }
    bool OpenFiles(int mode);
    // The first new-document request of a start (the user's start).
    bool OnNewDocument();
    // A site file given on the command line, by a double-click or a drop.
    bool OpenFromShell(const std::string& path);
    void SetShellOpenPending(bool pending) { m_bShellOpenPending = pending; }
    // Asks to save each file, then closes both (the program is closing).
    void SaveOrCloseAll();
    // At exit: asks about every changed file first (Yes, No or Cancel); a
    // Cancel leaves every file open and returns false.
    bool SaveOrCloseAllUnlessCancelled();
    bool IsReady() const { return m_iReady != 0; }
    void SetReady(bool ready) { m_iReady = ready ? 1 : 0; }
    bool IsInteractive() const { return m_bInteractive; }
    QString Title() const { return m_title; }
    void SetOwnerName(const QString& name);

    // --- commands ---
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAll();
    void OnFileSaveAs();
    void OnNewFolder() { Q_EMIT notice(kNewFolder, m_iCurrentFolder); }
    void OnNewSite() { Q_EMIT notice(kNewSite, m_iCurrentFolder); }
    void OnUpFolder() { Q_EMIT notice(kUpFolder, m_iCurrentFolder); }
    void OnHyperlink();
    bool CanSave() const;
    bool CanSaveAs() const { return IsReady() && m_bInteractive; }
    bool CanNew() const { return CanSaveAs(); }
    bool CanOpen() const { return CanSaveAs(); }
    bool CanEditFolders() const { return IsReady(); }
    bool CanHyperlink() const;

    int m_iCurrentFolder = kFavoriteRoot;
    int m_iCurrentItem = -1;
    CMarivaneCtrl m_ctrl;

    // The window's file-kind chooser; without one nothing is chosen.
    std::function<int(int operation)> m_chooseFileKind;

    // --- clipboard and drag transfer ---
    static constexpr const char* kMimeType = "application/x-marivanecustomformat";
    static constexpr const char* kClipboardFile = "ObsClipb.obs";
    static constexpr const char* kDragFile = "ObsDragD.obs";
    enum TransferFlags : quint32 { kPointsRelative = 2 };
    // Copies the entries into the transfer file and offers the block: on the
    // clipboard when dragSource is null, else in dragSource with the text form.
    bool PutOnTransfer(quint32 flags, const std::vector<int>& items, const std::vector<QPoint>* points,
                       QMimeData* dragSource, const QImage* dragImage, const QPoint* hotSpot);
    bool InsertFromTransfer(int targetItem, int nextItem, bool asFirstChild, const QMimeData* data, bool keepFile,
                            std::vector<int>& newItems, quint32* flags = nullptr,
                            std::vector<QPoint>* points = nullptr);
    // Inserts the program's transfer data into folder after `after` (-1: at
    // the end, -2: first). Announces itemsInserted.
    bool InsertTransferInto(int folder, int after, const QMimeData* data, bool keepFile, std::vector<int>& newItems,
                            quint32* flags = nullptr, std::vector<QPoint>* points = nullptr);
    // The drag image and hot spot of a dropped block; false when it has none.
    static bool GetDragImage(const QMimeData* data, QImage& image, QPoint& hotSpot);
    bool CopyItemsAsText(const std::vector<int>& items, QMimeData* dragSource);
    static bool IsTransferOnClipboard();
    static void ClearTransferClipboard();
    // The main window's id in blocks this program makes (the process id here).
    quint32 m_uiWindowId = 0;

Q_SIGNALS:
    void notice(int code, int item);
    // Entries were added to folder, in this order, right after `after` (-1:
    // as its first entries).
    void itemsInserted(int folder, int after, const QList<int>& items);
    // An entry and everything below it were deleted from folder.
    void itemRemoved(int folder, int item);
    void titleChanged(const QString& title);
    // The program cannot go on: it must end through the normal shutdown.
    void fatalError(bool memory);

private:
    int NewItem(int fileType, int record);
    bool RereadLinks(int item);
    void SaveFile(int fileType, bool saveAs);
    void CloseFile(int fileType);
    void SetDefaultPaths();
    void UpdateTitle();
    void Fatal(bool memory);
    int ChooseFileKind(int operation) const { return m_chooseFileKind ? m_chooseFileKind(operation) : kNone; }

    std::array<std::unique_ptr<CLocationFile>, 2> m_files;
    std::array<std::string, 2> m_paths;
    void ForgetSubtree(int fileType, int record);
    void RereadRecordLinks(int fileType, int record);
    int LastChildItem(int folder);

    std::deque<CSiteItem> m_items;
    std::array<std::unordered_map<int, int>, 2> m_byRecord; // record -> item, per file
    int m_iReady = 0;
    bool m_bInteractive = true;
    bool m_bShellOpenPending = false;
    QString m_ownerName;
    QString m_title;
};
