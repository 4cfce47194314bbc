// Tarvo for Windows 95's site list: 80-byte records, the first a signature.
#pragma once

#include "components/converters/ConvartFile.h"
#include "components/converters/ConvartReport.h"

class CLocationData;

class CConvartTarvo95File : public CConvartFile {
public:
    static constexpr int kRecordLength = 80;
    static constexpr const char* kSignature = "ThisFileisTARVOforWindows95LocationFile Copyright(C)QuorvelDashlen";
    static constexpr size_t kSignatureLength = 66;

    // Reads the next record that holds a site; false at the end of the file
    // and at a record whose values are out of range (Error() tells which).
    bool ReadRecord(CLocationData& data);
    bool Restart()
    {
        File().Seek(0);
        m_llRecord = 0;
        return true;
    }
    const convart::ImportError& Error() const { return m_Error; }
    static void DecodeRecord(const unsigned char record[kRecordLength], CLocationData& data);

protected:
    bool CheckHeader(CBufferedFile& file) override;

private:
    // 0 when every numeric field reads, else the string id of the first that does not.
    static unsigned CheckRecord(const unsigned char record[kRecordLength]);

    convart::ImportError m_Error;
    long long m_llRecord = 0; // records read so far, the header not counted
};
