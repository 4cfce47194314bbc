/*
 * Turns lines of an outline into folder, end and site lines, and tracks the current level as a
 * reader applies them in file order. Classify keeps no state; only Apply moves the level.
 */
#include "components/converters/FolderOutline.h"

#include "components/converters/ConvartFields.h"

CFolderOutline::Line CFolderOutline::Classify(std::string_view text)
{
    Line line;
    text = convart::TrimLeft(text);
    if (!text.empty() && text[0] == '#') {
        line.kind = kEnd;
        return line;
    }
    size_t marks = 0;
    while (marks < text.size() && text[marks] == '@') ++marks;
    // For "  @@Kanto" two marks give level 1 and rest "Kanto"; rest points into the caller's text,
    // which must outlive it.
    line.rest = text.substr(marks);
    if (marks > 0) {
        line.kind = kFolder;
        line.level = int(marks - 1);
    }
    return line;
}

void CFolderOutline::Apply(const Line& line)
{
    if (line.kind == kFolder) m_iLevel = line.level;
    else if (line.kind == kEnd && m_iLevel > kNone) --m_iLevel;
}

bool CFolderOutline::Holds(std::string_view name1, bool folder)
{
    if (name1.empty()) return true;
    // A folder name may start with "#" or a blank, because its marks come first on the line.
    if (folder) return name1[0] != '@';
    return name1[0] != '@' && name1[0] != '#' && name1[0] != ' ' && name1[0] != '\t';
}

std::string CFolderOutline::FolderLine(int level, std::string_view name1)
{
    std::string line(size_t(level + 1), '@');
    line.append(name1);
    return line;
}
