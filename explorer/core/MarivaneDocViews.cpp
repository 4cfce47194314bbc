#include "explorer/core/MarivaneDocViews.h"

#include "explorer/core/MarivaneDoc.h"

#include <unordered_map>
#include <unordered_set>

int FindRecordItem(const CMarivaneDoc& doc, int fileType, int record)
{
    for (int i = doc.ItemCount() - 1; i >= 0; --i) {
        const CSiteItem* it = doc.GetItem(i);
        if (it->m_iFileType == fileType && it->m_Ptr.m_iRecord == record) return i;
    }
    return -1;
}

int FindOrReadRecordItem(CMarivaneDoc& doc, int fileType, int record)
{
    const int item = FindRecordItem(doc, fileType, record);
    return item >= 0 ? item : doc.ReadRecordItem(fileType, record);
}

std::vector<int> ReadChildItems(CMarivaneDoc& doc, int folder)
{
    std::vector<int> children;
    CSiteItem* parent = doc.GetItem(folder);
    if (!parent || !parent->m_Data.IsFolder()) return children;
    const int type = parent->m_iFileType;
    CLocationFile* file = doc.File(type);
    if (!file) return children;
    // Links held in the table may predate later changes around them.
    if (!file->ReadPtr(&parent->m_Ptr)) return children;
    int record = parent->m_Ptr.m_iChild;
    parent->m_iChildrenRead = 1;
    if (record < 0) return children;
    // Newest item of each record of this file (one pass over the table).
    std::unordered_map<int, int> known;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const CSiteItem* it = doc.GetItem(i);
        if (it->m_iFileType == type) known[it->m_Ptr.m_iRecord] = i;
    }
    std::unordered_set<int> seen;
    while (record >= 0 && seen.insert(record).second) {
        auto found = known.find(record);
        int item = -1;
        if (found != known.end()) {
            item = found->second;
            if (!file->ReadPtr(&doc.GetItem(item)->m_Ptr)) break;
        } else {
            item = doc.ReadRecordItem(type, record);
        }
        if (item < 0) break;
        children.push_back(item);
        record = doc.GetItem(item)->m_Ptr.m_iNext;
    }
    return children;
}

int ReadPathItem(CMarivaneDoc& doc, int fileType, const std::vector<int>& folders, int record)
{
    int item = fileType == 0 ? CMarivaneDoc::kStandardRoot : CMarivaneDoc::kFavoriteRoot;
    const CSiteItem* root = doc.GetItem(item);
    if (!root || root->m_iFileType != fileType) return FindOrReadRecordItem(doc, fileType, record);
    if (record == root->m_Ptr.m_iRecord) return item;
    size_t i = !folders.empty() && folders.front() == root->m_Ptr.m_iRecord ? 1 : 0;
    for (;; ++i) {
        const int want = i < folders.size() ? folders[i] : record;
        int next = -1;
        for (int child : ReadChildItems(doc, item))
            if (doc.GetItem(child)->m_Ptr.m_iRecord == want) next = child;
        if (next < 0) return FindOrReadRecordItem(doc, fileType, record);
        item = next;
        if (i >= folders.size()) return item;
    }
}
