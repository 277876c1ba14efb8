#include "PanelFixture.h"

#include "CProgramPageDlg.h"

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

} // namespace
