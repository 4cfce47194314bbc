/*
 * Import and export each open the foreign file through a run object local to the call, and give up
 * with kFailed when Open refuses. The work itself is left to that object, which gets the host's
 * notify object, site file and record unchanged.
 */
#include "components/converters/FileConvartStellaNav95.h"

#include "components/converters/ConvartStellaNavFile.h"

int CFileConvartStellaNav95::DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                                      const std::string& foreignFile)
{
    CConvartStellaNavFile run;
    if (!run.Open(foreignFile, 1)) return convart::kFailed;
    // Adding 1 keeps this value above zero: a file shorter than kSizeDivisor divides to 0 and
    // passes 1.
    return run.ImportInto(notify, file, record, run.GetSize() / CConvartStellaNavFile::kSizeDivisor + 1);
}

int CFileConvartStellaNav95::DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                                      const std::string& foreignFile)
{
    CConvartStellaNavFile run;
    if (!run.Open(foreignFile, 0)) return convart::kFailed;
    return run.ExportFrom(notify, file, record, run.GetSize() / CConvartStellaNavFile::kSizeDivisor + 1,
                          convart::IDS_SCAN_STELLANAV, run);
}
