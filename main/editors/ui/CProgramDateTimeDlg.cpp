/*
 * Builds the property panel of a date and time item on PropertyPanel's grid: a digital part and an
 * analog clock part, which ShowClockControls shows one at a time by control id. Most controls are
 * connected through saveOn, and the style list and font buttons call save directly. loadItem
 * copies an item's fields into the controls and into the font and colour members, and storeItem
 * copies them back. The flag, swatch and mark size tables pair control ids with member pointers
 * into PLAYITEMINFO, so loading and storing walk the same tables the same way.
 */
#include "CProgramDateTimeDlg.h"

#include "FontChoiceBridge.h"
#include "Localize.h"
#include "PanelLists.h"
#include "PlaybackCodes.h"
#include "TimeField.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

// Labels of the digital part: style, effect, background, picture, picture mode, fixed
// text, day offset, offset time.
enum DateTimeLabel
{
    // The following labels take consecutive ids from 3010 in the order listed.
    kDateTimeStyleLabel = 3010,
    kDateTimeEffectLabel,
    kDateTimeBackLabel,
    kDateTimePictureLabel,
    kDateTimePictureModeLabel,
    kDateTimeTextLabel,
    kDateTimeOffsetLabel,
    kDateTimeOffsetTimeLabel,
};
// Room between a group box's frame and its radio buttons.
constexpr int kGroupPadding = 3;
// The analog group's labels.
constexpr int kAnalogLabels[] = {1365, 1366, 1367, 1368, 1369, 1370, 1371, 1372, 1373, 1374, 1375, 1376};

// The check boxes of the digital group and their item fields.
struct DateTimeFlag
{
    // A check box's control id, paired with the item BOOL it loads from and stores to.
    int id;
    BOOL PLAYITEMINFO::*field;
};
// Eleven flags, laid out two a row by the constructor, so the last row holds only one box.
constexpr DateTimeFlag kDigitalFlags[] = {
    {1336, &PLAYITEMINFO::bShowYear},       {1337, &PLAYITEMINFO::bShowMonth},
    {1338, &PLAYITEMINFO::bShowDay},        {1339, &PLAYITEMINFO::bShowLunarYear},
    {1090, &PLAYITEMINFO::bShowLunarMonth}, {1091, &PLAYITEMINFO::bShowLunarDay},
    {1092, &PLAYITEMINFO::bShowWeekday},    {1093, &PLAYITEMINFO::bShowHalfDay},
    {1094, &PLAYITEMINFO::bShowHour},       {1095, &PLAYITEMINFO::bShowMinute},
    {1096, &PLAYITEMINFO::bShowSecond},
};
// Loaded and stored together with the digital flags, though their boxes sit in the analog group.
constexpr DateTimeFlag kAnalogFlags[] = {
    {1362, &PLAYITEMINFO::bClockDate}, {1363, &PLAYITEMINFO::bClockLunar}, {1364, &PLAYITEMINFO::bClockWeek}};

struct Swatch
{
    // initial is the colour the constructor gives a swatch before any item is loaded.
    int id;
    COLORREF PLAYITEMINFO::*field;
    COLORREF initial;
};
// Order matters: the constructor takes entries 0 and 1 for the hour and minute marks, and 2 to 4
// for the three hands.
constexpr Swatch kClockSwatches[] = {{1121, &PLAYITEMINFO::crHourMark, 0xFFFFFF},
                                     {1124, &PLAYITEMINFO::crMinuteMark, 0x00FF00},
                                     {1127, &PLAYITEMINFO::crHourHand, 0xFFFFFF},
                                     {1128, &PLAYITEMINFO::crMinuteHand, 0x00FFFF},
                                     {1129, &PLAYITEMINFO::crSecondHand, 0x0000FF}};

