/*
 * Both directions open the foreign file in a local run object, return kFailed if that does not
 * work, and otherwise hand over the host's target with a number worked out from the file's size.
 */
#include "components/converters/FileConvartText.h"

#include "components/converters/ConvartTextFile.h"

int CFileConvartText::DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                               const std::string& foreignFile)
{
    CConvartTextFile run;
    if (!run.Open(foreignFile, 1)) return convart::kFailed;
    return run.ImportInto(notify, file, record, run.GetSize() / CConvartTextFile::kSizeDivisor + 1);
}

int CFileConvartText::DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                               const std::string& foreignFile)
{
    CConvartTextFile run;
    if (!run.Open(foreignFile, 0)) return convart::kFailed;
    // GetSize needs the opened file, so this follows Open; the + 1 keeps the value at least 1 even
    // when the file is empty.
    return run.ExportFrom(notify, file, record, run.GetSize() / CConvartTextFile::kSizeDivisor + 1,
                          convart::IDS_SCAN_TEXT, run);
}
