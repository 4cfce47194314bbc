/*
 * Exercises the links that join records into a tree, and the reuse of records that leave it. A
 * folder's m_iChild names its first child, m_iNext chains the siblings, and m_iBack names the
 * previous sibling or, for a first child, the parent. The tests change a tree through the
 * library's calls and then walk it with Links and Children, or count its records to see which were
 * freed. Later tests damage links directly in a closed file, and compare batched work with the
 * same work done unbatched.
 */
#include "sitefile/RecordLayout.h"
#include "sitefile/tests/SiteFileFixture.h"

using Names = std::vector<std::string>;

// The last argument picks the place: 1 makes the entry the target's first child, 2 its last child,
// and 0 puts it right behind the target. The root has no siblings, so 0 there appends a child.
TEST_F(SiteFileTest, InsertPositions)
{
    CLocationFile f;
    OpenNew(f, "t.obs");
    const int a = Add(f, 0, Site("a"), 0);
    EXPECT_EQ(Links(f, a).m_iBack, 0) << "position 0 at the root: last child";
    const int folder = Add(f, 0, Folder("F"), 2);
    const int c1 = Add(f, folder, Site("c1"), 2);
    const int c2 = Add(f, folder, Site("c2"), 2);
    EXPECT_EQ(Links(f, c2).m_iBack, c1) << "a last child's back link is the previous last child";
    const int c0 = Add(f, folder, Site("c0"), 1);
    EXPECT_EQ(Links(f, c1).m_iBack, c0);
    EXPECT_EQ(Links(f, c0).m_iBack, folder);
    const int mid = Add(f, c1, Site("mid"), 0);
    // mid went between c1 and c2, so the back link of c2 had to move from c1 to mid.
    EXPECT_EQ(Links(f, c2).m_iBack, mid);
    // 7 has the same effect as 0 here: the entry lands right behind c2.
    const int end = Add(f, c2, Site("end"), 7);
    EXPECT_EQ(Links(f, end).m_iNext, -1);
    Add(f, 0, Site("first"), 1);
    EXPECT_EQ(Children(f, folder), (Names{"c0", "c1", "mid", "c2", "end"}));
    EXPECT_EQ(Children(f, 0), (Names{"first", "a", "F"}));
    f.Close(0, 0);
}

TEST_F(SiteFileTest, DeletingUnlinksAndReusesRecordsLastFreedFirst)
{
    CLocationFile f;
    OpenNew(f, "d.obs");
    const int a = Add(f, 0, Site("a"), 2);
    const int b = Add(f, 0, Site("b"), 2);
    const int c = Add(f, 0, Site("c"), 2);
    ASSERT_TRUE(f.DeleteRecord(a));
    // b is now the first child, so the root's child link names it and its back link names the
    // parent.
    EXPECT_EQ(Links(f, 0).m_iChild, b);
    EXPECT_EQ(Links(f, b).m_iBack, 0);
    ASSERT_TRUE(f.DeleteRecord(c));
    EXPECT_EQ(Add(f, 0, Site("d"), 2), c) << "the record freed last is taken first";
    EXPECT_EQ(Add(f, 0, Site("e"), 2), a);
    // The root and three entries: both additions went into freed records and the file did not
    // grow.
    EXPECT_EQ(f.GetRecordCount(0, 0), 4);
    EXPECT_EQ(f.DeleteRecord(0), 0);
    EXPECT_EQ(f.DeleteRecord(99), 0);
    EXPECT_EQ(f.DeleteRecord(-1), 0);
    f.Close(0, 0);
}

TEST_F(SiteFileTest, DeletingAFolderReleasesItsSitesAndUrls)
{
    CLocationFile f;
    OpenNew(f, "d.obs");
    const int folder = Add(f, 0, Folder("F"), 2);
    // 200 bytes split into 157 + 43, so each URL takes two records.
    const std::string twoPieces(200, 'u');
    for (const char* n : {"s1", "s2", "s3"}) Add(f, folder, Site(n, twoPieces), 2);
    const int slots = f.GetRecordCount(0, 0);
    // The root, the folder, and three sites with two URL records each: 1 + 1 + 3 * 3 = 11.
    EXPECT_EQ(slots, 11);
    // With 1 as second argument the count covers the folder and its sites but not the URL records;
    // with 0 it gives the record slots of the file.
    EXPECT_EQ(f.GetRecordCount(folder, 1), 4);
    ASSERT_TRUE(f.DeleteRecord(folder));
    EXPECT_EQ(f.GetRecordCount(0, 1), 1);
    for (int i = 0; i < 10; ++i) Add(f, 0, Site("n"), 2);
    EXPECT_EQ(f.GetRecordCount(0, 0), slots) << "ten additions reuse the ten freed records";
    Add(f, 0, Site("n"), 2);
    EXPECT_EQ(f.GetRecordCount(0, 0), slots + 1);
    f.Close(0, 0);
}