struct Number
{
    int id;
    std::int32_t PLAYITEMINFO::*field;
    int initial;
};
// Indexed as mark * 2 + size: mark 0 is the hour mark and 1 the minute mark, size 0 the width and
// 1 the height; for example mark 1, size 0 gives entry 2, id 1125.
constexpr Number kMarkSizes[] = {{1122, &PLAYITEMINFO::nHourMarkWidth, 4},
                                 {1123, &PLAYITEMINFO::nHourMarkHeight, 4},
                                 {1125, &PLAYITEMINFO::nMinuteMarkWidth, 2},
                                 {1126, &PLAYITEMINFO::nMinuteMarkHeight, 2}};

// The controls ShowClockControls switches.
constexpr int kDigitalGroup[] = {1377, 1378, 1379, 1333, 1170, 1334, 1172, 1335, 1174, 1336,
                                 1337, 1338, 1339, 1090, 1091, 1092, 1093, 1094, 1095, 1096};
// 1360 and 1361 are the two mark shape lists built from markRows. ShowClockControls skips any id
// here that has no control.
constexpr int kAnalogGroup[] = {1365, 1366, 1367, 1368, 1369, 1370, 1371, 1372, 1373, 1374,
                                1375, 1376, 1240, 1121, 1124, 1127, 1128, 1129, 1122, 1123,
                                1125, 1126, 1360, 1361, 1362, 1363, 1364, 1130, 1131};

} // namespace

