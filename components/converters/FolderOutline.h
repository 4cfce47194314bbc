// The folder outline of the two line formats: a folder line is level + 1
// "@" followed by the folder's name 1, a line "#" closes the innermost open
// folder, and every other line belongs to a site.
#pragma once

#include <string>
#include <string_view>

class CFolderOutline {
public:
    enum Kind { kSite, kFolder, kEnd };
    struct Line {
        Kind kind = kSite;
        int level = 0;          // folders: number of "@" minus 1
        std::string_view rest;  // folders: the text after the "@"; sites: the line without leading blanks
    };

    static constexpr const char* kFolderMark = "@";
    static constexpr const char* kEndMark = "#";

    // Leading blanks are removed before the line is classified.
    static Line Classify(std::string_view line);

    // The reader's current level: a folder line sets it, an end line lowers
    // it. kNone (below the top level) means no folder is open: an end line
    // that closes the last open folder leads back to the target itself, so
    // that entries after a closed top folder stay beside it.
    static constexpr int kNone = -1;
    int Level() const { return m_iLevel; }
    void Apply(const Line& line);
    void SetLevel(int level) { m_iLevel = level; }

    // Whether an entry's name 1 comes back as it went out: a reader takes a
    // site line that starts (after blanks) with "@" or "#" for a folder or an
    // end, drops a site's leading blanks, and counts a folder name's leading
    // "@" as levels. The formats have no escape: such a name is refused.
    static bool Holds(std::string_view name1, bool folder);

    // The folder line for a folder at the given level, without the line end.
    static std::string FolderLine(int level, std::string_view name1);

private:
    int m_iLevel = kNone;
};
