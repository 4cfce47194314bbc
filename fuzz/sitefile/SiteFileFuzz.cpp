// Opens arbitrary bytes as a site file and walks and edits it: every path
// must end in a clean result, never a crash, a hang or a read outside the file.
#include "explorer/resources/StringTable.h"
#include "platform/Prompt.h"
#include "platform/SharedFile.h"
#include "platform/TempFolder.h"
#include "sitefile/LocationFile.h"
#include "sitefile/RecordLayout.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {


const std::string& fuzzPath()
{
    static const std::string path = [] {
        static platform::SilentPrompt prompt;
        platform::SetPrompt(&prompt);
        InstallProgramIdentity();
        return platform::TempFolder() + "/fuzz-" + std::to_string(getpid()) + ".obs";
    }();
    return path;
}

void walk(CLocationFile& file)
{
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    const int slots = file.GetRecordCount(0, 0);
    file.GetRecordCount(0, 1);
    for (int r = 0; r < slots && r < 64; ++r) file.ReadRecord(r, &p, &d);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    std::string name = path;
    CLocationFile file;
    if (file.Open(name, 0, CLocationFile::modeEdit) & CLocationFile::resultOpen) {
        // A file that checks clean stays clean whatever is done to it; one
        // that does not is never written.
        const bool cleanBefore = file.CheckFile().ok;
        walk(file);
        CLocationData site(CLocationFile::GetNoteSize());
        site.m_strName1 = "fuzz";
        site.m_strUrl = std::string(200, 'u');
        int added = -1, copy = -1;
        file.AddRecord(0, &added, &site, 2);
        const int slots = file.GetRecordCount(0, 0);
        for (int r = 1; r < slots && r < 8; ++r) {
            file.CopyRecord(r, 0, 2, &file, &copy);
            file.CopyRecord(0, r, 1, &file, &copy);
            file.UpdateRecord(r, &site);
            file.MoveRecord(r, 0, 1, &file, &copy);
            file.DeleteRecord(r);
        }
        // A write that fails somewhere inside an addition.
        if (size > 0) platform::FailWriteForTesting(1 + data[0] % 16, data[0] & 1 ? 5 /* EIO */ : 0);
        file.AddRecord(0, &added, &site, data[0] % 3);
        platform::FailWriteForTesting(0, 0);
        walk(file);
        const CLocationFileCheck after = file.CheckFile();
        if (cleanBefore && !after.ok) {
            std::fprintf(stderr, "a clean file was damaged: %s\n", after.fault.c_str());
            std::abort();
        }
        if (!cleanBefore && file.IsModify()) {
            std::fprintf(stderr, "a damaged file was written\n");
            std::abort();
        }
    }
    file.Close(0, 0);
    std::remove(path.c_str());
    return 0;
}

extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    const std::string& path = fuzzPath();
    std::remove(path.c_str());
    std::string name = path;
    CLocationFile file;
    file.Open(name, 0, CLocationFile::modeEdit);
    CLocationData folder(CLocationFile::GetNoteSize()), site(CLocationFile::GetNoteSize());
    folder.m_iKind = 1;
    folder.m_strName1 = "folder";
    site.m_strName1 = "site";
    site.m_strUrl = std::string(300, 'x');
    int f = -1, s = -1;
    file.AddRecord(0, &f, &folder, 2);
    file.AddRecord(f, &s, &site, 2);
    file.AddRecord(f, &s, &site, 2);
    file.AddRecord(0, &s, &site, 2);
    file.DeleteRecord(s);
    file.Close(1, 0);
    FILE* in = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (in) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
        std::fclose(in);
    }
    seeds->push_back(bytes);
    std::remove(path.c_str());

    // The same file damaged the ways that once hung or grew files: a sibling
    // chain that turns back, a header that claims far more records than the
    // file holds, and a URL chain that leads to itself.
    const size_t H = size_t(CLocationFile::GetHeaderLength()), R = size_t(CLocationFile::GetRecordSize());
    auto poked = [&](size_t offset, int32_t value) {
        std::string b = bytes;
        if (offset + 4 <= b.size()) sitefile::PutI32(reinterpret_cast<unsigned char*>(b.data()) + offset, value);
        return b;
    };
    // Records: 1 folder > 2 site (URL 3, 4), 5 site (URL 6, 7).
    if (bytes.size() >= H + 8 * R) {
        seeds->push_back(poked(H + 5 * R + sitefile::kNextAt, 2));
        seeds->push_back(poked(sitefile::kSlotCountAt, 1600000000));
        seeds->push_back(poked(H + 3 * R + sitefile::kUrlAt, 3));
    }
}
