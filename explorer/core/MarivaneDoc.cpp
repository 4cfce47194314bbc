/*
 * Keeps the standard and the favourite location file open and a list of items that stand for their
 * records. An item number is an index into m_items, and m_byRecord leads from a record number back
 * to it. Items are made on demand as callers follow the links between records; a deleted one is
 * only marked, so the other numbers stay the same until the list is rebuilt. The file commands
 * save or close a file, which empties its slot, adjust m_paths where needed and then call
 * OpenFiles, which fills the empty slots. Signals tell the window about changed items, files and
 * titles.
 */
#include "explorer/core/MarivaneDoc.h"

#include "explorer/core/DisplayName.h"

#include "astro/TimeEx.h"
#include "common/Shell.h"
#include "explorer/resources/Resource.h"
#include "platform/Settings.h"
#include "platform/CodePage.h"
#include "platform/QtCodePage.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <QCoreApplication>

#include <unordered_set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool FileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

} // namespace

CMarivaneDoc::CMarivaneDoc(bool interactive, QObject* parent) : QObject(parent), m_bInteractive(interactive)
{
    m_ownerName = Text(IDS_APPLICATION_NAME);
    if (m_ownerName.isEmpty()) m_ownerName = QStringLiteral("Marivane");
    m_uiWindowId = quint32(::getpid());
    SetDefaultPaths();
    m_ctrl.LoadTarvoCtrlFromRegistory();
}

CMarivaneDoc::~CMarivaneDoc()
{
    {
        // Every value in one write of the settings file.
        platform::SettingsBatch batch;
        m_ctrl.SaveTarvoCtrlToRegistory();
    }
    // Files still open at this point are closed without saving. Callers that want changes kept go
    // through SaveOrCloseAll or SaveOrCloseAllUnlessCancelled first.
    for (int type = 0; type < 2; ++type)
        if (m_files[size_t(type)]) CloseFile(type);
    m_items.clear();
}

// Both default files must be known and exist, otherwise both paths are set anew: a single missing
// file moves the pair to the documents folder. The new paths are not tested again here.
void CMarivaneDoc::SetDefaultPaths()
{
    m_paths[0] = CLocationFile::GetDefaultObsFileName();
    m_paths[1] = CLocationFile::GetDefaultObsFileNameFavorite();
    if (m_paths[0].empty() || m_paths[1].empty() || !FileExists(m_paths[0]) || !FileExists(m_paths[1])) {
        // The documents folder stands for "My Documents" under the program folder.
        CLocationFile::SetDefaultObsFilePath(platform::DocumentsFolder());
        m_paths[0] = CLocationFile::GetDefaultObsFileName();
        m_paths[1] = CLocationFile::GetDefaultObsFileNameFavorite();
    }
}

// ---- items ----

CSiteItem* CMarivaneDoc::GetItem(int item)
{
    // The range test lets -1, the mark for no item, give null. A deleted item is still returned,
    // so callers test m_bDeleted themselves or use IsLiveItem.
    return item >= 0 && size_t(item) < m_items.size() ? &m_items[size_t(item)] : nullptr;
}

const CSiteItem* CMarivaneDoc::GetItem(int item) const
{
    return item >= 0 && size_t(item) < m_items.size() ? &m_items[size_t(item)] : nullptr;
}

bool CMarivaneDoc::IsLiveItem(int item) const
{
    const CSiteItem* it = GetItem(item);
    return it && !it->m_bDeleted;
}

// Gives -1 for a record that has no item yet, and for a file type that would fall outside the two
// maps.
int CMarivaneDoc::FindItem(int fileType, int record) const
{
    if (fileType != CLocationFile::typeStandard && fileType != CLocationFile::typeFavorite) return -1;
    const auto& map = m_byRecord[size_t(fileType)];
    const auto found = map.find(record);
    return found == map.end() ? -1 : found->second;
}

