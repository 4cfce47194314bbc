// Converter for the CSV file, registered but offering neither direction.
#pragma once

#include "components/converters/ConvartResources.h"
#include "components/converters/FileConvartBase.h"

class CFileConvartCSV : public CFileConvartBase {
public:
    unsigned GetNameID() override { return convart::IDS_NAME_CSV; }
    unsigned GetFilterID() override { return convart::IDS_FILTER_CSV; }
    unsigned GetCapability() override { return 0; }
    // Both fail at once without touching the notify object or any file.
    int Export(mvcom::IUnknown* notify, std::string foreignFile) override;
    int Import(mvcom::IUnknown* notify, std::string foreignFile) override;
};
