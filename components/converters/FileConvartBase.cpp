/*
 * Carries the reference count and the calling protocol for the converters built on it. Import and
 * Export both go through Run, which gets the host's interfaces, asks for the target, calls the
 * DoImport or DoExport of the derived class and turns exceptions into a failure code. A converter
 * overrides the directions it can handle; the others end in the defaults here, which fail.
 */
#include "components/converters/FileConvartBase.h"

#include "components/converters/ConvartModule.h"
#include "components/converters/ConvartReport.h"
#include "components/converters/ConvartResources.h"
#include "components/converters/ImportBatch.h"
#include "sitefile/LocationFile.h"

#include <exception>

// Each converter holds a module lock for as long as it lives; the destructor gives it back.
CFileConvartBase::CFileConvartBase() { convart::ModuleLock(); }

CFileConvartBase::~CFileConvartBase() { convart::ModuleUnlock(); }

mvcom::HRESULT CFileConvartBase::QueryInterface(const char* iid, void** object)
{
    if (!object) return mvcom::kPointer;
    *object = nullptr;
    if (!mvcom::IsEqualId(iid, mvcom::IID_IUnknown) && !mvcom::IsEqualId(iid, IID_IMarivaneFileConvart))
        return mvcom::kNoInterface;
    *object = static_cast<IMarivaneFileConvart*>(this);
    AddRef();
    return mvcom::kOk;
}

uint32_t CFileConvartBase::AddRef() { return m_refs.fetch_add(1) + 1; }

// fetch_sub returns the count before the change, so just one caller gets 0 and deletes. The result
// is kept in a local because the object may be gone by the return.
uint32_t CFileConvartBase::Release()
{
    uint32_t left = m_refs.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

// Only asks whether the interface is there, so the reference it got is released at once.
int CFileConvartBase::IsSupportedNotify(mvcom::IUnknown* host)
{
    if (!host) return 0;
    void* notify = nullptr;
    if (!mvcom::Succeeded(host->QueryInterface(IID_IMarivaneFileConvartNotify, &notify)) || !notify) return 0;
    static_cast<IMarivaneFileConvartNotify*>(notify)->Release();
    return 1;
}

MarivaneInstance CFileConvartBase::GetModuleInstance() { return &convart::ThisModule(); }

MarivaneInstance CFileConvartBase::GetResourceInstance() { return &convart::ThisModule(); }

int CFileConvartBase::Export(mvcom::IUnknown* notify, std::string foreignFile)
{
    return Run(notify, foreignFile, &CFileConvartBase::DoExport);
}

int CFileConvartBase::Import(mvcom::IUnknown* notify, std::string foreignFile)
{
    return Run(notify, foreignFile, &CFileConvartBase::DoImport);
}

int CFileConvartBase::DoImport(IMarivaneFileConvartNotify*, CLocationFile*, long, const std::string&)
{
    return convart::kFailed;
}

int CFileConvartBase::DoExport(IMarivaneFileConvartNotify*, CLocationFile*, long, const std::string&)
{
    return convart::kFailed;
}

int CFileConvartBase::Run(mvcom::IUnknown* notify, const std::string& foreignFile, Body body)
{
    if (!notify) return convart::kFailed;
    void* p = nullptr;
    if (!mvcom::Succeeded(notify->QueryInterface(IID_IMarivaneFileConvartNotify, &p)) || !p)
        return convart::kFailed;
    auto* host = static_cast<IMarivaneFileConvartNotify*>(p);
    // A host may take the messages itself and choose the export mode.
    void* q = nullptr;
    // This interface and the next are optional: the pointer stays null when the host does not
    // offer it, and the run goes on.
    IMarivaneFileConvartHost* options = nullptr;
    if (mvcom::Succeeded(notify->QueryInterface(IID_IMarivaneFileConvartHost, &q)) && q)
        options = static_cast<IMarivaneFileConvartHost*>(q);
    void* o = nullptr;
    IMarivaneFileConvartOptions* choices = nullptr;
    if (mvcom::Succeeded(notify->QueryInterface(IID_IMarivaneFileConvartOptions, &o)) && o)
        choices = static_cast<IMarivaneFileConvartOptions*>(o);
    // Stands as the result when the host names no file or a negative record.
    int result = convart::kFailed;
    // The references are already held here, so a standard exception must not leave the function
    // before the releases below.
    try {
        CLocationFile* file = nullptr;
        long record = -1;
        host->GetTarget(&file, &record);
        if (file && record >= 0) {
            // Lives to the end of this block, so it is still in force when the message about
            // replacements is shown.
            convart::RunScope scope(options, file, choices);
            // An import appends entry after entry: gather them and write
            // them in one piece, whatever way the run ends.
            if (body == &CFileConvartBase::DoImport) {
                convart::ImportBatch batch(file);
                result = (this->*body)(host, file, record, foreignFile);
                // A conversion that went well still fails when the gathered entries could not be
                // written.
                if (!batch.End()) result = convart::kFailed;
            } else {
                result = (this->*body)(host, file, record, foreignFile);
            }
            // Shown only after a finished run; a failed or cancelled one stays silent about
            // replacements.
            if (result == convart::kDone && convart::ReplacedCount() > 0)
                convart::ShowMessage(convart::FormatModuleString(
                                         convart::IDS_REPLACED_UNKNOWN,
                                         {foreignFile, std::to_string(convart::ReplacedCount())}),
                                     false);
        }
    } catch (const std::exception&) {
        // The run object has already cleaned up on unwinding; the host only sees a failure.
        result = convart::kFailed;
    }
    // Balances the references QueryInterface took above.
    if (choices) choices->Release();
    if (options) options->Release();
    notify->Release();
    return result;
}
