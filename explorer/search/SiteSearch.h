// The site search walk: from a start entry, through both site files in the
// order of the folder tree (one cycle: the standard root and its entries in
// pre-order, then the favourites root and its entries, then round again), in
// either direction, to the first entry that meets the criteria, or back to
// the start. The search dialog and marivane-cli's search both run it.
#pragma once

#include "sitefile/LocationData.h"

#include <functional>
#include <string>
#include <vector>

class CLocationFile;

struct SearchCriteria {
    bool byText = false;
    std::string text;           // Shift-JIS
    bool wholeName = true;      // false: part of a name
    bool byHeight = false;
    int height = 2000;          // metres, at least
    bool byNear = false;
    int nearKm = 10;            // kilometres, at most (distance rounded up)
    bool anyCriterion = false;  // OR; false: AND
    bool forward = true;
    // Beyond the dialog's criteria (the command line offers them): an upper
    // elevation bound, and a distance origin other than the start entry.
    bool byMaxHeight = false;
    int maxHeight = 9999;
    bool haveOrigin = false;
    CLocationOnEarth origin;
};

struct SearchPosition {
    int file = 0;   // 0 standard, 1 favourites
    int record = 0;
    bool operator==(const SearchPosition&) const = default;
};

class CSiteSearchWalk {
public:
    enum Outcome { kFound, kNotFound, kCancelled, kFailed };
    // Called after each entry that does not match: percent done and the entry;
    // false stops the walk.
    using Progress = std::function<bool(int percent, const CLocationData& entry)>;

    CSiteSearchWalk(CLocationFile* standard, CLocationFile* favorite);

    // Walks from start (never tested itself) to the first match. The distance
    // criterion measures from the start entry, and is off when it is a folder.
    // With onMatch the walk reports each match to it and goes on while it
    // answers true, once round the cycle at most (found is the last match).
    Outcome Run(const SearchPosition& start, const SearchCriteria& criteria, SearchPosition& found,
                const Progress& progress = {}, const std::function<bool(const SearchPosition&)>& onMatch = {});

    // One text criterion: whole name (A-Z without case, double-byte
    // characters whole) or part of a name (case-sensitive, on character
    // boundaries), against name 1 or name 2.
    static bool TextMatches(const std::string& name, const std::string& text, bool wholeName);
    // Distance in whole kilometres, rounded up.
    static int DistanceKm(const CLocationOnEarth& a, const CLocationOnEarth& b);

    // Moves to the next (or previous) entry of the cycle; false on a damaged file.
    bool Step(SearchPosition& at, bool forward);
    // Prepares stepping from an arbitrary entry (finds its folders).
    bool Locate(const SearchPosition& at);
    // The folders above the current entry, root first.
    const std::vector<int>& Ancestors() const { return m_ancestors; }

private:
    bool Links(const SearchPosition& at, CLocationDataPtr& ptr);
    bool DescendToLast(SearchPosition& at);
    // The file that follows (or precedes) file in the cycle: the other one, or
    // the same when only one is open.
    int OtherFile(int file) const { return m_files[1 - file] ? 1 - file : file; }

    CLocationFile* m_files[2];
    std::vector<int> m_ancestors; // folders above the current entry, root first
    // The links of the entry the walk read last, so a step need not read them again.
    SearchPosition m_linksOf{-1, -1};
    CLocationDataPtr m_links;
};
