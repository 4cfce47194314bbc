// The favourites site file as a cascade of menu items for a client program:
// folders become submenus, sites items whose command number is the base plus
// the site's record number (the action's data). Rebuilt only when the file
// changed; with Watch() also as soon as it changes on disk.
#pragma once

#include <QObject>

#include <ctime>
#include <memory>
#include <set>
#include <string>

class CLocationFile;
class QFileSystemWatcher;
class QMenu;

// Two string resource numbers of the client: the text of the disabled item
// that stands for an empty folder, and the message shown when a menu cannot
// be built.
struct CFavoriteMenuResourceID {
    unsigned m_uiEmptyFolderID = 0;
    unsigned m_uiBuildFailedID = 0;
};

class CFavoritesMenu : public QObject {
    Q_OBJECT
public:
    CFavoritesMenu();
    ~CFavoritesMenu() override;

    void Create(unsigned baseCommand, const CFavoriteMenuResourceID& ids);
    void Destroy();
    // Rebuilds menu from position on when the file changed since the last
    // build; false (menu untouched) when there is no such file or it is no
    // site file.
    bool Build(const std::string& fileName, QMenu* menu, int position);
    // Fills one menu level from an open file.
    bool Build(bool fromRoot, int record, QMenu* menu, CLocationFile& file);
    // The file the menu was built from while it is unchanged, else empty.
    std::string GetFileName() const;
    bool IsVaild() const { return m_iValid != 0; }
    // Rebuilds menu from position on whenever the file changes on disk.
    void Watch(const std::string& fileName, QMenu* menu, int position);

    // 14 February 1990 00:00:00 local time, in nanoseconds: the file time
    // before any build.
    static long long ResetTime();

Q_SIGNALS:
    void rebuilt();

private:
    bool BuildLevel(bool fromRoot, int record, QMenu* menu, CLocationFile& file, std::set<int>& seen, int depth);

    int m_iValid = 0;
    std::string m_strFileName;
    long long m_fileTime; // nanoseconds
    unsigned m_uiBase = 0;
    CFavoriteMenuResourceID m_ids;
    QFileSystemWatcher* m_watcher = nullptr;
};
