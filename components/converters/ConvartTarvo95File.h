// Tarvo for Windows 95's site list: 80-byte records, the first a signature.
#pragma once

#include "components/converters/ConvartFile.h"

class CLocationData;

class CConvartTarvo95File : public CConvartFile {
public:
    static constexpr int kRecordLength = 80;
    static constexpr const char* kSignature = "ThisFileisTARVOforWindows95LocationFile Copyright(C)QuorvelDashlen";
    static constexpr size_t kSignatureLength = 66;

    // Reads the next record that holds a site; false at the end of the file.
    bool ReadRecord(CLocationData& data);
    static void DecodeRecord(const unsigned char record[kRecordLength], CLocationData& data);

protected:
    bool CheckHeader(CBufferedFile& file) override;
};
