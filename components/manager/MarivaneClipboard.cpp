/*
 * Reads the sites that an explorer passed on by clipboard or drag. The bytes decode to a block
 * that names a transfer file and lists entries in it; Open turns these into a list of site
 * records, each ReadData loads the next one into current, and the getters read from there. Close
 * ends the walk and removes a drag's file. Open, Create and IsPlural begin with Close, so one
 * object serves one transfer at a time.
 */
#include "components/manager/MarivaneClipboard.h"

#include "components/manager/BusCall.h"
#include "explorer/core/TransferBlock.h"
#include "platform/CodePage.h"
#include "platform/TempFolder.h"
#include "sitefile/LocationFile.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const char* const MarivaneClipboard::kMimeType = "application/x-marivanecustomformat";

namespace {

// A transfer file: one of the names under which explorers write transfers,
// in the private temporary folder, and a plain file (a FIFO would block the
// reader, a link would lead out of the folder).
bool IsTransferFile(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!platform::IsInTempFolder(path) || (name != "ObsClipb.obs" && name != "ObsDragD.obs")) return false;
    struct stat st {};
    // lstat describes a link itself, so a link fails the regular-file test; stat would have
    // described its target.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

struct MarivaneClipboard::Impl {
    // Record numbers in the order ReadData delivers them; next is the index of the one to load.
    std::vector<int> sites;
    size_t next = 0;
    std::unique_ptr<CLocationFile> file;
    bool open = false;
    // Set only by a successful Open of a drag; Close deletes this file.
    std::string deletePath;
    bool clipboard = true;
    // Null until Open succeeds and again after Close, which is how the getters know that there is
    // nothing to read.
    std::unique_ptr<CLocationData> current;

