/*
 * Runs each import or export on a fresh CConvartKStarsFile, so no state passes between calls; Open
 * takes 1 for an import, 0 for an export, and must succeed before the conversion starts.
 */
#include "components/converters/FileConvartKStars.h"

#include "components/converters/ConvartKStarsFile.h"

int CFileConvartKStars::DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                              const std::string& foreignFile)
{
    CConvartKStarsFile run;
    if (!run.Open(foreignFile, 1)) return convart::kFailed;
    return run.ImportInto(notify, file, record);
}

int CFileConvartKStars::DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                              const std::string& foreignFile)
{
    CConvartKStarsFile run;
    if (!run.Open(foreignFile, 0)) return convart::kFailed;
    return run.ExportFrom(notify, file, record);
}
