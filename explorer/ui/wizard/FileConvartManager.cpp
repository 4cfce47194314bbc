#include "explorer/ui/wizard/FileConvartManager.h"

#include <QCoreApplication>

#include "components/converters/host/FileConvartNotify.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/ui/checks/SiteWorld.h"
#include "explorer/ui/frame/LeftView.h"
#include "explorer/ui/frame/SiteTreeModel.h"
#include "platform/CodePage.h"
#include "platform/QtCodePage.h"
#include "sitefile/LocationFile.h"

#include <chrono>
#include <sys/stat.h>

namespace {

// Copies the entries below from (and from itself when withStart) into dst as
// the last children of to. A damaged source (links in a circle or out of
// range) stops the copy. Returns the record of the first entry added, or of
// to when the start was not copied; -1 on failure.
int CopyTree(CLocationFile& src, int from, bool withStart, CLocationFile& dst, int to, int* sites = nullptr,
             int* folders = nullptr)
{
    struct Level {
        int next;   // the next source record of this sibling chain, -1 at its end
        int parent; // the destination folder
        int last;   // its last child added, -1 before the first
    };
    std::vector<bool> seen(size_t(std::max(src.GetSlotCount(), 0)), false);
    CLocationData data(CLocationFile::GetNoteSize());
    CLocationDataPtr ptr;
    std::vector<Level> levels;
    int first = -1;
    auto copy = [&](int record, size_t level) {
        if (record < 0 || size_t(record) >= seen.size() || seen[size_t(record)]) return false;
        seen[size_t(record)] = true;
        if (!src.ReadStoredData(record, &data, &ptr)) return false;
        int added = -1;
        Level& l = levels[level];
        const int ok = l.last < 0 ? dst.AddRecord(l.parent, &added, &data, CLocationFile::posLastChild)
                                  : dst.AddRecord(l.last, &added, &data, CLocationFile::posNextSibling);
        if (!ok) return false;
        if (first < 0) first = added;
        if (int* count = data.IsFolder() ? folders : sites) ++*count;
        l.last = added;
        l.next = ptr.m_iNext;
        if (data.IsFolder() && ptr.m_iChild >= 0) levels.push_back({ptr.m_iChild, added, -1});
        return true;
    };
    levels.push_back({-1, to, -1});
    if (withStart) {
        if (!copy(from, 0)) return -1;
        levels[0].next = -1; // the start entry alone, not its siblings
    } else {
        ptr.m_iRecord = from;
        if (!src.ReadPtr(&ptr)) return -1;
        levels[0].next = ptr.m_iChild;
    }
    while (!levels.empty()) {
        const size_t level = levels.size() - 1;
        if (levels[level].next < 0) {
            levels.pop_back();
            continue;
        }
        if (!copy(levels[level].next, level)) return -1;
    }
    return withStart ? first : to;
}

// True when path names one of the document's open site files or their working copies.
bool IsOpenSiteFile(CMarivaneDoc* doc, const std::string& path)
{
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return false;
    for (int type : {CLocationFile::typeStandard, CLocationFile::typeFavorite}) {
        const CLocationFile* file = doc->File(type);
        if (!file) continue;
        for (const std::string* name : {&file->GetFileName(), &file->GetFileNameTemp()}) {
            struct stat st {};
            if (!name->empty() && ::stat(name->c_str(), &st) == 0 && st.st_dev == target.st_dev &&
                st.st_ino == target.st_ino)
                return true;
        }
    }
    return false;
}

// Gives every site of a run's private file the UTC offset and rule of the
// zone at its position; the number of sites changed.
int TakeZones(CLocationFile& file, const sitecheck::Context& context)
{
    std::vector<bool> seen(size_t(std::max(file.GetSlotCount(), 0)), false);
    CLocationData data(CLocationFile::GetNoteSize());
    CLocationDataPtr ptr;
    std::vector<int> pending{0};
    int changed = 0;
    while (!pending.empty()) {
        const int record = pending.back();
        pending.pop_back();
        if (record < 0 || size_t(record) >= seen.size() || seen[size_t(record)]) continue;
        seen[size_t(record)] = true;
        if (!file.ReadStoredData(record, &data, &ptr)) continue;
        if (record != 0) pending.push_back(ptr.m_iNext);
        pending.push_back(ptr.m_iChild);
        if (record != 0 && !data.IsFolder() && sitecheck::TakeZone(context, data) && file.UpdateRecord(record, &data))
            ++changed;
    }
    return changed;
}

} // namespace