// Returns the item of a record and makes it on the first request, so one record never has two live
// items. A known item gets fresh links only; its m_Data stays as last loaded or set. The new item
// is appended after a successful read, so a failed one leaves the list and the map unchanged.
int CMarivaneDoc::NewItem(int fileType, int record)
{
    CLocationFile* file = File(fileType);
    if (!file) return -1;
    const int known = FindItem(fileType, record);
    if (known >= 0) {
        // The same record keeps its item; only its links may have moved.
        CSiteItem& it = m_items[size_t(known)];
        if (!file->ReadPtr(&it.m_Ptr)) return -1;
        return known;
    }
    CSiteItem item;
    item.m_iFileType = fileType;
    if (!file->ReadData(record, &item.m_Data, &item.m_Ptr)) return -1;
    m_items.push_back(std::move(item));
    const int index = int(m_items.size() - 1);
    m_byRecord[size_t(fileType)][record] = index;
    return index;
}

int CMarivaneDoc::ReadRecordItem(int fileType, int record)
{
    if (fileType != CLocationFile::typeStandard && fileType != CLocationFile::typeFavorite) return -1;
    return NewItem(fileType, record);
}

int CMarivaneDoc::ReadFirstChild(int item)
{
    CSiteItem* it = GetItem(item);
    if (!it || it->m_bDeleted) return -1;
    // Set before the read, so it is 1 for an empty folder too: it records that the children were
    // asked for.
    it->m_iChildrenRead = 1;
    // Uses the links the item already holds. ChildItems calls RereadLinks first for that reason.
    const int child = it->m_Ptr.m_iChild, type = it->m_iFileType;
    return child == -1 ? -1 : NewItem(type, child);
}

int CMarivaneDoc::ReadNextSibling(int item)
{
    const CSiteItem* it = GetItem(item);
    if (!it || it->m_bDeleted || it->m_Ptr.m_iNext == -1) return -1;
    // NewItem reads the links of the sibling it returns, so a walk that feeds each result back in
    // goes by links read on the way.
    return NewItem(it->m_iFileType, it->m_Ptr.m_iNext);
}

// Reads the links of a live item again; m_Ptr.m_iRecord tells the file which record is meant. The
// result is false for a deleted item, a bad number or a closed file, so callers also use it as
// their test that the item can be worked with.
bool CMarivaneDoc::RereadLinks(int item)
{
    CSiteItem* it = GetItem(item);
    CLocationFile* file = it && !it->m_bDeleted ? File(it->m_iFileType) : nullptr;
    return file && file->ReadPtr(&it->m_Ptr);
}

// A negative record means no neighbour. A neighbour without an item needs no refresh, because
// NewItem reads its links when the item is made.
void CMarivaneDoc::RereadRecordLinks(int fileType, int record)
{
    if (record < 0) return;
    const int item = FindItem(fileType, record);
    if (item >= 0) RereadLinks(item);
}

// Example: folder 5 has the children 8 and 9. From 9, m_iBack is 8 and record 8 has m_iNext 9, so
// the walk steps to 8. There m_iBack is 5 and record 5 has m_iChild 8, so 5 is the parent. A root,
// a failed read or a link that doesn't point back gives -1.
int CMarivaneDoc::ParentItem(int item)
{
    if (!RereadLinks(item) || IsRootItem(item)) return -1;
    const int type = m_items[size_t(item)].m_iFileType;
    CLocationFile* file = File(type);
    // m_iBack names the parent of a first child, else the previous sibling:
    // walk back to the first child.
    CLocationDataPtr at = m_items[size_t(item)].m_Ptr;
    // A damaged file can link its records in a circle: a record met twice ends the walk.
    std::unordered_set<int> seen{at.m_iRecord};
    while (at.m_iBack >= 0 && seen.insert(at.m_iBack).second) {
        CLocationDataPtr back;
        back.m_iRecord = at.m_iBack;
        if (!file->ReadPtr(&back)) return -1;
        // Tested before m_iNext: a back record that names this one as its child is the parent, and
        // the walk is over.
        if (back.m_iChild == at.m_iRecord) return NewItem(type, back.m_iRecord);
        if (back.m_iNext != at.m_iRecord) return -1; // a damaged link
        at = back;
    }
    return -1;
}

// For a first child m_iBack names the parent, whose m_iNext is not this record, so the comparison
// gives -1 instead of taking the parent for a sibling.
int CMarivaneDoc::PreviousItem(int item)
{
    if (!RereadLinks(item) || IsRootItem(item)) return -1;
    const CSiteItem& it = m_items[size_t(item)];
    if (it.m_Ptr.m_iBack < 0) return -1;
    CLocationDataPtr back;
    back.m_iRecord = it.m_Ptr.m_iBack;
    if (!File(it.m_iFileType)->ReadPtr(&back) || back.m_iNext != it.m_Ptr.m_iRecord) return -1;
    return NewItem(it.m_iFileType, back.m_iRecord);
}

