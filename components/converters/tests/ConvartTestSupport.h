// A fixture for conversion tests: the site file identity, a scripted prompt,
// a fresh folder and an open site file, and helpers to build and read trees.
#pragma once

#include "components/converters/ComPtr.h"
#include "components/converters/MarivaneFileConvart.h"
#include "components/converters/host/FileConvartNotify.h"
#include "platform/Prompt.h"
#include "sitefile/LocationFile.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// One entry of a subtree as a test compares it.
struct TreeEntry {
    int depth = 0;
    int kind = 0;
    std::string name1, name2;
    int e = 1, lonD = 0, lonM = 0, lonS = 0, n = 1, latD = 0, latM = 0, latS = 0, height = 0;
    int plus = 1, hours = 0, minutes = 0, dst = 0;
    std::string url;
    std::vector<unsigned char> notes;
    bool operator==(const TreeEntry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TreeEntry& e);

class ConvartTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    static std::string ReadBytes(const std::string& path);
    static void WriteBytes(const std::string& path, const std::string& bytes);
    static bool Exists(const std::string& path);
    // Files whose names start with "OBS" that appeared in the private
    // temporary folder since the test started.
    std::vector<std::string> ObsTempFiles();

    // name is UTF-8 (stored as Shift-JIS).
    static CLocationData Site(const std::string& name, double longitude = 139.745, double latitude = 35.654,
                              int height = 40);
    static CLocationData Folder(const std::string& name, const std::string& name2 = {});
    int Add(int target, const CLocationData& data, int position = CLocationFile::posLastChild);
    // The entries below record (not the record itself), depth first; depth 0 = its children.
    std::vector<TreeEntry> Tree(int record);
    static TreeEntry ToEntry(const CLocationData& d, int depth);

    // Runs a converter against the site file; progress may cancel.
    int Import(IMarivaneFileConvart* c, const std::string& path, int record = 0,
               CFileConvartNotify::ProgressFn progress = {});
    int Export(IMarivaneFileConvart* c, const std::string& path, int record = 0,
               CFileConvartNotify::ProgressFn progress = {});
    // A new empty folder under the root to import into.
    int NewFolder(const std::string& name = "import");

    std::string dir;
    platform::ScriptedPrompt prompt;
    std::unique_ptr<platform::ScopedPrompt> usePrompt;
    CLocationFile site;
    std::vector<std::pair<int, std::string>> progress; // every Progress call of the last run
    int exportMode = convart::kExportAppend;            // what Export asks the converter for
    bool replaceUnknown = false;                        // what Import asks the converter for
    std::vector<std::string> hostMessages;              // the messages the host received in the last run
    std::vector<std::string> obsAtStart;
};

// Makes a converter object owned by the returned pointer.
template <class T>
mvcom::ComPtr<IMarivaneFileConvart> Make()
{
    return mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new T);
}