TEST_F(SiteFileTest, UpdatingRewritesDataAndUrl)
{
    CLocationFile f;
    OpenNew(f, "u.obs");
    const int s = Add(f, 0, Site("s", std::string(200, 'x')), 2);
    const int sibling = Add(f, 0, Folder("sib"), 2);
    Add(f, sibling, Site("inner", "http://inner"), 2);
    CLocationData d = Site("renamed", "short");
    ASSERT_TRUE(f.UpdateRecord(s, &d));
    d.m_strUrl = "again";
    // A second update with a URL of equal size must free one record and take one, leaving the
    // number of free records unchanged.
    ASSERT_TRUE(f.UpdateRecord(s, &d));
    EXPECT_EQ(Links(f, s).m_iNext, sibling);
    EXPECT_EQ(Children(f, sibling), (Names{"inner"}));
    CLocationData back(20);
    CLocationDataPtr p;
    ASSERT_TRUE(f.ReadRecord(s, &p, &back));
    EXPECT_EQ(back.m_strUrl, "again");
    EXPECT_EQ(Name(f, s), "renamed");
    // The first URL took two records and its replacements one each, so one slot is free: the first
    // z fills it and the second makes the file grow.
    const int slots = f.GetRecordCount(0, 0);
    Add(f, 0, Site("z"), 2);
    EXPECT_EQ(f.GetRecordCount(0, 0), slots) << "the two-record URL left one record free";
    Add(f, 0, Site("z"), 2);
    EXPECT_EQ(f.GetRecordCount(0, 0), slots + 1);

    d.m_strUrl.clear();
    ASSERT_TRUE(f.UpdateRecord(s, &d));
    // An empty URL needs no record, so the link goes back to -1.
    EXPECT_EQ(Links(f, s).m_iUrl, -1);
    ASSERT_TRUE(f.ReadRecord(s, &p, &back));
    EXPECT_EQ(back.m_strUrl, "");
    f.Close(0, 0);
}

TEST_F(SiteFileTest, CopyingAFolderBetweenFilesKeepsOrderUrlsAndNotes)
{
    CLocationFile fav, std_;
    OpenNew(fav, "fav.obs", CLocationFile::typeFavorite);
    OpenNew(std_, "std.obs");
    Add(std_, 0, Site("existing"), 2);
    const int folder = Add(fav, 0, Folder("trip"), 2);
    Add(fav, folder, Site("one", "http://one"), 2);
    const int sub = Add(fav, folder, Folder("sub"), 2);
    // 300 bytes need two URL records, so the copy has to rebuild a chain and not just one link.
    Add(fav, sub, Site("deep", std::string(300, 'd')), 2);
    Add(fav, folder, Site("two", "http://two"), 2);

    int copy = -1;
    ASSERT_TRUE(fav.CopyRecord(folder, 0, 2, &std_, &copy));
    EXPECT_EQ(Children(std_, 0), (Names{"existing", "trip"}));
    EXPECT_EQ(Children(std_, copy), (Names{"one", "sub", "two"}));
    // Copies get record numbers of the target file, so sub is found by position: the first child
    // is "one" and its next sibling is "sub".
    const int subCopy = Links(std_, Links(std_, copy).m_iChild).m_iNext;
    EXPECT_EQ(Children(std_, subCopy), (Names{"deep"}));
    CLocationData d(20);
    CLocationDataPtr p;
    ASSERT_TRUE(std_.ReadRecord(Links(std_, subCopy).m_iChild, &p, &d));
    EXPECT_EQ(d.m_strUrl, std::string(300, 'd'));
    EXPECT_EQ(d.m_Notes, Site("x").m_Notes);
    EXPECT_EQ(std_.IsModify(), 1);
    EXPECT_EQ(fav.IsModify(), 1);
    fav.Close(0, 0);
    std_.Close(0, 0);
}