bool CFileConvartManager::OffersZonesFromPosition(int index) const
{
    if (!m_iImport || index < 0 || size_t(index) >= m_Converters.size()) return false;
    const CFileConvartRegistry::ClassInfo* info = m_Converters[size_t(index)].info;
    const char* id = info && info->entry ? info->entry->versionIndependentProgId : nullptr;
    if (!id) return false;
    for (const char* withoutRules : {"MarivaneFileConvart.Text", "MarivaneFileConvart.CSV",
                                     "MarivaneFileConvart.StellaNav95", "MarivaneFileConvart.Tarvo95"})
        if (std::string_view(id) == withoutRules) return true;
    return false;
}

CFileConvartManager::CFileConvartManager(int import, CMarivaneDoc* doc, CLeftView* view, QObject* parent,
                                         const std::vector<std::string>& folders)
    : QObject(parent), m_iImport(import ? 1 : 0), m_pDoc(doc), m_pView(view),
      m_pRegistry(folders.empty() ? std::make_unique<CFileConvartRegistry>()
                                  : std::make_unique<CFileConvartRegistry>(folders))
{
    // The host the converters are asked about; it has no target of its own.
    CFileConvartNotify host(nullptr, -1);
    m_Converters = m_pRegistry->Converters(m_iImport ? convart::kCanImport : convart::kCanExport, &host);
    for (const auto& c : m_Converters) m_Names << QString::fromStdString(c.name);
}

