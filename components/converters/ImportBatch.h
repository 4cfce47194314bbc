// The batch an import's additions go into: the run begins it for the whole
// call and writes it when the call ends. A batch the run began itself can be
// taken back whole, so a reader that finds a fault half-way through its file
// may add as it reads and still leave the site file as it was.
#pragma once

#include <unordered_map>

class CLocationData;
class CLocationFile;

namespace convart {

class ImportBatch {
public:
    // Begins a batch on file unless it has one already (the caller's).
    explicit ImportBatch(CLocationFile* file);
    // Writes the batch if End did not.
    ~ImportBatch();
    ImportBatch(const ImportBatch&) = delete;
    ImportBatch& operator=(const ImportBatch&) = delete;
    // Writes the batch, or takes it back when the import asked for that;
    // 0 when writing failed.
    int End();

private:
    CLocationFile* m_pFile;
    bool m_bOwn = false;
    ImportBatch* m_pPrevious;
    bool m_bPreviousOwn, m_bPreviousTakeBack;
};

// Whether everything the running import adds can still be taken back.
bool CanTakeBackImport();
// Asks that everything the running import added be taken back when its
// batch ends; false when that cannot be done (see CanTakeBackImport).
bool TakeBackImport();

// Adds entries at the end of their folders, remembering each folder's last
// entry so that the next one goes after it without walking the folder again.
class FolderEnds {
public:
    explicit FolderEnds(CLocationFile* file) : m_pFile(file) {}
    // Adds data as the last entry of parent; its record goes to *added.
    bool Add(int parent, CLocationData& data, int* added);

private:
    CLocationFile* m_pFile;
    std::unordered_map<int, int> m_lastChild;
};

} // namespace convart
