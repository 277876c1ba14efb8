/*
 * Tests the date-time, countdown and static-text property panels through PanelFixture. Each test
 * adds a window of one kind with addWindow and works the panel's controls as an operator would. It
 * then reads back the stored item with item() and the last preview record with lastPreview().
 * editItem changes the stored item behind the panel's back; selecting the page (-1) and then the
 * window again makes the panel show it. The prompter answers the colour and font dialogs that a
 * button click opens.
 */
#include "PanelFixture.h"

#include "CProgramDateTimeDlg.h"
#include "CProgramTextStaticDlg.h"
#include "CProgramTimeDlg.h"
#include "TimeField.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace {

using DateTimePanel = PanelFixture;
using CountdownPanel = PanelFixture;
using StaticTextPanel = PanelFixture;

TEST_F(DateTimePanel, TheStyleIsStoredInTheEffectAndTheAnalogFlagFollowsIt)
{
    using Dlg = CProgramDateTimeDlg;
    // addWindow returns the panel base, so it is cast to the date-time dialog to reach
    // digitalShown.
    auto& panel = static_cast<Dlg&>(addWindow(KindDateTime));
    // Speed and stay time are preset so the test can see the style change overwrite them with 500
    // and 0.
    editItem(0, 0, [](PLAYITEMINFO& item) {
        item.nSpeed = 77;
        item.nStayTime = 9;
    });
    // Choosing style index 3 stores that index as nEffect and sets bAnalogClock. The digital
    // controls hide and the clock-shape box shows.
    choose(panel.control<QComboBox>(Dlg::IDC_STYLE), 3); // "IS_ANALOG_CLOCK"
    EXPECT_EQ(item().nEffect, 3);
    EXPECT_EQ(item().bAnalogClock, 1);
    EXPECT_EQ(item().nSpeed, 500);
    EXPECT_EQ(item().nStayTime, 0);
    EXPECT_FALSE(panel.digitalShown());
    EXPECT_TRUE(panel.control<QComboBox>(Dlg::IDC_CLOCK_SHAPE)->isVisibleTo(&panel));
    EXPECT_FALSE(panel.control<QCheckBox>(Dlg::IDC_YEAR)->isVisibleTo(&panel));
    // The preview's effect block does not copy nEffect: it is 4104 with picture mode 1 here,
    // against 4102 with mode 2 for the digital style below.
    EXPECT_EQ(lastPreview().record.effectBlock.nEffect, 4104);
    EXPECT_EQ(lastPreview().record.effectBlock.nPictureMode, 1);
    EXPECT_EQ(lastPreview().record.effectBlock.nSpeed, 500);

    // Going back to a digital style clears the analog flag and shows the digital controls again.
    choose(panel.control<QComboBox>(Dlg::IDC_STYLE), 1); // "15/10/2010"
    EXPECT_EQ(item().bAnalogClock, 0);
    EXPECT_TRUE(panel.digitalShown());
    EXPECT_EQ(lastPreview().record.effectBlock.nEffect, 4102);
    EXPECT_EQ(lastPreview().record.effectBlock.nPictureMode, 2);
}

