// Converter for the The Sky for Win32 Version 1.0 file.
#pragma once

#include "components/converters/ConvartResources.h"
#include "components/converters/FileConvartBase.h"

class CFileConvartTheSky32V1 : public CFileConvartBase {
public:
    unsigned GetNameID() override { return convart::IDS_NAME_THESKY; }
    unsigned GetFilterID() override { return convart::IDS_FILTER_THESKY; }
    // Both bits are set, so both overrides below have to stay in place.
    unsigned GetCapability() override { return convart::kCanImport | convart::kCanExport; }

protected:
    int DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
    // Refuses, with a message and before opening anything, a target whose file name without its
    // extension is "Japan" in any letter case; "japan.loc" is turned down, "Japan2.loc" is not.
    int DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
};
