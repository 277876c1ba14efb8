#include "CProgramTimeDlg.h"

#include "PanelLists.h"
#include "TimeField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <iterator>

namespace {

// Labels: fixed text, background picture, picture mode, background colour, text colour,
// target date, target time, display style.
enum TimeLabel
{
    kTimeTextLabel = 3010,
    kTimePictureLabel,
    kTimePictureModeLabel,
    kTimeBackLabel,
    kTimeTextColorLabel,
    kTimeDateLabel,
    kTimeTimeLabel,
    kTimeStyleLabel,
};

struct TimeFlag
{
    int id;
    BOOL PLAYITEMINFO::*field;
    bool initial;
};
constexpr TimeFlag kFlags[] = {
    {1091, &PLAYITEMINFO::bShowDay, true},    {1092, &PLAYITEMINFO::bShowHour, true},
    {1093, &PLAYITEMINFO::bShowMinute, true}, {1094, &PLAYITEMINFO::bShowSecond, true},
    {1095, &PLAYITEMINFO::bMultiLine, false}, {1096, &PLAYITEMINFO::bNoMinusSign, false},
};

} // namespace

CProgramTimeDlg::CProgramTimeDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent)
{
    int row = addWindowPart(kWindowIds, 0);
    addLabel(kTimeTextLabel, row, 0);
    saveOn(addEdit(IDC_TEXT, row, 1, 3), &QLineEdit::textEdited);
    addLabel(kTimeDateLabel, ++row, 0);
    auto* date = new QDateEdit(this);
    adopt(date, IDC_TARGET_DATE);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    grid().addWidget(date, row, 1, 1, 3);
    saveOn(date, &QDateEdit::dateChanged);
    // Date and time on rows of their own: side by side they are wider than the panel.
    addLabel(kTimeTimeLabel, ++row, 0);
    auto* time = adopt(new TimeField(this), IDC_TARGET_TIME);
    grid().addWidget(time, row, 1, 1, 3);
    saveOn(time, &TimeField::timeChanged);
    ++row;
    // The four parts two a row, each over a label and a field column; the two longer
    // options a row each.
    for (std::size_t i = 0; i < std::size(kFlags); ++i) {
        const bool part = i < 4;
        QCheckBox* check = addCheck(kFlags[i].id, row, part ? int(i % 2) * 2 : 0, part ? 2 : 4);
        check->setChecked(kFlags[i].initial);
        saveOn(check, &QCheckBox::clicked);
        if (!part || i % 2 == 1)
            ++row;
    }
    row = addBackground({kTimeBackLabel, IDC_BACKCOLOR, IDC_TRANSPARENT, kTimePictureLabel, IDC_PICTURE,
                         IDC_PICTURE_BROWSE, kTimePictureModeLabel, IDC_PICTURE_MODE},
                        row);
    addLabel(kTimeTextColorLabel, row, 0);
    addSwatch(IDC_TEXTCOLOR, 0xFFFFFF, row, 1);
    addSwatch(IDC_UNUSED_COLOR, 0x000000, row, 2, [] {}); // painted black; nothing stores it
    addFontControls(IDC_FONT_FACE, IDC_FONT_SIZE, IDC_BOLD, IDC_ITALIC, IDC_UNDERLINE, ++row);
    // A display style and an effect list that the countdown does not use.
    addLabel(kTimeStyleLabel, ++row, 0);
    addList(IDC_UNUSED_STYLE, PanelLists::texts(PanelLists::borderStyleKeys().data(), 1), row, 1);
    addList(IDC_UNUSED_EFFECT, {}, row, 2, 2);
    grid().setRowStretch(row + 1, 1);
    finishInit();
}

void CProgramTimeDlg::loadItem(const PLAYITEMINFO& item)
{
    control<QLineEdit>(IDC_TEXT)->setText(item.strText);
    loadBackground(item);
    setColor(IDC_TEXTCOLOR, item.crText);
    for (const TimeFlag& flag : kFlags)
        control<QCheckBox>(flag.id)->setChecked(item.*flag.field != 0);
    const SYSTEMTIME& t = item.stTarget;
    control<QDateEdit>(IDC_TARGET_DATE)->setDate(QDate(t.wYear, t.wMonth, t.wDay));
    control<TimeField>(IDC_TARGET_TIME)->setTime(QTime(t.wHour, t.wMinute, t.wSecond));
}

void CProgramTimeDlg::storeItem(PLAYITEMINFO& item)
{
    item.strText = control<QLineEdit>(IDC_TEXT)->text();
    storeBackground(item);
    item.crText = color(IDC_TEXTCOLOR);
    item.lfFont = m_font;
    for (const TimeFlag& flag : kFlags)
        item.*flag.field = control<QCheckBox>(flag.id)->isChecked() ? 1 : 0;
    // The day of the week and the milliseconds stay as the item had them.
    const QDate date = control<QDateEdit>(IDC_TARGET_DATE)->date();
    const QTime time = control<TimeField>(IDC_TARGET_TIME)->time();
    item.stTarget.wYear = std::uint16_t(date.year());
    item.stTarget.wMonth = std::uint16_t(date.month());
    item.stTarget.wDay = std::uint16_t(date.day());
    item.stTarget.wHour = std::uint16_t(time.hour());
    item.stTarget.wMinute = std::uint16_t(time.minute());
    item.stTarget.wSecond = std::uint16_t(time.second());
    item.nSpeed = 100;
}
