// Helpers the views need from the document: one item per record, so the
// tree, the list and the search name an entry by the same index.
#pragma once

#include <vector>

class CMarivaneDoc;

// The item that holds the record of a file, -1 when none was read yet. Items
// of records deleted since are never returned: the newest item of a record
// wins, and it must still describe that record.
int FindRecordItem(const CMarivaneDoc& doc, int fileType, int record);

// The item of the record, read into a new item when the table has none.
int FindOrReadRecordItem(CMarivaneDoc& doc, int fileType, int record);

// The children of folder in file order (registration order), reusing the
// items already in the table and reading the others. Marks the folder's
// children as read. Stops at a damaged link (a record seen twice).
std::vector<int> ReadChildItems(CMarivaneDoc& doc, int folder);

// The item of record in fileType reached down a chain of folder records (root
// first, as the search walk gives them): every folder on the way gets its
// children read into the table, so a tree can open the path to the item.
// Falls back to FindOrReadRecordItem when the chain does not lead there.
int ReadPathItem(CMarivaneDoc& doc, int fileType, const std::vector<int>& folders, int record);
