// Converter for the program's own text format; the host lists it nowhere, but both directions work.
#pragma once

#include "components/converters/ConvartResources.h"
#include "components/converters/FileConvartBase.h"

class CFileConvartText : public CFileConvartBase {
public:
    unsigned GetNameID() override { return convart::IDS_NAME_TEXT; }
    unsigned GetFilterID() override { return convart::IDS_FILTER_TEXT; }
    unsigned GetCapability() override { return 0; }

protected:
    int DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
    int DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
};
