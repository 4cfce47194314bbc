#include "components/converters/ConvartEntry.h"

#include "components/converters/ConvartFields.h"
#include "sitefile/LocationFile.h"

#include <algorithm>
#include <cstring>

namespace convart {

void ResetEntry(CLocationData& data, int kind)
{
    data.m_iKind = kind;
    data.m_strName1.clear();
    data.m_strName2.clear();
    data.m_Position.Set(0.0, 0.0, 0);
    data.m_iTimeDifferencePlus = 1;
    data.m_iTimeDifferenceH = 0;
    data.m_iTimeDifferenceM = 0;
    data.m_iDstCode = 0;
    data.m_strUrl.clear();
    data.m_Notes.assign(size_t(std::max(CLocationFile::GetNoteSize(), 0)), 0);
}

void SetName(std::string& name, std::string_view text)
{
    name.assign(CutText(text, size_t(std::max(CLocationFile::GetLabelLength(), 0))));
}

bool HasLineBreak(std::string_view text)
{
    return std::memchr(text.data(), '\n', text.size()) || std::memchr(text.data(), '\r', text.size());
}

} // namespace convart