std::vector<int> CMarivaneDoc::ChildItems(int folder)
{
    std::vector<int> children;
    if (!RereadLinks(folder) || !m_items[size_t(folder)].m_Data.IsFolder()) return children;
    std::unordered_set<int> seen;
    for (int c = ReadFirstChild(folder); c >= 0; c = ReadNextSibling(c)) {
        // Links that run in a circle end the list at the first record met twice; the children
        // found so far are returned.
        if (!seen.insert(m_items[size_t(c)].m_Ptr.m_iRecord).second) break;
        children.push_back(c);
    }
    return children;
}

int CMarivaneDoc::LastChildItem(int folder)
{
    const std::vector<int> children = ChildItems(folder);
    return children.empty() ? -1 : children.back();
}

// Marks the items of a record and of everything below it as deleted without changing the file. It
// follows the links in the file, so it must run while those records can still be read.
void CMarivaneDoc::ForgetSubtree(int fileType, int record)
{
    CLocationFile* file = File(fileType);
    if (!file) return;
    // Every record below goes with it: their numbers may come back for new entries.
    std::vector<int> pending{record};
    std::unordered_set<int> seen;
    while (!pending.empty()) {
        const int r = pending.back();
        pending.pop_back();
        if (r < 0 || !seen.insert(r).second) continue;
        CLocationDataPtr ptr;
        ptr.m_iRecord = r;
        if (file->ReadPtr(&ptr)) {
            pending.push_back(ptr.m_iChild);
            // The starting record's own m_iNext is left out because its siblings stay. Below it,
            // each sibling belongs to the subtree.
            if (r != record) pending.push_back(ptr.m_iNext);
        }
        const int item = FindItem(fileType, r);
        if (item >= 0) {
            m_items[size_t(item)].m_bDeleted = true;
            // With the map entry gone, a record number that is used again gets a new item instead
            // of the deleted one.
            m_byRecord[size_t(fileType)].erase(r);
        }
    }
}

// The file is given a copy, and the item takes that copy only after the update succeeded. A
// failure leaves the item as it was, and whatever the file changed in the copy reaches the item.
bool CMarivaneDoc::SetItemData(int item, const CLocationData& data)
{
    CSiteItem* it = GetItem(item);
    CLocationFile* file = it && !it->m_bDeleted ? File(it->m_iFileType) : nullptr;
    if (!file) return false;
    CLocationData copy = data;
    if (!file->UpdateRecord(it->m_Ptr.m_iRecord, &copy)) return false;
    it->m_Data = std::move(copy);
    RereadLinks(item);
    Q_EMIT notice(kItemChanged, item);
    return true;
}

int CMarivaneDoc::InsertNewItem(bool isFolder, int folder, int after)
{
    const CSiteItem* parent = GetItem(folder);
    if (!parent || parent->m_bDeleted || !parent->m_Data.IsFolder()) return -1;
    if (after < 0) after = LastChildItem(folder); // the new entry goes last, as the file adds it
    // Looked up before the record is added, so that AddItem can reread the links of the entry that
    // will follow the new one. An empty folder has neither neighbour, and both numbers are -1.
    const int next = after >= 0 ? ReadNextSibling(after) : -1;
    const int created = AddItem(isFolder ? 1 : 0, folder, after, next);
    if (created < 0) return -1;
    Q_EMIT itemsInserted(folder, after, QList<int>{created});
    return created;
}

