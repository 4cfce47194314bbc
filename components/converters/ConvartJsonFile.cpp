/*
 * Moves a site tree between a site file and a JSON document. An import reads the whole text in one
 * call, turns it into a list of entries and only then adds them below the target record. An export
 * streams the subtree through a writer into the run's working copy, which takes the foreign file's
 * place when Finish is told of success. Both end as done, cancelled or failed, and a Progress
 * result of 0 is what cancels.
 */
#include "components/converters/ConvartJsonFile.h"

#include "components/converters/ConvartModule.h"
#include "components/converters/ConvartReport.h"
#include "components/converters/ConvartResources.h"
#include "components/converters/MarivaneFileConvart.h"
#include "components/converters/json/SiteJson.h"
#include "components/converters/json/SiteJsonStrings.h"
#include "sitefile/LocationFile.h"

#include <algorithm>

#include <unistd.h>

int CConvartJsonFile::ImportInto(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record)
{
    using namespace convart;
    // The text goes into memory mapped in whole for the reader (a string
    // would be faulted in a page at a time), read there in one call.
    sitejson::JsonInput input;
    const size_t size = size_t(std::max<int64_t>(GetSize(), 0));
    char* data = input.Make(size);
    // With size 0 the read is skipped, so an empty file is left for ReadSiteTree to judge. A short
    // read is a failure.
    if (!data || (size && File().Raw().ReadAt(data, size, 0) != ssize_t(size))) {
        Finish(1);
        return kFailed;
    }
    Finish(1);
    auto refuse = [&](const std::string& why) {
        ShowMessage(FormatModuleString(IDS_JSON_REFUSED, {GetFileName(), why}));
        return kFailed;
    };
    sitejson::EntryList entries;
    long long replaced = 0;
    std::string error;
    switch (sitejson::ReadSiteTree(input, sitejson::RuleCount(), ReplaceUnknown(), entries, replaced, error)) {
    case sitejson::ReadFault::None: break;
    case sitejson::ReadFault::NotJson: return refuse(sitejson::Reason(sitejson::IDS_NOT_VALID_JSON, {error}));
    case sitejson::ReadFault::NoRoot: return refuse(sitejson::Reason(sitejson::IDS_EXPECTED_ROOT));
    case sitejson::ReadFault::Entry: return refuse(error);
    }
    input.Clear(); // the text is not needed while the entries are added
    // Counted only once the text has been accepted, so a refused file adds nothing to the count.
    for (long long i = 0; i < replaced; ++i) CountReplaced();

    const long long total = static_cast<long long>(entries.size());
    long long done = 0;
    bool cancelled = false;
    const bool ok = sitejson::addEntries(
        *file, int(record), entries, error,
        [&](const CLocationData& entry) {
            // done is raised before the division, so of 3 entries the first reports 33 and the
            // last 100.
            return notify->Progress(int(++done * 100 / total), entry.m_strName1) != 0;
        },
        &cancelled);
    if (ok) return kDone;
    return cancelled ? kCancelled : kFailed;
}

int CConvartJsonFile::ExportFrom(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record)
{
    using namespace convart;
    const long long total = file->GetRecordCount(int(record), 1);
    CBufferedFile& out = File();
    // The working copy may start with the old document, so it is emptied first. total divides the
    // progress below and must not be 0.
    if (total <= 0 || ::ftruncate(out.Raw().Descriptor(), 0) != 0) {
        Finish(0);
        return kFailed;
    }
    out.Seek(0);
    sitejson::JsonWriter w(false);
    w.sink = [&out](std::string_view piece) { return out.Write(piece); };
    w.Open('{');
    w.Key("root");
    long long done = 0;
    bool cancelled = false;
    std::string error;
    const bool ok = sitejson::treeToJson(
        *file, int(record), w, error,
        [&](const CLocationData& entry) {
            return notify->Progress(int(++done * 100 / total), entry.m_strName1) != 0;
        },
        &cancelled);
    int result = ok ? kDone : cancelled ? kCancelled : kFailed;
    if (result == kDone) {
        w.Close('}');
        w.out += '\n';
        // Drain hands what is left in w.out to the sink, so it has to come before the flush of the
        // file.
        if (!w.Drain() || !out.Flush()) result = kFailed;
    } else if (w.Failed()) {
        // A failed write outranks a cancel.
        result = kFailed;
    }
    if (!Finish(result == kDone) && result == kDone) result = kFailed;
    return result;
}
