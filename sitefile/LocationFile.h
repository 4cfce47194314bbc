// One open site file (.obs): opening in six access modes with working copies
// and locks, saving on close, and the record tree operations. Every operation
// returns 1 for success and 0 for failure unless it says otherwise.
#pragma once

#include "platform/SharedFile.h"
#include "sitefile/LocationData.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Why the last operation of a CLocationFile failed.
struct CLocationFileStatus {
    enum Code {
        ok = 0,
        missing,          // no such file
        notSiteFile,      // wrong extension or a header that does not verify
        damaged,          // the whole-file check found a fault (see fault)
        locked,           // another program holds the file
        readOnly,         // the file or its file system is read-only
        permissionDenied,
        diskFull,
        isDirectory,
        notRegularFile,   // a pipe, a device, ...
        ioError,          // any other system error (see error)
        notOpen,          // no file is open
        openedForReading, // a write on a file opened for reading
        noSuchRecord,     // a record number outside the file
        notAnEntry,       // a free record or a URL record where an entry is needed
        doesNotFit,       // a value the record layout cannot hold
        intoItself,       // copying a folder into its own subtree
    };
    Code code = ok;
    int error = 0;     // errno of the failed system call, 0 when none
    std::string fault; // detail in English (the check's fault, the record)
};

// Result of the whole-file check: ok, or the first fault found (English).
// entries counts the entries of the tree, lost the records that are neither
// in the tree, nor URL records, nor free.
struct CLocationFileCheck {
    bool ok = false;
    std::string fault;
    int entries = 0;
    int lost = 0;
};

class CLocationFile {
public:
    // Access modes of Open.
    enum {
        modeEdit = 0,         // working copy, write lock on the file, saved by Close
        modeReadCopy = 1,     // read a working copy; never saved
        modeRead = 2,         // read in place, others may not write
        modeNewUntitled = 3,  // new file in the temporary folder, saved through the save dialog
        modeTempByName = 4,   // the given bare name in the temporary folder, emptied
        modeRead2 = 5,        // as 2
    };
    // Result bits of Open.
    enum : int {
        resultOpen = 0x0001,
        resultLockRefused = 0x0004,
        resultInitialized = 0x0008,
        resultCreated = 0x0100,
        resultNotObsFile = 0x0200,
        resultFailed = 0x8000,
    };
    // Insert positions.
    enum { posNextSibling = 0, posFirstChild = 1, posLastChild = 2 };
    // File types.
    enum { typeStandard = 0, typeFavorite = 1 };

    CLocationFile();
    virtual ~CLocationFile();
    CLocationFile(const CLocationFile&) = delete;
    CLocationFile& operator=(const CLocationFile&) = delete;

    // --- process-wide identity record ---
    static void InitializeConstData(CLocationFileInfo* info);
    static int IsInitializeConstData();
    static int GetLabelLength();
    static int GetNoteSize();
    static int GetHeaderLength();
    static int GetRecordSize();
    static const CLocationFileInfo& GetFileInfo() { return m_lfileInfo; }

    // --- file access ---
    // Opening for reading (modes 1, 2, 5) never writes the named file: a
    // missing or empty one, like an empty one marked read-only in mode 0,
    // reads as a new file (0x0009) whose header and root exist only in a
    // private working copy. Folders, pipes and devices are refused (0x8000).
    int Open(std::string& name, int fileType, int accessMode);
    int OpenDefautName(const std::string& folder, int fileType, int accessMode);
    int Close(int save, int saveAs, std::string* savedPath = nullptr);
    // Whether a save that fails keeps the working copy as "Recovered-...obs"
    // (the default: a user's edits are never lost). A batch tool that can
    // simply run again turns it off.
    void SetKeepFailedSave(bool keep) { m_bKeepFailedSave = keep; }
    int IsSaveFileConfirm();
    // The same question with a Cancel button: 1 save, 0 do not, -1 cancel.
    int AskSaveFile(bool withCancel);
    int IsValidFile(const std::string& path);
    int IsModify() const { return m_iModified; }
    int GetAccessMode() const { return m_iAccessMode; }
    int GetFileType() const { return m_iFileType; }
    const std::string& GetFileName() const { return m_strFileName; }
    const std::string& GetFileNameTemp() const { return m_strFileNameTemp; }
    int IsOpen() const { return m_File.IsOpen() ? 1 : 0; }