bool CMarivaneDoc::DeleteEntry(int item)
{
    CSiteItem* it = GetItem(item);
    if (!it || it->m_bDeleted || IsRootItem(item)) return false;
    const int parent = ParentItem(item);
    if (parent < 0) return false;
    const int type = it->m_iFileType;
    const CLocationDataPtr links = it->m_Ptr;
    CLocationFile* file = File(type);
    // The records below, before the file frees them.
    std::vector<int> below;
    {
        // The search starts at the first child, not at the entry itself, so that the entry's own
        // siblings are not collected.
        std::vector<int> pending{links.m_iChild};
        std::unordered_set<int> seen;
        while (!pending.empty()) {
            const int r = pending.back();
            pending.pop_back();
            if (r < 0 || !seen.insert(r).second) continue;
            below.push_back(r);
            CLocationDataPtr ptr;
            ptr.m_iRecord = r;
            if (file->ReadPtr(&ptr)) pending.push_back(ptr.m_iChild), pending.push_back(ptr.m_iNext);
        }
    }
    if (!file || !file->DeleteRecord(links.m_iRecord)) return false;
    it = GetItem(item);
    it->m_bDeleted = true;
    m_byRecord[size_t(type)].erase(links.m_iRecord);
    // Records that were never read have no item and are passed over.
    for (int r : below) {
        const int gone = FindItem(type, r);
        if (gone < 0) continue;
        m_items[size_t(gone)].m_bDeleted = true;
        m_byRecord[size_t(type)].erase(r);
    }
    // The entries on both sides now have links that skip the deleted one. m_iBack may be the
    // parent's record or a sibling's; either can be reread this way, and -1 is ignored.
    for (int neighbour : {links.m_iBack, links.m_iNext}) RereadRecordLinks(type, neighbour);
    RereadLinks(parent);
    if (m_iCurrentItem == item) m_iCurrentItem = -1;
    Q_EMIT itemRemoved(parent, item);
    return true;
}

// Adds a record with default values and returns its item, or -1. The new entry goes right behind
// afterItem when that is a live item of the same file, otherwise to the end of the parent's
// children. No signal is sent here; InsertNewItem does that.
int CMarivaneDoc::AddItem(int folder, int parentItem, int afterItem, int nextItem)
{
    CSiteItem* parent = GetItem(parentItem);
    if (!parent || parent->m_bDeleted) return -1;
    const int type = parent->m_iFileType;
    CLocationFile* file = File(type);
    if (!file) return -1;
    CLocationData data(CLocationFile::GetNoteSize());
    std::string name;
    if (folder) {
        data.m_iKind = 1;
        platform::Utf8ToCp932(platform::LoadString(IDS_NEW_FOLDER_NAME), name);
    } else {
        data.m_iKind = 0;
        platform::Utf8ToCp932(platform::LoadString(IDS_NEW_SITE_NAME), name);
        data.m_Position.Set(1, 0, 0, 0, 1, 0, 0, 0, 0);
        // The sign is kept apart from the hours and minutes, so a difference of +0:00 needs the
        // plus flag as well.
        data.m_iTimeDifferencePlus = 1;
        data.m_iTimeDifferenceH = 0;
        data.m_iTimeDifferenceM = 0;
        data.m_iDstCode = 0;
    }
    data.m_strName1 = name;
    int record = -1;
    const CSiteItem* after = GetItem(afterItem);
    if (after && !after->m_bDeleted && after->m_iFileType == type) {
        if (!file->AddRecord(after->m_Ptr.m_iRecord, &record, &data, CLocationFile::posNextSibling)) return -1;
        // Adding a record changes the links of its neighbours in the file, so the items that hold
        // copies of them are read again.
        RereadLinks(afterItem);
        if (nextItem >= 0) RereadLinks(nextItem);
    } else {
        if (!file->AddRecord(parent->m_Ptr.m_iRecord, &record, &data, CLocationFile::posLastChild)) return -1;
        // Without a sibling in front, the new record may be the folder's first child, which
        // changes the parent's m_iChild.
        RereadLinks(parentItem);
        if (nextItem >= 0) RereadLinks(nextItem);
    }
    GetItem(parentItem)->m_iChildrenRead = 1;
    return NewItem(type, record);
}

// The three trailing numbers are ignored; the links are taken from the item and the file. The
// result is 1 or 0.
int CMarivaneDoc::DeleteItem(int item, int, int, int) { return DeleteEntry(item) ? 1 : 0; }

// Writes the item's own m_Data, which the caller has edited in place; SetItemData is the way in
// for data held elsewhere. Returns 1 or 0.
int CMarivaneDoc::UpdateItem(int item)
{
    CSiteItem* it = GetItem(item);
    CLocationFile* file = it && !it->m_bDeleted ? File(it->m_iFileType) : nullptr;
    if (!file || !file->UpdateRecord(it->m_Ptr.m_iRecord, &it->m_Data)) return 0;
    RereadLinks(item);
    Q_EMIT notice(kItemChanged, item);
    return 1;
}

