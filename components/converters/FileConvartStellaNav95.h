// Converter for the Stella Navigator for Windows 95 / Version 5 file.
#pragma once

#include "components/converters/ConvartResources.h"
#include "components/converters/FileConvartBase.h"

// Holds no state between calls: everything a conversion needs arrives as arguments or lives in the
// run object inside DoImport or DoExport.
class CFileConvartStellaNav95 : public CFileConvartBase {
public:
    unsigned GetNameID() override { return convart::IDS_NAME_STELLANAV; }
    unsigned GetFilterID() override { return convart::IDS_FILTER_STELLANAV; }
    // Each bit stands for one override below, 1 | 2 = 3, so dropping a direction means changing
    // both.
    unsigned GetCapability() override { return convart::kCanImport | convart::kCanExport; }

protected:
    int DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
    int DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
};
