#pragma once

#include "PropertyPanel.h"

// The countdown panel (dialog 1250): the time left until a target date and time, with an
// optional fixed text, in a font and colour over a background colour or picture. Every save
// stores speed 100. GUI thread only.
class CProgramTimeDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1250;
    static constexpr WindowIds kWindowIds{1251, 1252, 1253, 1254, 1300, 1255, 1299, 1245};
    enum Control
    {
        IDC_TRANSPARENT = 1090,
        IDC_DAYS = 1091,
        IDC_HOURS = 1092,
        IDC_MINUTES = 1093,
        IDC_SECONDS = 1094,
        IDC_MULTILINE = 1095,
        IDC_NO_MINUS = 1096,
        IDC_BACKCOLOR = 1103,
        IDC_PICTURE = 1118,
        IDC_TEXT = 1127,
        IDC_TARGET_TIME = 1230,
        IDC_UNUSED_EFFECT = 1241,
        IDC_TEXTCOLOR = 1271,
        IDC_FONT_FACE = 1279,
        IDC_FONT_SIZE = 1280,
        IDC_BOLD = 1281,
        IDC_ITALIC = 1282,
        IDC_UNDERLINE = 1283,
        IDC_UNUSED_COLOR = 1293,
        IDC_PICTURE_MODE = 1304,
        IDC_PICTURE_BROWSE = 1305,
        IDC_UNUSED_STYLE = 1306,
        IDC_TARGET_DATE = 1307,
    };

    explicit CProgramTimeDlg(PanelContext& context, QWidget* parent = nullptr);

protected:
    void loadItem(const PLAYITEMINFO& item) override;
    void storeItem(PLAYITEMINFO& item) override;
};