QString CMarivaneDoc::FormatItemText(int item, int field) const
{
    const CSiteItem* it = GetItem(item);
    if (!it) return {};
    if (field == 0) return DisplayName(item);
    if (field == 1) {
        // DisplayName builds a root's first name from name 1, so its second is name 2 whatever the
        // language.
        if (IsRootItem(item)) return platform::Cp932ToQString(it->m_Data.m_strName2);
        return platform::Cp932ToQString(
            displayname::OtherName(it->m_Data.m_strName1, it->m_Data.m_strName2, platform::CurrentLanguage()));
    }
    // The search dialog's line names the entry as the window shows it.
    if (field == 253) return DisplayName(item) + QStringLiteral(" (") + FormatItemText(item, 1) + QStringLiteral(")");
    return FormatDataText(it->m_Data, field);
}

// Roots give 0 because DisplayName has its own rule for them and never swaps in name 2.
int CMarivaneDoc::ShownNameField(int item) const
{
    const CSiteItem* it = GetItem(item);
    if (!it || IsRootItem(item)) return 0;
    return displayname::ShownField(it->m_Data.m_strName1, it->m_Data.m_strName2, platform::CurrentLanguage());
}

QString CMarivaneDoc::DisplayName(int item) const
{
    const CSiteItem* it = GetItem(item);
    if (!it) return {};
    const std::string language = platform::CurrentLanguage();
    if (IsRootItem(item)) {
        // A root keeps the program's own (Japanese) name in the file.
        const unsigned id = item == kStandardRoot ? IDS_ROOT_STANDARD : IDS_ROOT_FAVORITE;
        std::string own;
        // The translated name is used only while the stored one still equals the program's own
        // text in Shift-JIS. A root with any other name is shown as stored.
        if (language != platform::kLanguageJapanese && platform::Utf8ToCp932(platform::LoadOwnString(id), own) &&
            own == it->m_Data.m_strName1)
            return QString::fromStdString(platform::LoadString(id));
        return platform::Cp932ToQString(it->m_Data.m_strName1);
    }
    return platform::Cp932ToQString(displayname::ShownName(it->m_Data.m_strName1, it->m_Data.m_strName2, language));
}

// Codes from 0 up to the last rule string are looked up by offset from IDS_DST_RULE_BASE. A code
// outside that range, or one whose string is empty, falls back to the Shift-JIS name the caller
// passed in.
QString CMarivaneDoc::DstRuleName(int code, const std::string& sjisName)
{
    if (code >= 0 && code <= int(IDS_DST_RULE_LAST - IDS_DST_RULE_BASE)) {
        const std::string named = platform::LoadString(IDS_DST_RULE_BASE + unsigned(code));
        if (!named.empty()) return QString::fromStdString(named);
    }
    return platform::Cp932ToQString(sjisName);
}

