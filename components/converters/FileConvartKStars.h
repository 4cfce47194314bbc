// Converter for KStars' city database (the user's "mycitydb.sqlite").
#pragma once

#include "components/converters/ConvartResources.h"
#include "components/converters/FileConvartBase.h"

// Holds no state of its own; reference counting and the calling protocol come from the base class.
class CFileConvartKStars : public CFileConvartBase {
public:
    unsigned GetNameID() override { return convart::IDS_NAME_KSTARS; }
    unsigned GetFilterID() override { return convart::IDS_FILTER_KSTARS; }
    // Each bit needs its override below: without one, that direction would end in the base class's
    // default, which fails.
    unsigned GetCapability() override { return convart::kCanImport | convart::kCanExport; }

protected:
    int DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
    int DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                 const std::string& foreignFile) override;
};