CProgramDateTimeDlg::CProgramDateTimeDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent)
{
    // Both fonts start as copies of m_font before addFontButton binds them by reference; after
    // this, a change to m_font does not reach them.
    m_dateFont = m_font;
    m_weekFont = m_font;
    int row = addWindowPart(kWindowIds, 0);
    control<QCheckBox>(kWindowIds.lock)->setChecked(true);

    addLabel(kDateTimeStyleLabel, row, 0);
    QComboBox* style = addList(IDC_STYLE, PanelLists::dateStyles(), row, 1, 3);
    // Stores first, then switches the visible group: every style except the analog clock shows the
    // digital controls.
    connect(style, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        save();
        ShowClockControls(index != DateStyle::AnalogClock);
    });
    addLabel(kDateTimeEffectLabel, ++row, 0);
    saveOn(addList(IDC_EFFECT, PanelLists::texts(PanelLists::borderStyleKeys().data(), 1), row, 1, 2),
           QOverload<int>::of(&QComboBox::activated));
    addSwatch(IDC_EFFECT_COLOR, 0x000000, row, 3, [] {}); // shown, never stored
    // addBackground starts at row + 1, and the row it returns is used as is for the fixed text,
    // with no further increment.
    row = addBackground({kDateTimeBackLabel, IDC_BACKCOLOR, IDC_TRANSPARENT, kDateTimePictureLabel,
                         IDC_PICTURE, IDC_PICTURE_BROWSE, kDateTimePictureModeLabel, IDC_PICTURE_MODE},
                        row + 1);
    addLabel(kDateTimeTextLabel, row, 0);
    saveOn(addEdit(IDC_TEXT, row, 1, 2), &QLineEdit::textEdited);
    addFontButton(IDC_TEXT_FONT, m_font, m_textColor, row, 3);
    addLabel(kDateTimeOffsetLabel, ++row, 0);
    saveOn(addNumber(IDC_DAY_OFFSET, row, 1), &QLineEdit::textEdited);
    // The offset time on a row of its own: beside the days it is wider than the panel.
    addLabel(kDateTimeOffsetTimeLabel, ++row, 0);
    // The time field goes straight onto the grid across three columns and stores on every time
    // change.
    auto* offset = adopt(new TimeField(this), IDC_OFFSET_TIME);
    grid().addWidget(offset, row, 1, 1, 3);
    saveOn(offset, &TimeField::timeChanged);
    // Group id 0 gives a bare pair with no box around it.
    m_offsetSign = addPair(0, IDC_AHEAD, IDC_BEHIND, ++row);

    // The digital group.
    m_hourMode = addPair(IDC_GROUP_HOUR, IDC_HOUR12, IDC_HOUR24, ++row);
    m_yearDigits = addPair(IDC_GROUP_YEAR, IDC_YEAR4, IDC_YEAR2, ++row);
    m_lines = addPair(IDC_GROUP_LINE, IDC_SINGLELINE, IDC_MULTILINE, ++row);
    ++row;
    // Two check boxes a row, each over a label and a field column.
    int column = 0;
    // column steps through 0, 2 and 4; at 4 it wraps to 0 and the row advances. Flags 1 and 2
    // share a row, 3 and 4 the next, and the 11th sits alone on the left, leaving row on that row.
    for (const DateTimeFlag& flag : kDigitalFlags) {
        QCheckBox* check = addCheck(flag.id, row, column, 2);
        saveOn(check, &QCheckBox::clicked);
        column += 2;
        if (column == 4) {
            column = 0;
            ++row;
        }
    }

    // The analog group, in the same place.
    ++row;
    addLabel(kAnalogLabels[0], ++row, 0);
    saveOn(addList(IDC_CLOCK_SHAPE, PanelLists::texts(PanelLists::markShapeKeys().data(), 1), row, 1, 3),
           QOverload<int>::of(&QComboBox::activated));
    // Each mark row holds a swatch id, width id, height id and shape list id. Row 0 is the hour
    // mark and row 1 the minute mark, matching entries of kClockSwatches and kMarkSizes by index.
    const int markRows[2][4] = {{1121, 1122, 1123, 1360}, {1124, 1125, 1126, 1361}};
    for (int mark = 0; mark < 2; ++mark) {
        // Labels 1 and 2 go to the mark swatches, 3 and 5 to the sizes, 4 and 6 to the shapes.
        // With 0, 7 to 9 for the shape and hands and 10 and 11 for the notes, each of the twelve
        // labels is used once.
        addLabel(kAnalogLabels[1 + mark], ++row, 0);
        addSwatch(markRows[mark][0], kClockSwatches[mark].initial, row, 1);
        addLabel(kAnalogLabels[3 + mark * 2], ++row, 0);
        for (int size = 0; size < 2; ++size) {
            QLineEdit* edit = addNumber(markRows[mark][1 + size], row, 1 + size);
            // For example, the minute mark height is kMarkSizes[3], id 1126, starting at 2.
            setNumber(edit, kMarkSizes[mark * 2 + size].initial);
            saveOn(edit, &QLineEdit::textEdited);
        }
        addLabel(kAnalogLabels[4 + mark * 2], ++row, 0);
        saveOn(addList(markRows[mark][3], PanelLists::texts(PanelLists::markShapeKeys()), row, 1, 3),
               QOverload<int>::of(&QComboBox::activated));
    }
    // The three hands take swatch entries 2 to 4 and labels 7 to 9.
    for (int hand = 0; hand < 3; ++hand) {
        addLabel(kAnalogLabels[7 + hand], ++row, 0);
        addSwatch(kClockSwatches[2 + hand].id, kClockSwatches[2 + hand].initial, row, 1);
    }
    // Each font button under its check box, over the field columns.
    saveOn(addCheck(IDC_CLOCK_DATE, ++row, 0, 4), &QCheckBox::clicked);
    addFontButton(IDC_DATE_FONT, m_dateFont, m_dateColor, ++row, 1, 3);
    saveOn(addCheck(IDC_CLOCK_LUNAR, ++row, 0, 4), &QCheckBox::clicked);
    saveOn(addCheck(IDC_CLOCK_WEEK, ++row, 0, 4), &QCheckBox::clicked);
    addFontButton(IDC_WEEK_FONT, m_weekFont, m_weekColor, ++row, 1, 3);
    // The two notes a row each, over the whole width.
    addLabel(kAnalogLabels[10], ++row, 0, 4);
    addLabel(kAnalogLabels[11], ++row, 0, 4);
    // Every part of the date and time shows at first, but the lunar ones.
    for (const DateTimeFlag& flag : kDigitalFlags)
        control<QCheckBox>(flag.id)->setChecked(flag.id != IDC_LUNAR_YEAR && flag.id != IDC_LUNAR_MONTH &&
                                                flag.id != IDC_LUNAR_DAY);
    // Both analog boxes that have a font button start checked; the lunar one does not.
    control<QCheckBox>(IDC_CLOCK_DATE)->setChecked(true);
    control<QCheckBox>(IDC_CLOCK_WEEK)->setChecked(true);
    // Extra height goes to the empty row below the last note, which keeps the controls packed at
    // the top.
    grid().setRowStretch(row + 1, 1);
    finishInit();
    // At construction the digital group is shown and the analog group hidden.
    ShowClockControls(true);
}