// Works on plain data without an item, so it knows no roots and puts name 1 first in every
// language; FormatItemText handles those cases before it comes here. Fields 2 to 6 are single
// values, 253 is both names, 254 the labelled values, and any other number the names followed by
// the labelled values.
QString CMarivaneDoc::FormatDataText(const CLocationData& d, int field)
{
    const CLocationOnEarth& p = d.m_Position;
    auto site = [&](int f) -> QString {
        // Folders have no position or time values to show, so these fields are empty for them.
        if (d.IsFolder()) return {};
        switch (f) {
        case 2:
            // The format comes from the string table and must take one string and three whole
            // numbers in this order, since asprintf can't check it against the arguments.
            return QString::asprintf(platform::LoadString(IDS_FORMAT_LONGITUDE).c_str(),
                                     platform::LoadString(p.m_iLongitudeE ? IDS_EAST : IDS_WEST).c_str(),
                                     int(p.m_uiLongitudeD), int(p.m_uiLongitudeM), int(p.m_uiLongitudeS));
        case 3:
            return QString::asprintf(platform::LoadString(IDS_FORMAT_LATITUDE).c_str(),
                                     platform::LoadString(p.m_iLatitudeN ? IDS_NORTH : IDS_SOUTH).c_str(),
                                     int(p.m_uiLatitudeD), int(p.m_uiLatitudeM), int(p.m_uiLatitudeS));
        // The sign is always written and the text is padded to five characters: 35 becomes "
        // +35".
        case 4: return QString::asprintf("%+5d", p.m_iLandHeight);
        case 5:
            return QString::asprintf(platform::LoadString(IDS_FORMAT_TIME_DIFFERENCE).c_str(),
                                     d.m_iTimeDifferencePlus ? "+" : "-", d.m_iTimeDifferenceH,
                                     d.m_iTimeDifferenceM);
        case 6: return DstRuleName(d.m_iDstCode, CTimeEx::GetDaylightSavingTime(d.m_iDstCode));
        }
        return {};
    };
    auto fieldsForm = [&]() -> QString {
        if (d.IsFolder()) return {};
        static const unsigned labels[] = {IDS_LABEL_LONGITUDE, IDS_LABEL_LATITUDE, IDS_LABEL_ELEVATION,
                                          IDS_LABEL_TIME_DIFFERENCE, IDS_LABEL_DST};
        QString text;
        // The labels start at field 2, hence the offset: field 2 takes labels[0], the longitude,
        // and field 6 takes labels[4].
        for (int f = 2; f <= 6; ++f) text += QStringLiteral(" ") + Text(labels[f - 2]) + QStringLiteral(":") + site(f);
        return text;
    };
    switch (field) {
    case 0: return platform::Cp932ToQString(d.m_strName1);
    case 1: return platform::Cp932ToQString(d.m_strName2);
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: return site(field);
    case 253: return platform::Cp932ToQString(d.m_strName1) + QStringLiteral(" (") + platform::Cp932ToQString(d.m_strName2) + QStringLiteral(")");
    case 254: return fieldsForm();
    default: return platform::Cp932ToQString(d.m_strName1) + QStringLiteral("  ") + platform::Cp932ToQString(d.m_strName2) + fieldsForm();
    }
}

// ---- files ----

void CMarivaneDoc::Fatal(bool memory)
{
    // The message is shown before the signal, so the user has answered it before the receiver ends
    // the program. The function returns, and its callers must leave on their own.
    platform::MessageBox(platform::LoadString(memory ? IDS_FATAL_MEMORY_ERROR : IDS_FATAL_FILE_ERROR),
                         platform::Icon::Error, platform::Buttons::Ok);
    Q_EMIT fatalError(memory);
}

// Opens the files whose slot is empty. Only kOpenFirst accepts an empty path, which stands for a
// new untitled file; in the other modes it is fatal. After a save the items and their numbers are
// kept, because the reopened files hold the same entries. The remaining modes rebuild the list
// from the two roots and announce it with kReopened.
bool CMarivaneDoc::OpenFiles(int mode)
{
    if (mode == kOpenFirst || mode == kOpenAfterOpen) {
        m_items.clear();
        for (auto& map : m_byRecord) map.clear();
        m_iCurrentFolder = kFavoriteRoot;
        m_iCurrentItem = -1;
    }
    for (int type = 0; type < 2; ++type) {
        if (mode != kOpenFirst && m_paths[size_t(type)].empty()) {
            Fatal(false);
            return false;
        }
        // A file that is still open is left alone, so replacing one file does not touch unsaved
        // changes in the other.
        if (m_files[size_t(type)]) continue;
        auto file = std::make_unique<CLocationFile>();
        std::string name = m_paths[size_t(type)];
        const int access = name.empty() ? CLocationFile::modeNewUntitled : CLocationFile::modeEdit;
        const int result = file->Open(name, type, access);
        if (!(result & CLocationFile::resultOpen)) {
            Fatal(false);
            return false;
        }
        // The path is taken back from the file, since an untitled one was opened with an empty
        // name.
        m_paths[size_t(type)] = file->GetFileName();
        m_files[size_t(type)] = std::move(file);
    }
    UpdateTitle();
    if (mode == kOpenAfterSave || mode == kOpenAfterSaveAs) return true;
    m_items.clear();
    for (auto& map : m_byRecord) map.clear();
    // The roots are record 0 of each file and must receive the fixed numbers kStandardRoot and
    // kFavoriteRoot. That works only with an empty list and with the standard file first.
    if (NewItem(CLocationFile::typeStandard, 0) != kStandardRoot ||
        NewItem(CLocationFile::typeFavorite, 0) != kFavoriteRoot) {
        m_items.clear();
        for (auto& map : m_byRecord) map.clear();
        Fatal(false);
        return false;
    }
    Q_EMIT notice(kReopened, -1);
    return true;
}

