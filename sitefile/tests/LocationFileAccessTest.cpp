/*
 * Exercises opening, editing, saving and closing site files on real files in the fixture's folder.
 * The fixture's prompt stands in for the user: tests queue replies in its paths and answers, then
 * inspect the messages and dialogs it recorded. Whether a save reached the disk is mostly read
 * from the file's size, and whether a file was replaced or a link followed from its stat data.
 * Many tests first open and close a path that does not exist, which leaves a new, empty site file
 * there for the real scenario.
 */
#include "sitefile/tests/SiteFileFixture.h"

#include "explorer/resources/Resource.h"
#include "platform/Settings.h"
#include "platform/SharedFile.h"
#include "platform/Strings.h"
#include "platform/TempFolder.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using platform::Answer;

TEST_F(SiteFileTest, ExtensionDecidesWhatMayBeOpened)
{
    // The extension is compared without regard to case. A wrong one is refused before anything is
    // created, with one message naming the path and the reason.
    CLocationFile f;
    std::string upper = Path("CAPS.OBS");
    EXPECT_EQ(f.Open(upper, 0, CLocationFile::modeEdit), 0x0109);
    f.Close(0, 0);

    std::string text = Path("list.txt");
    EXPECT_EQ(f.Open(text, 0, CLocationFile::modeEdit), 0x0200);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text,
              "観測地:\n" + text + "\n\n" + platform::LoadString(IDS_OBSFILE_NOT_OBS));
    EXPECT_EQ(prompt.messages[0].icon, platform::Icon::Exclamation);
    EXPECT_FALSE(Exists(text));
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(SiteFileTest, EditModeWorksOnACopyAndSavesOnClose)
{
    CLocationFile f;
    std::string path = Path("edit.obs");
    ASSERT_EQ(f.Open(path, 0, CLocationFile::modeEdit), 0x0109);
    // The working copy has its own name in the temporary folder and exists next to the original
    // only while the file is open.
    const std::string copy = f.GetFileNameTemp();
    EXPECT_TRUE(Exists(path));
    EXPECT_TRUE(Exists(copy));
    EXPECT_TRUE(platform::IsInTempFolder(copy));
    Add(f, 0, Site("a"), 2);
    // A new file holds its header and the root record, 285 bytes here. The added site takes one
    // more record of 175 bytes, so the original grows to 460 only when the close saves it.
    EXPECT_EQ(ReadBytes(path).size(), 285u) << "edits go to the working copy";
    EXPECT_EQ(f.IsModify(), 1);
    EXPECT_EQ(f.Close(1, 0), 1);
    EXPECT_FALSE(Exists(copy));
    EXPECT_EQ(ReadBytes(path).size(), 285u + 175u);
    EXPECT_TRUE(prompt.dialogs.empty());
    // Closing resets the object, which is then reused for the next open.
    EXPECT_EQ(f.GetAccessMode(), -1);

    // Reopening an existing file; closing without changes saves nothing.
    ASSERT_EQ(f.Open(path, 0, CLocationFile::modeEdit), 0x0001);
    struct stat before {}, after {};
    stat(path.c_str(), &before);
    const std::string copy2 = f.GetFileNameTemp();
    EXPECT_EQ(f.Close(1, 0), 1);
    stat(path.c_str(), &after);
    // Saving puts a new file in the old one's place, which would change the inode number; the same
    // number shows that no save took place.
    EXPECT_EQ(before.st_ino, after.st_ino) << "not replaced";
    EXPECT_FALSE(Exists(copy2));

    // Discarding edits.
    ASSERT_EQ(f.Open(path, 0, CLocationFile::modeEdit), 0x0001);
    Add(f, 0, Site("b"), 2);
    // A first argument of 0 drops the edits: the file stays at 460 bytes, where saving the second
    // site would have made it 635.
    EXPECT_EQ(f.Close(0, 0), 1);
    EXPECT_EQ(ReadBytes(path).size(), 285u + 175u);
}

