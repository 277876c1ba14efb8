#pragma once

#include <vector>

// The main frame's menu as one table: its top-level menus by position, the popups inside the
// DMX menu, and every item by command id, each with the language key of its text. The window
// builds its menus and tool bar from it and translates them again from the same keys when
// the language changes.
namespace FrameMenu {

// Command ids of the main frame's menus, tool bar and tray menu.
enum Command : int
{
    ID_PLAYSCENE = 32774,
    ID_STARTPLAY = 32775,
    ID_STOPPLAYER = 32776,
    ID_PAUSEPLAY = 32778,
    ID_SETTIMERON = 32790,
    ID_MENU_HARDWARE_SET = 32793,
    ID_MENU_SOFTWARE_SET = 32804,
    ID_PROGREM_SAVE = 32806,
    ID_PROGREM_OPEN = 32807,
    IDM_SHOW_CTRL = 32817,
    ID_PROGREM_NEW = 32821,
    IDM_SETLEDPARAMETER = 32824,
    IDM_USB_TEST = 32828,
    IDM_LANGUAGE_AUTO = 32830,
    IDM_LANGUAGE_CHINESE = 32831,
    IDM_LANGUAGE_TRADITIONAL = 32832,
    IDM_LANGUAGE_ENGLISH = 32833,
    ID_MENU_SEND_SET = 32834,
    IDM_OPEN_WORD = 32836,
    IDM_OPEN_EXCEL = 32837,
    IDM_OPEN_MSPAINT = 32838,
    IDM_OPEN_WORDPAD = 32839,
    IDM_OPEN_CALC = 32840,
    ID_START_NET_SEND = 32843,
    IDM_SHOW_PIX = 32877,
    IDM_CHL_TEST = 32878,
    ID_MENU_HARDWARE_UPDATE = 32880,
    IDM_OPEN_DOVRIN = 32890,
    IDM_BACKUP = 32891,
    IDM_RESTORE = 32892,
    IDM_DMX_CHECK = 32893,
    IDM_RECORD = 32895,
    IDM_CHL_ADDREADWRITE = 32900,
    IDM_DOUBLE_SCREEN = 32903,
    IDM_WIZARD = 32904,
    ID_OPEN_CUR_FOLDER = 32907,
    IDC_DMX_CONSOLE = 32912,
    IDM_EXPORT_MOVIES = 32920,
    ID_TRAY_EXIT = 32923,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
};

// A top-level menu, by its position in the menu bar.
struct Menu
{
    int position;
    const char* key;
};

// An item of a menu: directly in it (popup null) or in the popup of that key inside it.
// A separator goes before the item when `separatorBefore` is set.
struct Item
{
    int id;
    const char* key;
    int menu;
    const char* popup;
    bool separatorBefore;
};

// A popup inside a top-level menu, by its position there.
struct Popup
{
    int menu;
    int position;
    const char* key;
};

const std::vector<Menu>& menus();
const std::vector<Popup>& popups();
// Items in the order they appear.
const std::vector<Item>& items();
// The item of `id`, or null.
const Item* find(int id);

// The tool bar's buttons after New, Open and Save, in order; a button whose command is also
// a menu item shares that item.
const std::vector<Item>& toolBarItems();

// The DMX address-writing commands and the chip code each hands the sending library.
struct DmxCommand
{
    int id;
    int chipCode;
};
const std::vector<DmxCommand>& dmxCommands();
// The chip code of a DMX address-writing command, 0 for another command.
int dmxChipCode(int id);

} // namespace FrameMenu
