/*
 * Runs fuzz input through CFileConvartTarvo95 as a .dat file, with a binary seed built around the
 * reader's own signature constant.
 */
#include "components/converters/ConvartTarvo95File.h"
#include "components/converters/FileConvartTarvo95.h"
#include "fuzz/converters/ConvartFuzz.h"

#include <string>
#include <vector>

static mvcom::ComPtr<IMarivaneFileConvart> Make()
{
    return mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new CFileConvartTarvo95);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ConvartFuzzOne(&Make, ".dat", data, size);
}

extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    std::string header = std::string(CConvartTarvo95File::kSignature) + std::string(14, '\0');
    // Each replace swaps exactly as many bytes as its text has, so the record stays 80 bytes and
    // the gaps stay zero.
    std::string record(80, '\0');
    record.replace(0, 5, "Tokyo");
    record.replace(50, 3, "139");
    record.replace(54, 2, "44");
    record.replace(61, 2, "35");
    record.replace(67, 4, "-3.5");
    record.replace(74, 2, "40");
    seeds->push_back(header + record + record);
}