    // Opens the block's file for reading in place; false when it is no
    // transfer of ours.
    bool OpenFile(const std::string& bytes, transfer::Block& block)
    {
        if (!transfer::Decode(bytes, block) || !IsTransferFile(block.path)) return false;
        // Repeated from Create, since Open and IsPlural also work without a call to Create.
        if (!CLocationFile::IsInitializeConstData()) {
            CLocationFileInfo info;
            CLocationFile::InitializeConstData(&info);
        }
        file = std::make_unique<CLocationFile>();
        std::string path = block.path;
        if (file->Open(path, CLocationFile::typeStandard, CLocationFile::modeRead) != CLocationFile::resultOpen) {
            file.reset();
            return false;
        }
        open = true;
        return true;
    }
    void CloseFile()
    {
        if (file && open) file->Close(0, 0);
        file.reset();
        open = false;
    }
    // The sites of the listed entries in block order, folders walked depth
    // first; every record is visited at most once, so a damaged file cannot
    // make the walk circle. limit: stop once that many sites were found.
    void Collect(const transfer::Block& block, size_t limit)
    {
        const int slotCount = std::max(file->GetSlotCount(), 0);
        std::vector<bool> seen(size_t(slotCount), false);
        CLocationData d(CLocationFile::GetNoteSize());
        CLocationDataPtr p;
        // Marks and reads one record, noting it if it is a site. Returns its first child, or -2
        // when the record is out of range, already seen or unreadable; folderChild tells whether
        // there is a child to enter.
        auto visit = [&](int record, bool& folderChild) {
            folderChild = false;
            if (record < 0 || record >= slotCount || seen[size_t(record)]) return -2;
            seen[size_t(record)] = true;
            if (!file->ReadData(record, &d, &p)) return -2;
            if (!d.IsFolder()) sites.push_back(record);
            folderChild = p.m_iChild >= 0;
            return p.m_iChild;
        };
        // Only the children of a listed entry are followed, not its siblings, which the block
        // lists itself if they were chosen. An entry that also lies in a listed folder is counted
        // once, thanks to seen.
        for (const transfer::Entry& e : block.entries) {
            if (sites.size() >= limit) return;
            bool hasChild = false;
            const int child = visit(e.record, hasChild);
            if (!hasChild) continue;
            // The chain below: siblings in order, folders entered first.
            std::vector<int> stack{child};
            while (!stack.empty() && sites.size() < limit) {
                const int record = stack.back();
                stack.pop_back();
                if (record < 0) continue;
                bool sub = false;
                const int firstChild = visit(record, sub);
                if (firstChild == -2) continue; // a failed read ends that chain
                // The sibling is pushed before the child, so the child comes off first. If folder
                // 5 holds site 6 and then folder 7 with site 8, the sites come out as 6, 8. At
                // most one sibling waits per level.
                stack.push_back(p.m_iNext);
                if (sub) stack.push_back(firstChild);
            }
        }
    }
};

MarivaneClipboard::MarivaneClipboard() : m_impl(std::make_unique<Impl>()) {}
MarivaneClipboard::~MarivaneClipboard() { Close(); }

std::string MarivaneClipboard::Create()
{
    Close();
    if (!CLocationFile::IsInitializeConstData()) {
        CLocationFileInfo info;
        CLocationFile::InitializeConstData(&info);
    }
    return kMimeType;
}

// Starts the walk without loading a site: ReadData must be called before the getters give the
// first one. An empty or undecodable block or an unusable file gives false.
bool MarivaneClipboard::Open(bool clipboard, const std::string& bytes)
{
    Close();
    Impl& d = *m_impl;
    d.clipboard = clipboard;
    transfer::Block block;
    if (bytes.empty() || !d.OpenFile(bytes, block)) return false;
    // The largest size_t value, meaning no limit.
    d.Collect(block, size_t(-1));
    // Remembered only after the file was opened and walked, so a failed Open deletes nothing.
    if (!clipboard) d.deletePath = block.path;
    d.current = std::make_unique<CLocationData>(CLocationFile::GetNoteSize());
    d.next = 0;
    return true;
}

// With three sites, three calls return true and the fourth false; current then still holds the
// third.
bool MarivaneClipboard::ReadData()
{
    Impl& d = *m_impl;
    if (!d.open || d.next >= d.sites.size()) return false;
    CLocationDataPtr p;
    // A record that cannot be read does not stop the walk.
    d.file->ReadData(d.sites[d.next], d.current.get(), &p);
    ++d.next;
    return true;
}

void MarivaneClipboard::Close()
{
    Impl& d = *m_impl;
    // The file is closed before it may be deleted. The path is tested again at that moment, since
    // what lies there can have changed since Open.
    d.CloseFile();
    // Only a drag's file in the private temporary folder is ever deleted.
    if (!d.deletePath.empty() && IsTransferFile(d.deletePath)) ::unlink(d.deletePath.c_str());
    d.deletePath.clear();
    d.sites.clear();
    d.next = 0;
    d.current.reset();
}

// Tells whether the block leads to more than one site. It ends a walk begun with Open, deleting
// that drag's file, but leaves deletePath empty for its own file, so a later Open can still read
// it.
bool MarivaneClipboard::IsPlural(const std::string& bytes)
{
    Close();
    Impl& d = *m_impl;
    transfer::Block block;
    if (bytes.empty() || !d.OpenFile(bytes, block)) return false;
    // Two sites settle the question, so a large folder is not walked to its end.
    d.Collect(block, 2);
    const bool plural = d.sites.size() > 1;
    d.CloseFile();
    d.sites.clear();
    return plural;
}

bool MarivaneClipboard::GetDragImageList(const std::string& bytes, std::string& imagePng, long& hotX, long& hotY,
                                         long& dataCount)
{
    imagePng.clear();
    hotX = hotY = dataCount = 0;
    transfer::Block block;
    if (bytes.empty() || !transfer::Decode(bytes, block)) return false;
    imagePng = block.image;
    // Without an image the hot spot stays at 0, 0.
    if (!block.image.empty()) {
        hotX = block.hotX;
        hotY = block.hotY;
    }
    // 2 stands for several: five sites also give 2. A block that decodes but whose file cannot be
    // opened gives 1. The call to IsPlural ends any open walk.
    dataCount = IsPlural(bytes) ? 2 : 1;
    return true;
}

std::string MarivaneClipboard::GetFullName() const { return marvmng::ModulePath(); }

std::string MarivaneClipboard::GetName() const
{
    const std::string path = marvmng::ModulePath();
    return path.substr(path.rfind('/') + 1);
}

// The record holds its text in code page 932 and callers get UTF-8. When no transfer is open, out
// is left as it was; the same holds for GetObsName2 and GetUrl.
bool MarivaneClipboard::GetObsName1(std::string& out) const
{
    if (!m_impl->current) return false;
    out = platform::Cp932ToUtf8Lossy(m_impl->current->m_strName1);
    return true;
}

bool MarivaneClipboard::GetObsName2(std::string& out) const
{
    if (!m_impl->current) return false;
    out = platform::Cp932ToUtf8Lossy(m_impl->current->m_strName2);
    return true;
}

bool MarivaneClipboard::GetUrl(std::string& out) const
{
    if (!m_impl->current) return false;
    out = platform::Cp932ToUtf8Lossy(m_impl->current->m_strUrl);
    return true;
}

// Finds a number of the current site by its field name, matched exactly including case. An unknown
// or null name gives false and leaves out unchanged.
bool MarivaneClipboard::GetLong(const char* name, long& out) const
{
    const CLocationData* c = m_impl->current.get();
    if (!c || !name) return false;
    const CLocationOnEarth& p = c->m_Position;
    // Built from current at each call, so it follows the last ReadData. The comparisons with 0
    // turn the flags into 0 or 1 whatever nonzero value is stored.
    const std::pair<const char*, long> fields[] = {
        {"LatitudeN", p.m_iLatitudeN != 0},        {"LatitudeD", long(p.m_uiLatitudeD)},
        {"LatitudeM", long(p.m_uiLatitudeM)},      {"LatitudeS", long(p.m_uiLatitudeS)},
        {"LongitudeE", p.m_iLongitudeE != 0},      {"LongitudeD", long(p.m_uiLongitudeD)},
        {"LongitudeM", long(p.m_uiLongitudeM)},    {"LongitudeS", long(p.m_uiLongitudeS)},
        {"TimeDifferencePlus", c->m_iTimeDifferencePlus != 0}, {"TimeDifferenceH", c->m_iTimeDifferenceH},
        {"TimeDifferenceM", c->m_iTimeDifferenceM}, {"LandHeight", p.m_iLandHeight},
        {"DstCode", c->m_iDstCode},
    };
    for (const auto& [field, value] : fields)
        if (std::strcmp(field, name) == 0) {
            out = value;
            return true;
        }
    return false;
}

bool MarivaneClipboard::GetNotes(long index, long& out) const
{
    const CLocationData* c = m_impl->current.get();
    // The index counts from 0. Negative values are refused before the cast to size_t, which would
    // turn -1 into a huge number.
    if (!c || index < 0 || size_t(index) >= c->m_Notes.size()) return false;
    out = long(c->m_Notes[size_t(index)]);
    return true;
}