TEST_F(SiteFileTest, MovingAndCopyingWithinOneFile)
{
    CLocationFile f;
    OpenNew(f, "m.obs");
    const int a = Add(f, 0, Folder("A"), 2);
    const int inner = Add(f, a, Folder("inner"), 2);
    Add(f, inner, Site("leaf"), 2);
    const int b = Add(f, 0, Folder("B"), 2);

    int moved = -1;
    ASSERT_TRUE(f.MoveRecord(inner, b, 2, &f, &moved));
    // The entry gets a new number because the old record is released only after its copy has been
    // made.
    EXPECT_NE(moved, inner);
    EXPECT_EQ(Children(f, a), Names{});
    EXPECT_EQ(Children(f, b), (Names{"inner"}));
    EXPECT_EQ(Children(f, moved), (Names{"leaf"}));
    // The leaf was freed as well, yet the folder's record comes back first, so it was the last one
    // released.
    EXPECT_EQ(Add(f, 0, Site("reuse"), 2), inner) << "the moved entry's old record is free";

    // Into itself or below itself is refused; beside itself is fine.
    int copy = -1;
    // A copy placed inside its own source would enlarge the tree it is being read from. The next
    // calls try the same through a child, through a grandchild and with a move.
    EXPECT_EQ(f.CopyRecord(b, b, 2, &f, &copy), 0);
    EXPECT_EQ(f.CopyRecord(b, moved, 1, &f, &copy), 0);
    EXPECT_EQ(f.CopyRecord(b, Links(f, moved).m_iChild, 0, &f, &copy), 0);
    EXPECT_EQ(f.MoveRecord(b, moved, 0, &f, &copy), 0);
    // The root cannot be moved.
    EXPECT_EQ(f.MoveRecord(0, b, 2, &f, &copy), 0);
    // Position 0 makes the copy a sibling of b, outside the tree being copied.
    ASSERT_TRUE(f.CopyRecord(b, b, 0, &f, &copy));
    EXPECT_EQ(Children(f, 0), (Names{"A", "B", "B", "reuse"}));
    ASSERT_TRUE(f.CopyRecord(a, b, 2, &f, &copy)) << "a sibling folder is not a descendant";
    f.Close(0, 0);
}

TEST_F(SiteFileTest, CountsAndSlotCounts)
{
    CLocationFile f;
    OpenNew(f, "c.obs");
    EXPECT_EQ(f.GetRecordCount(0, 1), 1);
    Add(f, 0, Site("a", "http://a"), 2);
    // The root, the site and its URL record make three slots, of which two are entries.
    EXPECT_EQ(f.GetRecordCount(0, 0), 3);
    EXPECT_EQ(f.GetRecordCount(0, 1), 2);
    f.Close(0, 0);
}

namespace {

// Rewrites one i32 link of a record in a closed file.
void poke(const std::string& path, int record, int linkOffset, int32_t value)
{
    // "r+b" changes the file in place; "wb" would empty it first.
    FILE* fp = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(fp, nullptr);
    unsigned char v[4];
    sitefile::PutI32(v, value);
    // For record 4 the links start at 110 + 175 * 4 = 810.
    std::fseek(fp, 110 + 175 * record + linkOffset, SEEK_SET);
    std::fwrite(v, 1, 4, fp);
    std::fclose(fp);
}

} // namespace

TEST_F(SiteFileTest, CircularAndOutOfRangeLinksEndInFailure)
{
    std::string path = Path("loop.obs");
    {
        CLocationFile f;
        OpenNew(f, "loop.obs");
        const int folder = Add(f, 0, Folder("F"), 2);
        Add(f, folder, Site("a", "http://a"), 2);
        Add(f, folder, Site("b"), 2);
        f.Close(1, 0);
    }
    // b (record 4) points back to a (record 2); a's URL record (3) to itself.
    poke(path, 4, sitefile::kNextAt, 2);
    poke(path, 3, sitefile::kUrlAt, 3);
    CLocationFile f;
    ASSERT_EQ(f.Open(path, 0, CLocationFile::modeEdit), 0x0001);
    // The siblings now form a ring of a and b, so just the end of the walk and an upper bound are
    // checked, not an exact number.
    EXPECT_LE(f.GetRecordCount(0, 1), f.GetRecordCount(0, 0)) << "the count ends";
    CLocationData d(20);
    CLocationDataPtr p;
    EXPECT_EQ(f.ReadRecord(2, &p, &d), 0) << "a URL chain that never ends";
    // The file holds records 0 to 4, so 5 is the first number past its end.
    EXPECT_EQ(f.ReadRecord(5, &p, &d), 0);
    EXPECT_EQ(f.ReadRecord(-3, &p, &d), 0);
    int copy = -1;
    EXPECT_EQ(f.CopyRecord(1, 0, 2, &f, &copy), 0);
    EXPECT_EQ(f.DeleteRecord(1), 0) << "deleting ends too";
    f.Close(0, 0);

    // 1000 lies far beyond the last record, so the root's child link leads nowhere.
    poke(path, 0, sitefile::kChildAt, 1000);
    ASSERT_EQ(f.Open(path, 0, CLocationFile::modeEdit), 0x0001);
    EXPECT_EQ(f.GetRecordCount(0, 1), -1) << "no partial count of a damaged tree";
    // A new first child has to be linked in front of the present one, which cannot be reached.
    EXPECT_EQ(Add(f, 0, Site("x"), 1), -1);
    f.Close(0, 0);
}