TEST_F(DateTimePanel, SwitchesRadiosMarksAndFontsReachTheItem)
{
    using Dlg = CProgramDateTimeDlg;
    auto& panel = static_cast<Dlg&>(addWindow(KindDateTime));
    editItem(0, 0, [](PLAYITEMINFO& item) {
        item.nHourMarkWidth = 6;
        item.nHourMarkHeight = 8;
    });
    // The window is reselected so the panel reloads the item that editItem changed, and the mark
    // fields show 6 and 8.
    view.SelectTreeItem(0, -1);
    view.SelectTreeItem(0, 0);
    EXPECT_EQ(panel.control<QLineEdit>(Dlg::IDC_HOURMARK_X)->text(), QStringLiteral("6"));
    EXPECT_EQ(panel.control<QLineEdit>(Dlg::IDC_HOURMARK_Y)->text(), QStringLiteral("8"));

    panel.control<QRadioButton>(Dlg::IDC_HOUR24)->click();
    panel.control<QRadioButton>(Dlg::IDC_BEHIND)->click();
    panel.control<QCheckBox>(Dlg::IDC_LUNAR_DAY)->click();
    panel.control<QCheckBox>(Dlg::IDC_SECOND)->click();
    type(panel.control<QLineEdit>(Dlg::IDC_DAY_OFFSET), QStringLiteral("3"));
    panel.control<TimeField>(Dlg::IDC_OFFSET_TIME)->setTime(QTime(1, 2, 3));
    // Items store colours as COLORREF 0x00BBGGRR, so the blue answered here is saved as 0xFF0000
    // in crSecondHand. The red date colour below is saved as 0x0000FF.
    prompter.answerColor(QColor(0, 0, 255));
    panel.control<CButtonST>(Dlg::IDC_SECONDHAND)->click();
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPixelSize(20);
    chosen.setBold(true);
    // A 20-pixel bold font is stored as lfHeight -20 and lfWeight 700.
    prompter.answerFont(FontChoice{chosen, QColor(255, 0, 0)});
    panel.control<QPushButton>(Dlg::IDC_DATE_FONT)->click();

    const PLAYITEMINFO saved = item();
    EXPECT_EQ(saved.nHourStyle, 1);
    EXPECT_EQ(saved.nOffsetDirection, 1);
    EXPECT_EQ(saved.bShowLunarDay, 1);
    // The click turned the seconds box off, so it starts checked.
    EXPECT_EQ(saved.bShowSecond, 0);
    EXPECT_EQ(saved.nDayOffset, 3);
    EXPECT_EQ(saved.stTarget.wHour, 1);
    EXPECT_EQ(saved.stTarget.wSecond, 3);
    EXPECT_EQ(saved.crSecondHand, 0xFF0000u);
    EXPECT_EQ(saved.lfDateFont.lfHeight, -20);
    EXPECT_EQ(saved.lfDateFont.lfWeight, 700);
    EXPECT_EQ(saved.crDate, 0x0000FFu);
    const WINDOWEFFECTBLOCK& effect = lastPreview().record.effectBlock;
    EXPECT_EQ(effect.anDateShow[0], 1);  // behind
    EXPECT_EQ(effect.anDateShow[1], 1);  // 24-hour
    EXPECT_EQ(effect.anDateShow[9], 1);  // lunar day
    EXPECT_EQ(effect.anDateShow[10], 3); // days of offset
    // Countdown flags in the effect block stay 0 for a date-time window.
    EXPECT_EQ(effect.anCountdownShow[3], 0);
    EXPECT_EQ(effect.acrClockColors[4], 0xFF0000u);
    EXPECT_EQ(effect.anClockOptions[0], 0x0000FF); // date font colour
    EXPECT_NE(effect.hDateFont, 0u);
}

TEST_F(CountdownPanel, FlagsTargetAndPreview)
{
    using Dlg = CProgramTimeDlg;
    auto& panel = addWindow(KindCountdown);
    // Date and time come from separate fields but land in the one stTarget.
    panel.control<QDateEdit>(Dlg::IDC_TARGET_DATE)->setDate(QDate(2030, 5, 6));
    panel.control<TimeField>(Dlg::IDC_TARGET_TIME)->setTime(QTime(7, 8, 9));
    // The days box starts checked, as the second countdown below shows, so this click clears
    // bShowDay.
    panel.control<QCheckBox>(Dlg::IDC_DAYS)->click();
    panel.control<QCheckBox>(Dlg::IDC_NO_MINUS)->click();
    type(panel.control<QLineEdit>(Dlg::IDC_TEXT), QStringLiteral("Opening in"));
    PLAYITEMINFO saved = item();
    EXPECT_EQ(saved.stTarget.wYear, 2030);
    EXPECT_EQ(saved.stTarget.wMonth, 5);
    EXPECT_EQ(saved.stTarget.wDay, 6);
    EXPECT_EQ(saved.stTarget.wHour, 7);
    EXPECT_EQ(saved.stTarget.wSecond, 9);
    EXPECT_EQ(saved.bShowDay, 0);
    EXPECT_EQ(saved.bNoMinusSign, 1);
    // The item keeps speed 100 while its preview runs at 500.
    EXPECT_EQ(saved.nSpeed, 100);
    const WINDOWEFFECTBLOCK& effect = lastPreview().record.effectBlock;
    EXPECT_EQ(effect.nEffect, 4100);
    EXPECT_EQ(effect.nSpeed, 500);
    EXPECT_EQ(effect.nPictureMode, 2);
    EXPECT_EQ(effect.stTarget.wYear, 2030);
    EXPECT_EQ(effect.anCountdownShow[0], 0);
    EXPECT_EQ(effect.anCountdownShow[5], 1);
    EXPECT_EQ(text(lastPreview().record), QStringLiteral("Opening in"));

    // Changing only the time keeps the date.
    panel.control<TimeField>(Dlg::IDC_TARGET_TIME)->setTime(QTime(23, 0, 0));
    saved = item();
    EXPECT_EQ(saved.stTarget.wDay, 6);
    EXPECT_EQ(saved.stTarget.wHour, 23);

    // A second countdown shows its own flags, and its save leaves them.
    addWindow(KindCountdown);
    EXPECT_TRUE(panel.control<QCheckBox>(Dlg::IDC_DAYS)->isChecked());
    EXPECT_EQ(item(1).bShowDay, 1);
    view.SelectTreeItem(0, 0);
    EXPECT_FALSE(panel.control<QCheckBox>(Dlg::IDC_DAYS)->isChecked());
    EXPECT_EQ(item(0).bShowDay, 0);
}

