// The clipboard reader on transfers the explorer's own document makes, and
// the daylight-saving data object on the shipped rules file.
#include "components/manager/DstData.h"
#include "components/manager/MarivaneClipboard.h"
#include "astro/DstRecord.h"
#include "astro/TimeEx.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/TransferBlock.h"
#include "explorer/core/testing/PrivateUser.h"
#include "explorer/resources/StringTable.h"
#include "platform/TempFolder.h"

#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace {

using explorertest::Sjis;
namespace fs = std::filesystem;

// Each test gets its own private user and document, filled with the same small tree. Drag turns
// chosen items into the bytes of a transfer block, and the tests hand only those bytes to a
// MarivaneClipboard, so the document's writing side and the manager's reading side are checked
// against each other.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QGuiApplication keeps references to argc and argv, so they are static to outlive this
        // call. The application is made once per process and left in place for the tests that
        // follow.
        static int argc = 1;
        static char name[] = "manager_test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
        user_ = std::make_unique<explorertest::PrivateUser>("clip");
        ASSERT_TRUE(InstallProgramIdentity());
        doc_ = std::make_unique<CMarivaneDoc>(true);
        ASSERT_TRUE(doc_->OnNewDocument());
        // F: three sites and an empty folder; G: one site; H: a lone site.
        f_ = Add(CMarivaneDoc::kFavoriteRoot, true, "F");
        for (const char* s : {"s1", "s2", "s3"}) Add(f_, false, s);
        Add(f_, true, "E");
        g_ = Add(CMarivaneDoc::kFavoriteRoot, true, "G");
        Add(g_, false, "g1");
        h_ = Add(CMarivaneDoc::kFavoriteRoot, false, "h");
    }
    void TearDown() override
    {
        // The document goes first, while the private user it was made under still exists.
        doc_.reset();
        user_.reset();
    }
    // Adds an item, fills it through the document's pointer and stores it with UpdateItem. The
    // height 3776 and the value 200 in note 19 are the ones the first test reads back through the
    // reader.
    int Add(int folder, bool isFolder, const std::string& name)
    {
        const int item = doc_->AddItem(isFolder ? 1 : 0, folder, -1, -1);
        CSiteItem* it = doc_->GetItem(item);
        it->m_Data.m_strName1 = Sjis(name);
        it->m_Data.m_Position.Set(1, 138, 43, 39, 1, 35, 21, 38, 3776);
        it->m_Data.m_Notes[19] = 200;
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void. Drag and ReadAll follow the same rule.
        EXPECT_EQ(doc_->UpdateItem(item), 1);
        return item;
    }
    // A drag transfer of items: the block's bytes.
    std::string Drag(const std::vector<int>& items)
    {
        QMimeData mime;
        // The size 8 by 6 and the hot spot (3, 2) differ in every number, so that swapped width
        // and height or x and y would show when the image is read back.
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QPoint hot(3, 2);
        EXPECT_TRUE(doc_->PutOnTransfer(0, items, nullptr, &mime, &image, &hot));
        // The bytes are copied into a string before the local QMimeData is destroyed.
        return mime.data(QString::fromLatin1(MarivaneClipboard::kMimeType)).toStdString();
    }
    std::vector<std::string> ReadAll(MarivaneClipboard& reader)
    {
        std::vector<std::string> names;
        // ReadData steps to the next site and returns false after the last one. The reader is left
        // open, so closing it is up to the caller.
        while (reader.ReadData()) {
            std::string name;
            EXPECT_TRUE(reader.GetObsName1(name));
            names.push_back(name);
        }
        return names;
    }

    std::unique_ptr<explorertest::PrivateUser> user_;
    std::unique_ptr<CMarivaneDoc> doc_;
    int f_ = -1, g_ = -1, h_ = -1;
};

TEST_F(Clipboard, TwoFoldersGiveTheirSitesInOrderAndTheDragFileGoesOnClose)
{
    MarivaneClipboard reader;
    EXPECT_EQ(reader.Create(), "application/x-marivanecustomformat");
    const std::string block = Drag({f_, g_});
    ASSERT_FALSE(block.empty());
    EXPECT_TRUE(reader.IsPlural(block));
    std::string png;
    long x = -1, y = -1, count = -1;
    ASSERT_TRUE(reader.GetDragImageList(block, png, x, y, count));
    // The count is of the items dragged, here the two folders, not of the four sites in them.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(png)).size(), QSize(8, 6));

    // Decoding the block gives the path of the transfer file behind it, which the checks below
    // look for on disk.
    transfer::Block decoded;
    ASSERT_TRUE(transfer::Decode(block, decoded));
    // Read as a clipboard transfer: the file stays.
    ASSERT_TRUE(reader.Open(true, block));
    // Folders are opened up in the order they were dragged; the empty folder E inside F adds
    // nothing.
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"s1", "s2", "s3", "g1"}));
    reader.Close();
    EXPECT_TRUE(fs::exists(decoded.path));
    // Read as a drag: the file goes with the reader's Close.
    ASSERT_TRUE(reader.Open(false, block));
    // The fields below belong to the site that ReadData has just stepped to, here s1.
    ASSERT_TRUE(reader.ReadData());
    long value = -1;
    EXPECT_TRUE(reader.GetNotes(19, value));
    EXPECT_EQ(value, 200);
    EXPECT_TRUE(reader.GetLong("LandHeight", value));
    EXPECT_EQ(value, 3776);
    // Notes run from 0 to 19. The marker -7 must survive all three failing reads, which shows that
    // a refused read doesn't touch its output.
    value = -7;
    EXPECT_FALSE(reader.GetNotes(20, value));
    EXPECT_FALSE(reader.GetNotes(-1, value));
    EXPECT_FALSE(reader.GetLong("NoSuchField", value));
    EXPECT_EQ(value, -7);
    reader.Close();
    EXPECT_FALSE(fs::exists(decoded.path));
    // No transfer open: the outputs stay as they were.
    std::string name = "kept";
    EXPECT_FALSE(reader.GetObsName1(name));
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(reader.ReadData());
}