// Builds two radio buttons numbered 0 and 1 in their group, with the first one checked. checkedId
// is therefore 0 or 1, and storeItem writes it straight into the item.
QButtonGroup* CProgramDateTimeDlg::addPair(int group, int first, int second, int row)
{
    auto* pair = new QButtonGroup(this);
    // Side by side as wide as their texts, apart from the columns of the labels and fields.
    auto* line = new QHBoxLayout;
    for (const int id : {first, second}) {
        auto* radio = adopt(new QRadioButton(this), id, true);
        line->addWidget(radio);
        // The group's size before adding is the new button's id: 0 for the first button, 1 for the
        // second.
        pair->addButton(radio, pair->buttons().size());
    }
    line->addStretch(1);
    pair->button(0)->setChecked(true);
    saveOn(pair, &QButtonGroup::idClicked);
    if (!group) {
        grid().addLayout(line, row, 0, 1, 4);
        return pair;
    }
    // The box and its radio buttons share one place, the box drawn behind them: the buttons
    // stay the panel's own children, translated and switched with it.
    auto* box = new QGroupBox(this);
    adopt(box, group, true);
    box->lower();
    // The left, right and bottom margins clear the frame plus padding; the top also clears a line
    // of text for the box's title.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + kGroupPadding;
    line->setContentsMargins(frame, fontMetrics().height() + kGroupPadding, frame, frame);
    auto* place = new QGridLayout;
    place->addWidget(box, 0, 0);
    place->addLayout(line, 0, 0);
    grid().addLayout(place, row, 0, 1, 4);
    return pair;
}

// The lambda holds font and colour by reference, so they must be members that live as long as the
// button. save runs only when the chooser returns true.
void CProgramDateTimeDlg::addFontButton(int id, LOGFONTW& font, COLORREF& colour, int row, int column,
                                        int span)
{
    QPushButton* button = addButton(id, row, column, span);
    connect(button, &QPushButton::clicked, this, [this, &font, &colour] {
        if (FontChoiceBridge::ask(font, colour))
            save();
    });
}

// Records the mode in m_digital and sets the visibility of the two id lists opposite to each
// other.
void CProgramDateTimeDlg::ShowClockControls(bool digital)
{
    m_digital = digital;
    for (const int id : kDigitalGroup)
        if (QWidget* widget = control<QWidget>(id))
            widget->setVisible(digital);
    for (const int id : kAnalogGroup)
        if (QWidget* widget = control<QWidget>(id))
            widget->setVisible(!digital);
}

