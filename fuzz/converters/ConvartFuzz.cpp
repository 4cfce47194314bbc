#include "fuzz/converters/ConvartFuzz.h"

#include "components/converters/host/FileConvartNotify.h"
#include "platform/Prompt.h"
#include "platform/TempFolder.h"
#include "sitefile/LocationFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

struct Fixture {
    platform::ScriptedPrompt prompt; // messages are expected; nothing is asked
    platform::ScopedPrompt usePrompt{prompt};
    CLocationFile site;
    std::string sitePath;
    int runs = 0;

    Fixture()
    {
        CLocationFileInfo info;
        CLocationFile::InitializeConstData(&info);
        Reopen();
    }
    ~Fixture()
    {
        site.Close(0, 0);
        std::remove(sitePath.c_str()); // Open gave the full path in the temporary folder
    }
    // Mode 4 empties the file: the site file is the same small tree each time.
    void Reopen()
    {
        site.Close(0, 0);
        std::string name = "FuzzSites" + std::to_string(::getpid()) + ".obs";
        if (!(site.Open(name, CLocationFile::typeStandard, CLocationFile::modeTempByName) &
              CLocationFile::resultOpen))
            std::abort();
        sitePath = name;
        CLocationData folder(CLocationFile::GetNoteSize());
        folder.m_iKind = 1;
        folder.m_strName1 = "F";
        int record = -1;
        site.AddRecord(0, &record, &folder, CLocationFile::posLastChild);
        CLocationData s(CLocationFile::GetNoteSize());
        s.m_strName1 = "S";
        site.AddRecord(record, &record, &s, CLocationFile::posLastChild);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

} // namespace

int ConvartFuzzOne(mvcom::ComPtr<IMarivaneFileConvart> (*make)(), const char* extension, const uint8_t* data,
                   size_t size)
{
    Fixture& f = fixture();
    // Every input starts from the same fresh site file, so a finding
    // reproduces from its one input.
    if (f.runs++ > 0) f.Reopen();
    const std::string foreign = platform::TempFolder() + "/fuzz-input" + std::to_string(::getpid()) + extension;
    {
        std::ofstream out(foreign, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto converter = make();
    long long calls = 0;
    CFileConvartNotify notify(&f.site, 0, [&](int, const std::string&) { return ++calls < 5000; });
    converter->Import(&notify, foreign);
    converter->Export(&notify, foreign);
    f.prompt.messages.clear();
    if (notify.Outstanding() != 0) std::abort();
    std::remove(foreign.c_str());
    return 0;
}