    // The reason of the last failure of Open, Close, a record operation or a
    // check; code ok when the last of them succeeded. A file opened for
    // editing without its write lock keeps locked / readOnly here.
    const CLocationFileStatus& GetLastStatus() const { return m_Status; }
    // The same as one line of English text ("the disk is full").
    std::string GetLastErrorText() const;
    static std::string StatusText(const CLocationFileStatus& status);

    // The whole-file check of the open file: header counts against the file's
    // size, the tree with its back links, every URL chain, the free list, and
    // every entry readable. Writes are refused on a file that fails it; reads
    // stay possible.
    CLocationFileCheck CheckFile();
    // Opens path for reading (mode 2) and checks it; a file that cannot be
    // opened gives the reason as its fault.
    static CLocationFileCheck CheckPath(const std::string& path);
    // Whether path names a site file that could be opened: it exists, is a
    // plain file (a link to one is followed), ends in .obs and carries a site
    // file header. Nothing is created, locked or waited for; code ok or why not.
    static CLocationFileStatus ProbePath(const std::string& path);

    // The names the two default site files get in their folder.
    static constexpr const char* kDefaultStandardName = "Standard.obs";
    static constexpr const char* kDefaultFavoriteName = "Favorite.obs";
    static const char* DefaultNameOf(int fileType)
    {
        return fileType == typeFavorite ? kDefaultFavoriteName : kDefaultStandardName;
    }

    static std::string GetDefaultObsFileName();
    static std::string GetDefaultObsFileNameFavorite();
    static void SetDefaultObsFileName(const std::string& folder, const std::string& name);
    static void SetDefaultObsFileNameFavorite(const std::string& folder, const std::string& name);
    static void SetDefaultObsFilePath(const std::string& folder);
    static int DeleteClipbordFile(const std::string& name);

    // --- records ---
    // Every change first needs a file that passes the whole-file check (run
    // once, before the first change) and an entry of the tree where it names
    // one: free records and URL records are refused. A change that fails
    // part-way is taken back whole, so the file stays as it was before it.
    int ReadPtr(CLocationDataPtr* ptr);
    int ReadData(int record, CLocationData* data, CLocationDataPtr* ptr);
    int ReadRecord(int record, CLocationDataPtr* ptr, CLocationData* data);
    // As ReadData, but a site with daylight-saving code 1 keeps the time
    // difference stored in the file (for exporting the file as it is).
    int ReadStoredData(int record, CLocationData* data, CLocationDataPtr* ptr);
    int UpdateRecord(int record, CLocationData* data);
    int AddRecord(int target, int* newRecord, CLocationData* data, int position);
    int DeleteRecord(int record);
    int CopyRecord(int source, int target, int position, CLocationFile* destination, int* newRecord);
    int MoveRecord(int source, int target, int position, CLocationFile* destination, int* newRecord);
    // subtree != 0: entries in the record's subtree (itself included), -1 on a
    // damaged tree (a link out of the file, a record reached twice, a record
    // that cannot be read); 0: the slot count of the file (as GetSlotCount).
    int GetRecordCount(int record, int subtree);
    // 1 when candidate is record itself or lies in its subtree.
    int IsInSubtree(int record, int candidate);
    // The slot count, but never more than the records the file really holds:
    // a damaged header cannot make a caller's walk longer than the file.
    int GetSlotCount() const { return RecordBound(); }

    // A batch of additions (an import): records appended at the end of the
    // file are gathered in memory and written in one sequential write when
    // the batch ends (or in large pieces past the end of the file as it
    // was), the changed records that were already in the file and the free
    // list after them, once each. Every operation sees the batch as if it
    // were written. Returns 0 without write access.
    int BeginBatch();
    // Writes what the batch holds; 0 when that fails, and then the whole
    // batch is taken back: the file, its free list and its slot count are as
    // they were at BeginBatch. Closing the file ends a batch the same way.
    int EndBatch();
    // Takes the whole batch back without writing it: the file, its free
    // list and its slot count are as they were at BeginBatch (an import that
    // finds a fault in its input half-way adds nothing). 0 without a batch.
    int CancelBatch();
    int IsInBatch() const { return m_bBatch ? 1 : 0; }
    // Test seam: with batches off, BeginBatch starts none and every addition
    // takes the step-by-step way (what a batch must write the same bytes as).
    static void SetBatchesForTesting(bool on);
    int GetFirstFreeRecord() const { return m_iFirstFree; }

