#include "components/converters/ExportTreeWalk.h"

#include "components/converters/MarivaneFileConvart.h"
#include "sitefile/LocationFile.h"

#include <vector>

int CExportTreeWalk::Run(CLocationFile* file, int start, IMarivaneFileConvartNotify* notify, CExportWriter& writer)
{
    const long long total = file->GetRecordCount(start, 1);
    if (total <= 0) return convart::kFailed;
    // Links of a damaged file can form a cycle; no walk visits more entries than the file has.
    long long budget = file->GetRecordCount(0, 0);
    long long done = 0;
    CLocationData data(CLocationFile::GetNoteSize());
    CLocationDataPtr ptr;
    // The root folder of a site file stands for the file itself: its entries
    // are written at the top, so that importing them into a root gives the
    // same tree back instead of one more folder level.
    const bool root = start == 0;
    const int shift = root ? 1 : 0;

    auto visit = [&](int record, int level) -> int {
        if (--budget < 0) return convart::kFailed;
        const int read = writer.UsesStoredValues() ? file->ReadStoredData(record, &data, &ptr)
                                                   : file->ReadRecord(record, &ptr, &data);
        if (!read) return convart::kFailed;
        if (!(root && record == start) && !writer.WriteEntry(data, level - shift)) return convart::kFailed;
        ++done;
        if (!notify->Progress(int(done * 100 / total), data.m_strName1)) return convart::kCancelled;
        return convart::kDone;
    };
    // A folder without children gets an end line of its own, so that the
    // entries after it are not read back into it.
    auto afterEntry = [&](std::vector<int>& chain) -> bool {
        if (ptr.m_iChild != -1) {
            chain.push_back(ptr.m_iChild);
            return true;
        }
        return !data.IsFolder() || (root && ptr.m_iRecord == start) || writer.WriteEnd();
    };

    std::vector<int> chain; // per depth: the next sibling still to visit, -1 at a chain's end
    if (int r = visit(start, 0)) return r;
    if (!afterEntry(chain)) return convart::kFailed;
    while (!chain.empty()) {
        int record = chain.back();
        if (record == -1) {
            chain.pop_back();
            if (!(root && chain.empty()) && !writer.WriteEnd()) return convart::kFailed;
            continue;
        }
        if (int r = visit(record, int(chain.size()))) return r;
        chain.back() = ptr.m_iNext;
        if (!afterEntry(chain)) return convart::kFailed;
    }
    if (root) return convart::kDone;
    return writer.WriteEnd() ? convart::kDone : convart::kFailed;
}