TEST_F(SiteFileTest, LockedFileIsReportedAndSavedUnderANewName)
{
    std::string path = Path("held.obs");
    {
        // Creates the file and lets go of it, so that the lock below is taken on an existing site
        // file.
        CLocationFile f;
        ASSERT_EQ(f.Open(path, 0, CLocationFile::modeEdit), 0x0109);
        f.Close(0, 0);
    }
    platform::SharedFile other;
    ASSERT_TRUE(other.Open(path, platform::ShareMode::ReadWriteDenyWrite));
    CLocationFile f;
    // The open succeeds in spite of the lock because edits go to a working copy; the user is told
    // at once, and only the save needs another name.
    EXPECT_EQ(f.Open(path, 0, CLocationFile::modeEdit), 0x0005);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].text.find(platform::LoadString(IDS_OBSFILE_LOCKED)), std::string::npos);
    Add(f, 0, Site("a"), 2);
    prompt.paths = {Path("elsewhere.obs")};
    std::string saved;
    EXPECT_EQ(f.Close(1, 0, &saved), 1);
    ASSERT_EQ(prompt.dialogs.size(), 1u);
    // The dialog starts from the original path, although that file cannot be written while it is
    // held.
    EXPECT_EQ(prompt.dialogs[0].proposedPath, path);
    EXPECT_EQ(prompt.dialogs[0].defaultExtension, "obs");
    EXPECT_EQ(prompt.dialogs[0].filter, platform::LoadString(IDS_OBSFILE_FILTER));
    EXPECT_EQ(saved, Path("elsewhere.obs"));
    EXPECT_EQ(ReadBytes(path).size(), 285u) << "the held file is untouched";
    EXPECT_EQ(ReadBytes(saved).size(), 285u + 175u);
}

TEST_F(SiteFileTest, ReadOnlyFileCannotBeSavedInPlace)
{
    std::string path = Path("ro.obs");
    CLocationFile f;
    ASSERT_EQ(f.Open(path, 0, CLocationFile::modeEdit), 0x0109);
    f.Close(0, 0);
    chmod(path.c_str(), 0444);
    EXPECT_EQ(f.Open(path, 0, CLocationFile::modeEdit), 0x0005);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].text.find(platform::LoadString(IDS_OBSFILE_READONLY)), std::string::npos);
    Add(f, 0, Site("a"), 2);
    // No path is queued in the prompt, so the dialog comes back as cancelled. The close still
    // counts as done, and the site just added is gone.
    EXPECT_EQ(f.Close(1, 0), 1) << "cancelling the dialog discards the edits";
    EXPECT_EQ(prompt.dialogs.size(), 1u);
    EXPECT_EQ(ReadBytes(path).size(), 285u);
}

TEST_F(SiteFileTest, SavingThroughALinkReplacesItsTarget)
{
    CLocationFile f;
    OpenNew(f, "target.obs");
    f.Close(0, 0);
    ASSERT_EQ(symlink(Path("target.obs").c_str(), Path("link.obs").c_str()), 0);
    std::string link = Path("link.obs");
    ASSERT_EQ(f.Open(link, 0, CLocationFile::modeEdit), 0x0001);
    Add(f, 0, Site("a"), 2);
    EXPECT_EQ(f.Close(1, 0), 1);
    struct stat st {};
    // lstat describes the link itself: a save that renamed its result over the link would leave a
    // regular file here and the target at 285 bytes.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(Path("target.obs")).size(), 285u + 175u);
}

TEST_F(SiteFileTest, SaveAsAsksEvenWithoutChanges)
{
    CLocationFile f;
    OpenNew(f, "x.obs");
    prompt.paths = {Path("copy.obs")};
    // The second argument asks for a new name even when nothing was modified and the first
    // argument is 0. The result is a byte-for-byte copy.
    EXPECT_EQ(f.Close(0, 1), 1);
    EXPECT_EQ(prompt.dialogs.size(), 1u);
    EXPECT_EQ(ReadBytes(Path("copy.obs")), ReadBytes(Path("x.obs")));
}

