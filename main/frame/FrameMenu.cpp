/*
 * Holds the main frame's menu layout as static tables that are built on first use and read by
 * reference. The tables cover the top-level menus by bar position, the popups of the DMX menu, the
 * items of each menu in display order, the tool bar's extra buttons, and a map from DMX
 * address-writing commands to chip codes. An item ties to its menu through a Position value and to
 * its popup through the same key string that names the popup, so renaming a popup key means
 * changing it in both places. find and dmxChipCode look entries up by command id with a linear
 * scan.
 */
#include "FrameMenu.h"

namespace FrameMenu {

namespace {

// The enumerators count up from 0 in menu-bar order, so File is position 0 and Help is position 8;
// each Menu, Popup and Item stores one of these as its menu number.
enum Position
{
    File,
    Control,
    Set,
    Tools,
    DmxAdd,
    Test,
    Effect,
    Language,
    Help,
};

// Each of these keys serves twice: as the language key of a popup's text in popups() and as the
// popup field of the items placed inside that popup.
const char* const kLxk = "IDM_DMX_LXK";
const char* const kNw = "IDM_DMX_NW";
const char* const kZx = "IDM_DMX_ZX";
const char* const kTw = "IDM_DMX_TW";
const char* const kGs = "IDM_DMX_GS";
const char* const kOthers = "IDM_DMX_OTHERS";

} // namespace

const std::vector<Menu>& menus()
{
    // A function-local static is built once on the first call, so the returned reference stays
    // valid for the rest of the run.
    static const std::vector<Menu> table = {
        {File, "FILE"}, {Control, "CONTROL"}, {Set, "SET"},           {Tools, "TOOLS"}, {DmxAdd, "DMXADD"},
        {Test, "TEST"}, {Effect, "EFFECT"},   {Language, "LANGUAGE"}, {Help, "HELP"},
    };
    return table;
}

const std::vector<Popup>& popups()
{
    // Every popup sits in the DmxAdd menu; positions 0 and 4 of that menu hold no popup from this
    // table.
    static const std::vector<Popup> table = {
        {DmxAdd, 1, kLxk}, {DmxAdd, 2, kNw}, {DmxAdd, 3, kZx},
        {DmxAdd, 5, kTw},  {DmxAdd, 6, kGs}, {DmxAdd, 7, kOthers},
    };
    return table;
}

const std::vector<Item>& items()
{
    // Within each menu the order here is the display order, and a true last field puts a separator
    // above that item; the DMX and test ids written as bare numbers match the ids in
    // dmxCommands().
    static const std::vector<Item> table = {
        {ID_PROGREM_NEW, "ID_PROGREM_NEW", File, nullptr, false},
        {ID_PROGREM_OPEN, "ID_PROGREM_OPEN", File, nullptr, false},
        {ID_PROGREM_SAVE, "ID_PROGREM_SAVE", File, nullptr, false},
        {IDM_WIZARD, "IDM_WIZARD", File, nullptr, true},
        {IDM_BACKUP, "IDM_BACKUP", File, nullptr, true},
        {IDM_RESTORE, "IDM_RESTORE", File, nullptr, false},
        {ID_APP_EXIT, "ID_APP_EXIT", File, nullptr, true},

        {ID_STARTPLAY, "ID_STARTPLAY", Control, nullptr, false},
        {ID_PAUSEPLAY, "ID_PAUSEPLAY", Control, nullptr, false},
        {ID_STOPPLAYER, "ID_STOPPLAYER", Control, nullptr, false},
        {ID_SETTIMERON, "ID_SETTIMERON", Control, nullptr, false},
        {ID_PLAYSCENE, "ID_PLAYSCENE", Control, nullptr, true},

        {IDM_SETLEDPARAMETER, "IDM_SETLEDPARAMETER", Set, nullptr, false},
        {ID_MENU_SEND_SET, "ID_MENU_SEND_SET", Set, nullptr, false},
        {ID_MENU_HARDWARE_SET, "ID_MENU_HARDWARE_SET", Set, nullptr, false},
        {ID_MENU_SOFTWARE_SET, "ID_MENU_SOFTWARE_SET", Set, nullptr, true},
        {IDM_DOUBLE_SCREEN, "IDM_DOUBLE_SCREEN", Set, nullptr, false},
        {IDM_SHOW_CTRL, "IDM_SHOW_CTRL", Set, nullptr, true},

        {IDM_RECORD, "IDM_RECORD", Tools, nullptr, false},
        {IDM_CHL_TEST, "IDM_CHL_TEST", Tools, nullptr, true},
        {IDM_CHL_ADDREADWRITE, "IDM_CHL_ADDREADWRITE", Tools, nullptr, false},
        {ID_MENU_HARDWARE_UPDATE, "ID_MENU_HARDWARE_UPDATE", Tools, nullptr, false},
        {IDM_USB_TEST, "IDM_USB_TEST", Tools, nullptr, false},
        {IDM_DMX_CHECK, "IDM_DMX_CHECK", Tools, nullptr, false},
        {IDM_EXPORT_MOVIES, "IDM_EXPORT_MOVIES", Tools, nullptr, false},
        {IDM_OPEN_DOVRIN, "IDM_OPEN_DOVRIN", Tools, nullptr, false},
        {IDM_OPEN_WORD, "IDM_OPEN_WORD", Tools, nullptr, true},
        {IDM_OPEN_EXCEL, "IDM_OPEN_EXCEL", Tools, nullptr, false},
        {IDM_OPEN_MSPAINT, "IDM_OPEN_MSPAINT", Tools, nullptr, false},
        {IDM_OPEN_WORDPAD, "IDM_OPEN_WORDPAD", Tools, nullptr, false},
        {IDM_OPEN_CALC, "IDM_OPEN_CALC", Tools, nullptr, false},

        {32881, "IDM_DMX_WRITE_ADD_OP", DmxAdd, nullptr, false},
        {32896, "IDM_DMX_WRITE_ADD_LXK_UCS512_SERIAL", DmxAdd, kLxk, false},
        {32905, "IDM_DMX_WRITE_LXK_UCS512_C", DmxAdd, kLxk, false},
        {32897, "IDM_DMX_WRITE_LXK_UCS512_D", DmxAdd, kLxk, false},
        {32909, "IDM_DMX_WRITE_LXK_UCS512_E", DmxAdd, kLxk, false},
        {32898, "IDM_DMX_WRITE_ADD_MW_DMX512AP_N_SERIAL", DmxAdd, kNw, false},
        {32899, "IDM_DMX_WRITE_ADD_MW_SM16512", DmxAdd, kNw, false},
        {32910, "IDM_DMX_WRITE_ADD_MW_SM17512", DmxAdd, kNw, false},
        {32913, "IDM_DMX_WRITE_ADD_MW_SM17500", DmxAdd, kNw, false},
        {32921, "IDM_DMX_WRITE_ADD_MW_SM1852X", DmxAdd, kNw, false},
        {32911, "IDM_DMX_WRITE_ADD_ZHIXIN_DMX512_A0", DmxAdd, kZx, false},
        {32914, "IDM_DMX_WRITE_ADD_ZHIXIN_DMX512_A6", DmxAdd, kZx, false},
        {32915, "IDM_DMX_WRITE_ADD_ZHIXIN_DMX512_D", DmxAdd, kZx, false},
        {32894, "IDM_DMX_WRITE_ADD_TRAVUNE512", DmxAdd, nullptr, false},
        {32917, "WRITE_ADD_TW_TM512", DmxAdd, kTw, false},
        {32919, "IDM_DMX_WRITE_ADD_GS8512", DmxAdd, kGs, false},
        {32889, "IDM_DMX_WRITE_ADD_YHGD_DMX512", DmxAdd, kOthers, false},
        {32901, "IDM_DMX_WRITE_ADD_WEISAI_DMX512", DmxAdd, kOthers, false},
        {32908, "IDM_DMX_WRITE_ADD_BAIDEWEI_DMX512", DmxAdd, kOthers, false},
        {32922, "IDM_DMX_WRITE_ADD_CHIP20", DmxAdd, kOthers, false},

        {IDM_SHOW_PIX, "IDM_SHOW_PIX", Test, nullptr, false},
        {32811, "IDC_TESTPOSITION_PLAY", Test, nullptr, false},
        {32886, "IDC_TEST_CHL_DOT", Test, nullptr, false},
        {32888, "IDC_TEST_CHL_LIGHT_COUNT", Test, nullptr, false},
        {32887, "IDC_TEST_CHL_AUTO", Test, nullptr, false},
        {32874, "IDC_EFFECT", Test, nullptr, true},

        {32809, "IDC_TESTSINGLECOLOR_PLAY", Effect, nullptr, false},
        {32902, "IDC_TESTSHADOW_PLAY2", Effect, nullptr, false},
        {32810, "IDC_TESTGRID_PLAY", Effect, nullptr, false},
        {32808, "IDC_TESTSHADOW_PLAY", Effect, nullptr, false},
        {32827, "IDC_TESTGRAY_PLAY", Effect, nullptr, false},
        {32874, "IDC_EFFECT", Effect, nullptr, false},
        {IDC_DMX_CONSOLE, "IDC_DMX_CONSOLE", Effect, nullptr, false},

        {IDM_LANGUAGE_AUTO, "IDM_LANGUAGE_AUTO", Language, nullptr, false},
        {IDM_LANGUAGE_ENGLISH, "IDM_LANGUAGE_ENGLISH", Language, nullptr, true},
        {IDM_LANGUAGE_CHINESE, "IDM_LANGUAGE_CHINESE", Language, nullptr, false},
        {IDM_LANGUAGE_TRADITIONAL, "IDM_LANGUAGE_TRADITIONAL", Language, nullptr, false},

        {ID_OPEN_CUR_FOLDER, "ID_OPEN_CUR_FOLDER", Help, nullptr, false},
        {ID_APP_ABOUT, "ID_APP_ABOUT", Help, nullptr, true},
    };
    return table;
}

// Scans items() in order and returns the first match: 32874 is listed under Test and again under
// Effect, so find(32874) gives the Test entry. The pointer stays valid for the run because it
// points into the static table.
const Item* find(int id)
{
    for (const Item& item : items())
        if (item.id == id)
            return &item;
    return nullptr;
}

// A menu of -1 matches no Position value, so these entries belong to no menu; IDM_SHOW_CTRL and
// ID_PLAYSCENE are also items of the Set and Control menus.
const std::vector<Item>& toolBarItems()
{
    static const std::vector<Item> table = {
        {ID_START_NET_SEND, "ID_START_NET_SEND", -1, nullptr, true},
        {IDM_SHOW_CTRL, "IDM_SHOW_CTRL", -1, nullptr, false},
        {ID_PLAYSCENE, "ID_PLAYSCENE", -1, nullptr, false},
    };
    return table;
}

const std::vector<DmxCommand>& dmxCommands()
{
    // Chip codes run from 1 to 20 and each id is listed once, so 0 is free to mean no DMX command.
    static const std::vector<DmxCommand> table = {
        {32881, 1},  {32896, 2},  {32905, 3},  {32897, 4},  {32909, 5},  {32898, 6},  {32899, 7},
        {32910, 8},  {32889, 9},  {32894, 10}, {32901, 11}, {32908, 12}, {32914, 13}, {32913, 14},
        {32911, 15}, {32915, 16}, {32917, 17}, {32919, 18}, {32921, 19}, {32922, 20},
    };
    return table;
}

int dmxChipCode(int id)
{
    // A linear scan: dmxChipCode(32905) returns 3, while an id absent from the table, such as
    // ID_STARTPLAY, falls through to 0.
    for (const DmxCommand& command : dmxCommands())
        if (command.id == id)
            return command.chipCode;
    return 0;
}

} // namespace FrameMenu