void CMarivaneDoc::UpdateTitle()
{
    m_title = m_ownerName + QStringLiteral("[") + QString::fromStdString(m_paths[0]) + QStringLiteral("/") +
              QString::fromStdString(m_paths[1]) + QStringLiteral("]");
    Q_EMIT titleChanged(m_title);
}

void CMarivaneDoc::SetOwnerName(const QString& name)
{
    m_ownerName = name;
    UpdateTitle();
}

// Leaves the slot empty, so the next OpenFiles opens the path again. A name handed back by Close,
// as when the file is saved under another name, becomes the new path.
void CMarivaneDoc::SaveFile(int fileType, bool saveAs)
{
    CLocationFile* file = File(fileType);
    if (!file) return;
    std::string saved;
    file->Close(1, saveAs ? 1 : 0, &saved);
    if (!saved.empty()) m_paths[size_t(fileType)] = saved;
    m_files[size_t(fileType)].reset();
}

// Closes without saving. For a file that is not open it only leaves the slot empty.
void CMarivaneDoc::CloseFile(int fileType)
{
    if (CLocationFile* file = File(fileType)) file->Close(0, 0);
    m_files[size_t(fileType)].reset();
}

bool CMarivaneDoc::OnNewDocument()
{
    if (!m_bInteractive) {
        // Without a user no file is opened; the document reports success but is not ready.
        m_iReady = 0;
        return true;
    }
    m_iReady = 1;
    return OpenFiles(kOpenAfterOpen);
}

bool CMarivaneDoc::OpenFromShell(const std::string& path)
{
    auto chooseKind = [&]() -> int {
        CLocationFile probe;
        // A file that fails the test is turned down before the user is asked for its kind. An
        // answer that names both kinds counts as none, because one file can't fill both slots.
        if (!probe.IsValidFile(path)) return kNone;
        const int kind = ChooseFileKind(kChooseOpen);
        return kind == kStandard || kind == kFavorite ? kind : kNone;
    };
    if (m_bShellOpenPending) {
        m_bShellOpenPending = false;
        // At a start from the shell both paths are emptied and only the chosen kind gets the file.
        // OpenFiles then makes an untitled file for the other kind, or for both when the file was
        // turned down or the question cancelled.
        m_paths = {};
        const int kind = chooseKind();
        if (kind != kNone) m_paths[size_t(kind - 1)] = path;
        m_iReady = 1;
        if (!OpenFiles(kOpenFirst)) {
            m_title = QStringLiteral(" ");
            Q_EMIT titleChanged(m_title);
            return false;
        }
        return true;
    }
    const int kind = chooseKind();
    // Once the program is running, a refusal changes nothing: the open files stay as they are.
    if (kind == kNone) return false;
    const int type = kind - 1;
    if (File(type) && File(type)->IsSaveFileConfirm())
        SaveFile(type, false);
    else
        CloseFile(type);
    m_paths[size_t(type)] = path;
    return OpenFiles(kOpenAfterOpen);
}

// Offers no way to cancel: IsSaveFileConfirm decides for each file whether it is saved or just
// closed.
void CMarivaneDoc::SaveOrCloseAll()
{
    for (int type = 0; type < 2; ++type) {
        if (!File(type)) continue;
        if (File(type)->IsSaveFileConfirm())
            SaveFile(type, false);
        else
            CloseFile(type);
    }
}

bool CMarivaneDoc::SaveOrCloseAllUnlessCancelled()
{
    // Both questions are asked before either file is touched, so cancelling at the second one
    // leaves the first file open and unsaved.
    int answers[2] = {0, 0};
    for (int type = 0; type < 2; ++type) {
        if (!File(type)) continue;
        answers[type] = File(type)->AskSaveFile(true);
        if (answers[type] < 0) return false;
    }
    for (int type = 0; type < 2; ++type) {
        if (!File(type)) continue;
        // An answer of 1 saves; any other answer that is not negative closes the file without
        // saving.
        if (answers[type] == 1)
            SaveFile(type, false);
        else
            CloseFile(type);
    }
    return true;
}

