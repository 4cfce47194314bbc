// Where an outline import puts each entry: entry 0 is the target folder, a
// folder of level L goes under entry L and becomes entry L + 1, a site goes
// under entry L + 1 of the current level L. The stack grows with the file,
// and an entry that was never set (a level skipped, or sites before the first
// folder) falls back to the deepest one that was, so nothing lands outside the
// target folder.
#pragma once

#include <cstddef>
#include <vector>

class CLocationData;
class CLocationFile;

class CImportLevelStack {
public:
    CImportLevelStack(CLocationFile* file, int target);

    // Adds a folder read at the given level; returns the level it was given
    // (lower than asked when the file skipped levels). 0 when AddRecord failed.
    int AddFolder(CLocationData& folder, int level, int* levelUsed);
    // Adds a site read while the reader's current level is level.
    int AddSite(CLocationData& site, int level);

private:
    struct Entry {
        int record;
        int lastChild; // the last entry this run added under it, -1 before the first
    };
    int AddUnder(std::size_t index, CLocationData& data, int* newRecord);

    CLocationFile* m_pFile;
    std::vector<Entry> m_Stack;
};
