// Converter for the Tarvo95 file, import only.
#pragma once

#include "components/converters/ConvartResources.h"
#include "components/converters/FileConvartBase.h"

class CFileConvartTarvo95 : public CFileConvartBase {
public:
    unsigned GetNameID() override { return convart::IDS_NAME_TARVO95; }
    unsigned GetFilterID() override { return convart::IDS_FILTER_TARVO95; }
    unsigned GetCapability() override { return convart::kCanImport; }
    // Import only: Export fails at once without touching the notify object or any file.
    int Export(mvcom::IUnknown* notify, std::string foreignFile) override;

protected:
    int DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
};
