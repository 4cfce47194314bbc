// Converter for Stellarium's user locations file.
#pragma once

#include "components/converters/ConvartResources.h"
#include "components/converters/FileConvartBase.h"

// Supplies the name, filter and capability ids, and leaves both conversions to a run object
// created afresh for each call, so one import or export leaves nothing behind in the converter for
// the next.
class CFileConvartStellarium : public CFileConvartBase {
public:
    unsigned GetNameID() override { return convart::IDS_NAME_STELLARIUM; }
    unsigned GetFilterID() override { return convart::IDS_FILTER_STELLARIUM; }
    // The value is 3, both Capability bits set.
    unsigned GetCapability() override { return convart::kCanImport | convart::kCanExport; }

protected:
    int DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
    int DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
};
