#include "components/converters/ImportLevelStack.h"

#include "sitefile/LocationFile.h"

#include <algorithm>

CImportLevelStack::CImportLevelStack(CLocationFile* file, int target) : m_pFile(file)
{
    m_Stack.push_back({target, -1});
}

// Appending after the entry added last gives the same tree as adding as last
// child, without walking the folder's whole child chain for every entry.
int CImportLevelStack::AddUnder(size_t index, CLocationData& data, int* newRecord)
{
    Entry& parent = m_Stack[index];
    int ok = parent.lastChild < 0
                 ? m_pFile->AddRecord(parent.record, newRecord, &data, CLocationFile::posLastChild)
                 : m_pFile->AddRecord(parent.lastChild, newRecord, &data, CLocationFile::posNextSibling);
    if (ok) parent.lastChild = *newRecord;
    return ok;
}

int CImportLevelStack::AddFolder(CLocationData& folder, int level, int* levelUsed)
{
    size_t parent = std::min(size_t(level < 0 ? 0 : level), m_Stack.size() - 1);
    int record = -1;
    if (!AddUnder(parent, folder, &record)) return 0;
    if (parent + 1 < m_Stack.size()) m_Stack[parent + 1] = {record, -1};
    else m_Stack.push_back({record, -1});
    *levelUsed = int(parent);
    return 1;
}

int CImportLevelStack::AddSite(CLocationData& site, int level)
{
    // Level -1: no folder open, the site goes into the target itself.
    size_t index = std::min(size_t((level < -1 ? -1 : level) + 1), m_Stack.size() - 1);
    int record = -1;
    return AddUnder(index, site, &record);
}
