// The Sky's binary site list: a 23-byte header with a 16-bit record count,
// then records of a name and a 48-byte block, each after the first tagged.
#pragma once

#include "components/converters/ConvartFile.h"
#include "components/converters/ConvartReport.h"
#include "components/converters/ExportTreeWalk.h"

#include <cstdint>
#include <string>

class CLocationData;

class CConvartTheSkyFile : public CConvartFile, public CExportWriter {
public:
    static constexpr int kHeaderLength = 23;
    static constexpr int kBlockLength = 48;
    static constexpr int kCountOffset = 2;
    static constexpr uint16_t kRecordTag = 0x8001;
    static constexpr unsigned kMaxCount = 0xFFFF;

    // Reads the count from the header and positions the file after it.
    bool ReadCount();
    // Positions the file at its end, where an export appends.
    bool StartAppending();
    unsigned GetCount() const { return m_uiCount; }

    // False at the end of the records (a short read ends them) and at a
    // record whose values are out of range (Error() tells which).
    bool ReadRecord(CLocationData& data);
    bool Restart() { return ReadCount(); }
    const convart::ImportError& Error() const { return m_Error; }

    // Sites only; folders are counted by the walk but not written.
    bool WriteEntry(const CLocationData& data, int level) override;
    bool WriteEnd() override { return true; }
    // Puts the count into the header.
    bool WriteCount();
    bool IsFull() const { return m_bFull; }

    static void EncodeBlock(const CLocationData& data, unsigned char block[kBlockLength]);
    static void DecodeBlock(const unsigned char block[kBlockLength], CLocationData& data);

protected:
    bool CheckHeader(CBufferedFile& file) override;
    bool WriteHeader(CBufferedFile& file) override;

private:
    static unsigned CheckBlock(const unsigned char block[kBlockLength]);
    static std::string DescribeBlock(const unsigned char block[kBlockLength], unsigned field);

    convart::ImportError m_Error;
    long long m_llRecord = 0;
    bool m_bFirst = true;
    unsigned m_uiCount = 0;
    bool m_bFull = false;
    std::string m_strName;
};
