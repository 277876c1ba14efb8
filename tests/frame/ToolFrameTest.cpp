// The program view's tool frame in the main frame (offscreen): one set of its five buttons,
// shown once the view had its first update, each running its command on the view.
#include "CDockStatic.h"
#include "CMainFrame.h"
#include "CMyToolBar.h"
#include "CToolFrm.h"
#include "FrameTestSupport.h"
#include "ProgramTreeWidget.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace {

class ToolFrame : public FrameFixture
{
protected:
    void create()
    {
        start(false);
        m_main = std::make_unique<CMainFrame>(*m_app, *m_app->document(), *m_prompter);
        m_prompter->answerMessage(MessageAnswer::Ok); // the welcome box
    }
    // The frame goes before the application it was made on.
    void TearDown() override
    {
        m_main.reset();
        FrameFixture::TearDown();
    }
    ProgramTreeWidget& form() { return *static_cast<ProgramTreeWidget*>(m_main->centralWidget()); }
    CToolFrm* tools() { return m_main->findChild<CToolFrm*>(); }
    // Clicks the bar's button of `command`.
    void click(int command)
    {
        for (QAction* action : tools()->toolBar()->actions()) {
            if (action->data().toInt() == command) {
                auto* button = qobject_cast<QToolButton*>(tools()->toolBar()->widgetForAction(action));
                ASSERT_NE(button, nullptr) << command;
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button for " << command;
    }
    // Clicks the button of a menu command and returns the texts of the menu that pops up;
    // the menu is closed again as soon as it shows.
    QStringList menuOf(int command)
    {
        QStringList texts;
        QTimer::singleShot(0, [&texts] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* item : menu->actions())
                texts << item->text();
            menu->close();
        });
        click(command);
        return texts;
    }
    static QStringList texts(const std::vector<CTaviscoView::MenuEntry>& entries)
    {
        QStringList list;
        for (const auto& entry : entries)
            list << entry.text;
        return list;
    }

    std::unique_ptr<CMainFrame> m_main;
};

TEST_F(ToolFrame, OneSetOfButtonsShownAfterTheFirstUpdateBesideTheDockStatic)
{
    create();
    ASSERT_EQ(m_main->findChildren<CToolFrm*>().size(), 1);
    ASSERT_NE(tools(), nullptr);
    EXPECT_TRUE(tools()->isHidden()) << "shown only after the view's first update";
    ASSERT_TRUE(m_main->OnCreate());
    EXPECT_FALSE(tools()->isHidden());
    EXPECT_EQ(tools()->parentWidget(), &form());
    EXPECT_EQ(form().dockStatic()->GetToolFrm(), tools());

    // The five buttons, in order, and no other tool buttons on the form.
    std::vector<int> commands;
    for (QAction* action : tools()->toolBar()->actions())
        commands.push_back(action->data().toInt());
    EXPECT_EQ(commands, (std::vector<int>{12347, 32771, 32772, 12345, 12346}));
    for (QToolButton* button : form().findChildren<QToolButton*>()) {
        if (!form().tabs()->isAncestorOf(button)) { // the tab's own scroll arrows
            EXPECT_TRUE(tools()->isAncestorOf(button)) << button->objectName().toStdString();
        }
    }

    // (0, 0) to the static's size, widened by 62, 24, 45 and 28, in the form.
    const QSize dock = form().dockStatic()->size();
    EXPECT_EQ(tools()->geometry(),
              QRect(QPoint(62, 24), QPoint(dock.width() + 45 - 1, dock.height() + 28 - 1)));

    // Its bar hides and shows at once.
    tools()->ShowToolBar(false);
    EXPECT_TRUE(tools()->toolBar()->isHidden());
    tools()->ShowToolBar(true);
    EXPECT_FALSE(tools()->toolBar()->isHidden());
}

TEST_F(ToolFrame, ButtonsRunTheirCommandsOnTheView)
{
    create();
    ASSERT_TRUE(m_main->OnCreate());
    CTaviscoView& view = m_main->view();
    if (view.program().GetPageCount() == 0)
        view.AddPage(0);
    const int pages = view.program().GetPageCount();
    view.SelectTreeItem(0, -1);
    view.AddWindow(3); // a text window
    view.SelectTreeItem(0, -1);
    view.AddWindow(7); // a countdown after it
    const int windows = view.program().GetWindowCount(0);
    ASSERT_GE(windows, 2);
    PLAYWINDOWINFO last;
    view.program().GetWindow(last, 0, windows - 1);

    // Up: the selected last window moves one place up and stays selected.
    view.SelectTreeItem(0, windows - 1);
    click(CToolFrm::kMoveUp);
    PLAYWINDOWINFO moved;
    view.program().GetWindow(moved, 0, windows - 2);
    EXPECT_EQ(moved.nKind, last.nKind);
    EXPECT_EQ(view.selectedWindow(), windows - 2);

    // The spare button does nothing.
    click(CToolFrm::kNothing);
    EXPECT_EQ(view.program().GetWindowCount(0), windows);

    // Delete: asked first; No keeps the window, Yes deletes it.
    m_prompter->answerMessage(MessageAnswer::No);
    click(CToolFrm::kDeleteSelected);
    EXPECT_EQ(view.program().GetWindowCount(0), windows);
    m_prompter->answerMessage(MessageAnswer::Yes);
    click(CToolFrm::kDeleteSelected);
    EXPECT_EQ(view.program().GetWindowCount(0), windows - 1);
    EXPECT_EQ(view.program().GetPageCount(), pages);

    // The page and window buttons pop up the view's menus.
    EXPECT_EQ(menuOf(CToolFrm::kPageMenu), texts(CTaviscoView::PageMenu()));
    EXPECT_EQ(menuOf(CToolFrm::kWindowMenu), texts(CTaviscoView::WindowMenu()));
}

TEST_F(ToolFrame, AFrameWhoseBarCannotBeBuiltIsNotMade)
{
    create();
    auto* made = new CToolFrm(m_main->view(), form(), &form());
    const auto withoutDelete = [](int command) {
        return command == CToolFrm::kDeleteSelected ? QIcon() : QIcon(QPixmap(16, 16));
    };
    EXPECT_EQ(made->OnCreate(withoutDelete), -1);
    EXPECT_EQ(made->toolBar(), nullptr);
    ASSERT_FALSE(m_prompter->shown().empty());
    EXPECT_EQ(m_prompter->shown().back().text, QStringLiteral("create toolfrm faild!"));
    delete made;

    // A dock static whose maker made nothing has no frame to place.
    CDockStatic dock([](QWidget*) { return nullptr; }, &form());
    dock.PlaceToolFrame();
    EXPECT_EQ(dock.GetToolFrm(), nullptr);
}

} // namespace
