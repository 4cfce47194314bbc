// What every converter class shares: reference counting, the interface
// table, and the calling protocol of Import and Export (take the notify
// interface, ask for the target once, convert, release the notify object).
#pragma once

#include "components/converters/MarivaneFileConvart.h"

#include <atomic>

class CFileConvartBase : public IMarivaneFileConvart {
public:
    mvcom::HRESULT QueryInterface(const char* iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    int IsSupportedNotify(mvcom::IUnknown* host) override;
    MarivaneInstance GetModuleInstance() override;
    MarivaneInstance GetResourceInstance() override;
    int Export(mvcom::IUnknown* notify, std::string foreignFile) override;
    int Import(mvcom::IUnknown* notify, std::string foreignFile) override;

protected:
    CFileConvartBase();
    ~CFileConvartBase() override;

    // Called with the host's target; the site file stays open for the whole call.
    virtual int DoImport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                         const std::string& foreignFile);
    virtual int DoExport(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                         const std::string& foreignFile);

private:
    using Body = int (CFileConvartBase::*)(IMarivaneFileConvartNotify*, CLocationFile*, long, const std::string&);
    int Run(mvcom::IUnknown* notify, const std::string& foreignFile, Body body);

    std::atomic<uint32_t> m_refs{1};
};
