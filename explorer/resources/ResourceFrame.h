// Resource numbers of the main frame, its commands and the folder tree.
// A command's id is also the id of its string "status prompt\ntooltip\ncaption";
// the menu text of a command is the string at id + kMenuTextOffset.
#pragma once

inline constexpr unsigned kMenuTextOffset = 200;

enum FrameCommandId : unsigned {
    // File
    ID_FILE_NEW = 4000,
    ID_FILE_OPEN = 4001,
    ID_FILE_SAVE = 4002,
    ID_FILE_SAVE_ALL = 4003,
    ID_FILE_SAVE_AS = 4004,
    ID_FILE_EXPORT = 4005,
    ID_FILE_IMPORT = 4006,
    ID_APP_EXIT = 4007,
    // Notify
    ID_NOTIFY_ONLY = 4010,
    ID_NOTIFY_AND_EXIT = 4011,
    // Settings
    ID_SETTINGS = 4020,
    // Edit
    ID_UP_FOLDER = 4030,
    ID_NEW_FOLDER = 4031,
    ID_NEW_SITE = 4032,
    ID_EDIT_RENAME = 4033,
    ID_EDIT_CUT = 4034,
    ID_EDIT_COPY = 4035,
    ID_EDIT_PASTE = 4036,
    ID_EDIT_DELETE = 4037,
    ID_EDIT_SEARCH = 4038,
    ID_EDIT_HYPERLINK = 4039,
    ID_EDIT_CHECK_SITES = 4040,
    ID_NEW_SITE_FROM_GPS = 4049,
    // View styles (right-pane modes 0-3) and the toggle
    ID_VIEW_LARGE_ICONS = 4050,
    ID_VIEW_SMALL_ICONS = 4051,
    ID_VIEW_LIST = 4052,
    ID_VIEW_DETAILS = 4053,
    ID_VIEW_STYLE_TOGGLE = 4054,
    // Sort orders (registration order first), arranging
    ID_SORT_REGISTRATION = 4060,
    ID_SORT_NAME1 = 4061,
    ID_SORT_NAME2 = 4062,
    ID_SORT_LONGITUDE = 4063,
    ID_SORT_LATITUDE = 4064,
    ID_SORT_ELEVATION = 4065,
    ID_SORT_TIME_DIFFERENCE = 4066,
    ID_SORT_DST = 4067,
    ID_VIEW_AUTO_ARRANGE = 4068,
    ID_VIEW_LINE_UP = 4069,
    // Customise
    ID_BARS_SHOW_ALL = 4070,
    ID_BARS_HIDE_ALL = 4071,
    ID_BAR_FILE = 4072,
    ID_BAR_OPERATION = 4073,
    ID_BAR_VIEW = 4074,
    ID_BAR_MAP = 4075,
    ID_BAR_HELP = 4076,
    ID_BARS_CAPTIONS = 4077,
    ID_BARS_STYLE = 4078,
    ID_BARS_SIZE = 4079,
    ID_VIEW_STATUS_BAR = 4080,
    ID_VIEW_PROPERTY_BAR = 4081,
    ID_FONT_SETTINGS = 4082,
    ID_COLOR_SETTINGS = 4083,
    // Map
    ID_MAP_ZOOM_IN = 4090,
    ID_MAP_ZOOM_OUT = 4091,
    ID_MAP_MAGNIFY_1 = 4092, // .. ID_MAP_MAGNIFY_1 + 6 for x64
    ID_MAP_CONTOURS = 4099,
    ID_MAP_BORDERS = 4100,
    ID_MAP_PREFECTURES = 4101,
    ID_MAP_STATES = 4102,
    ID_MAP_GRID = 4103,
    ID_MAP_PLACE_NAMES = 4104,
    ID_MAP_SAME_FOLDER = 4105,
    // Help
    ID_HELP_CONTENTS = 4110,
    ID_HELP_CONTEXT = 4111,
    ID_HELP_TIP = 4112,
    ID_HELP_HOME_PAGE = 4113,
    ID_HELP_MAIL = 4114,
    ID_HELP_CALL = 4115,
    ID_APP_ABOUT = 4116,
    ID_HELP_F1 = 4117,
};