// Each radio pair takes button 1 for any nonzero field and button 0 otherwise; for example,
// nHourStyle 2 checks the second button. Fonts and colours go into the members that the font
// buttons edit, not into controls.
void CProgramDateTimeDlg::loadItem(const PLAYITEMINFO& item)
{
    setList(control<QComboBox>(IDC_STYLE), item.nEffect);
    setList(control<QComboBox>(IDC_EFFECT), item.nClockEffect);
    loadBackground(item);
    control<QLineEdit>(IDC_TEXT)->setText(item.strText);
    m_textColor = item.crText;
    setNumber(control<QLineEdit>(IDC_DAY_OFFSET), item.nDayOffset);
    const SYSTEMTIME& t = item.stTarget;
    // A time that storeItem wrote as 0xFFFF in each field builds a QTime that is not valid.
    control<TimeField>(IDC_OFFSET_TIME)->setTime(QTime(t.wHour, t.wMinute, t.wSecond));
    m_offsetSign->button(item.nOffsetDirection ? 1 : 0)->setChecked(true);
    m_hourMode->button(item.nHourStyle ? 1 : 0)->setChecked(true);
    m_yearDigits->button(item.nYearStyle ? 1 : 0)->setChecked(true);
    m_lines->button(item.bMultiLine ? 1 : 0)->setChecked(true);
    for (const DateTimeFlag& flag : kDigitalFlags)
        control<QCheckBox>(flag.id)->setChecked(item.*flag.field != 0);
    for (const DateTimeFlag& flag : kAnalogFlags)
        control<QCheckBox>(flag.id)->setChecked(item.*flag.field != 0);
    setList(control<QComboBox>(IDC_CLOCK_SHAPE), item.nClockShape);
    for (const Swatch& swatch : kClockSwatches)
        setColor(swatch.id, item.*swatch.field);
    for (const Number& size : kMarkSizes)
        setNumber(control<QLineEdit>(size.id), item.*size.field);
    setList(control<QComboBox>(IDC_HOURMARK_SHAPE), item.nHourMarkShape);
    setList(control<QComboBox>(IDC_MINUTEMARK_SHAPE), item.nMinuteMarkShape);
    m_dateFont = item.lfDateFont;
    m_weekFont = item.lfWeekFont;
    m_dateColor = item.crDate;
    m_weekColor = item.crWeek;
}

void CProgramDateTimeDlg::storeItem(PLAYITEMINFO& item)
{
    item.nEffect = control<QComboBox>(IDC_STYLE)->currentIndex();
    // bAnalogClock follows the style list: it is 1 only for the analog clock entry.
    item.bAnalogClock = item.nEffect == DateStyle::AnalogClock ? 1 : 0;
    item.nClockEffect = control<QComboBox>(IDC_EFFECT)->currentIndex();
    storeBackground(item);
    item.strText = control<QLineEdit>(IDC_TEXT)->text();
    item.lfFont = m_font;
    item.crText = m_textColor;
    item.nDayOffset = number(control<QLineEdit>(IDC_DAY_OFFSET));
    const QTime offset = control<TimeField>(IDC_OFFSET_TIME)->time();
    // A time that is not valid is stored as 0xFFFF in hour, minute and second alike.
    item.stTarget.wHour = std::uint16_t(offset.isValid() ? offset.hour() : 0xFFFF);
    item.stTarget.wMinute = std::uint16_t(offset.isValid() ? offset.minute() : 0xFFFF);
    item.stTarget.wSecond = std::uint16_t(offset.isValid() ? offset.second() : 0xFFFF);
    // checkedId is 0 or 1, because addPair numbers the buttons that way and checks the first one.
    item.nOffsetDirection = m_offsetSign->checkedId();
    item.nHourStyle = m_hourMode->checkedId();
    item.nYearStyle = m_yearDigits->checkedId();
    item.bMultiLine = m_lines->checkedId();
    for (const DateTimeFlag& flag : kDigitalFlags)
        item.*flag.field = control<QCheckBox>(flag.id)->isChecked() ? 1 : 0;
    for (const DateTimeFlag& flag : kAnalogFlags)
        item.*flag.field = control<QCheckBox>(flag.id)->isChecked() ? 1 : 0;
    item.nClockShape = control<QComboBox>(IDC_CLOCK_SHAPE)->currentIndex();
    for (const Swatch& swatch : kClockSwatches)
        item.*swatch.field = color(swatch.id);
    for (const Number& size : kMarkSizes)
        item.*size.field = number(control<QLineEdit>(size.id));
    item.nHourMarkShape = control<QComboBox>(IDC_HOURMARK_SHAPE)->currentIndex();
    item.nMinuteMarkShape = control<QComboBox>(IDC_MINUTEMARK_SHAPE)->currentIndex();
    item.lfDateFont = m_dateFont;
    item.lfWeekFont = m_weekFont;
    item.crDate = m_dateColor;
    item.crWeek = m_weekColor;
    // Speed and stay time are set to fixed values on every store, replacing whatever the item
    // held.
    item.nSpeed = 500;
    item.nStayTime = 0;
}
