#pragma once

#include "PropertyPanel.h"

// The single-line text panel (dialog 1247): one line, typed or the first line of a text
// file, entering with a transition effect over a background colour or picture. GUI thread.
class CProgramSingleTextDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1247;
    static constexpr WindowIds kWindowIds{1255, 1256, 1257, 1258, 1259, 1007, 1011, 1245};
    enum Control
    {
        IDC_TRANSPARENT = 1090,
        IDC_SOURCE_TEXT = 1260,
        IDC_SOURCE_FILE = 1261,
        IDC_TEXT = 1262,
        IDC_BACKCOLOR = 1263,
        IDC_PICTURE_MODE = 1264,
        IDC_PICTURE = 1265,
        IDC_PICTURE_BROWSE = 1266,
        IDC_EFFECT = 1267,
        IDC_EFFECT_COLOR = 1268,
        IDC_SPEED = 1269,
        IDC_STAY = 1270,
        IDC_TEXTCOLOR = 1271,
        IDC_FONT_FACE = 1279,
        IDC_FONT_SIZE = 1280,
        IDC_BOLD = 1281,
        IDC_ITALIC = 1282,
        IDC_UNDERLINE = 1283,
        IDC_TEXTFILE_BROWSE = 1284,
        IDC_TEXTFILE = 1285,
        IDC_UNUSED_LIST = 1286,
    };

    explicit CProgramSingleTextDlg(PanelContext& context, QWidget* parent = nullptr);

protected:
    void loadItem(const PLAYITEMINFO& item) override;
    void storeItem(PLAYITEMINFO& item) override;
    void storeWindowExtra(PLAYWINDOWINFO& window) override { window.nReserved = 0; }
};