    // Header verification result codes.
    enum : int {
        headerOk = 0,
        headerSignature = 1,
        headerApplication = 2,
        headerLength = 4,
        headerRecordSize = 8,
        headerLabelLength = 16,
        headerNoteSize = 32,
        headerUnreadable = 0xFFFF,
    };

protected:
    int DoInitOpen(std::string& name, int fileType, int accessMode);
    int CheckHeader(platform::SharedFile& file);
    int Initialize(platform::SharedFile& file);
    int WriteHeader(platform::SharedFile& file);
    int MakeRoot(platform::SharedFile& file);
    void CloseFile();
    int CopyFile(const std::string& source, const std::string& destination);
    int RemoveFile(const std::string& path);
    static std::string GetDefaultFileName(int fileType);
    static void SetDefaultFileName(int fileType, const std::string& folder, const std::string& name);
    void NotifyMessageBox(unsigned messageId);
    void OpenResultMessageToDisplay(int result);
    int IsEnableWriteAccess() const;

    int DoReadData(int record, CLocationData* data, CLocationDataPtr* ptr, bool localZoneForCodeOne);
    // before: the links as they are in the file, when the caller knows them.
    int WritePtr(const CLocationDataPtr* ptr, const CLocationDataPtr* before = nullptr);
    int WriteData(int record, CLocationData* data);
    void EncodeEntry(unsigned char* rec, const CLocationData* data);
    int AppendInBatch(int target, int* newRecord, const CLocationData* data, int position);
    // Write access, a file that passed the check, and (record >= 0) an entry
    // of its tree; otherwise 0 with the reason set.
    int PrepareWrite(int record = -1);
    int RequireEntry(int record);
    int IsEntry(int record) const;
    CLocationFileCheck RunCheck();
    int Fail(CLocationFileStatus::Code code, const std::string& fault = {}, int error = 0);
    int FailErrno(int error);
    int Transfer(ssize_t done, size_t wanted, bool write, int64_t offset);
    int64_t WorkingSize();
    int RecordBound() const
    {
        const int bound = m_iSlotCount < m_iHeld ? m_iSlotCount : m_iHeld;
        return bound > 0 ? bound : 0;
    }
    void MarkState(int record, uint8_t state);
    // Undo of the current write operation: every byte range a write replaces
    // is saved first, and a failed operation puts them all back.
    void BeginUndo();
    void EndUndo(bool success);
    class UndoScope {
    public:
        explicit UndoScope(CLocationFile& file) : file_(file) { file_.BeginUndo(); }
        ~UndoScope() { file_.EndUndo(ok_); }
        UndoScope(const UndoScope&) = delete;
        UndoScope& operator=(const UndoScope&) = delete;
        void Commit() { ok_ = true; }