enum FrameStringId : unsigned {
    IDS_MENU_FILE = 4400,
    IDS_MENU_NOTIFY = 4401,
    IDS_MENU_SETTINGS = 4402,
    IDS_MENU_EDIT = 4403,
    IDS_MENU_VIEW = 4404,
    IDS_MENU_VIEW_STYLE = 4405,
    IDS_MENU_ARRANGE = 4406,
    IDS_MENU_CUSTOMIZE = 4407,
    IDS_MENU_MAP = 4408,
    IDS_MENU_MAGNIFY = 4409,
    IDS_MENU_HELP = 4410,
    // Tool bar window texts, in bar order
    IDS_BAR_FILE = 4420,
    IDS_BAR_OPERATION = 4421,
    IDS_BAR_VIEW = 4422,
    IDS_BAR_MAP = 4423,
    IDS_BAR_HELP = 4424,
    IDS_PROPERTY_BAR = 4425,
    // Status panes: the texts that size them at first
    IDS_PANE_POSITION = 4430,
    IDS_PANE_TIME_DIFFERENCE = 4431,
    IDS_PANE_ELEVATION = 4432,
    // Rename
    IDS_RENAME_CUT = 4440,
    IDS_RENAME_NOT_SJIS = 4441,
    // Alternate texts of the customise items
    IDS_BARS_SIZE_SMALL = 4450,
    IDS_BARS_SIZE_LARGE = 4451,
    IDS_BARS_STYLE_EXPLORER = 4452,
    IDS_BARS_STYLE_DOCKING = 4453,
    // File-kind chooser
    IDS_KIND_TITLE_NEW = 4460,
    IDS_KIND_TITLE_OPEN = 4461,
    IDS_KIND_TITLE_SAVE = 4462,
    IDS_KIND_TITLE_SAVE_AS = 4463,
    IDS_KIND_PROMPT_NEW = 4464,
    IDS_KIND_PROMPT_OPEN = 4465,
    IDS_KIND_PROMPT_SAVE = 4466,
    IDS_KIND_PROMPT_SAVE_AS = 4467,
    IDS_KIND_STANDARD = 4468,
    IDS_KIND_FAVORITE = 4469,
    IDS_KIND_BOTH = 4470,
    IDS_KIND_LIST_TIP = 4471, // the kind list's tooltip
    // The Notify menu's send-to submenu.
    IDS_SEND_MENU = 4472,
    IDS_SEND_NO_TARGETS = 4473,
    IDS_SEND_NO_SITE = 4474,
    IDS_SEND_RUNNING = 4475,
    IDS_SEND_PROMPT = 4476,
    // Drop menus: the tree's six choices, the list's two, cancel
    IDS_DROP_COPY_BEFORE = 4486,
    IDS_DROP_COPY_AFTER = 4487,
    IDS_DROP_COPY_INTO = 4488,
    IDS_DROP_MOVE_BEFORE = 4489,
    IDS_DROP_MOVE_AFTER = 4490,
    IDS_DROP_MOVE_INTO = 4491,
    IDS_DROP_COPY_HERE = 4492,
    IDS_DROP_MOVE_HERE = 4493,
    IDS_DROP_CANCEL = 4494,
    // A help page no browser could show
    IDS_HELP_PAGE_FAILED = 4483,
    // Placeholders of panes that come later
    IDS_MAP_PLACEHOLDER = 4480,
    IDS_LIST_PLACEHOLDER = 4481,
    // The start-up picture's subtitle
    IDS_SPLASH_SUBTITLE = 4482,
};

// Registers the frame's texts in the program's string table.
void RegisterFrameStrings();
