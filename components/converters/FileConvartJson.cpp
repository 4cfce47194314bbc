/*
 * Lets a CConvartJsonFile of its own do each import or export; the site file is handed over only
 * after Open has succeeded, with 1 for an import and 0 for an export.
 */
#include "components/converters/FileConvartJson.h"

#include "components/converters/ConvartJsonFile.h"

int CFileConvartJson::DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                              const std::string& foreignFile)
{
    CConvartJsonFile run;
    if (!run.Open(foreignFile, 1)) return convart::kFailed;
    return run.ImportInto(notify, file, record);
}

int CFileConvartJson::DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                              const std::string& foreignFile)
{
    CConvartJsonFile run;
    if (!run.Open(foreignFile, 0)) return convart::kFailed;
    return run.ExportFrom(notify, file, record);
}
