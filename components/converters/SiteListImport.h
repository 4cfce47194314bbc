// The import loop shared by the formats that hold a flat list of sites: each
// site read is added after the one before it, so the file's order stays.
#pragma once

#include "components/converters/ConvartReport.h"
#include "components/converters/ImportBatch.h"
#include "components/converters/MarivaneFileConvart.h"
#include "sitefile/LocationFile.h"

namespace convart {

// run: a format reader with ReadRecord(CLocationData&), Error(), Restart(),
// File().Failed() and Finish(int). The file is read once to check every
// record before the first is added. scale: the number of sites that makes 100 % progress.
template <class Run>
int ImportSiteList(Run& run, IMarivaneFileConvartNotify* notify, CLocationFile* file, long record, long long scale)
{
    CLocationData data(CLocationFile::GetNoteSize());
    // A file with a faulty record adds nothing. When the run's batch can be
    // taken back, the file is read once and a fault takes back what was
    // added; otherwise it is read through first.
    const bool onePass = CanTakeBackImport();
    if (!onePass) {
        while (run.ReadRecord(data)) {
        }
        if (run.Error().set || run.File().Failed() || !run.Restart()) {
            ReportImportError(run.Error(), run.GetFileName());
            run.Finish(1);
            return kFailed;
        }
    }
    int result = kDone;
    int previous = -1;
    long long added = 0;
    while (run.ReadRecord(data)) {
        int addedRecord = -1;
        const int ok = previous < 0 ? file->AddRecord(int(record), &addedRecord, &data, CLocationFile::posLastChild)
                                    : file->AddRecord(previous, &addedRecord, &data, CLocationFile::posNextSibling);
        if (!ok) {
            result = kFailed;
            break;
        }
        previous = addedRecord;
        if (!notify->Progress(int(++added * 100 / scale), data.m_strName1)) {
            result = kCancelled;
            break;
        }
    }
    if (onePass && result == kDone && (run.Error().set || run.File().Failed())) {
        TakeBackImport();
        ReportImportError(run.Error(), run.GetFileName());
        run.Finish(1);
        return kFailed;
    }
    if (result == kDone && run.File().Failed()) result = kFailed;
    run.Finish(1);
    return result;
}

} // namespace convart