CFileConvartManager::~CFileConvartManager()
{
    // A run the wizard did not wait for stops at its next progress report.
    m_bCancel = true;
    // The worker may be waiting for a question it handed to this thread:
    // answer such calls while waiting for it, or both would wait for ever.
    while (m_Worker.joinable() && !m_bWorkerDone.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (m_Worker.joinable()) m_Worker.join();
    if (m_pScratch) m_pScratch->Close(0, 0);
}

std::string CFileConvartManager::GetFilter(int index) const
{
    return index >= 0 && size_t(index) < m_Converters.size() ? m_Converters[size_t(index)].filter : std::string();
}

bool CFileConvartManager::CancelFileConvart()
{
    if (m_bBusy) m_bCancel = true;
    return m_bBusy;
}

bool CFileConvartManager::DoFileConvart(int baseItem, int converterIndex, const std::string& path,
                                        const std::string& folderName)
{
    if (m_bBusy || converterIndex < 0 || size_t(converterIndex) >= m_Converters.size() || !m_pDoc) return false;
    const CSiteItem* base = m_pDoc->GetItem(baseItem);
    CLocationFile* file = base ? m_pDoc->File(base->m_iFileType) : nullptr;
    if (!file) return false;
    // The converter works on a copy of the entries; the open files themselves are never its target.
    if (!m_iImport && IsOpenSiteFile(m_pDoc, path)) return false;
    m_iBaseItem = baseItem;
    m_strFolderName = folderName;
    m_Messages.clear();
    m_iImportedFolder = -1;
    m_bCancel = false;

    m_pScratch = std::make_unique<CLocationFile>();
    std::string name;
    if (!(m_pScratch->Open(name, base->m_iFileType, CLocationFile::modeNewUntitled) & CLocationFile::resultOpen)) {
        m_pScratch.reset();
        return false;
    }
    long record = 0;
    if (!m_iImport) {
        // The root of a file stands for its entries; any other entry is exported with its subtree.
        m_pScratch->BeginBatch();
        const int copied = CopyTree(*file, base->m_Ptr.m_iRecord, !m_pDoc->IsRootItem(baseItem), *m_pScratch, 0);
        if (!m_pScratch->EndBatch() || copied < 0) {
            m_pScratch->Close(0, 0);
            m_pScratch.reset();
            return false;
        }
        record = copied;
    }

    // The zones are opened here, once; the worker only reads them.
    m_iZonesTaken = -1;
    m_pWorld.reset();
    sitecheck::Context zones;
    if (m_iImport && m_bZonesFromPosition) {
        m_pWorld = std::make_unique<CSiteWorld>();
        zones = m_pWorld->ZoneContext();
        if (!zones.zones) m_pWorld.reset();
    }
    const bool takeZones = m_pWorld != nullptr;

    m_bBusy = true;
    mvcom::ComPtr<IMarivaneFileConvart> converter = m_Converters[size_t(converterIndex)].object;
    CLocationFile* scratch = m_pScratch.get();
    const bool import = m_iImport != 0;
    const bool replaceUnknown = import && m_bReplaceUnknown;
    m_bWorkerDone = false;
    m_Worker = std::thread([this, converter, scratch, record, path, import, replaceUnknown, takeZones, zones] {
        using Clock = std::chrono::steady_clock;
        int lastPercent = -1;
        Clock::time_point shownAt{};
        // Progress goes to the window at most every 50 ms or on a new percent.
        CFileConvartNotify notify(scratch, record, [&](int percent, const std::string& text) {
            percent = std::clamp(percent, 0, 100);
            const auto now = Clock::now();
            if (percent != lastPercent || now - shownAt > std::chrono::milliseconds(50)) {
                lastPercent = percent;
                shownAt = now;
                const QString shown = platform::Cp932ToQString(text);
                QMetaObject::invokeMethod(
                    this, [this, percent, shown] { Q_EMIT progress(percent, shown); }, Qt::QueuedConnection);
            }
            return !m_bCancel.load();
        });
        std::vector<std::string> messages;
        notify.SetMessageHandler([&messages](const std::string& text, bool) { messages.push_back(text); });
        notify.SetReplaceUnknown(replaceUnknown);
        const int result = import ? converter->Import(&notify, path) : converter->Export(&notify, path);
        // Before the document sees the sites: they arrive with their zone's clock.
        const int zonesTaken =
            takeZones && result == convart::kDone && !m_bCancel.load() ? TakeZones(*scratch, zones) : -1;
        m_bWorkerDone = true;
        QMetaObject::invokeMethod(
            this,
            [this, result, messages, zonesTaken] {
                m_Messages = messages;
                m_iZonesTaken = zonesTaken;
                Finish(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void CFileConvartManager::Finish(int result)
{
    if (m_Worker.joinable()) m_Worker.join();
    bool success = result == convart::kDone && !m_bCancel.load();
    if (success && m_iImport) success = CopyImportIntoDocument();
    if (m_pScratch) m_pScratch->Close(0, 0);
    m_pScratch.reset();
    m_bBusy = false;
    Q_EMIT runEnded(success);
}

int CFileConvartManager::CreateImportFolder()
{
    const CSiteItem* base = m_pDoc->GetItem(m_iBaseItem);
    if (!base || base->m_bDeleted) return -1;
    // A folder receives the new folder as its last child; a site (chosen in
    // the list, which shows the current folder) gets it right after itself.
    if (m_pDoc->IsRootItem(m_iBaseItem) || base->m_Data.IsFolder()) return m_pDoc->InsertNewItem(true, m_iBaseItem);
    const int parent = m_pDoc->ParentItem(m_iBaseItem);
    return parent < 0 ? -1 : m_pDoc->InsertNewItem(true, parent, m_iBaseItem);
}

bool CFileConvartManager::CopyImportIntoDocument()
{
    const int folder = CreateImportFolder();
    const CSiteItem* item = m_pDoc->GetItem(folder);
    if (!item) return false;
    CLocationFile* file = m_pDoc->File(item->m_iFileType);
    file->BeginBatch();
    m_iImportedSites = m_iImportedFolders = 0;
    const bool copied =
        CopyTree(*m_pScratch, 0, false, *file, item->m_Ptr.m_iRecord, &m_iImportedSites, &m_iImportedFolders) >= 0;
    const bool written = file->EndBatch() != 0;
    CLocationData named = m_pDoc->GetItem(folder)->m_Data;
    named.m_strName1 = m_strFolderName;
    m_pDoc->SetItemData(folder, named);
    m_iImportedFolder = folder;
    Q_EMIT m_pDoc->notice(CMarivaneDoc::kShowItem, folder);
    return copied && written;
}
