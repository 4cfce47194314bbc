// One run of the JSON converter. An import checks the whole text before the
// first entry is added; an export writes one complete document (a JSON text
// holds one value, so an existing file is replaced, never added to).
#pragma once

#include "components/converters/ConvartFile.h"

class CLocationFile;
class IMarivaneFileConvartNotify;

class CConvartJsonFile : public CConvartFile {
public:
    // The run must be open for import. Returns a convart::Result.
    int ImportInto(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record);
    // The run must be open for export.
    int ExportFrom(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record);
};