namespace {

// A mix of every kind of change; with batch set the same work runs inside a
// batch. count sizes the run, so a large one crosses the batch's flush size.
void mixedWork(CLocationFile& f, bool batch, int count)
{
    if (batch) {
        // A failed ASSERT leaves this function but not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(f.BeginBatch());
    }
    std::vector<int> folders;
    int previous = -1;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0) {
            // Without this the first site of a new folder would be added behind the last site of
            // the old one.
            previous = -1;
            CLocationData folder(CLocationFile::GetNoteSize());
            folder.m_iKind = 1;
            folder.m_strName1 = "folder " + std::to_string(i);
            folder.m_strUrl = std::string(size_t(i % 300), 'f');
            int r = -1;
            ASSERT_TRUE(f.AddRecord(0, &r, &folder, 2));
            folders.push_back(r);
        }
        CLocationData site(CLocationFile::GetNoteSize());
        site.m_strName1 = "site " + std::to_string(i);
        // Lengths from 0 to 399 give URLs of no record up to three, since two pieces hold 314
        // bytes.
        site.m_strUrl = std::string(size_t(i % 400), char('a' + i % 26));
        site.m_Position.Set(i % 360 - 180.0, i % 180 - 90.0, i % 5000 - 100);
        int r = -1;
        // The first site of a run becomes the folder's last child; later ones go behind the site
        // before them.
        ASSERT_TRUE(previous == -1 ? f.AddRecord(folders.back(), &r, &site, 2) : f.AddRecord(previous, &r, &site, 0));
        previous = r;
        if (i % 7 == 3) {
            site.m_strUrl = "short";
            ASSERT_TRUE(f.UpdateRecord(r, &site));
        }
        if (i % 11 == 5) {
            ASSERT_TRUE(f.DeleteRecord(r));
            // The deleted record can no longer serve as a target, so the next site is appended to
            // the folder.
            previous = -1;
        }
    }
    int copy = -1;
    ASSERT_TRUE(f.CopyRecord(folders.front(), 0, 1, &f, &copy));
    // For a count of 300 there are six folders, and index 3 is "folder 150".
    ASSERT_TRUE(f.DeleteRecord(folders[folders.size() / 2]));
    if (batch) {
        ASSERT_TRUE(f.EndBatch());
    }
}

} // namespace

TEST_F(SiteFileTest, ABatchWritesTheSameBytes)
{
    for (int count : {300, 26000}) {
        SCOPED_TRACE(count);
        CLocationFile plain, batched;
        const std::string a = "plain" + std::to_string(count) + ".obs", b = "batch" + std::to_string(count) + ".obs";
        OpenNew(plain, a);
        OpenNew(batched, b);
        mixedWork(plain, false, count);
        mixedWork(batched, true, count);
        EXPECT_EQ(Children(plain, 0), Children(batched, 0));
        EXPECT_EQ(plain.GetRecordCount(0, 1), batched.GetRecordCount(0, 1));
        ASSERT_EQ(plain.Close(1, 0), 1);
        ASSERT_EQ(batched.Close(1, 0), 1);
        // Equal bytes require that both files took and freed records in the same order. A plain
        // comparison keeps a failure from printing megabytes of data.
        EXPECT_TRUE(ReadBytes(Path(a)) == ReadBytes(Path(b)));
    }
}

TEST_F(SiteFileTest, ClosingInsideABatchKeepsItsWork)
{
    CLocationFile f;
    OpenNew(f, "open-batch.obs");
    ASSERT_TRUE(f.BeginBatch());
    Add(f, 0, Site("kept", std::string(500, 'k')), 2);
    EXPECT_EQ(Children(f, 0), Names{"kept"}) << "reads see the batch";
    // EndBatch is left out on purpose: Close alone has to bring the pending work to disk, which
    // the second object then checks by opening the file anew.
    EXPECT_EQ(f.Close(1, 0), 1);

    CLocationFile reader;
    std::string path = Path("open-batch.obs");
    ASSERT_EQ(reader.Open(path, 0, CLocationFile::modeRead), 0x0001);
    EXPECT_EQ(Children(reader, 0), Names{"kept"});
    EXPECT_EQ(reader.BeginBatch(), 0) << "no batch without write access";
    reader.Close(0, 0);
}