TEST_F(Clipboard, OneSiteIsNotPlural)
{
    MarivaneClipboard reader;
    reader.Create();
    const std::string block = Drag({h_});
    EXPECT_FALSE(reader.IsPlural(block));
    std::string png;
    long x, y, count;
    ASSERT_TRUE(reader.GetDragImageList(block, png, x, y, count));
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(reader.Open(false, block));
    EXPECT_EQ(ReadAll(reader), std::vector<std::string>{"h"});
}

// A block that names a file elsewhere is refused and the file is never
// deleted; damaged blocks are refused.
TEST_F(Clipboard, BlocksNamingOtherFilesOrDamagedAreRefused)
{
    MarivaneClipboard reader;
    reader.Create();
    const std::string block = Drag({h_});
    transfer::Block decoded;
    ASSERT_TRUE(transfer::Decode(block, decoded));
    const fs::path outside = user_->Root() / "ObsDragD.obs";
    // Both copies hold the content of a real transfer, so a refusal comes from the path and not
    // from what is in the file.
    fs::copy_file(decoded.path, outside);
    const fs::path otherName = fs::path(platform::TempFolder()) / "Mine.obs";
    fs::copy_file(decoded.path, otherName);
    for (const std::string& path : {outside.string(), otherName.string(),
                                    platform::TempFolder() + "/../" + fs::path(platform::TempFolder()).filename().string() + "/x/../ObsDragD.obs"}) {
        // Only the path is changed before encoding again, which keeps the rest of the block as the
        // explorer made it. The third path starts with the temporary folder but runs through ".."
        // parts.
        transfer::Block forged = decoded;
        forged.path = path;
        const std::string bytes = transfer::Encode(forged);
        EXPECT_FALSE(reader.Open(false, bytes)) << path;
        // Close after a refused Open must not delete the named file either, even though the
        // transfer was offered as a drag.
        reader.Close();
        EXPECT_FALSE(reader.IsPlural(bytes)) << path;
    }
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(otherName));
    // The right name in the right folder, but a FIFO or a link to a file
    // elsewhere: refused, and neither is followed nor blocks.
    fs::remove(decoded.path);
    for (bool fifo : {true, false}) {
        if (fifo)
            ASSERT_EQ(::mkfifo(decoded.path.c_str(), 0600), 0);
        else
            fs::create_symlink(outside, decoded.path);
        // This is the unchanged block, so its path is acceptable and only the kind of file found
        // there is wrong.
        EXPECT_FALSE(reader.Open(false, block));
        reader.Close();
        EXPECT_FALSE(reader.IsPlural(block));
        // Removes the link itself, not its target, and frees the name for the next round.
        fs::remove(decoded.path);
    }
    EXPECT_TRUE(fs::exists(outside));
    // Puts a regular file back, so that the last check has something that a wrong deletion would
    // remove.
    fs::copy_file(outside, decoded.path);
    // An empty block, one cut off after 100 bytes, and 400 bytes of 0xFF.
    for (const std::string& damaged : {std::string(), block.substr(0, 100), std::string(400, '\xff')}) {
        EXPECT_FALSE(reader.Open(false, damaged));
        std::string png;
        long x, y, count;
        EXPECT_FALSE(reader.GetDragImageList(damaged, png, x, y, count));
        // The count has no starting value here, so the failing call itself must have set it to 0.
        EXPECT_EQ(count, 0);
    }
    EXPECT_TRUE(fs::exists(decoded.path)); // refused blocks delete nothing
}

TEST(DstDataObject, RulesByCode)
{
    DstData dst;
    // The starting values differ from the defaults, so the checks pass only if Get overwrites
    // them.
    std::string shortName = "x", fullName = "y";
    long difference = 5, bias = 5;
    SYSTEMTIME std{}, dl{};
    std.wMonth = 3;
    // Before Create: the defaults.
    dst.Get(3, shortName, fullName, difference, bias, std, dl);
    EXPECT_EQ(shortName, "");
    EXPECT_EQ(bias, 99999);
    EXPECT_EQ(std.wMonth, 0);

    // Create loads the file named here, so the name has to be set first.
    CTimeEx::SetDefaultDstFileName(dstrecord::ShippedRulesFile());
    ASSERT_TRUE(dst.Create());
    dst.Get(0, shortName, fullName, difference, bias, std, dl);
    EXPECT_FALSE(shortName.empty());
    // Code 0 has a name but still gives the default bias, unlike code 2 below.
    EXPECT_EQ(bias, 99999);
    dst.Get(2, shortName, fullName, difference, bias, std, dl);
    EXPECT_FALSE(fullName.empty());
    EXPECT_EQ(bias, 3600);
    EXPECT_EQ(difference, 0);
    EXPECT_EQ(dl.wMonth, 0);
    // Codes below and beyond the rules give the same defaults as an object that was never created.
    for (long code : {-1L, 100000L}) {
        dst.Get(code, shortName, fullName, difference, bias, std, dl);
        EXPECT_EQ(shortName, "") << code;
        EXPECT_EQ(bias, 99999) << code;
    }
    dst.Destroy();
    // Code 2 gave 3600 a moment ago; after Destroy it falls back to the default.
    dst.Get(2, shortName, fullName, difference, bias, std, dl);
    EXPECT_EQ(bias, 99999);
    // A remembered path with no file there.
    CTimeEx::SetDefaultDstFileName("/nonexistent/DstData.dst");
    EXPECT_FALSE(dst.Create());
}

} // namespace
