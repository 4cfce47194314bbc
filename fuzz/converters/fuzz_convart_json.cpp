/*
 * Runs the JSON converter on arbitrary bytes: each input goes to ConvartFuzzOne, which saves it as
 * a .json file and has a new converter import it and export onto it.
 */
#include "components/converters/FileConvartJson.h"
#include "fuzz/converters/ConvartFuzz.h"

#include <string>
#include <vector>

static mvcom::ComPtr<IMarivaneFileConvart> Make()
{
    return mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new CFileConvartJson);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ConvartFuzzOne(&Make, ".json", data, size);
}

extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    // One folder with one site, so that mutations start from text that has nested objects, numbers
    // and booleans.
    seeds->push_back(
        "{\"root\":{\"kind\":\"folder\",\"name1\":\"r\",\"name2\":\"\",\"url\":\"\",\"children\":[{\"kind\":\"site\","
        "\"name1\":\"Mitaka\",\"name2\":\"\",\"longitude\":{\"east\":true,\"d\":139,\"m\":32,\"s\":17},\"latitude\":{"
        "\"north\":true,\"d\":35,\"m\":40,\"s\":23},\"elevation\":58,\"timeDifference\":{\"plus\":true,\"h\":9,\"m\":0},"
        "\"dstCode\":0,\"url\":\"\",\"notes\":\"0000000000000000000000000000000000000000\"}]}}\n");
}
