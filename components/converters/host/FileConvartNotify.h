// A host's side of a conversion run for programs without a wizard
// (marivane-cli, tests, benchmarks): hands the converter its target and
// passes progress to a callback whose false answer cancels. The object is
// owned by the host; its reference count only tells whether the converter
// balanced what it took.
#pragma once

#include "components/converters/MarivaneFileConvart.h"

#include <atomic>
#include <functional>
#include <string>

class CFileConvartNotify : public IMarivaneFileConvartNotify {
public:
    // percent as the converter reports it (it may exceed 100) and the text
    // (Shift-JIS); false cancels.
    using ProgressFn = std::function<bool(int percent, const std::string& text)>;

    CFileConvartNotify(CLocationFile* file, long record, ProgressFn progress = {});
    ~CFileConvartNotify() override = default;

    mvcom::HRESULT QueryInterface(const char* iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    int Progress(int percent, const std::string& text) override;
    void GetTarget(CLocationFile** file, long* record) override;

    // References taken and not yet released (0 when the converter balanced them).
    int Outstanding() const { return m_iRefs.load(); }
    long long ProgressCalls() const { return m_llCalls; }
    int TargetCalls() const { return m_iTargetCalls; }

private:
    CLocationFile* m_pFile;
    long m_lRecord;
    ProgressFn m_Progress;
    std::atomic<int> m_iRefs{0};
    long long m_llCalls = 0;
    int m_iTargetCalls = 0;
};
