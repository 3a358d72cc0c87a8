// The main window's vocabulary: the ids of dialog template 101, of its
// controls, its icon and its news timer, and the private messages that the
// shell thread posts to it. Every piece of the window and every caller that
// names one of its controls uses these ids.
#pragma once

namespace VKShellWindow
{

enum
{
    _DIALOG_TEMPLATE = 101,
    _ICON = 103,
    // Control ids.
    _LOGIN_BUTTON = 1001,
    _FOLDER_BUTTON = 1002,
    _MONITOR_BUTTON = 1004,
    _ACCOUNT_EDIT = 1005,
    _PASSWORD_EDIT = 1006,
    _PROGRESS_LINE = 1007,
    _LAUNCHER_VERSION_LINE = 1008,
    _STATUS_LINE = 1009,
    _BACKGROUND_VERSION_LINE = 1010,
    _BACKGROUND_PERCENT_LINE = 1011,
    _REMEMBER_NAME_LABEL = 1012,
    _REMEMBER_PASSWORD_LABEL = 1013,
    _PUBLIC_PC_LABEL = 1014,
    _REMEMBER_NAME_BOX = 1017,
    _REMEMBER_PASSWORD_BOX = 1018,
    _PUBLIC_PC_BOX = 1019,
    _THEME_LIST = 1020,
    _LANGUAGE_LIST = 1021,
    _MANIFEST_BAR = 1022,
    _FOLDER_EDIT = 1023,
    _PROGRAM_GROUP_LABEL = 1024,
    _NEWS_HOST = 1025,
    _FOOTER_LINE = 1026,
    _PUBLISHER_LOGO = 1027,
    _MAKER_LOGO = 1028,
    _SHORTCUT_LABEL = 1029,
    _PROGRAM_GROUP_BOX = 1030,
    _SHORTCUT_BOX = 1031,
    _INSTALLER_CHECK_LINE = 1032,
    _GAME_FILES_BAR = 1033,
    _ERROR_LINE = 1034,
    _CURRENT_VERSION_LINE = 1035,
    _SECOND_PUBLISHER_LOGO = 1036,

    // Timer 1: 100 ms while the news page loads.
    _NEWS_TIMER = 1,
    _NEWS_TIMER_INTERVAL = 100,

    // Private messages, posted by the shell thread with both parameters 0:
    // show the login state; create, initialise and start the game object.
    _MESSAGE_SHOW_LOGIN = 1105,
    _MESSAGE_START_GAME = 1106,
    // Posted by EndFromShellThread: the result in the first parameter.
    _MESSAGE_END_WINDOW = 1107,
};

}
