/*
 * Searches two files of linked records as one ring, holding just the current entry and the chain
 * of folders above it. Run reads the start entry, lets Locate rebuild its folder chain, then
 * alternates Step with the tests on the entry reached. Step keeps m_ancestors in line with the
 * position, so it must be given the position that Locate or the previous step left. Links answers
 * from memory for the entry Run read last and otherwise goes to the file.
 */
#include "explorer/search/SiteSearch.h"

#include "astro/Astro.h"
#include "platform/CodePage.h"
#include "sitefile/LocationFile.h"

#include <cmath>

// Either file may be null; the walk then goes round in the other alone. The pointers are borrowed,
// so both files must outlive this object.
CSiteSearchWalk::CSiteSearchWalk(CLocationFile* standard, CLocationFile* favorite) : m_files{standard, favorite} {}

bool CSiteSearchWalk::Links(const SearchPosition& at, CLocationDataPtr& ptr)
{
    if (at == m_linksOf) {
        ptr = m_links;
        return true;
    }
    ptr.m_iRecord = at.record;
    return m_files[at.file] && m_files[at.file]->ReadPtr(&ptr);
}

bool CSiteSearchWalk::Locate(const SearchPosition& at)
{
    m_ancestors.clear();
    CLocationFile* file = m_files[at.file];
    if (!file) return false;
    // Back links lead to the previous sibling, or to the folder for a first
    // child; every step is bounded by the records the file holds.
    int budget = file->GetSlotCount();
    CLocationDataPtr ptr, back;
    for (int cur = at.record; cur != 0;) {
        if (--budget < 0 || !Links({at.file, cur}, ptr) || ptr.m_iBack < 0 || !Links({at.file, ptr.m_iBack}, back))
            return false;
        // A back entry whose child is cur is its folder, otherwise a sibling. With 1 and 2 under
        // root 0 and 3 under 2, starting at 3 gives {2}, then {0, 2}.
        if (back.m_iChild == cur) m_ancestors.insert(m_ancestors.begin(), ptr.m_iBack);
        cur = ptr.m_iBack;
    }
    return true;
}

// Moves to the last entry, in pre-order, of the subtree under at, adding each folder passed to
// m_ancestors. A false return leaves both partway, so call Locate before stepping again.
bool CSiteSearchWalk::DescendToLast(SearchPosition& at)
{
    CLocationDataPtr ptr;
    int budget = m_files[at.file] ? m_files[at.file]->GetSlotCount() : 0;
    while (true) {
        if (!Links(at, ptr)) return false;
        if (ptr.m_iChild == -1) return true;
        m_ancestors.push_back(at.record);
        int last = ptr.m_iChild;
        for (CLocationDataPtr child;;) {
            if (--budget < 0 || !Links({at.file, last}, child)) return false;
            if (child.m_iNext == -1) break;
            last = child.m_iNext;
        }
        at.record = last;
    }
}

bool CSiteSearchWalk::Step(SearchPosition& at, bool forward)
{
    CLocationDataPtr ptr;
    if (forward) {
        if (!Links(at, ptr)) return false;
        if (ptr.m_iChild != -1) {
            m_ancestors.push_back(at.record);
            at.record = ptr.m_iChild;
            return true;
        }
        int budget = m_files[at.file]->GetSlotCount();
        // No child and no next sibling: climb until a folder has one. From 2 in folder 1, with 3
        // after 1, this climbs to 1 and goes on to 3.
        while (ptr.m_iNext == -1) {
            if (m_ancestors.empty()) {
                // After the last entry of one file comes the root of the other.
                at = {OtherFile(at.file), 0};
                return true;
            }
            at.record = m_ancestors.back();
            m_ancestors.pop_back();
            if (--budget < 0 || !Links(at, ptr)) return false;
        }
        at.record = ptr.m_iNext;
        return true;
    }
    if (at.record == 0 && m_ancestors.empty()) {
        // Before a root comes the last entry of the other file.
        at = {OtherFile(at.file), 0};
        return DescendToLast(at);
    }
    if (!Links(at, ptr)) return false;
    // A first child links back to its folder, which precedes it in pre-order. Any other entry
    // links back to a sibling, whose last descendant comes first.
    if (!m_ancestors.empty() && ptr.m_iBack == m_ancestors.back()) {
        at.record = m_ancestors.back();
        m_ancestors.pop_back();
        return true;
    }
    at.record = ptr.m_iBack;
    return at.record >= 0 && DescendToLast(at);
}

