/*
 * Passes each import or export to a CConvartCsvFile made for that one call: Open comes first, with
 * 1 for an import and 0 for an export, and its failure ends the call.
 */
#include "components/converters/FileConvartCSV.h"

#include "components/converters/ConvartCsvFile.h"

int CFileConvartCSV::DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                              const std::string& foreignFile)
{
    CConvartCsvFile run;
    if (!run.Open(foreignFile, 1)) return convart::kFailed;
    return run.ImportInto(notify, file, record);
}

int CFileConvartCSV::DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                              const std::string& foreignFile)
{
    CConvartCsvFile run;
    if (!run.Open(foreignFile, 0)) return convart::kFailed;
    return run.ExportFrom(notify, file, record);
}
