/*
 * Plays the host in a conversion: one object answers for the notify, host and options interfaces,
 * and all of them share one reference count. A converter asks for its target, reports progress and
 * sends messages here, and the counters and kept messages let the host inspect the run afterwards.
 */
#include "components/converters/host/FileConvartNotify.h"

#include "platform/Prompt.h"

CFileConvartNotify::CFileConvartNotify(CLocationFile* file, long record, ProgressFn progress)
    : m_pFile(file), m_lRecord(record), m_Progress(std::move(progress))
{
}

mvcom::HRESULT CFileConvartNotify::QueryInterface(const char* iid, void** object)
{
    if (!object) return mvcom::kPointer;
    *object = nullptr;
    // The casts matter because a void pointer loses its type: the caller must get the address of
    // exactly the interface it asked for. The members forward their queries here, so IUnknown
    // gives the same pointer from each interface.
    if (mvcom::IsEqualId(iid, mvcom::IID_IUnknown) || mvcom::IsEqualId(iid, IID_IMarivaneFileConvartNotify))
        *object = static_cast<IMarivaneFileConvartNotify*>(this);
    else if (mvcom::IsEqualId(iid, IID_IMarivaneFileConvartHost))
        *object = static_cast<IMarivaneFileConvartHost*>(&m_Host);
    else if (mvcom::IsEqualId(iid, IID_IMarivaneFileConvartOptions))
        *object = static_cast<IMarivaneFileConvartOptions*>(&m_Options);
    else
        return mvcom::kNoInterface;
    AddRef();
    return mvcom::kOk;
}

uint32_t CFileConvartNotify::AddRef() { return uint32_t(++m_iRefs); }

uint32_t CFileConvartNotify::Release() { return uint32_t(--m_iRefs); }

int CFileConvartNotify::Progress(int percent, const std::string& text)
{
    ++m_llCalls;
    // Without a callback the answer is 1, so the run is never cancelled.
    return m_Progress ? (m_Progress(percent, text) ? 1 : 0) : 1;
}

void CFileConvartNotify::GetTarget(CLocationFile** file, long* record)
{
    ++m_iTargetCalls;
    if (file) *file = m_pFile;
    if (record) *record = m_lRecord;
}

void CFileConvartNotify::Message(const std::string& text, int error)
{
    // Stored before the handler runs, so a handler that reads Messages() already finds this text.
    m_Messages.push_back(text);
    if (m_Message) m_Message(text, error != 0);
    else
        platform::MessageBox(text, error ? platform::Icon::Exclamation : platform::Icon::Information,
                             platform::Buttons::Ok);
}
