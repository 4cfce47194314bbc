#include "components/converters/FileConvartTarvo95.h"

#include "components/converters/ConvartTarvo95File.h"
#include "sitefile/LocationFile.h"

int CFileConvartTarvo95::Export(mvcom::IUnknown*, std::string) { return convart::kFailed; }

int CFileConvartTarvo95::DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                                  const std::string& foreignFile)
{
    CConvartTarvo95File run;
    if (!run.Open(foreignFile, 1)) return convart::kFailed;
    const long long estimate = run.GetSize() / CConvartTarvo95File::kRecordLength + 1;
    run.File().Seek(CConvartTarvo95File::kRecordLength);

    CLocationData data(CLocationFile::GetNoteSize());
    int result = convart::kDone;
    int previous = -1;
    long long added = 0;
    while (run.ReadRecord(data)) {
        int added_record = -1;
        // Each site after the first follows the one before it, so the file order stays.
        int ok = previous < 0 ? file->AddRecord(int(record), &added_record, &data, CLocationFile::posLastChild)
                              : file->AddRecord(previous, &added_record, &data, CLocationFile::posNextSibling);
        if (!ok) {
            result = convart::kFailed;
            break;
        }
        previous = added_record;
        if (!notify->Progress(int(++added * 100 / estimate), data.m_strName1)) {
            result = convart::kCancelled;
            break;
        }
    }
    if (result == convart::kDone && run.File().Failed()) result = convart::kFailed;
    run.Finish(1);
    return result;
}