bool CSiteSearchWalk::TextMatches(const std::string& name, const std::string& text, bool wholeName)
{
    if (wholeName) {
        if (name.size() != text.size()) return false;
        for (size_t i = 0; i < name.size(); ++i) {
            const unsigned char a = static_cast<unsigned char>(name[i]), b = static_cast<unsigned char>(text[i]);
            // Second bytes can fall in the A-Z range: 83 41 and 83 61 are different characters,
            // and folding case would make them equal.
            if (platform::IsCp932LeadByte(a)) {
                // A double-byte character compares whole, its second byte too.
                if (a != b || i + 1 >= name.size() || name[i + 1] != text[i + 1]) return false;
                ++i;
                continue;
            }
            const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); };
            if (fold(a) != fold(b)) return false;
        }
        return true;
    }
    // The loop below adds sizes instead of subtracting them, so a text longer than the name gets
    // no pass rather than an unsigned wrap-around.
    if (text.empty()) return true;
    // Only occurrences that start on a character: a second byte followed by
    // the next character never counts as a match.
    for (size_t i = 0; i + text.size() <= name.size();) {
        if (name.compare(i, text.size(), text) == 0) return true;
        i += platform::IsCp932LeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1;
    }
    return false;
}

// Rounding up keeps a limit strict: 10.2 km becomes 11 and fails a limit of 10.
int CSiteSearchWalk::DistanceKm(const CLocationOnEarth& a, const CLocationOnEarth& b)
{
    double km = 0, azimuth = 0;
    CAstro::CalculateGreatCircleDistance(&a, &b, &km, &azimuth, nullptr, nullptr);
    return int(std::ceil(km));
}

CSiteSearchWalk::Outcome CSiteSearchWalk::Run(const SearchPosition& start, const SearchCriteria& given,
                                              SearchPosition& found, const Progress& progress,
                                              const std::function<bool(const SearchPosition&)>& onMatch)
{
    SearchCriteria c = given;
    const int note = CLocationFile::GetNoteSize();
    CLocationData origin(note), entry(note);
    CLocationDataPtr ptr;
    if (!m_files[start.file] || !m_files[start.file]->ReadData(start.record, &origin, &ptr)) return kFailed;
    // Works on the copy c. If distance was the only criterion, none is left and the walk ends in
    // kNotFound.
    if (origin.IsFolder() && !c.haveOrigin) c.byNear = false;
    const CLocationOnEarth& from = c.haveOrigin ? c.origin : origin.m_Position;
    if (!Locate(start)) return kFailed;
    // No position has file -1, so the first step reads its links from the file.
    m_linksOf = {-1, -1};

    // The percentages need the entries of both files counted first; a walk
    // nobody watches skips that pass and only bounds itself by the slots.
    long long total = 0;
    for (CLocationFile* file : m_files)
        if (file) total += progress ? std::max(file->GetRecordCount(0, 1), 0) : file->GetSlotCount();
    // Keeps the percentage below from dividing by zero.
    if (total <= 0) total = 1;
    long long examined = 0;
    SearchPosition at = start;
    bool matched = false;
    while (true) {
        if (!Step(at, c.forward)) return kFailed;
        if (at == start) return matched ? kFound : kNotFound;
        if (!m_files[at.file]->ReadData(at.record, &entry, &m_links)) return kFailed;
        m_linksOf = at;
        // Counts criteria switched on and criteria met. Folders fail height and distance but can
        // match by name: with height and text on, a matching folder scores 1 of 2, enough for OR
        // but not for AND.
        int on = 0, met = 0;
        const bool site = !entry.IsFolder();
        if (c.byHeight) {
            ++on;
            met += site && entry.m_Position.m_iLandHeight >= c.height;
        }
        if (c.byNear) {
            ++on;
            met += site && DistanceKm(from, entry.m_Position) <= c.nearKm;
        }
        if (c.byMaxHeight) {
            ++on;
            met += site && entry.m_Position.m_iLandHeight <= c.maxHeight;
        }
        if (c.byText) {
            ++on;
            met += TextMatches(entry.m_strName1, c.text, c.wholeName) || TextMatches(entry.m_strName2, c.text, c.wholeName);
        }
        // With no criterion on, nothing matches; otherwise 0 == 0 would accept every entry.
        if (on > 0 && (c.anyCriterion ? met > 0 : met == on)) {
            found = at;
            matched = true;
            if (!onMatch || !onMatch(at)) return kFound;
            ++examined;
            continue;
        }
        // Entries done before this one give the percentage: 5 of 200 reports 2.
        if (progress && !progress(int(std::min<long long>(examined * 100 / total, 100)), entry)) return kCancelled;
        ++examined;
        // A damaged file whose links run in a circle never reaches the start
        // again: no walk examines more entries than both files hold.
        if (examined > total + 2) return kFailed;
    }
}
