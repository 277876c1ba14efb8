/*
 * Tests the parts shared by every property panel. The effect lists map positions to ids, point
 * sizes convert to font heights, and every text key the panels need must exist in the English,
 * Chinese and Traditional language files. The hosting tests drive a CTaviscoView with its
 * PropertyPanelStack through the PanelFixture. They check that the tree selection chooses the
 * panel and its preview, that selecting never changes the program's encoded bytes, and that the
 * wheel scrolls the panel unless the control under it has the focus. They also cover the geometry
 * of the date panel's groups and how the shared window fields store, cut and refuse values.
 */
#include "PanelFixture.h"

#include "CProgramDateTimeDlg.h"
#include "CProgramPageDlg.h"
#include "CProgramSingleTextDlg.h"
#include "CProgramTimeDlg.h"
#include "PanelLists.h"
#include "ProgramFileLimits.h"
#include "ProgramFileWriter.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextStream>
#include <QWheelEvent>

#include <set>

namespace {

// Each effect id is 4000 plus its position in the entrance list. For example, position 43,
// IS_FADE_IN, gives 4043.
TEST(PanelLists, EffectPositionsGiveTheirIds)
{
    const auto& keys = PanelLists::effectKeys();
    const struct
    {
        int position;
        const char* key;
        int id;
    } rows[] = {{0, "IS_SHOWSTATIC", 4000}, {1, "IS_MOVE_LEFT", 4001}, {13, "IS_ZOOM_IN_TO_OUT", 4013},
                {43, "IS_FADE_IN", 4043},   {44, "IS_FADE_OUT", 4044}, {47, "IS_RADAR_1", 4047},
                {54, "IS_RADAR_8", 4054}};
    for (const auto& row : rows) {
        EXPECT_STREQ(keys[std::size_t(row.position)], row.key);
        EXPECT_EQ(PanelLists::effectId(row.position), row.id);
    }
    // In the exit list the fades sit at positions 9 and 10, not at 43 and 44 as in the entrance
    // list.
    EXPECT_STREQ(PanelLists::exitEffectKeys()[9], "IS_FADE_IN");
    EXPECT_STREQ(PanelLists::exitEffectKeys()[10], "IS_FADE_OUT");
}

// fontHeight(points, dpi) gives the negative of points × dpi / 72, rounded to the nearest whole
// number. For example, 12 at 96 gives 16 and so -16, and 11 gives 14.67, which rounds to -15.
TEST(PanelLists, FontHeightRoundsLikeTheSystem)
{
    EXPECT_EQ(PanelLists::fontHeight(12, 96), -16);
    EXPECT_EQ(PanelLists::fontHeight(11, 96), -15); // 14.67 rounds up
    EXPECT_EQ(PanelLists::fontHeight(9, 96), -12);
    // 128 × 120 / 72 = 213.33, which rounds down to 213.
    EXPECT_EQ(PanelLists::fontHeight(128, 120), -213); // 213.33
    // The default entry of the font-size list is 12 points.
    EXPECT_EQ(PanelLists::fontSizes()[PanelLists::kDefaultFontSizeIndex], 12);
}

// The keys of a language file as the source tree keeps it (UTF-8).
std::set<QString> languageKeys(const QString& name)
{
    QFile file(QStringLiteral(LED_SOURCE_DIR "/resources/Language/") + name + QStringLiteral(".ini"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Keys from every section go into one set, so the check below ignores which section holds a
    // key.
    std::set<QString> keys;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        const int equals = line.indexOf(QLatin1Char('='));
        // Skips comment lines starting with ';' and lines with no '=' or with '=' first, which
        // have no key name.
        if (equals > 0 && !line.startsWith(QLatin1Char(';')))
            keys.insert(line.left(equals));
    }
    return keys;
}

using PanelLanguage = PanelFixture;

TEST_F(PanelLanguage, EveryTextOfThePanelsIsInAllThreeLanguages)
{
    std::set<QString> needed;
    // The entrance list's 55 keys, positions 0 to 54, with IS_RADAR_8 last.
    for (const auto* list : {PanelLists::effectKeys().data()})
        for (int i = 0; i < 55; ++i)
            needed.insert(QLatin1String(list[i]));
    for (const char* key : {"IS_NONE", "IS_SINGLELINE", "IS_MUTILLINE", "IS_CENTER", "IS_ZOOM", "IS_STRETCH",
                            "IS_TILE", "IS_CIRCLE", "IS_CIRCULAR_ANGLE", "IS_SQUARE", "IS_ANALOG_CLOCK",
                            "IS_SELECTBACKGROUNDFILE", "IS_PICTUREFORM", "IS_SELECTPLAYFILE",
                            "IS_ALLMEDIAFILEFROM", "IS_FILEMISSING", "IS_FILECANNOTPLAY"})
        needed.insert(QLatin1String(key));
    // The disc, weather and external-program panels' own texts.
    for (const char* key :
         {"IS_NOCD", "IS_UNKNOWNCD", "IS_CDNOTMOUNTED", "IS_BEIJING", "IS_TEMPERATURE", "IS_WINDPOWER",
          "IS_SELECTPROGRAM", "IS_PLACEFILEMISSING", "IS_PLACEFILEDAMAGED", "IS_PLACEFILEREFUSED"})
        needed.insert(QLatin1String(key));
    // Collects the page panel plus every window kind from KindFile to KindWeather that has a
    // panel.
    std::vector<QWidget*> all{panels->pagePanel()};
    for (int kind = KindFile; kind <= KindWeather; ++kind)
        if (QWidget* panel = panels->windowPanel(kind))
            all.push_back(panel);
    // 12 is the page panel plus the eleven window kinds.
    ASSERT_EQ(all.size(), 12u);
    for (QWidget* panel : all) {
        const int dialog = static_cast<PropertyPanel*>(panel)->dialogId();
        // Each panel needs a title key and one key per direct child marked needsText, named
        // IDD<dialog id>_<object name>.
        needed.insert(QStringLiteral("IDD%1_Title").arg(dialog));
        for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->property("needsText").toBool())
                needed.insert(QStringLiteral("IDD%1_%2").arg(dialog).arg(child->objectName()));
    }
    // The keys are read from the source tree's files, so a key missing from any one language fails
    // here.
    for (const char* language : {"English", "Chinese", "Traditional"}) {
        const std::set<QString> keys = languageKeys(QLatin1String(language));
        for (const QString& key : needed)
            EXPECT_TRUE(keys.count(key)) << key.toStdString() << " missing in " << language;
    }
    // The English texts reach the controls.
    EXPECT_EQ(panels->windowPanel(KindSingleText)->control<QCheckBox>(1090)->text(),
              QStringLiteral("Transparent"));
    EXPECT_EQ(panels->windowPanel(KindSingleText)->control<QComboBox>(1267)->itemText(43),
              QStringLiteral("Fade in"));
}

using PanelHosting = PanelFixture;

// Kind 0 is the placeholder shown with no page, and kind 1 is the page panel.
TEST_F(PanelHosting, TheSelectionChoosesThePanelAndItsPreview)
{
    EXPECT_EQ(panels->shownKind(), 0);
    view.AddPage(0);
    EXPECT_EQ(panels->shownKind(), 1);
    // playedPreviews() first waits for background preparation, so an empty list means nothing was
    // played.
    EXPECT_TRUE(playedPreviews().empty()); // a page previews nothing
    addWindow(KindSingleText);
    EXPECT_EQ(panels->shownKind(), KindSingleText);
    EXPECT_FALSE(view.noPanel());
    ASSERT_FALSE(playedPreviews().empty());
    EXPECT_EQ(lastPreview().kind, 1);
    // A new single-line text previews statically (4000) with text kind 3, in the window's own
    // rectangle.
    EXPECT_EQ(lastPreview().record.effectBlock.nEffect, 4000);
    EXPECT_EQ(lastPreview().record.effectBlock.nTextKind, 3);
    EXPECT_EQ(lastPreview().record.rcWindow, windowRecord().rcWindow);
    // The output draws the tracker frame on the selected window.
    EXPECT_EQ(output.tracker, windowRecord().rcWindow);
    // Back to the page: its panel, no tracker frame.
    view.SelectTreeItem(0, -1);
    EXPECT_EQ(panels->shownKind(), 1);
    EXPECT_EQ(output.tracker, RECT{});
    // Deleting the last page leaves the placeholder.
    prompter.answerMessage(MessageAnswer::Yes);
    view.DeleteSelected();
    EXPECT_EQ(panels->shownKind(), 0);
    EXPECT_TRUE(view.noPanel());
}

// The program as a file would hold it.
QByteArray programBytes(const CProgramData& program)
{
    // The screen rectangle is fixed and the timer section is left out, so the bytes depend only on
    // the program.
    ProgramFileData data;
    data.rcScreen = RECT{};
    data.program = program;
    return ProgramFileWriter(QString()).encode(data, TimerSection::None);
}

// Selecting a window loads its panel and shows its preview, and changes nothing in the program,
// whatever the window holds: a store would write the panel's fixed values (speed 500 and stay
// time 0 of the clock and the weather), what its lists make of a value they do not offer, and
// what the kind's panel does not load (the single-line text's window field, the weather's text).
TEST_F(PanelHosting, SelectingAWindowOfAnyKindChangesNothingInTheProgram)
{
    const struct
    {
        int kind;
        bool previews;
    } kinds[] = {{KindFile, false},       {KindText, false},  {KindSingleText, true},
                 {KindStaticText, true},  {KindGrid, false},  {KindCountdown, true},
                 {KindDateTime, true},    {KindVcd, false},   {KindExternal, false},
                 {KindVideoInput, false}, {KindWeather, true}};
    // Each addWindow appends to page 0, so the loop index is also the window index.
    int index = 0;
    for (const auto& k : kinds) {
        addWindow(k.kind);
        // Values an operator's program may hold that no panel writes.
        PLAYWINDOWINFO window = windowRecord(index);
        // Neither field is written by any panel. If the selection stored the window, they would
        // come back changed in the bytes.
        window.nReserved = 5;
        window.nBorderStyle = 7;
        view.editProgram().SetWindow(window, 0, index);
        // Only kinds whose new window already holds an item get values that the panel's lists or
        // fixed fields would rewrite.
        if (view.program().GetItemCount(0, index) > 0)
            editItem(index, 0, [](PLAYITEMINFO& item) {
                item.nSpeed = 77;
                item.nStayTime = 20;
                item.nEffectParam = 9;
                item.nEffect = 999;
                item.nPictureMode = 9;
                item.strText = QStringLiteral("as stored");
            });
        ++index;
    }
    // The encoded program after all the edits is the reference that each selection must leave
    // unchanged.
    const QByteArray stored = programBytes(view.program());
    index = 0;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        // Selecting the page and settling first lets the preview checked below belong to this
        // window's selection alone.
        view.SelectTreeItem(0, -1);
        settlePreviews();
        played.clear();
        view.SelectTreeItem(0, index);
        EXPECT_EQ(panels->shownKind(), k.kind);
        // Any store made while the panel loads would change these bytes.
        EXPECT_EQ(programBytes(view.program()), stored) << "the selection changed the program";
        if (k.previews) {
            ASSERT_FALSE(playedPreviews().empty()) << "no preview";
            EXPECT_EQ(lastPreview().record.rcWindow, windowRecord(index).rcWindow);
        }
        ++index;
    }
}

