// The export walk: the start entry, then its whole subtree depth first, each
// folder before its children, children in sibling order, with progress after
// every entry. Outline writers get an end line after each sibling chain and
// after the start entry.
#pragma once

#include <string>

class CLocationData;
class CLocationFile;
class IMarivaneFileConvartNotify;

class CExportWriter {
public:
    virtual ~CExportWriter() = default;
    // level: 0 for the start entry, +1 per folder below it.
    virtual bool WriteEntry(const CLocationData& data, int level) = 0;
    // Closes the innermost open folder; writers without folders write nothing.
    virtual bool WriteEnd() = 0;
};

class CExportTreeWalk {
public:
    // Returns a convart::Result: 1 when Progress answers false, 2 when a read
    // or a write fails or the tree is damaged.
    static int Run(CLocationFile* file, int start, IMarivaneFileConvartNotify* notify, CExportWriter& writer);
};
