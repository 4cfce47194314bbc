// Imports gather their entries in one batch of the site file. What a batch
// writes must be the very bytes the step-by-step additions write, and an
// import that finds a fault half-way must leave the site file as it was.
#include "components/converters/FileConvartCSV.h"
#include "components/converters/FileConvartJson.h"
#include "components/converters/FileConvartKStars.h"
#include "components/converters/FileConvartStellaNav95.h"
#include "components/converters/FileConvartStellarium.h"
#include "components/converters/FileConvartText.h"
#include "components/converters/FileConvartTheSky32V1.h"
#include "components/converters/tests/ConvartTestSupport.h"

#include <functional>

namespace {

// The file name is given per format because the tests build all their paths from it; make returns
// a new converter on each call.
struct Format {
    const char* name;
    const char* file;
    std::function<mvcom::ComPtr<IMarivaneFileConvart>()> make;
};

// The fault test picks text and csv by their index, 0 and 1, so new formats belong at the end.
const Format kFormats[] = {
    {"text", "sites.txt", [] { return Make<CFileConvartText>(); }},
    {"csv", "sites.csv", [] { return Make<CFileConvartCSV>(); }},
    {"the sky", "sites.loc", [] { return Make<CFileConvartTheSky32V1>(); }},
    {"stella navigator", "stella.obs", [] { return Make<CFileConvartStellaNav95>(); }},
    {"json", "sites.json", [] { return Make<CFileConvartJson>(); }},
    {"kstars", "mycitydb.sqlite", [] { return Make<CFileConvartKStars>(); }},
    {"stellarium", "locations.txt", [] { return Make<CFileConvartStellarium>(); }},
};

class ImportBatchTest : public ConvartTest {
protected:
    // Folders two deep, sites with URLs of none, one and three URL records,
    // notes, a negative elevation and Japanese names.
    void MakeTree()
    {
        const int a = Add(0, Folder("観測地 A", "second"));
        const int inner = Add(a, Folder("内側"));
        // Even sites go into the outer folder and odd ones into the inner. The URL lengths are 0,
        // 79, 158 and so on up to 395, and the longitude falls from 139.5 to -60.5, so both
        // hemispheres occur.
        for (int i = 0; i < 6; ++i) {
            CLocationData s = Site("site " + std::to_string(i), 139.5 - 40 * i, 35.25 - 11 * i, 10 * i - 20);
            s.m_strUrl = std::string(size_t(i * 79), char('a' + i));
            for (size_t k = 0; k < s.m_Notes.size(); ++k) s.m_Notes[k] = static_cast<unsigned char>(k * 7 + i);
            s.m_iDstCode = i % 3;
            // ASSERT_GE returns from MakeTree only, so the calling test runs on after a failure
            // here. The macro needs a function returning void, which is why PrepareTarget uses
            // EXPECT_TRUE.
            ASSERT_GE(Add(i % 2 ? inner : a, s), 0);
        }
        Add(0, Site("頂上", 180, 90, 3776));
    }

    // A site file with free records: what is imported both reuses them and
    // goes past them.
    std::string PrepareTarget(CLocationFile& f, const std::string& name)
    {
        std::string path = Path(name);
        EXPECT_TRUE(f.Open(path, CLocationFile::typeStandard, CLocationFile::modeEdit) & CLocationFile::resultOpen);
        // The folder and its sites are deleted only after "kept" has been added, so that entry
        // cannot take one of the freed records. The file stays open in f for the import.
        CLocationData folder = Folder("gone");
        int gone = -1, r = -1;
        EXPECT_TRUE(f.AddRecord(0, &gone, &folder, CLocationFile::posLastChild));
        for (int i = 0; i < 2; ++i) {
            CLocationData s = Site("gone " + std::to_string(i));
            s.m_strUrl = std::string(200, 'g');
            EXPECT_TRUE(f.AddRecord(gone, &r, &s, CLocationFile::posLastChild));
        }
        CLocationData kept = Site("kept");
        EXPECT_TRUE(f.AddRecord(0, &r, &kept, CLocationFile::posLastChild));
        EXPECT_TRUE(f.DeleteRecord(gone));
        return path;
    }

    // Imports into the root of f, which is not the site file MakeTree fills. The messages are
    // copied out because notify ends with this call.
    int ImportInto(CLocationFile& f, IMarivaneFileConvart* c, const std::string& foreign)
    {
        CFileConvartNotify notify(&f, 0);
        const int result = c->Import(&notify, foreign);
        hostMessages = notify.Messages();
        return result;
    }
};

// The switch is static and so holds for every site file. Resetting it in the destructor keeps a
// failed ASSERT, which leaves the test early, from turning batches off for later tests. The
// destructor sets true and not the earlier value, so these objects must not be nested.
struct BatchesOff {
    BatchesOff() { CLocationFile::SetBatchesForTesting(false); }
    ~BatchesOff() { CLocationFile::SetBatchesForTesting(true); }
};

} // namespace