// What a control shows: the wheel must change it only when it has the focus.
std::string shownValue(const QWidget* control)
{
    // A list reports its index, a spin box its text and a slider its value. Any other control
    // gives an empty string.
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return std::to_string(list->currentIndex());
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text().toStdString();
    if (auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return std::to_string(slider->value());
    return std::string();
}

void turnWheelDown(QWidget* control)
{
    // One wheel notch downwards (angle delta -120) at the control's centre.
    const QPointF at = QRectF(control->rect()).center();
    QWheelEvent wheel(at, control->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the effect can be read on the next line.
    QApplication::sendEvent(control, &wheel);
}

TEST_F(PanelHosting, TheWheelScrollsThePanelUnlessTheControlUnderItHasTheFocus)
{
    const struct
    {
        int kind;
        int id;
    } controls[] = {{KindDateTime, CProgramDateTimeDlg::IDC_STYLE},
                    {KindCountdown, CProgramTimeDlg::IDC_TARGET_DATE},
                    {KindCountdown, CProgramTimeDlg::IDC_TARGET_TIME}};
    // A size at which each panel is taller than its scroll area, as asserted below.
    panels->resize(352, 347);
    panels->show();
    // The stack must be the active window for the setFocus calls to take effect.
    QApplication::setActiveWindow(panels.get());
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        PropertyPanel& panel = addWindow(c.kind);
        auto* control = panel.findChild<QWidget*>(QString::number(c.id));
        ASSERT_NE(control, nullptr);
        // Each kind's panel sits in a scroll area named PanelScroll followed by the kind.
        QScrollBar* bar =
            panels->findChild<QScrollArea*>(QStringLiteral("PanelScroll%1").arg(c.kind))->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the panel is taller than its place";
        // The focus is moved off the control, so the wheel reaches it unfocused.
        panels->setFocus();
        // Starts at the top so that a scroll shows as a value above 0.
        bar->setValue(0);
        const std::string before = shownValue(control);
        turnWheelDown(control);
        EXPECT_EQ(shownValue(control), before) << "the control under the pointer kept its value";
        EXPECT_GT(bar->value(), 0) << "the panel scrolled";
        EXPECT_FALSE(control->hasFocus()) << "the wheel gives no focus";

        // The second half: with the focus, the control takes the wheel and the panel stays where
        // it was.
        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
        const int scrolled = bar->value();
        turnWheelDown(control);
        EXPECT_NE(shownValue(control), before) << "with the focus the control takes the wheel";
        EXPECT_EQ(bar->value(), scrolled);
    }
}

// The date panel's radio buttons stand inside the group box that names them.
TEST_F(PanelHosting, TheDatePanelsRadioButtonsLieInsideTheirGroups)
{
    using Dlg = CProgramDateTimeDlg;
    PropertyPanel& panel = addWindow(KindDateTime);
    panels->resize(352, 347);
    panels->show();
    // Lets the layout place the widgets before their geometry is read.
    QApplication::processEvents();
    const struct
    {
        int group, first, second;
    } pairs[] = {{Dlg::IDC_GROUP_HOUR, Dlg::IDC_HOUR12, Dlg::IDC_HOUR24},
                 {Dlg::IDC_GROUP_YEAR, Dlg::IDC_YEAR4, Dlg::IDC_YEAR2},
                 {Dlg::IDC_GROUP_LINE, Dlg::IDC_SINGLELINE, Dlg::IDC_MULTILINE}};
    for (const auto& pair : pairs) {
        auto* group = panel.control<QWidget>(pair.group);
        ASSERT_NE(group, nullptr);
        // The frame's inside, below the title.
        QRect inside = group->geometry().adjusted(1, group->fontMetrics().height(), -1, -1);
        for (const int id : {pair.first, pair.second}) {
            auto* radio = panel.control<QWidget>(id);
            ASSERT_NE(radio, nullptr);
            // The radio's rectangle in the panel's coordinates, wherever it is nested.
            const QRect at(radio->mapTo(&panel, QPoint(0, 0)), radio->size());
            EXPECT_TRUE(inside.contains(at))
                << id << ": " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
                << " outside the group at " << inside.x() << "," << inside.y() << " " << inside.width() << "x"
                << inside.height();
        }
    }
}

TEST_F(PanelHosting, DraggingTheWindowUpdatesThePositionFields)
{
    PropertyPanel& panel = addWindow(KindSingleText);
    // Stands for a drag of the tracker frame to 10,20 - 110,70.
    view.OnWindowRectChanged(RECT{10, 20, 110, 70});
    const auto& ids = CProgramSingleTextDlg::kWindowIds;
    EXPECT_EQ(panel.control<QLineEdit>(ids.x)->text(), QStringLiteral("10"));
    EXPECT_EQ(panel.control<QLineEdit>(ids.y)->text(), QStringLiteral("20"));
    // Width and height come from the edges: 110 - 10 = 100 and 70 - 20 = 50.
    EXPECT_EQ(panel.control<QLineEdit>(ids.w)->text(), QStringLiteral("100"));
    EXPECT_EQ(panel.control<QLineEdit>(ids.h)->text(), QStringLiteral("50"));
    // positionFields returns x, y, width and height, not the right and bottom edges.
    EXPECT_EQ(view.positionFields(), (RECT{10, 20, 100, 50}));
}

TEST_F(PanelHosting, WindowPartEditsReachTheWindowAndTheOutput)
{
    PropertyPanel& panel = addWindow(KindSingleText);
    const auto& ids = CProgramSingleTextDlg::kWindowIds;
    type(panel.control<QLineEdit>(ids.name), QStringLiteral("News"));
    EXPECT_EQ(windowRecord().strName, QStringLiteral("News"));
    // The new name also reaches the window's node under the page in the tree.
    EXPECT_EQ(view.tree().item(0)->child(0)->text(), QStringLiteral("News"));

    // Sizes beyond the output window are cut back at once and shown cut.
    type(panel.control<QLineEdit>(ids.x), QStringLiteral("5"));
    // 900 is cut to 400, the width the fixture's screenSize hook reports. With x at 5, the right
    // edge becomes 405.
    type(panel.control<QLineEdit>(ids.w), QStringLiteral("900"));
    EXPECT_EQ(panel.control<QLineEdit>(ids.w)->text(), QStringLiteral("400"));
    EXPECT_EQ(windowRecord().rcWindow.left, 5);
    EXPECT_EQ(windowRecord().rcWindow.right, 405);
    EXPECT_EQ(output.tracker, windowRecord().rcWindow);

    // The border style is stored, and the same value goes to the setLineType hook.
    choose(panel.control<QComboBox>(ids.border), 2);
    EXPECT_EQ(windowRecord().nBorderStyle, 2);
    EXPECT_EQ(lineTypes.back(), 2);

    // Green is chosen here; it reads 0x00FF00 in either byte order.
    prompter.answerColor(QColor(0, 255, 0));
    panel.control<CButtonST>(ids.borderColor)->click();
    EXPECT_EQ(windowRecord().crBorder, 0x00FF00u);
    EXPECT_EQ(output.trackerColour, 0x00FF00u);
    prompter.answerColor(std::nullopt); // a cancelled dialog changes nothing
    panel.control<CButtonST>(ids.borderColor)->click();
    EXPECT_EQ(windowRecord().crBorder, 0x00FF00u);

    // Locking stops the tracker at once; the flag reaches the window with the next save.
    panel.control<QCheckBox>(ids.lock)->click();
    EXPECT_FALSE(tracking);
    EXPECT_EQ(windowRecord().bLocked, 0);
    type(panel.control<QLineEdit>(ids.y), QStringLiteral("3"));
    EXPECT_EQ(windowRecord().bLocked, 1);
}

// A window's X, Y, W and H take what a program file holds, as the page's do: a keystroke that
// would put an edge beyond 16384 of 0 is refused as it is typed.
TEST_F(PanelHosting, WindowPartTakesOnlyARectangleAProgramFileHolds)
{
    PropertyPanel& panel = addWindow(KindSingleText);
    const auto& ids = CProgramSingleTextDlg::kWindowIds;
    // The new window's width, used to place its right edge exactly at 16384.
    const int width = windowRecord().rcWindow.right - windowRecord().rcWindow.left;
    const struct
    {
        int field;
        QString typed;
        QString shown;
    } cases[] = {
        {ids.x, QStringLiteral("20000"), QStringLiteral("2000")},
        {ids.y, QStringLiteral("-20000"), QStringLiteral("-2000")},
        {ids.x, QString::number(16384 - width), QString::number(16384 - width)},
        {ids.x, QString::number(16385 - width), QString::number(16385 - width).chopped(1)},
    };
    for (const auto& c : cases) {
        QLineEdit* edit = panel.control<QLineEdit>(c.field);
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shown) << c.typed.toStdString();
        // After each case the program must still fit in a program file.
        EXPECT_EQ(ProgramFileLimits::beyondOutput(RECT{}, view.program()), QString())
            << c.typed.toStdString();
    }
    // The last case dropped the final digit, so x is (16385 - width) / 10. Y keeps the -2000 from
    // the second case.
    EXPECT_EQ(windowRecord().rcWindow.left, (16385 - width) / 10);
    EXPECT_EQ(windowRecord().rcWindow.top, -2000);
}

TEST_F(PanelHosting, AWindowWithoutItemsStoresOnlyItsWindowPart)
{
    PropertyPanel& panel = addWindow(KindFile);
    // Clears the previews played while the window was added, so only what the edit plays is
    // checked.
    playedPreviews().clear();
    // Typing the name of a file window that has no items stores the window's name and creates no
    // item and no preview.
    type(panel.control<QLineEdit>(1238), QStringLiteral("Pictures"));
    EXPECT_EQ(windowRecord().strName, QStringLiteral("Pictures"));
    EXPECT_EQ(view.program().GetItemCount(0, 0), 0);
    EXPECT_TRUE(playedPreviews().empty());
}

} // namespace
