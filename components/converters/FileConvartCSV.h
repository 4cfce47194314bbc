// Converter for CSV site lists (UTF-8, one row per entry with its folder path).
#pragma once

#include "components/converters/ConvartResources.h"
#include "components/converters/FileConvartBase.h"

class CFileConvartCSV : public CFileConvartBase {
public:
    unsigned GetNameID() override { return convart::IDS_NAME_CSV; }
    unsigned GetFilterID() override { return convart::IDS_FILTER_CSV; }
    unsigned GetCapability() override { return convart::kCanImport | convart::kCanExport; }

protected:
    int DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
    int DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
};