    private:
        CLocationFile& file_;
        bool ok_ = false;
    };
    int WriteUrlData(int record, const std::string& url);
    int ReadUrlData(int record, std::string& url, int firstUrlRecord);
    int GetFreeRecord(int* record, uint8_t as);
    int InsertRecord(int target, int record, int position);
    int RemoveRecord(int record);
    int DoDeleteRecord(int record);
    int DoCopyEntry(int source, int target, int position, CLocationFile* destination, int* newRecord);
    int DoCopyRecord(int sourceFirstChild, int newParent, CLocationFile* destination, int* budget);
    int GetLastChildren(int first, int* last);
    // The folder that holds record; 0 for the root, a damaged chain or an
    // exhausted budget of link reads.
    int GetParent(int record, int* parent, int* budget);
    int DoGetRecordCount(int single, int record, int* budget);
    int ReleaseChain(int first, bool byUrlLinks, int* budget);
    int WriteFreeHeader();
    ssize_t IoRead(void* buffer, size_t size, int64_t offset);
    // before: the bytes the write replaces, when the caller knows them.
    ssize_t IoWrite(const void* buffer, size_t size, int64_t offset, const void* before = nullptr);
    // Appends the tail gathered so far to the file.
    int FlushTail();
    int WriteBatch();
    void RollBackBatch(size_t blocksWritten, bool headerWritten);
    // Forgets the batch's memory (tail, blocks, dirty header) once it is written or taken back.
    void LeaveBatch();
    // The block of the file before the batch that holds offset: the header,
    // or one record.
    void BlockAt(int64_t offset, int64_t* start, int64_t* size) const;
    ssize_t ReadBelowTail(unsigned char* out, size_t size, int64_t offset);
    int WriteBelowBase(const unsigned char* in, size_t size, int64_t offset);
    bool ValidRecord(int record) const { return record >= 0 && record < RecordBound(); }
    int64_t RecordOffset(int record) const { return int64_t(m_iHeaderBytes) + int64_t(record) * m_iRecordBytes; }
    int CopyTree(int source, int target, int position, CLocationFile* destination, int* newRecord);

    static CLocationFileInfo m_lfileInfo;

private:
    std::string m_strFileName;
    std::string m_strFileNameTemp;
    platform::SharedFile m_LockFile;
    platform::SharedFile m_File;
    int m_iModified = 0;
    bool m_bKeepFailedSave = true;
    int m_iReadOnlyAttribute = 0;
    int m_iLocked = 0;
    int m_iAccessMode = -1;
    int m_iFileType = -1;
    int m_iFirstFree = 0;
    int m_iSlotCount = 0;
    std::vector<unsigned char> m_Buffer;
    bool m_bBatch = false;
    bool m_bHeaderDirty = false;
    int64_t m_iTailStart = 0;            // file offset where the batch's tail begins
    std::vector<unsigned char> m_Tail;   // appended bytes not yet written
    // The batch's one undo image: the size of the file and the free-list
    // fields at BeginBatch, and each block of the file as it was that the
    // batch changes, beside its new bytes (written only when the batch ends).
    int64_t m_iBatchBase = 0;
    struct BatchBlock {
        std::vector<unsigned char> before, now;
    };
    std::map<int64_t, BatchBlock> m_BatchBlocks; // by file offset
    int m_iBatchFirstFree = 0, m_iBatchSlotCount = 0, m_iBatchHeld = 0, m_iBatchModified = 0;
    bool m_bBatchFailed = false;
    CLocationFileStatus m_BatchFailure;

    int m_iHeld = 0;                     // records the file really holds
    int m_iHeaderBytes = 0;              // H and R of the open file
    int m_iRecordBytes = 1;
    CLocationFileStatus m_Status;
    // What each record is, known once the file passed the check (writable
    // files only): kept up to date by every change.
    enum : uint8_t { stateLost = 0, stateEntry = 1, stateUrl = 2, stateFree = 3 };
    bool m_bVerified = false;
    std::vector<uint8_t> m_States;
    // Records a copy has read from this file, so a damaged tree is copied
    // at most once over.
    std::vector<bool>* m_pCopyVisited = nullptr;

    struct UndoEntry {
        int64_t offset;
        size_t size;
        size_t at;
    };
    int m_iUndoDepth = 0;
    std::vector<UndoEntry> m_Undo;
    std::vector<unsigned char> m_UndoBytes;
    // The records read or written last, as they are in the file: the undo
    // of a write to them needs no read.
    struct RecordImage {
        int record = -1;
        bool links = false, data = false; // which parts are known
        std::vector<unsigned char> bytes;  // R bytes
    };
    enum { kImages = 4 };
    RecordImage m_Images[kImages];
    int m_iNextImage = 0;
    void RememberImage(int record, const unsigned char* bytes, bool links, bool data);
    void ForgetImages();
    // The known bytes of a write's range (a whole link block or data area), or null.
    const unsigned char* KnownBytes(int64_t offset, size_t size) const;
    void UpdateImages(const void* buffer, size_t size, int64_t offset);
    int m_iUndoFirstFree = 0, m_iUndoSlotCount = 0, m_iUndoHeld = 0, m_iUndoModified = 0;
};
