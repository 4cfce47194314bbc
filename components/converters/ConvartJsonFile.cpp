#include "components/converters/ConvartJsonFile.h"

#include "components/converters/ConvartModule.h"
#include "components/converters/ConvartReport.h"
#include "components/converters/ConvartResources.h"
#include "components/converters/MarivaneFileConvart.h"
#include "components/converters/json/SiteJson.h"
#include "components/converters/json/SiteJsonStrings.h"
#include "sitefile/LocationFile.h"

#include <unistd.h>

int CConvartJsonFile::ImportInto(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record)
{
    using namespace convart;
    std::string text;
    if (!ReadWhole(text)) {
        Finish(1);
        return kFailed;
    }
    Finish(1);
    auto refuse = [&](const std::string& why) {
        ShowMessage(FormatModuleString(IDS_JSON_REFUSED, {GetFileName(), why}));
        return kFailed;
    };
    sitejson::Document doc;
    std::string error;
    if (!doc.Parse(std::move(text), error)) return refuse(sitejson::Reason(sitejson::IDS_NOT_VALID_JSON, {error}));
    text = std::string();
    const int rootNode = doc.Member(doc.Root(), "root");
    if (rootNode < 0 || doc.At(rootNode).kind != sitejson::Node::Object)
        return refuse(sitejson::Reason(sitejson::IDS_EXPECTED_ROOT));
    sitejson::JsonReader reader(doc, sitejson::RuleCount());
    reader.replaceUnknown = ReplaceUnknown();
    if (!reader.ReadTree(rootNode)) return refuse(reader.error);
    for (long long i = 0; i < reader.replaced; ++i) CountReplaced();

    const long long total = static_cast<long long>(reader.entries.size());
    long long done = 0;
    bool cancelled = false;
    const bool ok = sitejson::addEntries(
        *file, int(record), reader.entries, error,
        [&](const CLocationData& entry) {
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
        if (!w.Drain() || !out.Flush()) result = kFailed;
    } else if (w.Failed()) {
        result = kFailed;
    }
    if (!Finish(result == kDone) && result == kDone) result = kFailed;
    return result;
}