TEST_F(ImportBatchTest, EveryImportWritesTheBytesOfTheStepByStepAdditions)
{
    MakeTree();
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        auto c = format.make();
        const std::string foreign = Path(format.file);
        ASSERT_EQ(Export(c.Get(), foreign), convart::kDone) << format.name;

        // Index 0 holds the file written step by step and index 1 the one written in a batch, both
        // from the same exported file and from targets prepared alike.
        std::string bytes[2];
        for (int batched = 0; batched < 2; ++batched) {
            // Declared before f, so it is destroyed after it: the setting holds for as long as the
            // site file exists.
            std::unique_ptr<BatchesOff> off(batched ? nullptr : new BatchesOff);
            CLocationFile f;
            const std::string path = PrepareTarget(f, std::string(batched ? "batch-" : "plain-") + format.file + ".obs");
            ASSERT_EQ(ImportInto(f, c.Get(), foreign), convart::kDone);
            // The first free record equals the slot count only when no free one is left inside the
            // file.
            EXPECT_EQ(f.GetFirstFreeRecord(), f.GetSlotCount()) << "the free records were taken first";
            const CLocationFileCheck check = f.CheckFile();
            EXPECT_TRUE(check.ok) << check.fault;
            EXPECT_EQ(check.lost, 0);
            EXPECT_GE(check.entries, 2 + 7) << "the root, the entry kept and at least the seven sites";
            ASSERT_EQ(f.Close(1, 0), 1);
            // Read only after Close has reported success, since the edits are made in a temporary
            // file until then.
            bytes[batched] = ReadBytes(path);
        }
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files.
        EXPECT_TRUE(bytes[0] == bytes[1]) << "the batch writes other bytes than the step-by-step additions";
    }
}

// A fault near the end of the file comes after many entries were added; the
// import takes them all back, and the site file keeps every byte.
TEST_F(ImportBatchTest, AFaultAfterManyEntriesLeavesTheSiteFileAsItWas)
{
    MakeTree();
    // In the text case "broken" and "second" pass as the two names, so the fault shows only on the
    // third line, where a position is due.
    struct Case {
        const Format& format;
        std::string broken; // appended to the exported file
    } cases[] = {
        {kFormats[0], "broken\r\nsecond\r\nnot a position line\r\n\r\n\r\n"},
        {kFormats[1], ",site,broken,,north,east,,,,,\r\n"},
    };
    for (const Case& k : cases) {
        for (int batched = 0; batched < 2; ++batched) {
            SCOPED_TRACE(std::string(k.format.name) + (batched ? " in a batch" : " step by step"));
            std::unique_ptr<BatchesOff> off(batched ? nullptr : new BatchesOff);
            auto c = k.format.make();
            const std::string foreign = Path(k.format.file);
            // The second round uses the same file name, so the file is removed to let both rounds
            // export from the same start.
            std::remove(foreign.c_str());
            ASSERT_EQ(Export(c.Get(), foreign), convart::kDone);
            WriteBytes(foreign, ReadBytes(foreign) + k.broken);

            CLocationFile f;
            PrepareTarget(f, std::string("broken-") + k.format.file + std::to_string(batched) + ".obs");
            // Taken after PrepareTarget and from the temporary file, where an import makes its
            // changes, so it shows traces that were never saved.
            const std::string before = ReadBytes(f.GetFileNameTemp());
            const int firstFree = f.GetFirstFreeRecord(), slots = f.GetSlotCount();
            EXPECT_EQ(ImportInto(f, c.Get(), foreign), convart::kFailed);
            EXPECT_FALSE(hostMessages.empty()) << "the faulty entry is named";
            EXPECT_TRUE(ReadBytes(f.GetFileNameTemp()) == before) << "every byte and the size as they were";
            // The numbers f reports must go back as well as the bytes, or the next addition would
            // use a record that the file does not have free.
            EXPECT_EQ(f.GetFirstFreeRecord(), firstFree);
            EXPECT_EQ(f.GetSlotCount(), slots);
            const CLocationFileCheck check = f.CheckFile();
            EXPECT_TRUE(check.ok) << check.fault;
            EXPECT_EQ(check.lost, 0);
            // The file takes the same import once it is mended.
            WriteBytes(foreign, ReadBytes(foreign).substr(0, ReadBytes(foreign).size() - k.broken.size()));
            EXPECT_EQ(ImportInto(f, c.Get(), foreign), convart::kDone);
            f.Close(0, 0);
        }
    }
}
