/*
 * Each direction opens the foreign file in a local run object and returns that object's result, or
 * kFailed if the file does not open. Unlike converters that derive a scale from the file size,
 * this one passes none on.
 */
#include "components/converters/FileConvartStellarium.h"

#include "components/converters/ConvartStellariumFile.h"

int CFileConvartStellarium::DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                                     const std::string& foreignFile)
{
    CConvartStellariumFile run;
    if (!run.Open(foreignFile, 1)) return convart::kFailed;
    return run.ImportInto(notify, file, record);
}

int CFileConvartStellarium::DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                                     const std::string& foreignFile)
{
    CConvartStellariumFile run;
    if (!run.Open(foreignFile, 0)) return convart::kFailed;
    return run.ExportFrom(notify, file, record);
}