// Digits typed into a panel's time field, as an operator types them, reach the item.
TEST_F(PanelFixture, TypedDigitsSetTheCountdownTargetAndTheClockOffset)
{
    // There are two panels with a time field, each typed two ways. Every pass adds a new window,
    // so `window` is the index of this pass's item.
    const struct
    {
        int kind;
        int field;
    } panelsWithTimes[] = {{KindCountdown, CProgramTimeDlg::IDC_TARGET_TIME},
                           {KindDateTime, CProgramDateTimeDlg::IDC_OFFSET_TIME}};
    const struct
    {
        const char* name;
        std::function<void(QWidget*)> keys;
    } typings[] = {{"digits from the start",
                    [](QWidget* f) {
                        // Home then six digits with no colons must still give 10:40:00.
                        QTest::keyClick(f, Qt::Key_Home);
                        QTest::keyClicks(f, "104000");
                    }},
                   {"a time with colons over the selected text", [](QWidget* f) {
                        // Ctrl+A selects the whole text, so the typed time replaces it.
                        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(f, "10:40:00");
                    }}};
    panels->show();
    int window = 0;
    for (const auto& p : panelsWithTimes) {
        for (const auto& typing : typings) {
            SCOPED_TRACE(typing.name);
            PropertyPanel& panel = addWindow(p.kind);
            // Day 17 is set beforehand to show that typing a time leaves the date alone.
            editItem(window, 0, [](PLAYITEMINFO& item) { item.stTarget.wDay = 17; });
            view.SelectTreeItem(0, -1);
            view.SelectTreeItem(0, window);
            // Panel controls are found by an object name equal to their control id.
            auto* field = panel.findChild<QAbstractSpinBox*>(QString::number(p.field));
            ASSERT_NE(field, nullptr);
            field->setFocus();
            typing.keys(field);
            const PLAYITEMINFO saved = item(window);
            EXPECT_EQ(saved.stTarget.wHour, 10);
            EXPECT_EQ(saved.stTarget.wMinute, 40);
            EXPECT_EQ(saved.stTarget.wSecond, 0);
            EXPECT_EQ(saved.stTarget.wDay, 17) << "the date stays";
            EXPECT_EQ(lastPreview().record.effectBlock.stTarget.wMinute, 40);
            ++window;
        }
    }
}

TEST_F(StaticTextPanel, KeepsAllLinesAndStoresNothingOfTheUnusedControls)
{
    using Dlg = CProgramTextStaticDlg;
    auto& panel = addWindow(KindStaticText);
    panel.control<QPlainTextEdit>(Dlg::IDC_TEXT)->setPlainText(QStringLiteral("first\nsecond"));
    EXPECT_EQ(item().strText, QStringLiteral("first\nsecond"));
    EXPECT_EQ(item().nSpeed, 100);
    const WINDOWEFFECTBLOCK& effect = lastPreview().record.effectBlock;
    EXPECT_EQ(effect.nEffect, 4000);
    EXPECT_EQ(effect.nTextKind, 1);
    EXPECT_EQ(effect.nSpeed, 100);
    EXPECT_EQ(text(lastPreview().record), QStringLiteral("first\nsecond"));

    // Alignment and spacing reach no preview: the count of played previews must not grow.
    const std::size_t before = playedPreviews().size();
    choose(panel.control<QComboBox>(Dlg::IDC_ALIGNMENT), 2);
    type(panel.control<QLineEdit>(Dlg::IDC_SPACING), QStringLiteral("20"));
    EXPECT_EQ(playedPreviews().size(), before);

    // Enter in the text starts a new line and leaves the panel shown.
    panels->showPanel(KindStaticText);
    auto* edit = panel.control<QPlainTextEdit>(Dlg::IDC_TEXT);
    edit->moveCursor(QTextCursor::End);
    // A Return key with "\r" text, sent straight to the editor, must add a newline rather than
    // accept and close the panel.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(item().strText, QStringLiteral("first\nsecond\n"));
    EXPECT_EQ(panels->shownKind(), KindStaticText);

    // A long text is kept whole in the item; the preview takes 254 characters.
    const QString longText(300, QLatin1Char('x'));
    panel.control<QPlainTextEdit>(Dlg::IDC_TEXT)->setPlainText(longText);
    EXPECT_EQ(item().strText, longText);
    EXPECT_EQ(text(lastPreview().record).size(), 254);
}

} // namespace
