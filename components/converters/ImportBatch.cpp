/*
 * Tracks the running import's batch per thread, so that code deep in an import can ask for a
 * rollback without holding the ImportBatch. The constructor saves the previous state and End
 * restores it, which lets batches nest as long as they end in reverse order.
 */
#include "components/converters/ImportBatch.h"

#include "sitefile/LocationFile.h"

namespace convart {

namespace {
struct Current {
    ImportBatch* batch = nullptr;
    bool own = false;
    bool takeBack = false;
};
// One call runs at a time on a thread.
thread_local Current t_current;
} // namespace

ImportBatch::ImportBatch(CLocationFile* file)
    : m_pFile(file), m_pPrevious(t_current.batch), m_bPreviousOwn(t_current.own),
      m_bPreviousTakeBack(t_current.takeBack)
{
    // A batch that was already open belongs to the caller, so it is neither written nor cancelled
    // here.
    m_bOwn = file && !file->IsInBatch() && file->BeginBatch() && file->IsInBatch();
    t_current = {this, m_bOwn, false};
}

ImportBatch::~ImportBatch() { End(); }

int ImportBatch::End()
{
    // After a first End the current batch is no longer this one, so the destructor's call does
    // nothing.
    if (t_current.batch != this) return 1;
    const bool takeBack = t_current.takeBack;
    t_current = {m_pPrevious, m_bPreviousOwn, m_bPreviousTakeBack};
    if (!m_bOwn) return 1;
    m_bOwn = false;
    if (takeBack) return m_pFile->CancelBatch();
    return m_pFile->EndBatch();
}

bool CanTakeBackImport() { return t_current.batch && t_current.own; }

bool TakeBackImport()
{
    if (!CanTakeBackImport()) return false;
    t_current.takeBack = true;
    return true;
}

bool FolderEnds::Add(int parent, CLocationData& data, int* added)
{
    auto it = m_lastChild.find(parent);
    // The first entry goes in as last child; later ones follow the remembered sibling.
    const int ok = it == m_lastChild.end()
                       ? m_pFile->AddRecord(parent, added, &data, CLocationFile::posLastChild)
                       : m_pFile->AddRecord(it->second, added, &data, CLocationFile::posNextSibling);
    if (ok) m_lastChild[parent] = *added;
    return ok != 0;
}

} // namespace convart
