/*
 * Finds the item for a record, preferring items already read, then a direct read by record number,
 * or a walk down from the root that reads each folder's children on the way.
 */
#include "explorer/core/MarivaneDocViews.h"

#include "explorer/core/MarivaneDoc.h"


int FindRecordItem(const CMarivaneDoc& doc, int fileType, int record) { return doc.FindItem(fileType, record); }

int FindOrReadRecordItem(CMarivaneDoc& doc, int fileType, int record)
{
    const int item = FindRecordItem(doc, fileType, record);
    return item >= 0 ? item : doc.ReadRecordItem(fileType, record);
}

std::vector<int> ReadChildItems(CMarivaneDoc& doc, int folder) { return doc.ChildItems(folder); }

// Any break in the path falls back to the direct lookup, so a stale folder list does not stop the
// search.
int ReadPathItem(CMarivaneDoc& doc, int fileType, const std::vector<int>& folders, int record)
{
    int item = fileType == 0 ? CMarivaneDoc::kStandardRoot : CMarivaneDoc::kFavoriteRoot;
    const CSiteItem* root = doc.GetItem(item);
    if (!root || root->m_iFileType != fileType) return FindOrReadRecordItem(doc, fileType, record);
    if (record == root->m_Ptr.m_iRecord) return item;
    // The path may or may not begin with the root's own record, which is skipped.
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
