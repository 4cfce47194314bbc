// Fuzzes the transfer block that other programs put on the clipboard or into
// a drag: the codec the explorer and the clipboard reader share, and the
// reader's questions about a block (how many sites, its drag image).
#include "components/manager/MarivaneClipboard.h"
#include "explorer/core/TransferBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    transfer::Block block;
    if (transfer::Decode(bytes, block)) {
        // What decodes encodes back to a block that decodes the same.
        transfer::Block again;
        const std::string encoded = transfer::Encode(block);
        if (!encoded.empty()) {
            if (!transfer::Decode(encoded, again)) std::abort();
            if (again.path != block.path || again.entries.size() != block.entries.size() ||
                again.image != block.image || again.flags != block.flags)
                std::abort();
        }
    }
    static MarivaneClipboard reader;
    static const bool created = !reader.Create().empty();
    (void)created;
    reader.IsPlural(bytes);
    std::string image;
    long hotX = 0, hotY = 0;
    long count = 0;
    reader.GetDragImageList(bytes, image, hotX, hotY, count);
    // A clipboard block (never a drag's: no file is deleted) read through; a
    // named file is opened only inside the private temporary folder.
    if (reader.Open(true, bytes)) {
        for (int i = 0; i < 64 && reader.ReadData(); ++i) {
            std::string name;
            reader.GetObsName1(name);
        }
        reader.Close();
    }
    return 0;
}