TEST_F(SiteFileTest, AFailedSaveReportsAndKeepsTheOldFile)
{
    CLocationFile f;
    OpenNew(f, "x.obs");
    Add(f, 0, Site("a"), 2);
    // The folder does not exist, so the chosen path cannot be written and the close has to fail.
    prompt.paths = {Path("missing-folder/x.obs")};
    EXPECT_EQ(f.Close(0, 1), 0);
    ASSERT_GE(prompt.messages.size(), 2u);
    const std::string& text = prompt.messages.back().text;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind(platform::LoadString(IDS_OBSFILE_SAVE_FAILED), 0), 0u);
    EXPECT_EQ(ReadBytes(Path("x.obs")).size(), 285u);
    EXPECT_EQ(f.GetAccessMode(), -1);
    // The edits are not lost: the working copy is kept under a name no
    // cleanup removes, and both the message and the status say where.
    const std::string kept = text.substr(text.rfind('\n') + 1);
    EXPECT_NE(kept.find("/Recovered-x-"), std::string::npos) << text;
    EXPECT_NE(f.GetLastErrorText().find(kept), std::string::npos);
    EXPECT_EQ(platform::TemporaryFileOwner(kept.substr(kept.rfind('/') + 1)), 0);
    CLocationFile back;
    std::string name = kept;
    ASSERT_TRUE(back.Open(name, 0, CLocationFile::modeReadCopy) & CLocationFile::resultOpen);
    // The root counts as well: root plus the one added site makes 2.
    EXPECT_EQ(back.GetRecordCount(0, 1), 2);
    back.Close(0, 0);
    // The kept copy outlives the objects that made it, so the test has to remove it.
    std::remove(kept.c_str());
}

TEST_F(SiteFileTest, ReadingModesNeverWrite)
{
    std::string path = Path("r.obs");
    CLocationFile editor;
    // This object stays open, and so holds the file, until its close further down.
    ASSERT_EQ(editor.Open(path, 0, CLocationFile::modeEdit), 0x0109);

    // A client may read a copy of a file the explorer is editing...
    CLocationFile copy;
    ASSERT_EQ(copy.Open(path, 0, CLocationFile::modeReadCopy), 0x0001);
    EXPECT_EQ(Add(copy, 0, Site("a"), 2), -1);
    EXPECT_EQ(copy.IsModify(), 0);
    // Both arguments ask for a save, yet a reading mode closes with success and shows no dialog.
    EXPECT_EQ(copy.Close(1, 1), 1);
    EXPECT_TRUE(prompt.dialogs.empty());

    // ...but not read it in place while it is held for writing.
    CLocationFile inPlace;
    EXPECT_EQ(inPlace.Open(path, 0, CLocationFile::modeRead), 0x8000);
    EXPECT_NE(prompt.messages.back().text.find(platform::LoadString(IDS_OBSFILE_OPEN_FAILED)), std::string::npos);
    editor.Close(0, 0);
    // The same call that was refused above succeeds once the editor has let go of the file.
    ASSERT_EQ(inPlace.Open(path, 0, CLocationFile::modeRead), 0x0001);
    EXPECT_EQ(Add(inPlace, 0, Site("a"), 2), -1);
    EXPECT_EQ(inPlace.Close(1, 1), 1);
    EXPECT_EQ(ReadBytes(path).size(), 285u);
}

