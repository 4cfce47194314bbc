#include "components/converters/host/FileConvartNotify.h"

CFileConvartNotify::CFileConvartNotify(CLocationFile* file, long record, ProgressFn progress)
    : m_pFile(file), m_lRecord(record), m_Progress(std::move(progress))
{
}

mvcom::HRESULT CFileConvartNotify::QueryInterface(const char* iid, void** object)
{
    if (!object) return mvcom::kPointer;
    *object = nullptr;
    if (!mvcom::IsEqualId(iid, mvcom::IID_IUnknown) && !mvcom::IsEqualId(iid, IID_IMarivaneFileConvartNotify))
        return mvcom::kNoInterface;
    *object = static_cast<IMarivaneFileConvartNotify*>(this);
    AddRef();
    return mvcom::kOk;
}

uint32_t CFileConvartNotify::AddRef() { return uint32_t(++m_iRefs); }

uint32_t CFileConvartNotify::Release() { return uint32_t(--m_iRefs); }

int CFileConvartNotify::Progress(int percent, const std::string& text)
{
    ++m_llCalls;
    return m_Progress ? (m_Progress(percent, text) ? 1 : 0) : 1;
}

void CFileConvartNotify::GetTarget(CLocationFile** file, long* record)
{
    ++m_iTargetCalls;
    if (file) *file = m_pFile;
    if (record) *record = m_lRecord;
}
