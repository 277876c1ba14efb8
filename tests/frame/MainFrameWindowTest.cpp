#include "CMainFrame.h"
#include "CMainFrameFactory.h"
#include "FrameTestSupport.h"
#include "LanguageCatalog.h"

#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QStatusBar>

namespace {

class MainFrameWindow : public FrameFixture
{
};

TEST_F(MainFrameWindow, FileMenuIsTranslatedAndCloseWritesTheAutomaticProgram)
{
    start(false);
    CMainFrame frame(*m_app, *m_app->document(), *m_prompter);
    m_prompter->answerMessage(MessageAnswer::Ok); // the welcome box
    ASSERT_TRUE(frame.OnCreate());

    const QList<QAction*> menus = frame.menuBar()->actions();
    ASSERT_EQ(menus.size(), 9); // File, Control, Set, Tools, DMX, Test, Effect, Language, Help
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&File"));
    const QList<QAction*> items = menus[0]->menu()->actions();
    QStringList texts;
    for (QAction* item : items) {
        if (!item->isSeparator())
            texts << item->text();
    }
    EXPECT_EQ(texts.size(), 7);
    EXPECT_FALSE(texts.contains(QStringLiteral("Not found"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Corvane LED display control"));

    frame.show();
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("auto.pro")));
    EXPECT_EQ(trace().last(), QStringLiteral("SaveData 1"));
}

TEST_F(MainFrameWindow, WelcomeTimerClosesOnlyADialogWithTheTitle)
{
    start(false);
    CMainFrame frame(*m_app, *m_app->document(), *m_prompter);
    QDialog welcome;
    welcome.setWindowTitle(QStringLiteral("Corvane"));
    welcome.show();
    frame.setWindowTitle(QStringLiteral("Corvane"));
    frame.show();
    frame.closeWindowTitled(QStringLiteral("Corvane"));
    EXPECT_FALSE(welcome.isVisible());
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(MainFrameWindow, CompactModeHidesTheStatusBar)
{
    start(false);
    CMainFrame frame(*m_app, *m_app->document(), *m_prompter);
    m_prompter->answerMessage(MessageAnswer::Ok);
    ASSERT_TRUE(frame.OnCreate());
    frame.show();
    frame.controller().ShowFullFrame(false);
    EXPECT_FALSE(frame.statusBar()->isVisible());
    EXPECT_EQ(frame.size(), QSize(500, 85));
    frame.controller().ShowFullFrame(true);
    EXPECT_TRUE(frame.statusBar()->isVisible());
    EXPECT_EQ(frame.size(), QSize(595, 468));
    m_app->bDaliyMode = 1;
}

} // namespace
