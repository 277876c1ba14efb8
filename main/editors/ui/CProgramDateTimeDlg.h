#pragma once

#include "PropertyPanel.h"

class QButtonGroup;

// The date and clock panel (dialog 1248): the current date and time, shifted by an offset,
// as digital text in one of three date styles or as an analog clock face. The style is kept
// in the item's effect field, and the analog flag exactly when it is the clock. Every save
// stores speed 500 and stay time 0. GUI thread only.
class CProgramDateTimeDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1248;
    static constexpr WindowIds kWindowIds{1310, 1239, 1309, 1241, 1243, 1242, 1244, 1245};
    enum Control
    {
        IDC_LUNAR_MONTH = 1090,
        IDC_LUNAR_DAY = 1091,
        IDC_WEEKDAY = 1092,
        IDC_HALFDAY = 1093,
        IDC_HOUR = 1094,
        IDC_MINUTE = 1095,
        IDC_SECOND = 1096,
        IDC_BACKCOLOR = 1103,
        IDC_PICTURE_BROWSE = 1107,
        IDC_DAY_OFFSET = 1112,
        IDC_TEXT_FONT = 1113,
        IDC_HOURMARK_COLOR = 1121,
        IDC_HOURMARK_X = 1122,
        IDC_HOURMARK_Y = 1123,
        IDC_MINUTEMARK_COLOR = 1124,
        IDC_MINUTEMARK_X = 1125,
        IDC_MINUTEMARK_Y = 1126,
        IDC_HOURHAND = 1127,
        IDC_MINUTEHAND = 1128,
        IDC_SECONDHAND = 1129,
        IDC_DATE_FONT = 1130,
        IDC_WEEK_FONT = 1131,
        IDC_HOUR24 = 1170,
        IDC_YEAR2 = 1172,
        IDC_MULTILINE = 1174,
        IDC_OFFSET_TIME = 1229,
        IDC_CLOCK_SHAPE = 1240,
        IDC_EFFECT_COLOR = 1293,
        IDC_STYLE = 1306,
        IDC_PICTURE_MODE = 1327,
        IDC_PICTURE = 1328,
        IDC_TRANSPARENT = 1329,
        IDC_EFFECT = 1330,
        IDC_BEHIND = 1331,
        IDC_TEXT = 1332,
        IDC_HOUR12 = 1333,
        IDC_YEAR4 = 1334,
        IDC_SINGLELINE = 1335,
        IDC_YEAR = 1336,
        IDC_MONTH = 1337,
        IDC_DAY = 1338,
        IDC_LUNAR_YEAR = 1339,
        IDC_AHEAD = 1340,
        IDC_HOURMARK_SHAPE = 1360,
        IDC_MINUTEMARK_SHAPE = 1361,
        IDC_CLOCK_DATE = 1362,
        IDC_CLOCK_LUNAR = 1363,
        IDC_CLOCK_WEEK = 1364,
        IDC_GROUP_HOUR = 1377,
        IDC_GROUP_YEAR = 1378,
        IDC_GROUP_LINE = 1379,
    };

    explicit CProgramDateTimeDlg(PanelContext& context, QWidget* parent = nullptr);

    // Shows the digital or the analog group of controls and hides the other.
    void ShowClockControls(bool digital);
    bool digitalShown() const { return m_digital; }

protected:
    void loadItem(const PLAYITEMINFO& item) override;
    void storeItem(PLAYITEMINFO& item) override;

private:
    QButtonGroup* addPair(int group, int first, int second, int row);
    void addFontButton(int id, LOGFONTW& font, COLORREF& colour, int row, int column, int span = 1);

    QButtonGroup* m_offsetSign = nullptr;
    QButtonGroup* m_hourMode = nullptr;
    QButtonGroup* m_yearDigits = nullptr;
    QButtonGroup* m_lines = nullptr;
    LOGFONTW m_dateFont;
    LOGFONTW m_weekFont;
    COLORREF m_textColor = 0;
    COLORREF m_dateColor = 0x0000FF;
    COLORREF m_weekColor = 0x00FF00;
    bool m_digital = true;
};
