// A program of another author, built against an installed Marivane through
// pkg-config alone: it lists a site file through the site file library, then
// as the favourites menu of the client support library, and names the
// manager library it loaded.
//   client SITE_FILE
#include "astro/LocationOnEarth.h"
#include "clientsupport/FavoritesMenu.h"
#include "clientsupport/MarivaneWrappers.h"
#include "platform/CodePage.h"
#include "sitefile/LocationFile.h"

#include <QApplication>
#include <QMenu>

#include <cstdio>
#include <string>

namespace {

// The entry record and everything below it, one line each; next gets the
// entry's next sibling. The file is the caller's own, but the walk still
// stops at the number of records the file holds.
bool List(CLocationFile& file, int record, int depth, int& budget, int& next)
{
    CLocationDataPtr ptr;
    CLocationData data(CLocationFile::GetNoteSize());
    if (--budget < 0 || !file.ReadRecord(record, &ptr, &data)) return false;
    next = ptr.m_iNext;
    if (record != 0) {
        double longitude = 0, latitude = 0;
        int height = 0;
        data.m_Position.Get(&longitude, &latitude, &height);
        const std::string name = platform::Cp932ToUtf8Lossy(data.m_strName1);
        if (data.IsFolder())
            std::printf("%*sfolder %s\n", 2 * depth, "", name.c_str());
        else
            std::printf("%*ssite %s %.4f %.4f %d m\n", 2 * depth, "", name.c_str(), latitude, longitude, height);
    }
    for (int child = ptr.m_iChild; child >= 0;)
        if (!List(file, child, depth + 1, budget, child)) return false;
    return true;
}

void ListMenu(const QMenu* menu, int depth)
{
    for (const QAction* action : menu->actions()) {
        std::printf("%*smenu %s %u\n", 2 * depth, "", action->text().toUtf8().constData(), action->data().toUInt());
        if (action->menu()) ListMenu(action->menu(), depth + 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: client SITE_FILE\n");
        return 2;
    }
    QApplication app(argc, argv);
    CLocationFileInfo info;
    CLocationFile::InitializeConstData(&info);

    std::string path = argv[1];
    CLocationFile file;
    if (file.Open(path, CLocationFile::typeStandard, CLocationFile::modeRead) != CLocationFile::resultOpen) {
        std::fprintf(stderr, "client: %s: %s\n", argv[1], file.GetLastErrorText().c_str());
        return 1;
    }
    int budget = file.GetSlotCount(), next = -1;
    const bool listed = List(file, 0, 0, budget, next);
    file.Close(0, 0);
    if (!listed) {
        std::fprintf(stderr, "client: %s: the tree could not be read\n", argv[1]);
        return 1;
    }

    QMenu menu;
    CFavoritesMenu favorites;
    favorites.Create(1000, CFavoriteMenuResourceID{});
    if (!favorites.Build(argv[1], &menu, 0)) {
        std::fprintf(stderr, "client: %s: no favourites menu\n", argv[1]);
        return 1;
    }
    ListMenu(&menu, 0);

    DstData rules;
    std::printf("manager %s\n", rules.GetFullName().c_str());
    return 0;
}
