#include "PanelFixture.h"

#include "CProgramPageDlg.h"
#include "ProgramFileLimits.h"

#include <QTest>

namespace {

using PagePanel = PanelFixture;

RECT pageRect(const CTaviscoView& view, int page)
{
    PAGEINFO info;
    view.program().GetPage(info, page);
    return info.rcPage;
}

TEST_F(PagePanel, LoadsThePageWithItsSizeReadOnly)
{
    view.AddPage(0);
    addWindow(KindSingleText);
    view.SelectTreeItem(0, -1);
    CProgramPageDlg& panel = *panels->pagePanel();
    EXPECT_EQ(panel.control<QLineEdit>(CProgramPageDlg::IDC_X)->text(), QStringLiteral("0"));
    EXPECT_EQ(panel.control<QLineEdit>(CProgramPageDlg::IDC_W)->text(), QStringLiteral("150"));
    EXPECT_EQ(panel.control<QLineEdit>(CProgramPageDlg::IDC_H)->text(), QStringLiteral("150"));
    EXPECT_FALSE(panel.control<QLineEdit>(CProgramPageDlg::IDC_W)->isEnabled());
    EXPECT_FALSE(panel.control<QLineEdit>(CProgramPageDlg::IDC_H)->isEnabled());
    EXPECT_EQ(panel.color(CProgramPageDlg::IDC_BACKCOLOR), 0x808080u);
}

TEST_F(PagePanel, MovingAPageMovesOthersAsideAndTellsTheSendingLibrary)
{
    view.AddPage(0); // 0,0 - 150,150
    view.AddPage(0); // 150,0 - 300,150
    view.SelectTreeItem(0, -1);
    CProgramPageDlg& panel = *panels->pagePanel();
    calls.clear();
    type(panel.control<QLineEdit>(CProgramPageDlg::IDC_X), QStringLiteral("100"));
    EXPECT_EQ(pageRect(view, 0), (RECT{100, 0, 250, 150}));
    EXPECT_EQ(pageRect(view, 1).left, 251);
    EXPECT_EQ(calls, (std::vector<std::string>{"saveAreaConfig", "updateAreaRect"}));
    // The other page, moved aside, shows where it is now when it is selected.
    view.SelectTreeItem(1, -1);
    EXPECT_EQ(panel.control<QLineEdit>(CProgramPageDlg::IDC_X)->text(), QStringLiteral("251"));
}

// A position that would push another page beyond what a program file holds is refused as it
// is typed: the box names the pushed page and the bound, the page goes back where the keystroke
// before put it, nothing else moves and the sending library is not told again.
TEST_F(PagePanel, APositionThatWouldPushAPageBeyondAProgramFileIsRefused)
{
    CProgramData program;
    program.AddPage(0, RECT{0, 0, 300, 150}, 0);
    program.AddPage(0, RECT{16133, 0, 16283, 150}, 0);
    view.loadProgram(program, 0, 0xFF0000, false);
    view.SelectTreeItem(0, -1);
    const QSize size = output.size;
    CProgramPageDlg& panel = *panels->pagePanel();
    QLineEdit* x = panel.control<QLineEdit>(CProgramPageDlg::IDC_X);
    calls.clear();
    prompter.answerMessage(MessageAnswer::Ok);
    x->selectAll();
    // 16000 puts page 1 at 16301 - 16451.
    QTest::keyClicks(x, QStringLiteral("16000"));
    EXPECT_EQ(x->text(), QStringLiteral("1600"));
    EXPECT_EQ(pageRect(view, 0), (RECT{1600, 0, 1900, 150}));
    EXPECT_EQ(pageRect(view, 1), (RECT{16133, 0, 16283, 150}));
    EXPECT_EQ(output.size, size);
    EXPECT_EQ(calls.size(), 8u) << "area.cfg and the library for 1, 16, 160 and 1600 only";
    ASSERT_EQ(frame.refusals.size(), 1);
    EXPECT_EQ(
        frame.refusals.front(),
        QStringLiteral("Page2 would lie at 16301,0 - 16451,150, beyond the 16384 x 16384 pixels a program "
                       "file holds: nothing was changed."));
    EXPECT_EQ(prompter.shown().back().text, frame.refusals.front());
}

TEST_F(PagePanel, NameColourAndPicture)
{
    view.AddPage(0);
    CProgramPageDlg& panel = *panels->pagePanel();
    type(panel.control<QLineEdit>(CProgramPageDlg::IDC_NAME), QStringLiteral("Lobby"));
    PAGEINFO page;
    view.program().GetPage(page, 0);
    EXPECT_EQ(page.strName, QStringLiteral("Lobby"));
    EXPECT_EQ(view.tree().item(0)->text(), QStringLiteral("Lobby"));

    prompter.answerColor(QColor(0, 0, 255));
    panel.control<CButtonST>(CProgramPageDlg::IDC_BACKCOLOR)->click();
    view.program().GetPage(page, 0);
    EXPECT_EQ(page.crBack, 0xFF0000u);

    // A page with a picture shows it behind the pages when it is selected.
    page.strPicture = QStringLiteral("/pictures/lobby.bmp");
    page.nPictureMode = 3;
    view.editProgram().SetPage(page, 0);
    view.SelectTreeItem(-1, -1);
    view.SelectTreeItem(0, -1);
    EXPECT_EQ(backImages.back(), page.strPicture);
    EXPECT_TRUE(pictureFlag);
    EXPECT_EQ(pictureMode, 3);
    // ... and keeps the picture through a save.
    type(panel.control<QLineEdit>(CProgramPageDlg::IDC_NAME), QStringLiteral("Hall"));
    view.program().GetPage(page, 0);
    EXPECT_EQ(page.strPicture, QStringLiteral("/pictures/lobby.bmp"));
    EXPECT_EQ(page.nPictureMode, 3);
}

// X and Y take only a position at which a program file holds the page (each edge within 16384
// of 0) and the output window, which grows to one pixel past the page, at its place on the
// screen: typed as the operator types, through the edit, a keystroke that would put either
// beyond is refused, so the program can always be saved.
TEST_F(PagePanel, XAndYTakeOnlyPositionsAProgramFileHolds)
{
    view.AddPage(0); // 0,0 - 150,150
    view.SelectTreeItem(0, -1);
    CProgramPageDlg& panel = *panels->pagePanel();
    const QPoint corner(0, 0);
    const QPoint aside(100, 40);
    const struct
    {
        QPoint origin;
        int field;
        const char* typed;
        int shown;
    } cases[] = {
        {corner, CProgramPageDlg::IDC_X, "20000", 2000},  // its last digit is refused
        {corner, CProgramPageDlg::IDC_X, "16233", 16233}, // the output window 16384 wide
        {corner, CProgramPageDlg::IDC_X, "16234", 1623},
        {corner, CProgramPageDlg::IDC_Y, "99999", 9999},
        {corner, CProgramPageDlg::IDC_Y, "16233", 16233},
        // The output window 100 pixels right of and 40 below the corner: its right edge at 16384.
        {aside, CProgramPageDlg::IDC_X, "16133", 16133},
        {aside, CProgramPageDlg::IDC_X, "16134", 1613},
        {aside, CProgramPageDlg::IDC_Y, "16193", 16193},
        {aside, CProgramPageDlg::IDC_Y, "16194", 1619},
    };
    const auto typeInto = [&panel](int field, const char* text) {
        QLineEdit* edit = panel.control<QLineEdit>(field);
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(text));
        return edit;
    };
    for (const auto& c : cases) {
        if (screenOrigin != c.origin) {
            // The output window moved: the page starts again from the corner.
            typeInto(CProgramPageDlg::IDC_X, "0");
            typeInto(CProgramPageDlg::IDC_Y, "0");
            screenOrigin = c.origin;
        }
        QLineEdit* edit = typeInto(c.field, c.typed);
        EXPECT_EQ(edit->text(), QString::number(c.shown)) << c.typed;
        const RECT page = pageRect(view, 0);
        EXPECT_EQ(c.field == CProgramPageDlg::IDC_X ? page.left : page.top, c.shown) << c.typed;
        EXPECT_EQ(page.right - page.left, 150);
        EXPECT_EQ(page.bottom - page.top, 150);
        // The output window as the view grows it for the page, at its place on the screen.
        const RECT screen{c.origin.x(), c.origin.y(), c.origin.x() + std::max(page.right + 1, 400),
                          c.origin.y() + std::max(page.bottom + 1, 300)};
        EXPECT_EQ(ProgramFileLimits::beyondOutput(screen, view.program()), QString()) << c.typed;
    }
    // The size takes no more than the position leaves (shown only: it changes with a load).
    const auto* height =
        qobject_cast<const QIntValidator*>(panel.control<QLineEdit>(CProgramPageDlg::IDC_H)->validator());
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->top(), 16384 - 1 - 40 - 1619);
}

} // namespace
