/*
 * Imports a flat list of fixed-length records through the shared ImportSiteList loop and refuses
 * every export.
 */
#include "components/converters/FileConvartTarvo95.h"

#include "components/converters/ConvartTarvo95File.h"
#include "components/converters/SiteListImport.h"
#include "sitefile/LocationFile.h"

int CFileConvartTarvo95::Export(mvcom::IUnknown*, std::string) { return convart::kFailed; }

int CFileConvartTarvo95::DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                                  const std::string& foreignFile)
{
    CConvartTarvo95File run;
    if (!run.Open(foreignFile, 1)) return convart::kFailed;
    // Only a progress scale: a file of four record lengths gives 4 + 1 = 5, and an empty one still
    // gives 1, so the loop never divides by zero.
    const long long estimate = run.GetSize() / CConvartTarvo95File::kRecordLength + 1;
    run.File().Seek(CConvartTarvo95File::kRecordLength);
    return convart::ImportSiteList(run, notify, file, record, estimate);
}
