// Converter for the JSON form of a site file (the form marivane-cli writes):
// every field and the whole folder tree, in UTF-8.
#pragma once

#include "components/converters/ConvartResources.h"
#include "components/converters/FileConvartBase.h"

class CFileConvartJson : public CFileConvartBase {
public:
    unsigned GetNameID() override { return convart::IDS_NAME_JSON; }
    unsigned GetFilterID() override { return convart::IDS_FILTER_JSON; }
    unsigned GetCapability() override { return convart::kCanImport | convart::kCanExport; }

protected:
    int DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
    int DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
};
