/*
 * Maps entries and commands to icons drawn from the program's embedded SVG pictures. Entry icons
 * carry a second picture for the selected state, while command icons go from id to picture name to
 * resource path. A command without a name ends as a null icon, so callers can ask for any id.
 */
#include "explorer/ui/frame/FrameIcons.h"

#include "explorer/resources/ResourceFrame.h"

namespace FrameIcons {
namespace {

// The name is the bare file name: "save-as" becomes ":/icons/save-as.svg".
QString PicturePath(const char* name) { return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)); }

QIcon Picture(const char* name) { return QIcon(PicturePath(name)); }

// An entry picture with its own look while the entry is selected.
QIcon WithSelected(const char* normal, const char* selected)
{
    QIcon icon(PicturePath(normal));
    // The second picture is registered for the Selected mode only, so the view switches pictures
    // by itself when it paints a selected entry; no code has to swap icons on selection.
    icon.addFile(PicturePath(selected), QSize(), QIcon::Selected, QIcon::Off);
    return icon;
}

// The returned names are string literals, so the pointer stays valid and needs no release. Each
// name must match an SVG in the resources, since a misspelt one still compiles.
const char* PictureName(unsigned id)
{
    switch (id) {
    case ID_FILE_NEW: return "new";
    case ID_FILE_OPEN: return "open";
    case ID_FILE_SAVE: return "save";
    case ID_FILE_SAVE_ALL: return "save-all";
    case ID_FILE_SAVE_AS: return "save-as";
    case ID_FILE_EXPORT: return "export";
    case ID_FILE_IMPORT: return "import";
    case ID_APP_EXIT: return "exit";
    case ID_NOTIFY_ONLY: return "notify";
    case ID_NOTIFY_AND_EXIT: return "notify-exit";
    case ID_SETTINGS: return "settings";
    case ID_UP_FOLDER: return "up-folder";
    case ID_NEW_FOLDER: return "new-folder";
    case ID_NEW_SITE: return "new-site";
    case ID_EDIT_RENAME: return "rename";
    case ID_EDIT_CUT: return "cut";
    case ID_EDIT_COPY: return "copy";
    case ID_EDIT_PASTE: return "paste";
    case ID_EDIT_DELETE: return "delete";
    case ID_EDIT_SEARCH: return "find";
    case ID_EDIT_HYPERLINK: return "hyperlink";
    case ID_EDIT_CHECK_SITES: return "check-sites";
    case ID_VIEW_LARGE_ICONS: return "view-large";
    case ID_VIEW_SMALL_ICONS: return "view-small";
    case ID_VIEW_LIST: return "view-list";
    case ID_VIEW_DETAILS: return "view-details";
    case ID_VIEW_STYLE_TOGGLE: return "view-style";
    case ID_VIEW_AUTO_ARRANGE: return "auto-arrange";
    // The other sort commands have no case here and therefore get no picture.
    case ID_SORT_NAME1: return "sort";
    case ID_VIEW_LINE_UP: return "line-up";
    case ID_VIEW_PROPERTY_BAR: return "property-bar";
    case ID_MAP_ZOOM_IN: return "zoom-in";
    case ID_MAP_ZOOM_OUT: return "zoom-out";
    case ID_MAP_CONTOURS: return "contours";
    case ID_MAP_BORDERS: return "borders";
    case ID_MAP_PREFECTURES: return "prefectures";
    case ID_MAP_STATES: return "states";
    case ID_MAP_GRID: return "grid";
    case ID_MAP_PLACE_NAMES: return "place-names";
    case ID_MAP_SAME_FOLDER: return "same-folder";
    case ID_HELP_CONTENTS: return "help";
    case ID_HELP_CONTEXT: return "whats-this";
    case ID_HELP_TIP: return "tip";
    case ID_HELP_HOME_PAGE: return "home-page";
    case ID_HELP_MAIL: return "mail";
    case ID_HELP_CALL: return "call";
    case ID_APP_ABOUT: return "about";
    default: return nullptr;
    }
}

} // namespace

QIcon Folder() { return WithSelected("folder", "folder-open"); }

QIcon Site() { return WithSelected("site", "site-selected"); }

QIcon ForCommand(unsigned id)
{
    const char* name = PictureName(id);
    // The null check comes before the path is built; without it an unknown id would ask for
    // ":/icons/.svg".
    return name ? Picture(name) : QIcon();
}

} // namespace FrameIcons
