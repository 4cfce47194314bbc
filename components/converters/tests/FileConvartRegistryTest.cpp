// The host registry with the real module, loaded from the plug-in folder the
// way the explorer and marivane-cli load it.
#include "components/converters/host/FileConvartRegistry.h"
#include "components/converters/tests/ConvartTestSupport.h"

#include <filesystem>
#include <sstream>

namespace {

// Reduces the converters to their program ids in the order received, so one vector comparison
// checks both which converters are offered and their order.
std::vector<std::string> ProgIds(const std::vector<CFileConvartRegistry::Converter>& converters)
{
    std::vector<std::string> ids;
    for (const auto& c : converters) ids.push_back(c.info->entry->progId);
    return ids;
}

} // namespace

class RegistryTest : public ConvartTest {
protected:
    const std::string plugins = MARVFCNV_PLUGIN_DIR;
};

// Eight classes are loaded, but seven are offered for import and six for export. Tarvo95 appears
// only in the import list, and the Text converter is in neither list although Find still returns
// it.
TEST_F(RegistryTest, OffersTheConvertersOfEachDirectionInTableOrder)
{
    std::ostringstream diagnostics;
    CFileConvartRegistry registry({plugins}, &diagnostics);
    ASSERT_EQ(registry.Classes().size(), 8u) << diagnostics.str();
    // An empty stream matters as much as the count: loading the real plug-in folder must not
    // produce a single diagnostic.
    EXPECT_EQ(diagnostics.str(), "");

    CFileConvartNotify host(&site, 0);
    auto imports = registry.Converters(convart::kCanImport, &host);
    EXPECT_EQ(ProgIds(imports), (std::vector<std::string>{"MarivaneFileConvart.Tarvo95.1",
                                                          "MarivaneFileConvart.CSV.1",
                                                          "MarivaneFileConvart.TheSky32V1.1",
                                                          "MarivaneFileConvart.StellaNav95.1",
                                                          "MarivaneFileConvart.Stellarium.1",
                                                          "MarivaneFileConvart.Json.1",
                                                          "MarivaneFileConvart.KStars.1"}));
    auto exports = registry.Converters(convart::kCanExport, &host);
    EXPECT_EQ(ProgIds(exports), (std::vector<std::string>{"MarivaneFileConvart.CSV.1",
                                                          "MarivaneFileConvart.TheSky32V1.1",
                                                          "MarivaneFileConvart.StellaNav95.1",
                                                          "MarivaneFileConvart.Stellarium.1",
                                                          "MarivaneFileConvart.Json.1",
                                                          "MarivaneFileConvart.KStars.1"}));
    ASSERT_FALSE(exports.empty());
    EXPECT_EQ(exports[0].name, "CSV 形式(テキスト)");
    EXPECT_EQ(exports[0].filter, "CSV 形式 観測地情報ファイル (*.csv) |*.csv||");
    // The path is looked up from the instance that the converter object reports, which ties the
    // object to the module file it was loaded from.
    EXPECT_EQ(registry.ModulePath(exports[0].object->GetModuleInstance()), plugins + "/marvfcnv.so");
    // Both lists still hold their converters here, so the count has to be zero while those objects
    // are alive and not just after their release.
    EXPECT_EQ(host.Outstanding(), 0);

    EXPECT_TRUE(registry.Converters(convart::kCanImport, nullptr).empty()) << "no host, no converter";
    ASSERT_NE(registry.Find("MarivaneFileConvart.Text"), nullptr);
    // An id without its version number must lead to the same class entry as the full id; the
    // pointers are compared, not the contents.
    EXPECT_EQ(registry.Find("MarivaneFileConvart.Text"), registry.Find("MarivaneFileConvart.Text.1"));
}

TEST_F(RegistryTest, SkipsModulesThatAreNotConverterModules)
{
    const std::string other = Path("other");
    std::filesystem::create_directories(other);
    // The name ends in .so but the content cannot be loaded, so a diagnostic must name it. The
    // text file written below must not be mentioned at all.
    WriteBytes(other + "/broken.so", "not a shared object");
    std::filesystem::copy_file(std::string(TEST_MODULE_DIR) + "/convart_test_plain.so", other + "/plain.so");
    std::filesystem::copy_file(std::string(TEST_MODULE_DIR) + "/convart_test_other.so", other + "/other.so");
    WriteBytes(other + "/notes.txt", "ignored");

    std::ostringstream diagnostics;
    // The plug-in folder is listed twice, so the second pass meets classes that are already known:
    // the count stays at eight and the diagnostics say "already provided". The last folder is
    // never created, and the registry must still be built with the classes of the others.
    CFileConvartRegistry registry({other, plugins, plugins, Path("missing")}, &diagnostics);
    EXPECT_EQ(registry.Classes().size(), 8u) << "the second copy adds nothing";
    const std::string said = diagnostics.str();
    EXPECT_NE(said.find("broken.so"), std::string::npos) << said;
    EXPECT_NE(said.find("plain.so: it lists no classes"), std::string::npos) << said;
    EXPECT_NE(said.find("other.so: it offers no converter"), std::string::npos) << said;
    EXPECT_NE(said.find("already provided"), std::string::npos) << said;
    EXPECT_EQ(said.find("notes.txt"), std::string::npos) << said;
}

TEST_F(RegistryTest, LoadedConvertersShareTheHostsSiteFileAndPrompt)
{
    CFileConvartRegistry registry({plugins});
    int folder = Add(0, Folder("A", "B"));
    Add(folder, Site("Tokyo"));

    auto text = registry.Create(*registry.Find("MarivaneFileConvart.Text"));
    ASSERT_TRUE(text);
    ASSERT_EQ(Export(text.Get(), Path("out.txt"), folder), convart::kDone);
    int target = NewFolder();
    ASSERT_EQ(Import(text.Get(), Path("out.txt"), target), convart::kDone);
    // The export writes the chosen folder itself and not just its contents, so the target gains
    // two entries: the folder, then Tokyo inside it.
    ASSERT_EQ(Tree(target).size(), 2u);
    EXPECT_EQ(Tree(target)[1].name1, "Tokyo");

    auto sky = registry.Create(*registry.Find("MarivaneFileConvart.TheSky32V1"));
    EXPECT_EQ(Export(sky.Get(), Path("JAPAN.loc"), folder), convart::kFailed);
    // Exactly one message also shows that the Text export and import before it raised none, since
    // the list is not cleared in between.
    ASSERT_EQ(prompt.messages.size(), 1u) << "the module's message reaches the host's prompt";
    EXPECT_NE(prompt.messages[0].text.find("JAPAN.loc"), std::string::npos);
    // Checked after a failed export, when a leftover temporary file would be most likely.
    EXPECT_TRUE(ObsTempFiles().empty());
}
