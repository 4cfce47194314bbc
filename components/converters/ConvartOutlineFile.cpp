/*
 * Runs the import and export of line formats whose folders are marked by folder and end lines. An
 * import pulls entries one at a time from the derived class's ReadEntry and puts them into the
 * site file through a level stack. An export first scans the existing content, closes the folders
 * it leaves open, then lets RunExport append. Both directions share m_Outline, whose level follows
 * the lines read, so it goes back to kNone before the scan and before a second reading. ImportInto
 * finishes the run itself on each way out; ExportFrom does so only when the scan does not
 * complete.
 */
#include "components/converters/ConvartOutlineFile.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "components/converters/ConvartModule.h"
#include "components/converters/ConvartReport.h"
#include "components/converters/ConvartResources.h"
#include "components/converters/ExportTreeWalk.h"
#include "components/converters/ImportBatch.h"
#include "components/converters/ImportLevelStack.h"
#include "components/converters/MarivaneFileConvart.h"
#include "platform/CodePage.h"
#include "sitefile/LocationFile.h"

bool CConvartOutlineFile::WriteLine(std::string_view line)
{
    CBufferedFile& file = File();
    return file.Write(line) && file.Write("\r\n", 2);
}

bool CConvartOutlineFile::Refuse(std::string_view name1)
{
    m_strRefused.assign(name1);
    // An empty string means that nothing was refused, so an entry without a name is recorded as a
    // blank.
    if (m_strRefused.empty()) m_strRefused = " ";
    return false;
}

// On kDone the file stands at its end with its folders closed. Levels count from 0, so content
// that ends at level 1 gets two end lines.
int CConvartOutlineFile::Scan(IMarivaneFileConvartNotify* notify, long long estimate, const std::string& message)
{
    CBufferedFile& file = File();
    if (estimate <= 0) estimate = 1;
    file.Seek(0);
    m_Outline.SetLevel(CFolderOutline::kNone);
    long long entries = 0;
    while (ReadLine(m_strLine)) {
        if (m_strLine.empty()) continue;
        bool counts = false;
        CFolderOutline::Line line = ClassifyForScan(m_strLine, &counts);
        m_Outline.Apply(line);
        // With an estimate of 20 the fifth entry reports 25; a low estimate can take the value
        // past 100.
        if (counts && !notify->Progress(int(++entries * 100 / estimate), message)) return convart::kCancelled;
    }
    // ReadLine ends the loop on a read error as well as at the end of the file; only this test
    // tells them apart.
    if (file.Failed()) return convart::kFailed;

    int64_t length = file.Length();
    if (length < 0) return convart::kFailed;
    // Content without a final line end would swallow the first line we append.
    if (length > 0) {
        char last = 0;
        file.Seek(length - 1);
        if (file.Read(&last, 1) != 1) return convart::kFailed;
        if (last != '\n' && !file.Write("\r\n", 2)) return convart::kFailed;
    }
    file.Seek(file.Length());
    // Every folder the existing content leaves open is closed.
    for (int i = m_Outline.Level() + 1; i > 0; --i)
        if (!WriteEndLine()) return convart::kFailed;
    // The end lines above went straight to the file without passing through the outline, so its
    // level is set by hand.
    m_Outline.SetLevel(CFolderOutline::kNone);
    return convart::kDone;
}

int CConvartOutlineFile::ImportInto(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                                    long long estimate)
{
    if (estimate <= 0) estimate = 1;
    CLocationData data(CLocationFile::GetNoteSize());
    // Only a file that reads clean from start to end adds anything. When the
    // run's batch can be taken back, the file is read once and a fault takes
    // back what was added; otherwise it is read through first.
    const bool onePass = convart::CanTakeBackImport();
    long long entries = 0;
    for (; !onePass;) {
        int level = 0;
        ReadResult read = ReadEntry(data, &level);
        if (read == kEndOfFile) break;
        if (read != kEntry) {
            convart::ReportImportError(m_Error, GetFileName());
            Finish(1);
            return convart::kFailed;
        }
        ++entries;
    }
    if (!onePass) {
        // This has to wait for the end of the reading, because a derived class may judge by counts
        // that ReadEntry gathers on the way.
        if (!HasEnoughEntries(entries)) {
            convart::ShowMessage(convart::FormatModuleString(convart::IDS_IMPORT_NOTHING, {GetFileName()}));
            Finish(1);
            return convart::kFailed;
        }
        // The second reading must start like the first: position, folder level and the line number
        // that error messages quote.
        File().Seek(0);
        m_Outline.SetLevel(CFolderOutline::kNone);
        m_llLine = 0;
    }

    CImportLevelStack stack(file, int(record));
    long long added = 0;
    int result = convart::kDone;
    for (;;) {
        int level = 0;
        ReadResult read = ReadEntry(data, &level);
        if (read == kEndOfFile) break;
        if (read != kEntry) {
            if (onePass) {
                convart::TakeBackImport();
                convart::ReportImportError(m_Error, GetFileName());
                Finish(1);
                return convart::kFailed;
            }
            // Stopping silently would pass off a file read only in part as imported.
            result = convart::kFailed;
            break;
        }
        if (data.IsFolder()) {
            // AddFolder can report another level than the one asked for. The outline takes over
            // that level, so the lines that follow are placed relative to the folder as it was
            // added.
            int used = level;
            if (!stack.AddFolder(data, level, &used)) {
                result = convart::kFailed;
                break;
            }
            m_Outline.SetLevel(used);
        } else if (!stack.AddSite(data, level)) {
            result = convart::kFailed;
            break;
        }
        // A cancel ends the loop without taking back what was added so far.
        if (!notify->Progress(int(++added * 100 / estimate), data.m_strName1)) {
            result = convart::kCancelled;
            break;
        }
    }
    // With a single reading, the check for a foreign file comes only after entries went in, so a
    // refusal takes them back.
    if (onePass && result == convart::kDone && !HasEnoughEntries(added)) {
        convart::TakeBackImport();
        convart::ShowMessage(convart::FormatModuleString(convart::IDS_IMPORT_NOTHING, {GetFileName()}));
        Finish(1);
        return convart::kFailed;
    }
    Finish(1);
    return result;
}

int CConvartOutlineFile::ExportFrom(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record,
                                    long long estimate, unsigned scanMessage, CExportWriter& writer)
{
    std::string message;
    platform::Utf8ToCp932(convart::LoadModuleString(scanMessage), message);
    // A cancelled scan ends the run here: going on would append without the
    // end lines that close the existing folders.
    const int result = Scan(notify, estimate, message);
    if (result != convart::kDone) {
        Finish(0);
        return result;
    }
    return RunExport(file, record, notify, writer, m_strRefused);
}

void CConvartOutlineFile::TakeFolder(const CFolderOutline::Line& line, CLocationData& data, int* level)
{
    // Apply comes first because the level handed out is the one the outline has after this line.
    m_Outline.Apply(line);
    convart::ResetEntry(data, 1);
    convart::SetName(data.m_strName1, convart::TrimRight(line.rest));
    *level = m_Outline.Level();
}
