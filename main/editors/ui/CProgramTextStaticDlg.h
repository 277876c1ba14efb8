#pragma once

#include "PropertyPanel.h"

// The static text panel (dialog 1251): several lines of text in one font and colour over a
// background colour or picture. Enter in the text starts a new line. Every save stores
// speed 100. GUI thread only.
class CProgramTextStaticDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1251;
    static constexpr WindowIds kWindowIds{1272, 1273, 1274, 1004, 1009, 1007, 1011, 1245};
    enum Control
    {
        IDC_TRANSPARENT = 1090,
        IDC_SPACING_BAR = 1231,
        IDC_BACKCOLOR = 1263,
        IDC_ALIGNMENT = 1267,
        IDC_TEXTCOLOR = 1271,
        IDC_FONT_FACE = 1279,
        IDC_FONT_SIZE = 1280,
        IDC_BOLD = 1281,
        IDC_UNDERLINE = 1283,
        IDC_UNUSED_EFFECT = 1286,
        IDC_TEXT = 1287,
        IDC_PICTURE_MODE = 1288,
        IDC_PICTURE = 1289,
        IDC_PICTURE_BROWSE = 1290,
        IDC_UNUSED_COLOR = 1293,
        IDC_SPACING = 1294,
        IDC_ITALIC = 1296,
    };

    explicit CProgramTextStaticDlg(PanelContext& context, QWidget* parent = nullptr);

protected:
    void loadItem(const PLAYITEMINFO& item) override;
    void storeItem(PLAYITEMINFO& item) override;
};
