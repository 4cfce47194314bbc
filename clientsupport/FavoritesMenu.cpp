/*
 * Turns a favourites site file into a cascade of menu items. The public Build that takes a file
 * name compares name and modification time with the last build; on a difference it opens the file,
 * clears the menu from the given position and has BuildLevel walk the records. The walk follows
 * child links into submenus and next links along a level, sharing one open file and one set of
 * visited records. Create sets the command base and the texts, so it has to come before the build
 * that uses them.
 */
#include "clientsupport/FavoritesMenu.h"

#include "platform/CodePage.h"
#include "platform/QtCodePage.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"
#include "sitefile/LocationFile.h"

#include <QFileSystemWatcher>
#include <QMenu>
#include <QPointer>

#include <sys/stat.h>

namespace {

// Menus deeper than this cannot be used; a deeper tree is damaged.
constexpr int kMaxDepth = 64;

// The last-modification time in nanoseconds: a file saved twice within one
// second must still count as changed.
bool ModifiedTime(const std::string& path, long long& time)
{
    struct stat st {};
    // Only a regular file counts; for a folder or a missing path time is left unset.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    time = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

} // namespace

long long CFavoritesMenu::ResetTime()
{
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 90 and 1 mean February 1990; tm_isdst -1
    // leaves daylight saving to mktime.
    t.tm_year = 90;
    t.tm_mon = 1;
    t.tm_mday = 14;
    t.tm_isdst = -1;
    return (long long)std::mktime(&t) * 1000000000LL;
}

CFavoritesMenu::CFavoritesMenu() : m_fileTime(ResetTime()) {}
CFavoritesMenu::~CFavoritesMenu() = default;

void CFavoritesMenu::Create(unsigned baseCommand, const CFavoriteMenuResourceID& ids)
{
    m_iValid = 0;
    m_strFileName.clear();
    // With name and time forgotten, the next Build reads the file even if it is unchanged, so that
    // the items get the new base.
    m_fileTime = ResetTime();
    m_uiBase = baseCommand;
    m_ids = ids;
}

void CFavoritesMenu::Destroy()
{
    m_iValid = 0;
    m_strFileName.clear();
}

std::string CFavoritesMenu::GetFileName() const
{
    long long now = 0;
    // The file is looked at on each call, so a change since the build gives an empty name even
    // while the menu still shows the old items.
    if (m_iValid == 1 && ModifiedTime(m_strFileName, now) && now == m_fileTime) return m_strFileName;
    return {};
}

bool CFavoritesMenu::Build(const std::string& fileName, QMenu* menu, int position)
{
    m_iValid = 0;
    long long time = 0;
    if (!menu || !ModifiedTime(fileName, time)) {
        m_strFileName.clear();
        return false;
    }
    if (fileName == m_strFileName && time == m_fileTime) {
        m_iValid = 1;
        return true;
    }
    m_strFileName = fileName;
    m_fileTime = time;
    CLocationFile file;
    std::string name = fileName;
    if (!(file.Open(name, CLocationFile::typeFavorite, CLocationFile::modeReadCopy) & CLocationFile::resultOpen)) {
        m_strFileName.clear();
        m_fileTime = ResetTime();
        return false;
    }
    // actions() returns a copy, so removing items does not disturb the loop. Items before position
    // stay, and a negative position counts as 0.
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = std::max(position, 0); i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        if (actions[i]->parent() == menu) delete actions[i];
    }
    m_iValid = Build(true, 0, menu, file) ? 1 : 0;
    if (!m_iValid && m_ids.m_uiBuildFailedID)
        platform::MessageBox(platform::LoadString(m_ids.m_uiBuildFailedID), platform::Icon::Error,
                             platform::Buttons::Ok);
    file.Close(0, 0);
    Q_EMIT rebuilt();
    return m_iValid != 0;
}

bool CFavoritesMenu::Build(bool fromRoot, int record, QMenu* menu, CLocationFile& file)
{
    // One set serves the whole walk, so a link back to another level is caught as well as one
    // within a chain.
    std::set<int> seen;
    return BuildLevel(fromRoot, record, menu, file, seen, 0);
}

bool CFavoritesMenu::BuildLevel(bool fromRoot, int record, QMenu* menu, CLocationFile& file, std::set<int>& seen,
                                int depth)
{
    // The top level is depth 0, so depth 64 still passes and 65 fails the whole build.
    if (depth > kMaxDepth) return false;
    // Local to each level: ptr.m_iNext is still this entry's own after the recursive call returns.
    CLocationData data(CLocationFile::GetNoteSize());
    CLocationDataPtr ptr;
    auto emptyItem = [this](QMenu* m) { m->addAction(Text(m_ids.m_uiEmptyFolderID))->setEnabled(false); };
    int entry = record;
    if (fromRoot) {
        if (!file.ReadRecord(record, &ptr, &data)) return false;
        if (ptr.m_iChild < 0) {
            if (data.IsFolder()) emptyItem(menu);
            return true;
        }
        entry = ptr.m_iChild;
    }
    // The sibling chain; a record met twice means a damaged file.
    while (entry >= 0) {
        if (!seen.insert(entry).second || !file.ReadRecord(entry, &ptr, &data)) return false;
        const QString name = platform::Cp932ToQString(data.m_strName1);
        if (ptr.m_iChild >= 0) {
            QMenu* sub = menu->addMenu(name);
            if (!BuildLevel(false, ptr.m_iChild, sub, file, seen, depth + 1)) return false;
        } else if (data.IsFolder()) {
            emptyItem(menu->addMenu(name));
        } else {
            QAction* a = menu->addAction(name);
            // With base 1000, record 7 gets command 1007.
            a->setData(m_uiBase + unsigned(entry));
        }
        entry = ptr.m_iNext;
    }
    return true;
}

void CFavoritesMenu::Watch(const std::string& fileName, QMenu* menu, int position)
{
    // Deleting the old watcher also ends its connection, so only the latest Watch stays in force.
    delete m_watcher;
    m_watcher = new QFileSystemWatcher(this);
    const QString path = QString::fromStdString(fileName);
    m_watcher->addPath(path);
    // Reads as null once the menu is deleted, and the rebuild is then skipped.
    QPointer<QMenu> target(menu);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this, fileName, target, position, path] {
        // A file saved by replacement is a new file: watch it again.
        if (!m_watcher->files().contains(path)) m_watcher->addPath(path);
        if (target) Build(fileName, target, position);
    });
    Build(fileName, menu, position);
}