void CMarivaneDoc::OnFileNew()
{
    const int kind = ChooseFileKind(kChooseNew);
    if (kind == kNone) return;
    for (int type = 0; type < 2; ++type) {
        // The kind is a set of bits, one for each file type: 1 is the standard file, 2 the
        // favourite one, and 3 replaces both.
        if (!(kind & (1 << type))) continue;
        if (File(type) && File(type)->IsSaveFileConfirm())
            SaveFile(type, false);
        else
            CloseFile(type);
        // The emptied path makes OpenFiles create an untitled file, which is why the mode has to
        // be kOpenFirst.
        m_paths[size_t(type)].clear();
    }
    OpenFiles(kOpenFirst);
}

void CMarivaneDoc::OnFileOpen()
{
    const int kind = ChooseFileKind(kChooseOpen);
    if (kind != kStandard && kind != kFavorite) return;
    const int type = kind - 1;
    // The question about saving comes before the file dialog, but the answer is acted on only
    // after a valid file was chosen. Leaving the dialog keeps the current file open.
    const bool save = File(type) && File(type)->IsSaveFileConfirm();
    platform::FileDialogRequest request;
    request.defaultExtension = "obs";
    request.filter = platform::LoadString(IDS_OBSFILE_FILTER);
    request.proposedPath = m_paths[size_t(type)];
    request.pathMustExist = true;
    std::string chosen;
    if (!platform::CurrentPrompt().OpenPath(request, chosen) || chosen.empty()) return;
    CLocationFile probe;
    if (!probe.IsValidFile(chosen)) return;
    if (save)
        SaveFile(type, false);
    else
        CloseFile(type);
    m_paths[size_t(type)] = chosen;
    OpenFiles(kOpenAfterOpen);
}

bool CMarivaneDoc::CanSave() const
{
    if (!IsReady()) return false;
    for (const auto& file : m_files)
        if (file && file->IsModify()) return true;
    return false;
}

void CMarivaneDoc::OnFileSave()
{
    const bool modified[2] = {File(0) && File(0)->IsModify(), File(1) && File(1)->IsModify()};
    int kind;
    // The user is asked only when both files have changes. Otherwise the changed one is taken, or
    // the standard file when neither has changed.
    if (modified[0] && modified[1])
        kind = ChooseFileKind(kChooseSave);
    else
        kind = modified[1] ? kFavorite : kStandard;
    if (kind == kNone) return;
    for (int type = 0; type < 2; ++type)
        if (kind & (1 << type)) SaveFile(type, false);
    // SaveFile closed what it saved, so the files are opened again at once; this mode keeps the
    // items and the current selection.
    OpenFiles(kOpenAfterSave);
}

void CMarivaneDoc::OnFileSaveAll()
{
    for (int type = 0; type < 2; ++type)
        if (File(type) && File(type)->IsModify()) SaveFile(type, false);
    OpenFiles(kOpenAfterSave);
}

void CMarivaneDoc::OnFileSaveAs()
{
    const int kind = ChooseFileKind(kChooseSaveAs);
    if (kind != kStandard && kind != kFavorite) return;
    SaveFile(kind - 1, true);
    // The path now names the file just saved, so work continues in that one.
    OpenFiles(kOpenAfterSaveAs);
}

bool CMarivaneDoc::CanHyperlink() const
{
    // With no current item the number is -1, GetItem gives null and the link is unavailable.
    const CSiteItem* it = GetItem(m_iCurrentItem);
    return it && !it->m_Data.m_strUrl.empty();
}

void CMarivaneDoc::OnHyperlink()
{
    if (!CanHyperlink()) return;
    const std::string url = platform::Cp932ToUtf8Lossy(GetItem(m_iCurrentItem)->m_Data.m_strUrl);
    if (!CShell::ShellExecuteURLopen(url, true))
        platform::MessageBox(platform::LoadString(IDS_HYPERLINK_FAILED), platform::Icon::Error, platform::Buttons::Ok);
}