// Another program of the user can put a link at a transfer file's name in
// the private folder: writing the transfer file replaces the link and never
// writes through it, and reading one never follows it.
TEST_F(SiteFileTest, ATransferFileNameNeverLeadsOutOfThePrivateFolder)
{
    const std::string victim = Path("victim.txt");
    // A name of its own: other tests of this program use the clipboard file.
    const std::string clip = platform::TempFolder() + "/ObsPlanted.obs";
    struct Case {
        const char* what;
        // Each link is made by a call inside the loop, after the previous case's leftover at clip
        // is gone; made here, the three would collide on one name.
        std::function<bool()> plant;
        bool victimExists;
    } cases[] = {
        {"a symbolic link", [&] { return ::symlink(victim.c_str(), clip.c_str()) == 0; }, true},
        {"a dangling symbolic link", [&] { return ::symlink((victim + ".new").c_str(), clip.c_str()) == 0; }, true},
        {"a hard link", [&] { return ::link(victim.c_str(), clip.c_str()) == 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(clip.c_str());
        WriteBytes(victim, "the user's own text\n");
        if (!c.plant()) {
            // A link that cannot be made fails its own case only; the remaining ones still run.
            ADD_FAILURE() << "could not plant " << c.what << ": " << std::strerror(errno);
            continue;
        }
        std::string name = "ObsPlanted.obs";
        CLocationFile transfer;
        ASSERT_EQ(transfer.Open(name, 0, CLocationFile::modeTempByName), 0x0109);
        Add(transfer, 0, Site("a"), 2);
        EXPECT_EQ(transfer.Close(1, 1), 1);
        EXPECT_EQ(ReadBytes(victim), "the user's own text\n");
        // Matters for the dangling link: writing through it would have created this file.
        EXPECT_FALSE(Exists(victim + ".new"));
        struct stat st {};
        ASSERT_EQ(::lstat(clip.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // Writing into the hard-linked file would leave the count at 2 and change the victim; a
        // count of 1 means that the name now belongs to a new file.
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(ReadBytes(clip).size(), 285u + 175u);
    }

    // A link in the private folder to a real site file is not read.
    const std::string real = Path("real.obs");
    {
        std::string name = real;
        CLocationFile f;
        ASSERT_EQ(f.Open(name, 0, CLocationFile::modeEdit) & 1, 1);
        f.Close(0, 0);
    }
    ::unlink(clip.c_str());
    // The link's target is a valid site file, so a refusal can come only from the link and not
    // from the contents.
    ASSERT_EQ(::symlink(real.c_str(), clip.c_str()), 0);
    std::string linked = clip;
    CLocationFile reader;
    EXPECT_EQ(reader.Open(linked, 0, CLocationFile::modeRead) & 1, 0);
    ::unlink(clip.c_str());
}

TEST_F(SiteFileTest, TemporaryFilesLiveInThePrivateFolder)
{
    std::string name = "ObsClipb.obs";
    CLocationFile clip;
    ASSERT_EQ(clip.Open(name, 0, CLocationFile::modeTempByName), 0x0109);
    // Open replaces the bare name in the caller's variable with the full path, which the size
    // check below relies on.
    EXPECT_EQ(name, platform::TempFolder() + "/ObsClipb.obs");
    Add(clip, 0, Site("a"), 2);
    EXPECT_EQ(clip.Close(1, 1), 1);
    EXPECT_EQ(ReadBytes(name).size(), 285u + 175u) << "written in place";
    std::string again = "ObsClipb.obs";
    ASSERT_EQ(clip.Open(again, 0, CLocationFile::modeTempByName), 0x0109);
    // With 0 as second argument the call counts record slots, not the tree. Only the root's slot
    // is left, so the site saved before is gone.
    EXPECT_EQ(clip.GetRecordCount(0, 0), 1) << "emptied and made new";
    clip.Close(0, 0);
    EXPECT_TRUE(CLocationFile::DeleteClipbordFile("ObsClipb.obs"));
    EXPECT_FALSE(Exists(again));

    std::string escape = "../escape.obs";
    // A name that climbs out of the folder is refused, both for opening and for deleting.
    EXPECT_EQ(clip.Open(escape, 0, CLocationFile::modeTempByName) & 1, 0);
    EXPECT_FALSE(CLocationFile::DeleteClipbordFile("../x.obs"));

    CLocationFile untitled;
    std::string generated;
    // The name goes in empty and comes back as the generated path.
    ASSERT_EQ(untitled.Open(generated, 1, CLocationFile::modeNewUntitled), 0x0109);
    EXPECT_TRUE(platform::IsInTempFolder(generated));
    CLocationFile::SetDefaultObsFileNameFavorite(dir, "fav.obs");
    Add(untitled, 0, Site("a"), 2);
    EXPECT_EQ(untitled.Close(1, 0), 1);
    ASSERT_EQ(prompt.dialogs.size(), 1u);
    // The generated temporary name is never proposed to the user; the dialog offers the favorites
    // default set above. No path is queued, so it is cancelled and nothing is saved.
    EXPECT_EQ(prompt.dialogs[0].proposedPath, Path("fav.obs"));
    EXPECT_FALSE(Exists(generated)) << "the untitled file goes with the object";
}

TEST_F(SiteFileTest, SaveQuestionOnlyForChangedFiles)
{
    CLocationFile f;
    OpenNew(f, "q.obs");
    // An unchanged file gives 0 without asking, the same value as the answer No.
    EXPECT_EQ(f.IsSaveFileConfirm(), 0);
    EXPECT_TRUE(prompt.messages.empty());
    Add(f, 0, Site("a"), 2);
    // Replies are used up in order. Asking does not clear the modified state, so the second call
    // asks again.
    prompt.answers = {Answer::Yes, Answer::No};
    EXPECT_EQ(f.IsSaveFileConfirm(), 1);
    EXPECT_EQ(f.IsSaveFileConfirm(), 0);
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(prompt.messages[0].icon, platform::Icon::Question);
    EXPECT_EQ(prompt.messages[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(prompt.messages[0].text,
              "観測地:\n" + Path("q.obs") + "\n\n" + platform::LoadString(IDS_OBSFILE_SAVE_CONFIRM));
    f.Close(0, 0);
}

TEST_F(SiteFileTest, ValidityOfAPath)
{
    CLocationFile f;
    // A path with no file yet and a file of zero bytes both count as valid, since a new site file
    // can be made there.
    EXPECT_EQ(f.IsValidFile(Path("missing.obs")), 1);
    WriteBytes(Path("empty.obs"), "");
    EXPECT_EQ(f.IsValidFile(Path("empty.obs")), 1);
    WriteBytes(Path("junk.obs"), std::string(400, 'x'));
    EXPECT_EQ(f.IsValidFile(Path("junk.obs")), 0);
    EXPECT_EQ(f.IsValidFile(Path("a.txt")), 0);
    // One message each for the junk contents and the wrong extension; the two valid paths stay
    // silent.
    EXPECT_EQ(prompt.messages.size(), 2u);
}

TEST_F(SiteFileTest, DefaultFilePathsInTheSettingsStore)
{
    platform::Settings shared(platform::kSharedDocumentsApp, "");
    shared.WriteString("Favorites Obs File", "/keep/Favorite.obs");
    // The folder already ends in a slash and must not get a second one. The favorites entry
    // written before has to survive this call, while SetDefaultObsFilePath below rewrites both
    // entries.
    CLocationFile::SetDefaultObsFileName("/data/", "mine.obs");
    EXPECT_EQ(CLocationFile::GetDefaultObsFileName(), "/data/mine.obs");
    EXPECT_EQ(CLocationFile::GetDefaultObsFileNameFavorite(), "/keep/Favorite.obs");
    CLocationFile::SetDefaultObsFilePath("/");
    EXPECT_EQ(shared.ReadString("Standard Obs File", ""), "/Standard.obs");
    EXPECT_EQ(shared.ReadString("Favorites Obs File", ""), "/Favorite.obs");
    CLocationFile::SetDefaultObsFilePath("/home/u/sites");
    EXPECT_EQ(CLocationFile::GetDefaultObsFileNameFavorite(), "/home/u/sites/Favorite.obs");

    CLocationFile f;
    // The second argument picks the favorites file over the standard one, here in the test's own
    // folder.
    ASSERT_EQ(f.OpenDefautName(dir, 1, CLocationFile::modeEdit), 0x0109);
    EXPECT_EQ(f.GetFileName(), Path("Favorite.obs"));
    f.Close(0, 0);
}

TEST_F(SiteFileTest, DamagedFilesFailCleanly)
{
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"garbage", std::string(300, '\x7f')},
        {"truncated header", ""},
    };
    CLocationFile good;
    OpenNew(good, "good.obs");
    good.Close(0, 0);
    // The signature starts at byte 18 and is longer than 32 characters, so a cut at 50 bytes ends
    // inside it.
    cases[1].bytes = ReadBytes(Path("good.obs")).substr(0, 50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Path("bad.obs"), c.bytes);
        std::string path = Path("bad.obs");
        CLocationFile f;
        EXPECT_EQ(f.Open(path, 0, CLocationFile::modeEdit), 0x0200);
        EXPECT_FALSE(f.IsOpen());
        // A failed open may leave the name of a working copy behind, but not the file.
        EXPECT_TRUE(f.GetFileNameTemp().empty() || !Exists(f.GetFileNameTemp()));
        CLocationData d(20);
        CLocationDataPtr p;
        // Reading from an object that never opened has to return failure, even for record 0, which
        // every site file has.
        EXPECT_EQ(f.ReadRecord(0, &p, &d), 0);
    }
}
