// The export walk: the start entry, then its whole subtree depth first, each
// folder before its children, children in sibling order, with progress after
// every entry. Outline writers get an end line after each sibling chain and
// after the start entry. The root folder of a file is visited but not
// written: its entries come out at the top level, without end lines of its own.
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
    // A format that carries the daylight-saving code gets the time difference
    // as stored; the others get it as it applies (the computer's own zone
    // for code 1).
    virtual bool UsesStoredValues() const { return false; }
};

class CExportTreeWalk {
public:
    // Returns a convart::Result: 1 when Progress answers false, 2 when a read
    // or a write fails or the tree is damaged.
    static int Run(CLocationFile* file, int start, IMarivaneFileConvartNotify* notify, CExportWriter& writer);
};
