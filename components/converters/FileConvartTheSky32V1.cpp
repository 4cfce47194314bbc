#include "components/converters/FileConvartTheSky32V1.h"

#include "components/converters/ConvartModule.h"
#include "components/converters/ConvartTheSkyFile.h"
#include "platform/Paths.h"
#include "components/converters/SiteListImport.h"
#include "components/converters/ConvartReport.h"
#include "sitefile/LocationFile.h"

#include <strings.h>

namespace {

// The Japanese edition of The Sky sorts its list so that only prefecture
// names or the Antarctic may start it, and keeps a file of this name itself.
bool IsReservedName(const std::string& foreignFile)
{
    std::string folder, name;
    platform::SplitPath(foreignFile, folder, name);
    if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    return ::strcasecmp(name.c_str(), "Japan") == 0;
}

void ShowMessage(unsigned id) { convart::ShowMessage(convart::LoadModuleString(id)); }

} // namespace

int CFileConvartTheSky32V1::DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                                     const std::string& foreignFile)
{
    CConvartTheSkyFile run;
    if (!run.Open(foreignFile, 1) || !run.ReadCount()) return convart::kFailed;
    // A count of 0 with records after it gives no progress scale; count it as 1.
    const long long count = run.GetCount() ? run.GetCount() : 1;
    return convart::ImportSiteList(run, notify, file, record, count);
}

int CFileConvartTheSky32V1::DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                                     const std::string& foreignFile)
{
    if (!foreignFile.empty() && IsReservedName(foreignFile)) {
        ShowMessage(convart::IDS_THESKY_JAPAN);
        return convart::kFailed;
    }
    CConvartTheSkyFile run;
    if (!run.Open(foreignFile, 0)) return convart::kFailed;
    int result = convart::kFailed;
    if (run.ReadCount() && run.StartAppending()) result = CExportTreeWalk::Run(file, int(record), notify, run);
    if (!run.WriteCount() && result == convart::kDone) result = convart::kFailed;
    if (!run.Finish(result == convart::kDone) && result == convart::kDone) result = convart::kFailed;
    if (run.IsFull()) ShowMessage(convart::IDS_THESKY_TOO_MANY);
    return result;
}
