/*
 * Drives the main frame offscreen through its numeric command ids and checks what each command
 * changes. The areas covered are which commands exist, their translated texts, language choice and
 * restart, calls into the sending library (read back from the fixture's trace), tool launching
 * through an injected starter, the save question on New, Open and Exit, the software settings,
 * double screen and recording dialogs. FrameCommandsTest builds the window on FrameFixture's
 * program folder and scripted prompter, so a test must call create() or a subclass's open() before
 * touching m_main. Every message box the code shows needs an answer queued on the prompter before
 * the command runs. SaveQuestionTest counts save questions, SoftwareSettingsTest types into the
 * settings dialog like a keyboard, and RecordingTest opens the recording dialog over a page with a
 * clock.
 */
#include "FrameCommands.h"
#include "AboutDlg.h"
#include "CMainFrame.h"
#include "CMyStatusBar.h"
#include "CSetDoubleScreenDlg.h"
#include "CSetRecordDlg.h"
#include "CSoftwareSetDlg.h"
#include "DXGraph.h"
#include "FrameMenu.h"
#include "FrameTestSupport.h"
#include "LanguageCatalog.h"
#include "MessageIds.h"
#include "ProfileFile.h"
#include "ProgramFile.h"
#include "ProgramFileCommands.h"
#include "ProgramFileLimits.h"
#include "RWRegistry.h"
#include "ReadOnlyFolder.h"
#include "TaviscoDoc.h"
#include "TaviscoView.h"
#include "TimeField.h"
#include "WindowHost.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The main window, created offscreen on the fixture's program folder.
class FrameCommandsTest : public FrameFixture
{
protected:
    // Builds and shows the frame; the order matters because the frame takes the fixture's
    // application and document, and OnCreate already shows a box.
    void create()
    {
        // The application must exist first: the frame's constructor takes m_app, its document and
        // the prompter by reference.
        start(false);
        auto power = std::make_unique<RecordingPower>();
        // The raw pointer is taken before the move; after std::move the unique_ptr is empty and
        // the frame owns the object.
        m_mainPower = power.get();
        m_main = std::make_unique<CMainFrame>(*m_app, *m_app->document(), *m_prompter, std::move(power));
        // Queued before OnCreate, because OnCreate shows the welcome box and the prompter only
        // answers what was scripted.
        m_prompter->answerMessage(MessageAnswer::Ok); // the welcome box
        ASSERT_TRUE(m_main->OnCreate());
        m_main->show();
    }
    // Runs only when a test left a frame alive; tests that close and reset m_main themselves skip
    // this branch.
    void TearDown() override
    {
        if (m_main) {
            // With m_bSelfClose set the frame closes without the save question (see the language
            // test's Yes case), and bDaliyMode keeps auto.pro from being written at close (see the
            // save test's end), so teardown needs no scripted answers.
            m_app->m_bSelfClose = 1;
            m_app->bDaliyMode = 1;
            m_main->close();
            // The frame is destroyed before FrameFixture::TearDown tears down the application and
            // folder it refers to.
            m_main.reset();
        }
        FrameFixture::TearDown();
    }
    // The main window of a start in `language` (as setting.ini keeps the choice).
    void createIn(const char* language)
    {
        // A running frame is closed and the fixture stopped so the next create() starts afresh and
        // reads the rewritten setting.ini.
        if (m_main) {
            m_app->m_bSelfClose = 1;
            m_main->close();
            m_main.reset();
            stop();
        }
        // Written with CRLF line ends under [Setting]/Language, the same section and key the
        // language test reads back through ProfileFile.
        writeFile(folder() + QStringLiteral("setting.ini"),
                  QByteArray("[Setting]\r\nLanguage=") + language + "\r\n");
        // create() calls start() again, so the new frame is built on a restarted application that
        // reads the language choice just written.
        create();
    }
    // Dispatches the numeric id the same way a menu item, tool bar button or tray item would.
    void run(int id) { m_main->runCommand(id); }
    // Start-up reads auto.pro (when there is one) as the frame's factory does.
    void startUp()
    {
        // Order matters: the view's after-load step works on whatever the controller's file
        // handling just read.
        m_main->controller().files().LoadAutoProgram();
        m_main->view().AfterAutoProgramLoad();
    }
    // An empty trace gives an empty string, so comparisons fail cleanly instead of calling last()
    // on an empty list.
    QString lastCall() const { return trace().isEmpty() ? QString() : trace().last(); }
    // Top-level menu titles in menu bar order; the first is the File menu, which the language
    // tests compare.
    QStringList menuTitles() const
    {
        QStringList titles;
        for (QAction* menu : m_main->menuBar()->actions())
            titles << menu->text();
        return titles;
    }

    // Tests that end by closing the frame themselves reset this, so TearDown finds it null.
    std::unique_ptr<CMainFrame> m_main;
    // Valid only while m_main lives; tests read its shutdown count after a time-of-day tick.
    RecordingPower* m_mainPower = nullptr; // owned by the main window
};

// Every command of the main frame: present (a menu item, tool bar button or the tray menu),
// or absent while the window it opens is built elsewhere.
struct CommandCase
{
    // The numeric command id, as passed to run() and looked up in commandIds().
    int id;
    // Whether commandIds() must contain the id; every row in kCommands has it set to true.
    bool present;
    // A readable label printed with a failing id.
    const char* what;
};
// The ids are fixed numbers the frame must offer; the DMX rows are listed by their label's number,
// not in id order, and the label's number is the argument the library call gets (see
// LibraryCommandsCallTheirFunction).
const CommandCase kCommands[] = {
    {32774, true, "output window"},
    {32775, true, "play"},
    {32776, true, "stop"},
    {32778, true, "pause"},
    {32793, true, "hardware settings"},
    {32804, true, "software settings"},
    {32806, true, "save"},
    {32807, true, "open"},
    {32808, true, "grey test dialog"},
    {32809, true, "single colour dialog"},
    {32810, true, "grid dialog"},
    {32811, true, "position dialog"},
    {32817, true, "compact mode"},
    {32821, true, "new"},
    {32824, true, "brightness"},
    {32827, true, "grey scale dialog"},
    {32828, true, "USB test"},
    {32830, true, "language automatic"},
    {32831, true, "Chinese"},
    {32832, true, "Traditional"},
    {32833, true, "English"},
    {32834, true, "send settings"},
    {32836, true, "word processor"},
    {32837, true, "spreadsheet"},
    {32838, true, "paint"},
    {32839, true, "text editor"},
    {32840, true, "calculator"},
    {32843, true, "start sending"},
    {32874, true, "effect designer"},
    {32877, true, "lamp points"},
    {32878, true, "report"},
    {32880, true, "hardware update"},
    {32886, true, "single-dot test"},
    {32887, true, "automatic test"},
    {32888, true, "lamp count test"},
    {32890, true, "DMX program"},
    {32891, true, "backup"},
    {32892, true, "restore"},
    {32893, true, "DMX check"},
    {32895, true, "recording"},
    {32900, true, "address read/write"},
    {32902, true, "gradient dialog"},
    {32903, true, "double screen"},
    {32904, true, "wizard"},
    {32907, true, "program folder"},
    {32912, true, "DMX console"},
    {32920, true, "play-list export"},
    {32923, true, "tray exit"},
    {57664, true, "about"},
    {57665, true, "exit"},
    {32881, true, "DMX 1"},
    {32896, true, "DMX 2"},
    {32905, true, "DMX 3"},
    {32897, true, "DMX 4"},
    {32909, true, "DMX 5"},
    {32898, true, "DMX 6"},
    {32899, true, "DMX 7"},
    {32910, true, "DMX 8"},
    {32889, true, "DMX 9"},
    {32894, true, "DMX 10"},
    {32901, true, "DMX 11"},
    {32908, true, "DMX 12"},
    {32914, true, "DMX 13"},
    {32913, true, "DMX 14"},
    {32911, true, "DMX 15"},
    {32915, true, "DMX 16"},
    {32917, true, "DMX 17"},
    {32919, true, "DMX 18"},
    {32921, true, "DMX 19"},
    {32922, true, "DMX 20"},
};

TEST_F(FrameCommandsTest, EveryCommandIsOfferedWithATranslatedText)
{
    // The id list is taken once from the first start and reused after each language restart below.
    create();
    const std::vector<int> ids = m_main->commandIds();
    for (const CommandCase& command : kCommands) {
        const bool found = std::find(ids.begin(), ids.end(), command.id) != ids.end();
        // Each kCommands id is checked against the frame's own list, with the label in the failure
        // message.
        EXPECT_EQ(found, command.present) << command.id << " " << command.what;
    }
    // Nine top-level menus are expected in the bar.
    EXPECT_EQ(menuTitles().size(), 9);
    for (const char* language : {"Chinese", "Traditional", "English"}) {
        // Restarts the frame in the language, so m_main below is a new window.
        createIn(language);
        for (const int id : ids) {
            // An id for which action() returns null is skipped; only existing actions have their
            // text checked.
            if (QAction* item = m_main->action(id)) {
                // The literal "Not found" is treated as the text of an entry the language catalog
                // lacks.
                EXPECT_NE(item->text(), QStringLiteral("Not found")) << language << " " << id;
            }
        }
        EXPECT_FALSE(menuTitles().contains(QStringLiteral("Not found"))) << language;
    }
}

// A language takes effect when the program starts in it: menus, dialogs, panels and the
// status bar then show its texts.
TEST_F(FrameCommandsTest, AStartInALanguageShowsItsMenusDialogsAndPanels)
{
    // One row of expected texts per language, checked on a fresh start in that language.
    const struct
    {
        const char* language;
        const char* fileMenu;
        const char* settingsTitle;
        const char* saveButton;
        const char* pageMenu;
        const char* readyPane;
        const char* frameRate;
    } cases[] = {
        {"Chinese", "文件(&F)", "软件设置", "保存", "特殊页面", "就绪", "5帧/秒"},
        {"Traditional", "檔案(&F)", "軟體設定", "儲存", "特殊頁面", "就緒", "5幀/秒"},
        {"English", "&File", "Software settings", "Save", "Special page", "Ready", "5 frames per second"},
    };
    for (const auto& c : cases) {
        createIn(c.language);
        EXPECT_EQ(menuTitles().first(), QString::fromUtf8(c.fileMenu)) << c.language;
        // The window title is the same literal whatever the language.
        EXPECT_EQ(m_main->windowTitle(), QStringLiteral("Corvane")) << c.language; // in every language
        // The settings dialog exists right after start-up, without its command having run.
        CSoftwareSetDlg* settings = m_main->softwareSettings();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->windowTitle(), QString::fromUtf8(c.settingsTitle)) << c.language;
        EXPECT_EQ(static_cast<QPushButton*>(settings->control(CSoftwareSetDlg::IDOK))->text(),
                  QString::fromUtf8(c.saveButton));
        // The program panel's page menu and the status bar.
        EXPECT_EQ(CTaviscoView::PageMenu().back().text, QString::fromUtf8(c.pageMenu)) << c.language;
        auto* status = static_cast<CMyStatusBar*>(m_main->statusBar());
        // Pane 0 of the status bar holds the ready text.
        EXPECT_EQ(status->paneText(0), QString::fromUtf8(c.readyPane)) << c.language;
        // The recording dialog is made by its command; its first frame-rate entry is the 5 frames
        // per second one (index 0 also stores 5 in RecordingTest).
        run(FrameMenu::IDM_RECORD);
        auto* rates = static_cast<QComboBox*>(m_main->recording()->control(CSetRecordDlg::IDC_FRAME_RATE));
        EXPECT_EQ(rates->itemText(0), QString::fromUtf8(c.frameRate)) << c.language;
    }
}

TEST_F(FrameCommandsTest, LanguageCommandsKeepTheChoiceAndAskToStartAgain)
{
    create();
    // The menus shown at this start, which answering No must leave as they are.
    const QString shownMenu = menuTitles().first();
    const struct
    {
        int command;
        const char* language;
    } cases[] = {
        {32831, "Chinese"},
        {32832, "Traditional"},
        {32833, "English"},
        {FrameMenu::IDM_LANGUAGE_AUTO, "English"}, // the desktop's locale is 0x0409 here
    };
    for (const auto& c : cases) {
        // Queued before each command because every language command ends with the restart
        // question.
        m_prompter->answerMessage(MessageAnswer::No);
        run(c.command);
        // The choice is written to setting.ini at once, even though the restart is declined.
        EXPECT_EQ(ProfileFile::read(folder() + QStringLiteral("setting.ini"), QStringLiteral("Setting"),
                                    QStringLiteral("Language"), QString()),
                  QLatin1String(c.language));
        ASSERT_FALSE(m_prompter->shown().empty());
        EXPECT_EQ(m_prompter->shown().back().text, GetLanguageString(QStringLiteral("IS_RESTART")))
            << c.language;
        // No: the program runs on in its language; the new one comes with the next start.
        EXPECT_EQ(menuTitles().first(), shownMenu) << c.language;
        // No leaves the self-close flag clear and the after-exit action at End, so nothing
        // restarts.
        EXPECT_EQ(m_app->m_bSelfClose, 0);
        EXPECT_EQ(m_app->m_afterExit, CTaviscoApp::AfterExit::End);
        EXPECT_TRUE(m_main->isVisible());
    }

    // Yes: the program closes without a question and starts again once it has ended.
    m_prompter->answerMessage(MessageAnswer::Yes);
    // Yes sets the self-close flag and asks for a start once the program has ended.
    run(32831);
    EXPECT_EQ(m_app->m_bSelfClose, 1);
    EXPECT_EQ(m_app->m_afterExit, CTaviscoApp::AfterExit::StartAgain);
    // Closing happens through the event loop, so events are pumped until the frame is hidden or 30
    // seconds pass.
    QDeadlineTimer deadline(30000);
    while (m_main->isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(m_main->isVisible()) << "the frame did not close";
}

// A language that setting.ini cannot keep (the program folder takes no file) is said not to be
// kept, as other failed saves are, and no restart is offered for it: the next start would come
// back in the language of now.
TEST_F(FrameCommandsTest, ALanguageSettingIniCannotKeepIsSaidSoAndOffersNoRestart)
{
    create();
    const QString setting = folder() + QStringLiteral("setting.ini");
    const QByteArray before = readFile(setting);
    // Makes the program folder refuse new files while the object is active.
    ReadOnlyFolder locked(folder());
    if (!locked.active())
        GTEST_SKIP() << locked.reason().toStdString();
    // Counting boxes before the command shows that exactly one box, the not-saved message, was
    // added and no restart question followed it.
    const std::size_t shown = m_prompter->shown().size();
    m_prompter->answerMessage(MessageAnswer::Ok);
    run(32831); // Simplified Chinese
    ASSERT_EQ(m_prompter->shown().size(), shown + 1) << "a restart was offered";
    const QString said = m_prompter->shown().back().text;
    const QString notSaved = GetLanguageString(QStringLiteral("IS_LANGUAGE_NOT_SAVED"));
    // The catalog text carries a %1 for the reason; the shown text must start with the part before
    // %1. For a template "X %1" (4 characters) the prefix is "X " and the shown text must be
    // longer than 2, so a non-empty reason was filled in.
    EXPECT_TRUE(said.startsWith(notSaved.left(notSaved.indexOf(QLatin1String("%1"))))) << said.toStdString();
    EXPECT_GT(said.size(), notSaved.size() - 2) << "the reason is missing";
    // Only an Ok button: nothing offers a restart.
    EXPECT_EQ(m_prompter->shown().back().buttons, MessageButtons::Ok);
    EXPECT_EQ(m_app->m_bSelfClose, 0);
    EXPECT_EQ(m_app->m_afterExit, CTaviscoApp::AfterExit::End);
    // Released before reading, and setting.ini must still hold its bytes from before.
    locked.release();
    EXPECT_EQ(readFile(setting), before);
}

// Commands that call one function of the sending library.
TEST_F(FrameCommandsTest, LibraryCommandsCallTheirFunction)
{
    create();
    const struct
    {
        int id;
        const char* call;
    } cases[] = {
        {32793, "ShowHardwareSetDlg -"},  {32824, "ShowSetBrightnessDlg -"},  {32834, "ShowSendSetDlg -"},
        {32878, "ShowReportDlg -"},       {32880, "ShowHardwareUpdateDlg -"}, {32893, "ShowDmxCheckDlg -"},
        {32900, "ShowReadWriteAddDlg -"}, {32912, "ShowDmxConsole -"},        {32881, "ShowDMXWriteDlg 1"},
        {32894, "ShowDMXWriteDlg 10"},    {32913, "ShowDMXWriteDlg 14"},      {32922, "ShowDMXWriteDlg 20"},
    };
    for (const auto& c : cases) {
        // area.cfg is removed before each command, so its existence afterwards shows whether that
        // command wrote it.
        QFile::remove(folder() + QStringLiteral("area.cfg"));
        run(c.id);
        // A "-" in the trace stands for a call without argument; the DMX commands pass their
        // label's number, e.g. 32894 (DMX 10 in kCommands) calls ShowDMXWriteDlg 10.
        EXPECT_EQ(lastCall(), QLatin1String(c.call)) << c.id;
        // The settings dialogs of the library read the page rectangles first.
        const bool areaFirst = c.id == 32793 || c.id == 32834;
        EXPECT_EQ(QFile::exists(folder() + QStringLiteral("area.cfg")), areaFirst) << c.id;
    }
}

TEST_F(FrameCommandsTest, UsbTestAndSendButtonReportTheLibrarysState)
{
    create();
    // The USB test shows a failure box, so its answer is queued first.
    m_prompter->answerMessage(MessageAnswer::Ok);
    run(FrameMenu::IDM_USB_TEST);
    auto* status = static_cast<CMyStatusBar*>(m_main->statusBar());
    // Pane 2 of the status bar reports the connection state the library gave.
    EXPECT_EQ(status->paneText(2), GetLanguageString(QStringLiteral("IS_USBNOTCONNECTED")));
    EXPECT_EQ(m_prompter->shown().back().text, GetLanguageString(QStringLiteral("IS_USBCONNECTEFAIL")));

    run(FrameMenu::ID_START_NET_SEND);
    EXPECT_EQ(lastCall(), QStringLiteral("StartNetSend -"));
    // The status timer's handler is called directly instead of waiting for the timer; it refreshes
    // the send button, which is disabled while sending runs.
    m_main->controller().OnTimer(FrameController::TimerStatus);
    EXPECT_FALSE(m_main->action(FrameMenu::ID_START_NET_SEND)->isEnabled());

    // In video-card mode the button only says so.
    m_main->controller().sending().StopNetSend();
    // Sending is stopped and the mode set to 0 directly on the sending object, then the status
    // tick refreshes the button.
    m_main->controller().sending().SetSendMode(0);
    m_main->controller().OnTimer(FrameController::TimerStatus);
    m_prompter->answerMessage(MessageAnswer::Ok);
    run(FrameMenu::ID_START_NET_SEND);
    // In this mode the command shows a fixed message and makes no StartNetSend call.
    EXPECT_EQ(m_prompter->shown().back().text, QStringLiteral("当前为发送卡模式"));
    EXPECT_NE(lastCall(), QStringLiteral("StartNetSend -"));
}

TEST_F(FrameCommandsTest, OutputWindowCanBeShownAgainAfterItWasClosed)
{
    create();
    CChildWnd& output = m_main->output();
    // The output window is shown at start by default, with its command checked and offering to
    // hide it.
    ASSERT_TRUE(output.isVisible());
    EXPECT_TRUE(m_main->action(FrameMenu::ID_PLAYSCENE)->isChecked());
    EXPECT_EQ(m_main->action(FrameMenu::ID_PLAYSCENE)->text(),
              GetLanguageString(QStringLiteral("IS_HIDEPLAYCHILD")));

    // After a close the command offers to show it again and the frame reports it as not shown.
    output.close(); // closing only hides it
    EXPECT_FALSE(output.isVisible());
    EXPECT_FALSE(m_main->isPlayScreenShown());
    EXPECT_EQ(m_main->action(FrameMenu::ID_PLAYSCENE)->text(),
              GetLanguageString(QStringLiteral("IS_SHOWPLAYCHILD")));
    // The command toggles the window: shown on the first run, hidden on the second.
    run(FrameMenu::ID_PLAYSCENE);
    EXPECT_TRUE(output.isVisible());
    run(FrameMenu::ID_PLAYSCENE);
    EXPECT_FALSE(output.isVisible());
}

TEST_F(FrameCommandsTest, OutputWindowStartsHiddenWhenTheOptionSaysSo)
{
    // Set before create() because the option is read when the frame starts.
    CRWRegistry::SetAutoHidePlayWindow(1);
    create();
    EXPECT_FALSE(m_main->output().isVisible());
    run(FrameMenu::ID_PLAYSCENE);
    EXPECT_TRUE(m_main->output().isVisible());
}

TEST_F(FrameCommandsTest, CompactToggleAndLampPoints)
{
    create();
    // Checked means the full control layout; running the command once turns compact mode on and
    // clears the check.
    EXPECT_TRUE(m_main->action(FrameMenu::IDM_SHOW_CTRL)->isChecked());
    run(FrameMenu::IDM_SHOW_CTRL);
    EXPECT_TRUE(m_main->controller().isCompact());
    EXPECT_FALSE(m_main->action(FrameMenu::IDM_SHOW_CTRL)->isChecked());
    run(FrameMenu::IDM_SHOW_CTRL);
    EXPECT_FALSE(m_main->controller().isCompact());

    // One lamp point to show (no chl.cfg to read over it).
    ZONEINFO zone;
    // One zone with one channel of one point at (3, 4), placed directly into the test state so the
    // lamp-point command has something to show.
    zone.vecChannels.emplace_back();
    zone.vecChannels.back().vecPoints.push_back(POINT{3, 4});
    m_main->controller().testState().m_vecZones = {zone};
    // The command toggles the dots flag on and then off again.
    run(FrameMenu::IDM_SHOW_PIX);
    EXPECT_TRUE(m_main->controller().testState().m_bShowDots);
    run(FrameMenu::IDM_SHOW_PIX);
    EXPECT_FALSE(m_main->controller().testState().m_bShowDots);
}

TEST_F(FrameCommandsTest, ToolsStartTheirProgramsByPathOrSayTheyAreMissing)
{
    create();
    struct Started
    {
        QString program;
        QStringList arguments;
        bool hidden;
    };
    std::vector<Started> started;
    // Replaces process starting with a recorder; returning true reports the start as successful,
    // so no error box follows.
    m_main->controller().commands().setStarter(
        [&started](const QString& program, const QStringList& arguments, bool hidden, QString*) {
            started.push_back({program, arguments, hidden});
            return true;
        });
    // PATH is narrowed to an empty tools folder so the lookup finds only the scripts this test
    // writes.
    const QByteArray oldPath = qgetenv("PATH");
    const QString tools = m_dir->path() + QStringLiteral("/tools");
    QDir().mkpath(tools);
    qputenv("PATH", QFile::encodeName(tools));

    // Nothing on the search path: the operator is told.
    m_prompter->answerMessage(MessageAnswer::Ok);
    // With nothing found, no start is recorded and the message begins with the program-not-found
    // text.
    run(FrameMenu::IDM_OPEN_CALC);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(
        m_prompter->shown().back().text.startsWith(GetLanguageString(QStringLiteral("IS_PROGRAMNOTFOUND"))));

    // Writes an executable shell script into the tools folder; the owner execute bit is needed for
    // the PATH lookup to take it.
    const auto tool = [&tools, this](const char* name) {
        const QString path = tools + QLatin1Char('/') + QLatin1String(name);
        writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    };
    const QString calculator = tool("kcalc");
    const QString office = tool("libreoffice");
    // The calculator command starts kcalc; the spreadsheet command starts libreoffice with --calc.
    run(FrameMenu::IDM_OPEN_CALC);
    run(FrameMenu::IDM_OPEN_EXCEL);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].program, calculator);
    EXPECT_FALSE(started[0].hidden);
    EXPECT_EQ(started[1].program, office);
    EXPECT_EQ(started[1].arguments, QStringList{QStringLiteral("--calc")});
    // The program folder opens in the desktop's file manager.
    const QString opener = tool("xdg-open");
    // The program folder command starts xdg-open with the folder as its only argument.
    run(FrameMenu::ID_OPEN_CUR_FOLDER);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[2].program, opener);
    EXPECT_EQ(started[2].arguments, QStringList{folder()});
    // PATH is restored before the DMX program, which is looked up in the program folder, not on
    // PATH.
    qputenv("PATH", oldPath);

    // The DMX program comes from the program folder and runs hidden.
    m_prompter->answerMessage(MessageAnswer::Ok);
    // Without the file there, the command shows a box (answered Ok above) and starts nothing; the
    // count stays at 3.
    run(FrameMenu::IDM_OPEN_DOVRIN);
    EXPECT_EQ(started.size(), 3u);
    writeFile(folder() + QStringLiteral("DovrinV1.61.exe"), "#!/bin/sh\n");
    QFile::setPermissions(folder() + QStringLiteral("DovrinV1.61.exe"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // With the executable file present it is started by its full path and marked hidden.
    run(FrameMenu::IDM_OPEN_DOVRIN);
    ASSERT_EQ(started.size(), 4u);
    EXPECT_EQ(started[3].program, folder() + QStringLiteral("DovrinV1.61.exe"));
    EXPECT_TRUE(started[3].hidden);
}

TEST_F(FrameCommandsTest, WordProcessorAndPlayListExportReachTheirOwners)
{
    create();
    QStringList started;
    m_main->controller().commands().setStarter(
        [&started](const QString& program, const QStringList& arguments, bool, QString*) {
            started << program << arguments;
            return true;
        });
    const QString pages = m_dir->path() + QStringLiteral("/cache");
    // Sets where the word processor's page document is written, so the test can check the file.
    m_main->controller().commands().setOfficePageFolder(pages);
    const QByteArray oldPath = qgetenv("PATH");
    const QString tools = m_dir->path() + QStringLiteral("/tools");
    QDir().mkpath(tools);
    const QString office = tools + QStringLiteral("/libreoffice");
    writeFile(office, "#!/bin/sh\n");
    QFile::setPermissions(office, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(tools));
    // The word processor starts libreoffice in writer mode with -n and the page document; PATH is
    // restored right after.
    run(FrameMenu::IDM_OPEN_WORD);
    qputenv("PATH", oldPath);
    EXPECT_EQ(started, (QStringList{office, QStringLiteral("--writer"), QStringLiteral("-n"),
                                    pages + QStringLiteral("/LedScreenPage.odt")}));
    // The page document must have been written with content before the start.
    EXPECT_TRUE(QFileInfo(pages + QStringLiteral("/LedScreenPage.odt")).size() > 0);

    // The Tools command runs the file panel's export: without a page it says so.
    ASSERT_EQ(m_main->view().program().GetPageCount(), 0);
    m_prompter->answerMessage(MessageAnswer::Ok);
    run(FrameMenu::IDM_EXPORT_MOVIES);
    EXPECT_EQ(m_prompter->shown().back().text, QStringLiteral("未添加节目"));
}

TEST_F(FrameCommandsTest, AboutBoxIsTranslated)
{
    create();
    QString title;
    // The about box runs its own modal loop, so a zero-delay timer fires inside that loop, reads
    // the title and accepts the box so run() returns; without a modal widget the title stays empty
    // and the check fails.
    QTimer::singleShot(0, [&title] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            static_cast<QDialog*>(modal)->accept();
        }
    });
    run(FrameMenu::ID_APP_ABOUT);
    EXPECT_EQ(title, QStringLiteral("About Corvane"));
}

TEST_F(FrameCommandsTest, EnterAndEscapeAreKeptFromTheForm)
{
    create();
    // The program panel's tree is the widget the frame filters keys for.
    auto* tree = m_main->centralWidget()->findChild<QTreeView*>();
    ASSERT_NE(tree, nullptr);
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // Return and Escape are consumed by the frame's filter so they do not reach the form's
        // default buttons.
        EXPECT_TRUE(m_main->eventFilter(tree, &press)) << key;
    }
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Other keys such as a plain letter pass through.
    EXPECT_FALSE(m_main->eventFilter(tree, &other));

    // The preview graph's notifications are handled and go on; its keys are consumed too.
    CTaviscoView& view = m_main->view();
    // A filter graph is installed so the view's message pre-translation has a graph to notify.
    view.previews().setFilterGraph(std::make_unique<CDXGraph>());
    // The graph notification is handled but returns false so processing continues; the key-down
    // message returns true as consumed.
    EXPECT_FALSE(view.PreTranslateMessage(Message{kNoHandle, WM_GRAPHNOTIFY, 0, 0}));
    EXPECT_TRUE(view.PreTranslateMessage(Message{kNoHandle, WM_KEYDOWN, 27, 0}));
    // The graph is removed again before the test ends.
    view.previews().setFilterGraph(nullptr);
}

// ---- the save question ----

class SaveQuestionTest : public FrameCommandsTest
{
protected:
    // A program file of one page with one window.
    void writeProgram(const QString& path) const
    {
        // One 128x64 page holding one date-time window over its top-left 64x32 quarter, saved with
        // automatic timer handling.
        ProgramFileData data;
        data.rcScreen = RECT{0, 0, 128, 64};
        data.program.AddPage(0, RECT{0, 0, 128, 64}, 0x808080);
        data.program.AddWindow(0, KindDateTime, RECT{0, 0, 64, 32});
        int form = 0;
        // ASSERT here only leaves this helper, so a failed save still lets the calling test run
        // on.
        ASSERT_TRUE(ProgramFile::Save(path, data, TimerSection::Automatic, form));
    }
    // How often "save the program?" was asked so far.
    int questions() const
    {
        // Only message boxes whose text equals the save question are counted; the bool adds 0 or 1
        // per entry.
        const QString text = GetLanguageString(QStringLiteral("IS_ISSAVEPROJECT"));
        int count = 0;
        for (const auto& shown : m_prompter->shown())
            count += shown.kind == ScriptedPrompter::Kind::Message && shown.text == text;
        return count;
    }
    // Runs `command`, answering the save question with `answer` when it is asked; the
    // prompter fails the test on any question that was not scripted.
    bool asks(const std::function<void()>& command, MessageAnswer answer = MessageAnswer::Cancel)
    {
        // The save question count and the total message box count are both taken before the
        // command, to tell the question apart from any other box.
        const int before = questions();
        const auto boxes = [this] {
            const auto shown = m_prompter->shown();
            return std::count_if(shown.begin(), shown.end(), [](const ScriptedPrompter::Shown& s) {
                return s.kind == ScriptedPrompter::Kind::Message;
            });
        };
        const auto boxesBefore = boxes();
        // The answer is queued before the command, since the question is asked during it.
        m_prompter->answerMessage(answer);
        command();
        const bool asked = questions() > before;
        // When no save question came, no other box may have appeared either.
        if (!asked) {
            EXPECT_EQ(boxes(), boxesBefore) << "another box was shown";
            // Take back the unused answer so that it answers nothing later.
            m_prompter->message(QString(), QString(), MessageButtons::Ok, MessageIcon::Information);
        }
        return asked;
    }
    // close() can be refused by the save question; a frame still visible afterwards means it
    // stayed open.
    bool closes()
    {
        m_main->close();
        return !m_main->isVisible();
    }
};

TEST_F(SaveQuestionTest, AskedForExactlyWhenTheProgramChanged)
{
    // auto.pro in the program folder is what startUp() loads, so the test starts with one page.
    writeProgram(folder() + QStringLiteral("auto.pro"));
    const QString other = m_dir->path() + QStringLiteral("/other.pro");
    writeProgram(other);
    create();
    startUp();
    CTaviscoView& view = m_main->view();
    ASSERT_EQ(view.program().GetPageCount(), 1);

    // Right after start nothing changed: New starts anew at once.
    EXPECT_FALSE(asks([&] { run(FrameMenu::ID_PROGREM_NEW); }));
    EXPECT_EQ(view.program().GetPageCount(), 0);

    // A page and a window added after New: Exit and Open ask; Cancel keeps everything.
    view.AddPage(0);
    view.AddWindow(KindFile);
    // Cancel on Exit keeps the frame open.
    EXPECT_TRUE(asks([&] { EXPECT_FALSE(closes()); }));
    // The file to open is queued before Open runs; with Cancel it is never read.
    m_prompter->answerOpenFiles(QStringList{other});
    EXPECT_TRUE(asks([&] { run(FrameMenu::ID_PROGREM_OPEN); }));
    ASSERT_EQ(view.program().GetPageCount(), 1);
    ASSERT_EQ(view.program().GetWindowCount(0), 1);
    PLAYWINDOWINFO kept;
    view.program().GetWindow(kept, 0, 0);
    // The kept window is the file window added after New, not the date-time window of other.pro.
    EXPECT_EQ(kept.nKind, KindFile) << "the edited program stays";

    // No drops the edits and opens the other file; the program just read asks nothing.
    m_prompter->answerOpenFiles(QStringList{other});
    // No drops the edits and loads other.pro, whose only window is the date-time one.
    EXPECT_TRUE(asks([&] { run(FrameMenu::ID_PROGREM_OPEN); }, MessageAnswer::No));
    view.program().GetWindow(kept, 0, 0);
    EXPECT_EQ(kept.nKind, KindDateTime);
    m_prompter->answerOpenFiles(QStringList{other});
    // The program just read is unchanged, so opening again asks nothing.
    EXPECT_FALSE(asks([&] { run(FrameMenu::ID_PROGREM_OPEN); }));

    // Edits of every kind count: the tree, the timed-play list, an edit only the document knows.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"renamed in the tree", [&] { view.tree().item(0)->setText(QStringLiteral("Front")); }},
        {"timed-play entry", [&] { m_app->document()->m_ledTimer.push_back(std::make_unique<LedTimer>()); }},
        {"marked by an editor", [&] { m_main->controller().files().markProgramChanged(); }},
        {"window moved",
         [&] {
             view.OnWindowRectChanged(RECT{2, 2, 40, 30});
         }},
    };
    for (const auto& edit : edits) {
        m_prompter->answerOpenFiles(QStringList{other});
        // Each edit starts from a freshly opened, unchanged program with the first window of page
        // 0 selected, so only that edit can make New ask.
        run(FrameMenu::ID_PROGREM_OPEN);
        view.SelectTreeItem(0, 0);
        edit.second();
        // Answering No drops the edit and New leaves no page.
        EXPECT_TRUE(asks([&] { run(FrameMenu::ID_PROGREM_NEW); }, MessageAnswer::No)) << edit.first;
        EXPECT_EQ(view.program().GetPageCount(), 0) << edit.first;
    }

    // Saved: nothing to ask, and the program closes at once.
    m_prompter->answerOpenFiles(QStringList{other});
    run(FrameMenu::ID_PROGREM_OPEN);
    view.AddPage(0);
    m_prompter->answerSaveFile(m_dir->path() + QStringLiteral("/saved.pro"));
    // Saving under the queued name clears the changed mark, so closing needs no question.
    run(FrameMenu::ID_PROGREM_SAVE);
    EXPECT_FALSE(m_main->controller().files().isProgramChanged());
    m_app->bDaliyMode = 1; // no auto.pro at close
    EXPECT_TRUE(closes());
    // Reset after a successful close so TearDown finds no frame to close again.
    m_main.reset();
}

TEST_F(SaveQuestionTest, NewAndOpenTakeThePreviousProgramsPreviewOffTheOutputWindow)
{
    const QString other = m_dir->path() + QStringLiteral("/other.pro");
    writeProgram(other);
    create();
    CTaviscoView& view = m_main->view();
    WindowHost& host = m_main->output().host();
    // Sized so the point (50, 50) lies inside the output window where the text preview will show.
    m_main->output().resize(300, 200);
    for (const int command : {int(FrameMenu::ID_PROGREM_NEW), int(FrameMenu::ID_PROGREM_OPEN)}) {
        // Tags failures with the command being tested.
        SCOPED_TRACE(command);
        view.AddPage(0);
        view.AddWindow(KindSingleText); // its panel previews the text, once it is prepared
        QDeadlineTimer deadline(20000);
        // The preview appears only once the text is prepared, so events are pumped for up to 20
        // seconds until a window sits at the point.
        while (host.windowAt(QPoint(50, 50)) == kNoHandle && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_NE(host.windowAt(QPoint(50, 50)), kNoHandle) << "the text preview shows";
        if (command == FrameMenu::ID_PROGREM_OPEN)
            m_prompter->answerOpenFiles(QStringList{other});
        // Answering No to the save question lets the command go on; afterwards nothing of the old
        // preview may remain at the point.
        ASSERT_TRUE(asks([&] { run(command); }, MessageAnswer::No));
        EXPECT_EQ(host.windowAt(QPoint(50, 50)), kNoHandle);
        if (command == FrameMenu::ID_PROGREM_OPEN)
            run(FrameMenu::ID_PROGREM_NEW);
    }
}

// ---- what is missing is said ----

TEST_F(FrameCommandsTest, CommandsWithNothingToWorkOnSayWhatIsMissing)
{
    create();
    const QString empty = m_dir->path() + QStringLiteral("/empty.pro");
    // A zero-byte program file, which Open must report as empty.
    writeFile(empty, QByteArray());
    struct Case
    {
        const char* what;
        int command;
        const char* key;
        QString argument;
    } cases[] = {
        {"an empty program file opened", FrameMenu::ID_PROGREM_OPEN, "IS_PROGRAMFILE_EMPTY", empty},
        {"lamp points without chl.cfg", FrameMenu::IDM_SHOW_PIX, "IS_CHLCFG_NOPOINTS", QString()},
        {"automatic channel test without chl.cfg", 32887, "IS_CHLCFG_MISSING", QString()},
    };
    // No auto.pro was written here, so start-up leaves the program without pages.
    startUp();
    for (const Case& c : cases) {
        if (c.command == FrameMenu::ID_PROGREM_OPEN)
            m_prompter->answerOpenFiles(QStringList{empty});
        m_prompter->answerMessage(MessageAnswer::Ok);
        const std::size_t before = m_prompter->shown().size();
        run(c.command);
        const auto shown = m_prompter->shown();
        // A consumed answer shows that a box was shown; an unanswered one means the command said
        // nothing.
        ASSERT_EQ(m_prompter->unansweredCount(), 0u) << c.what << ": nothing said";
        QString expected = GetLanguageString(QLatin1String(c.key));
        // The empty-file message names the file through its %1; the other keys are shown as they
        // are.
        if (!c.argument.isEmpty())
            expected = expected.arg(c.argument);
        EXPECT_EQ(shown.back().text, expected) << c.what;
        // Only boxes added by this command are counted, and exactly one message is expected.
        EXPECT_EQ(std::count_if(shown.begin() + std::ptrdiff_t(before), shown.end(),
                                [](const ScriptedPrompter::Shown& s) {
                                    return s.kind == ScriptedPrompter::Kind::Message;
                                }),
                  1)
            << c.what << ": said once";
    }
    // Without points the lamp-point command leaves the dots off, and the empty file adds no page.
    EXPECT_EQ(m_main->controller().testState().m_bShowDots, 0) << "nothing to show stays off";
    EXPECT_EQ(m_main->view().program().GetPageCount(), 0);
}

// ---- software settings ----

class SoftwareSettingsTest : public FrameCommandsTest
{
protected:
    void open()
    {
        create();
        run(FrameMenu::ID_MENU_SOFTWARE_SET);
        m_dlg = m_main->softwareSettings();
        // The dialog must be open for the control lookups below.
        ASSERT_TRUE(m_dlg && m_dlg->isVisible());
    }
    QCheckBox* box(int id) const { return static_cast<QCheckBox*>(m_dlg->control(id)); }
    QLineEdit* edit(int id) const { return static_cast<QLineEdit*>(m_dlg->control(id)); }
    // Types `text` over the edit's contents key by key, as the operator does, then Enter.
    void type(int id, const QString& text)
    {
        QLineEdit* target = edit(id);
        // The edit gets focus and its text is selected, so the first key replaces the old
        // contents.
        target->setFocus();
        target->selectAll();
        for (const QChar c : text) {
            // Each character is turned into Qt::Key_0 plus its digit, so only digit strings can be
            // typed; events are processed after each key so the edit's handlers see every partial
            // number.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QCoreApplication::processEvents();
        }
        // Enter finishes the edit as the operator would.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QCoreApplication::processEvents();
    }
    CSoftwareSetDlg* m_dlg = nullptr;
};

TEST_F(SoftwareSettingsTest, ImmediateBoxesApplyAndStoreAtOnce)
{
    open();
    // Each box acts on click without Save: this one writes the on-top setting and puts the output
    // window on top.
    box(CSoftwareSetDlg::IDC_CHILD_TOP)->click();
    BOOL top = 0;
    ASSERT_TRUE(CRWRegistry::GetChildTop(top));
    EXPECT_EQ(top, 1);
    EXPECT_TRUE(m_main->output().windowFlags() & Qt::WindowStaysOnTopHint);

    // Follow-mouse is on by default, so one click turns it off.
    box(CSoftwareSetDlg::IDC_CHILD_MOUSEMOVE)->click(); // on by default: now off
    EXPECT_FALSE(m_main->output().followMouse());

    box(CSoftwareSetDlg::IDC_AUTOHIDE)->click();
    BOOL hide = 0;
    ASSERT_TRUE(CRWRegistry::GetAutoHidePlayWindow(hide));
    EXPECT_EQ(hide, 1);

    box(CSoftwareSetDlg::IDC_AUTORUN)->click();
    BOOL autoRun = 0;
    ASSERT_TRUE(CRWRegistry::GetAutoRun(autoRun));
    EXPECT_EQ(autoRun, 1);
    // An autostart entry appears in the fixture's config folder while start-with-desktop is on and
    // is removed when it is clicked off.
    const QString autostart = m_dir->path() + QStringLiteral("/config/autostart");
    EXPECT_FALSE(QDir(autostart).entryList(QDir::Files).isEmpty());
    box(CSoftwareSetDlg::IDC_AUTORUN)->click();
    EXPECT_TRUE(QDir(autostart).entryList(QDir::Files).isEmpty());

    // The interactive box calls the library twice, the mode and then the frame count, as the last
    // two trace entries.
    box(CSoftwareSetDlg::IDC_INTERACTIVE)->click();
    const QStringList calls = trace();
    EXPECT_EQ(calls.mid(calls.size() - 2),
              (QStringList{QStringLiteral("SetInteractiveMode 1"), QStringLiteral("SetInteractiveFrame 2")}));
    edit(CSoftwareSetDlg::IDC_INTERACTIVE_FRAME)->setText(QStringLiteral("5"));
    // setText does not emit textEdited, so the signal is emitted by hand as typing would.
    emit edit(CSoftwareSetDlg::IDC_INTERACTIVE_FRAME)->textEdited(QStringLiteral("5"));
    EXPECT_EQ(lastCall(), QStringLiteral("SetInteractiveFrame 5"));
    DWORD frames = 0;
    ASSERT_TRUE(CRWRegistry::GetInteractiveFrame(frames));
    // The typed frame count is stored at once as well.
    EXPECT_EQ(frames, 5u);
}

TEST_F(SoftwareSettingsTest, PlayAtAutomaticStartOnlyShowsStartWithDesktopTicked)
{
    open();
    // Ticking play at automatic start also ticks start-with-desktop in the dialog.
    box(CSoftwareSetDlg::IDC_AUTOPLAY)->click();
    EXPECT_TRUE(box(CSoftwareSetDlg::IDC_AUTORUN)->isChecked());
    // Leaving without saving stores no auto-run, but the play option was stored at its click.
    m_dlg->reject();
    BOOL autoRun = 0;
    CRWRegistry::GetAutoRun(autoRun);
    EXPECT_EQ(autoRun, 0);
    BOOL play = 0;
    ASSERT_TRUE(CRWRegistry::GetAutoPlayProgram(play));
    EXPECT_EQ(play, 1);
}

TEST_F(SoftwareSettingsTest, GuardedBoxNeedsThePasswordAndIsStoredOnSave)
{
    open();
    QCheckBox* restart = box(CSoftwareSetDlg::IDC_RESTART_COMPUTER);
    // A cancelled password prompt leaves the box unchecked.
    m_prompter->answerText(std::nullopt); // cancelled
    restart->click();
    EXPECT_FALSE(restart->isChecked());

    // The correct password is supplied as the prompt's answer, and the box then checks.
    m_prompter->answerText(QStringLiteral("639"));
    restart->click();
    EXPECT_TRUE(restart->isChecked());
    BOOL on = 0;
    DWORD time = 0;
    // Passes whether nothing is stored or the stored value is off: the guarded box is stored only
    // on Save.
    EXPECT_FALSE(CRWRegistry::GetAutoRestartComputer(on, time) && on);

    static_cast<TimeField*>(m_dlg->control(CSoftwareSetDlg::IDC_TIME_RESTART_COMPUTER))
        ->setTime(QTime(3, 30, 0));
    m_dlg->accept();
    EXPECT_FALSE(m_dlg->isVisible());
    ASSERT_TRUE(CRWRegistry::GetAutoRestartComputer(on, time));
    EXPECT_EQ(on, 1);
    // The stored value is in seconds since the epoch; only its local time of day is compared.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(time).time(), QTime(3, 30, 0));
    EXPECT_EQ(m_app->bAutoRestartComputer, 1);
}

TEST_F(SoftwareSettingsTest, SavedShutdownTimeShutsTheComputerDown)
{
    open();
    box(CSoftwareSetDlg::IDC_SHUTDOWN)->click(); // not guarded: no prompt
    // A time within 11:59, the minute the fixture's clock shows (see the timed-list test), so one
    // time-of-day tick triggers it.
    static_cast<TimeField*>(m_dlg->control(CSoftwareSetDlg::IDC_TIME_SHUTDOWN))->setTime(QTime(11, 59, 1));
    m_dlg->accept();
    m_main->controller().OnTimer(FrameController::TimerTimeOfDay);
    // The shutdown goes to the recording power object that the frame owns.
    EXPECT_EQ(m_mainPower->shutdowns, 1);
}

TEST_F(SoftwareSettingsTest, DailyTimesTakeTypedDigits)
{
    // Keys as the keyboard sends them to the focused field.
    const auto press = [](QWidget* field, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        // A press and a release, as the keyboard sends them to the focused field.
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(field, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(field, &up);
    };
    const auto typeText = [&](QWidget* field, const char* text) {
        for (const char* c = text; *c; ++c)
            press(field, *c == ':' ? int(Qt::Key_Colon) : int(Qt::Key_0) + (*c - '0'), Qt::NoModifier,
                  QString(QLatin1Char(*c)));
    };
    const struct
    {
        const char* how;
        bool selectAll;
        const char* text;
        QTime expected;
    } cases[] = {
        {"digits from the start", false, "104000", QTime(10, 40, 0)},
        {"digits over the whole text", true, "071530", QTime(7, 15, 30)},
        {"a time with colons over the whole text", true, "22:05:09", QTime(22, 5, 9)},
    };
    // All five daily time fields of the dialog take the same typing.
    const int fields[] = {CSoftwareSetDlg::IDC_TIME_RESTART_SOFTWARE,
                          CSoftwareSetDlg::IDC_TIME_RESTART_COMPUTER, CSoftwareSetDlg::IDC_TIME_SHUTDOWN,
                          CSoftwareSetDlg::IDC_TIME_OPEN, CSoftwareSetDlg::IDC_TIME_CLOSE};
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Save hides the dialog, so it is opened again for the next case.
        if (!m_dlg->isVisible())
            run(FrameMenu::ID_MENU_SOFTWARE_SET);
        for (const int id : fields) {
            QWidget* field = m_dlg->control(id);
            // Each field must be a spin box so the key presses reach its editor.
            ASSERT_NE(qobject_cast<QAbstractSpinBox*>(field), nullptr) << id;
            field->setFocus();
            if (c.selectAll)
                press(field, Qt::Key_A, Qt::ControlModifier, QString());
            else
                press(field, Qt::Key_Home, Qt::NoModifier, QString());
            typeText(field, c.text);
        }
        m_dlg->accept();
        // The five times the application keeps after Save, in seconds since the epoch.
        const std::int64_t saved[] = {m_app->timeRestartSoftware, m_app->timeRestartComputer,
                                      m_app->timeShutdownComputer, m_app->timeOpenSoftware,
                                      m_app->timeCloseSoftware};
        const QString expected = c.expected.toString(Qt::ISODate);
        for (const std::int64_t seconds : saved)
            EXPECT_EQ(QDateTime::fromSecsSinceEpoch(seconds).time().toString(Qt::ISODate), expected);
        BOOL on = 0;
        DWORD open = 0;
        DWORD close = 0;
        // The close time of the open-and-close pair is also read back from the stored settings.
        ASSERT_TRUE(CRWRegistry::GetAutoOpenAndCloseSoftware(on, open, close));
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(close).time().toString(Qt::ISODate), expected)
            << "and stored";
    }
}

TEST_F(SoftwareSettingsTest, ExitKeepsTheOnSaveValues)
{
    open();
    // The value before the dialog's edits, which leaving without saving must keep.
    const std::int64_t before = m_app->timeShutdownComputer;
    static_cast<TimeField*>(m_dlg->control(CSoftwareSetDlg::IDC_TIME_SHUTDOWN))->setTime(QTime(22, 0, 0));
    box(CSoftwareSetDlg::IDC_DAILY_MODE)->setChecked(true);
    m_dlg->reject();
    EXPECT_EQ(m_app->timeShutdownComputer, before);
    EXPECT_EQ(m_app->bDaliyMode, 0);
    // The daily mode box is set back to the stored state.
    EXPECT_FALSE(box(CSoftwareSetDlg::IDC_DAILY_MODE)->isChecked());
}

TEST_F(SoftwareSettingsTest, PositionEditsMoveTheOutputWindowOnlyWhileStopped)
{
    open();
    m_main->view().AddPage(0);
    // Play is started on a page so the position edits are refused.
    m_main->view().OnPlay();
    const QRect before = m_main->output().geometry();
    type(CSoftwareSetDlg::IDC_POS_X, QStringLiteral("321"));
    EXPECT_EQ(m_main->output().geometry(), before);

    m_main->view().OnStop();
    // area.cfg is removed so its reappearance shows that the move rewrote it.
    QFile::remove(folder() + QStringLiteral("area.cfg"));
    type(CSoftwareSetDlg::IDC_POS_X, QStringLiteral("321"));
    // Once stopped, the typed X moves the output window, writes the page rectangles and tells the
    // library.
    EXPECT_EQ(m_main->output().geometry().x(), 321);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("area.cfg")));
    EXPECT_TRUE(trace().contains(QStringLiteral("UpdateAreaRect -")));
    // Moving the window shows its new place in the dialog.
    m_main->output().move(150, 160);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit(CSoftwareSetDlg::IDC_POS_Y)->text(), QStringLiteral("160"));
}

// The output window's place is stored in every program file: a place no file holds would have
// every later save refused, so it cannot be typed, and a size that takes it beyond is not applied.
TEST_F(SoftwareSettingsTest, TheOutputWindowTakesOnlyAPlaceAProgramFileHolds)
{
    open();
    // The fifth digit is refused by the edit, so 2000 remains and is applied.
    type(CSoftwareSetDlg::IDC_POS_X, QStringLiteral("20000"));
    EXPECT_EQ(edit(CSoftwareSetDlg::IDC_POS_X)->text(), QStringLiteral("2000"))
        << "the last digit is refused";
    EXPECT_EQ(m_main->output().geometry().x(), 2000);
    const QRect placed = m_main->output().geometry();
    // At X 2000 a width of 16000 is refused: the window keeps its place and size, and the edit
    // shows the current width again.
    type(CSoftwareSetDlg::IDC_WIDTH, QStringLiteral("16000"));
    EXPECT_EQ(m_main->output().geometry(), placed);
    EXPECT_EQ(edit(CSoftwareSetDlg::IDC_WIDTH)->text(), QString::number(placed.width()))
        << "its size shown again";
    // At the same X a width of 14000 is taken, and the result is within the program file's limits.
    type(CSoftwareSetDlg::IDC_WIDTH, QStringLiteral("14000"));
    EXPECT_EQ(m_main->output().geometry().width(), 14000);
    EXPECT_TRUE(ProgramFileLimits::fitsOutput(m_main->output().screenRect()));
}

TEST_F(SoftwareSettingsTest, TypingASizeKeepsTheSelectedWindowWhole)
{
    open();
    CTaviscoView& view = m_main->view();
    view.AddPage(0);
    view.AddWindow(KindDateTime);
    PLAYWINDOWINFO window;
    view.program().GetWindow(window, 0, 0);
    // A 150x100 window on the only page, set through the editing program and then selected.
    window.rcWindow = RECT{0, 0, 150, 100};
    view.editProgram().SetWindow(window, 0, 0);
    view.SelectTreeItem(0, -1);
    view.SelectTreeItem(0, 0);
    // An output window of 200x150 holds the whole window at the start.
    m_main->output().resize(200, 150);
    QCoreApplication::processEvents();

    // Each keystroke passes through 2 and 25 before the number is whole.
    type(CSoftwareSetDlg::IDC_WIDTH, QStringLiteral("250"));
    type(CSoftwareSetDlg::IDC_HEIGHT, QStringLiteral("120"));
    EXPECT_EQ(m_main->output().width(), 250);
    EXPECT_EQ(m_main->output().height(), 120);
    view.program().GetWindow(window, 0, 0);
    // Typing 250 by 120 passes through the smaller widths 2 and 25, yet the window keeps its
    // 150x100 rectangle.
    EXPECT_EQ(window.rcWindow, (RECT{0, 0, 150, 100}));

    // Narrower and lower than the window: the tracker shows the part inside, and the window
    // keeps its rectangle, also as the output window moves.
    type(CSoftwareSetDlg::IDC_WIDTH, QStringLiteral("60"));
    type(CSoftwareSetDlg::IDC_HEIGHT, QStringLiteral("40"));
    ASSERT_EQ(m_main->output().size(), QSize(60, 40));
    // At 60x40 the tracker shows only the part inside, while the window's own rectangle stays
    // 150x100.
    EXPECT_EQ(m_main->output().trackerRect(), (RECT{0, 0, 60, 40}));
    type(CSoftwareSetDlg::IDC_POS_X, QStringLiteral("30"));
    view.program().GetWindow(window, 0, 0);
    EXPECT_EQ(window.rcWindow, (RECT{0, 0, 150, 100}));
    // Large again, the whole window shows, and it is saved whole.
    type(CSoftwareSetDlg::IDC_WIDTH, QStringLiteral("300"));
    type(CSoftwareSetDlg::IDC_HEIGHT, QStringLiteral("200"));
    // Large enough again, the tracker shows the full 150x100 rectangle.
    EXPECT_EQ(m_main->output().trackerRect(), (RECT{0, 0, 150, 100}));
    const QString saved = m_dir->path() + QStringLiteral("/saved.pro");
    m_prompter->answerSaveFile(saved);
    run(FrameMenu::ID_PROGREM_SAVE);
    int mark = 0;
    // The saved file is read back; the window must have been stored whole.
    const ProgramFile::Load load = ProgramFile::Open(saved, TimerSection::Saved, mark);
    ASSERT_EQ(load.status, ProgramFile::Status::Loaded);
    load.data.program.GetWindow(window, 0, 0);
    EXPECT_EQ(window.rcWindow, (RECT{0, 0, 150, 100}));

    // Leaving an edit that was not typed in moves nothing.
    m_main->output().move(40, 50);
    QCoreApplication::processEvents();
    // editingFinished without typing must not apply the edit's old text over the moved window.
    emit edit(CSoftwareSetDlg::IDC_POS_X)->editingFinished();
    EXPECT_EQ(m_main->output().pos(), QPoint(40, 50));
}

TEST_F(FrameCommandsTest, PlayThenStopKeepsEveryWindowsRectangle)
{
    create();
    CTaviscoView& view = m_main->view();
    view.AddPage(0);
    view.AddWindow(KindDateTime);
    view.AddWindow(KindFile);
    // Two windows with different rectangles, set through the editing program.
    const RECT rects[] = {RECT{150, 0, 300, 100}, RECT{0, 20, 120, 140}};
    for (int w = 0; w < 2; ++w) {
        PLAYWINDOWINFO window;
        view.program().GetWindow(window, 0, w);
        window.rcWindow = rects[w];
        view.editProgram().SetWindow(window, 0, w);
    }
    for (int selected = 0; selected < 2; ++selected) {
        view.SelectTreeItem(0, -1);
        // Each window is selected in turn before play, so both selections are tested.
        view.SelectTreeItem(0, selected);
        view.OnPlay();
        // The window manager moves the output window as play raises it.
        m_main->output().move(m_main->output().pos() + QPoint(3, 4));
        QCoreApplication::processEvents();
        view.OnStop();
        QCoreApplication::processEvents();
        view.SelectTreeItem(0, -1);
        view.SelectTreeItem(0, selected);
        for (int w = 0; w < 2; ++w) {
            PLAYWINDOWINFO window;
            view.program().GetWindow(window, 0, w);
            // After stop neither window's stored rectangle may have picked up that move.
            EXPECT_EQ(window.rcWindow, rects[w]) << "selected " << selected << ", window " << w;
        }
        // The tracker shows the selected window's rectangle.
        EXPECT_EQ(m_main->output().trackerRect(), rects[selected]);
    }
}

TEST_F(SoftwareSettingsTest, RefusedWhilePlaying)
{
    create();
    m_main->view().AddPage(0);
    // Play on a page disables the settings command.
    m_main->view().OnPlay();
    EXPECT_FALSE(m_main->action(FrameMenu::ID_MENU_SOFTWARE_SET)->isEnabled());
    run(FrameMenu::ID_MENU_SOFTWARE_SET);
    // Running it anyway does not show the dialog.
    EXPECT_FALSE(m_main->softwareSettings()->isVisible());
    m_main->view().OnStop();
    EXPECT_TRUE(m_main->action(FrameMenu::ID_MENU_SOFTWARE_SET)->isEnabled());
}

TEST_F(SoftwareSettingsTest, OpenAgainOnceTheTimedListIsEmpty)
{
    create();
    ViewSchedule& schedule = m_main->schedule();
    auto& entries = m_app->document()->m_ledTimer;
    const auto settingsOpen = [this] {
        // The enabled state is read before running, and must match whether the dialog then showed.
        const bool enabled = m_main->action(FrameMenu::ID_MENU_SOFTWARE_SET)->isEnabled();
        run(FrameMenu::ID_MENU_SOFTWARE_SET);
        const bool shown = m_main->softwareSettings()->isVisible();
        // The dialog is closed without saving so the next check starts from a closed dialog.
        m_main->softwareSettings()->reject();
        EXPECT_EQ(enabled, shown) << "the command's state says what it does";
        return shown;
    };
    const auto armWithAnEntry = [&] {
        // Replaces the timed-list dialog with one that adds an entry, so OnTimerList arms timed
        // play without a real dialog.
        schedule.setListDialogRunner([&] {
            // Every day at 13:00 (the clock shows 11:59): a window ahead.
            auto weekly = std::make_unique<LedTimer>();
            weekly->nMode = 2;
            std::fill(std::begin(weekly->bWeekday), std::end(weekly->bWeekday), 1);
            weekly->strTimeFrom = QStringLiteral("13:00:00");
            weekly->strTimeTo = QStringLiteral("00:10:00");
            entries.push_back(std::move(weekly));
            return true;
        });
        // Runs the list command, which arms timed play from the entries.
        schedule.OnTimerList();
        ASSERT_TRUE(m_main->view().isTimedPlay());
    };

    armWithAnEntry();
    // While timed play is armed the settings command does nothing.
    EXPECT_FALSE(settingsOpen()) << "timed play runs";
    // The list emptied in its dialog.
    schedule.setListDialogRunner([&] {
        entries.clear();
        return true;
    });
    // With the list emptied, timed play ends and the settings open again.
    schedule.OnTimerList();
    EXPECT_TRUE(settingsOpen());

    // File > New drops the program's entries with it.
    armWithAnEntry();
    m_main->view().AddPage(0);
    EXPECT_FALSE(settingsOpen());
    m_prompter->answerMessage(MessageAnswer::No); // not saved
    // New answered No (not saved) clears the program's timed entries as well.
    run(FrameMenu::ID_PROGREM_NEW);
    ASSERT_TRUE(entries.empty());
    EXPECT_TRUE(settingsOpen());
}

// ---- double screen ----

TEST_F(FrameCommandsTest, DoubleScreenDialogShowsTheDefaults)
{
    create();
    CSetDoubleScreenDlg dialog;
    // A new dialog starts in mode 0 with the first four orders R1, G1, B1, R2.
    EXPECT_EQ(dialog.mode(), 0);
    const char* expected[] = {"R1", "G1", "B1", "R2"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.orderList(i)->currentText(), QLatin1String(expected[i]));
    dialog.orderList(3)->setCurrentIndex(7);
    // order() gives the list's selected index: index 7 gives 7.
    EXPECT_EQ(dialog.order(3), 7);
}

TEST_F(FrameCommandsTest, DoubleScreenAddsAndRemovesTheSecondPage)
{
    create();
    CTaviscoView& view = m_main->view();
    view.AddPage(0);
    const int orders[4] = {4, 5, 6, 7};
    // Mode 1 on a program of one page adds the second page, stores the mode and writes area.cfg.
    m_main->ApplyDoubleScreen(1, orders);
    EXPECT_EQ(view.program().GetPageCount(), 2);
    DWORD mode = 0;
    ASSERT_TRUE(CRWRegistry::GetDoubleScreenMode(mode));
    EXPECT_EQ(mode, 1u);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("area.cfg")));
    // The channel copy waits for a timer; firing it directly calls CopyChlList with the mode.
    ASSERT_TRUE(m_main->controller().isTimerSet(FrameController::TimerCopyChannels));
    m_main->controller().OnTimer(FrameController::TimerCopyChannels);
    EXPECT_EQ(lastCall(), QStringLiteral("CopyChlList 1"));
    int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    ASSERT_TRUE(CRWRegistry::GetColorSeq(c1, c2, c3, c4));
    // The fourth colour order is stored as given.
    EXPECT_EQ(c4, 7);

    // Double screen again with two pages changes only the colour order.
    const int other[4] = {0, 1, 2, 3};
    // With two pages already present only the colour order changes.
    m_main->ApplyDoubleScreen(1, other);
    EXPECT_EQ(view.program().GetPageCount(), 2);
    CRWRegistry::GetColorSeq(c1, c2, c3, c4);
    EXPECT_EQ(c4, 3);

    // Mode 0 removes the second page and calls CopyChlList 0 without waiting for the timer.
    m_main->ApplyDoubleScreen(0, other);
    EXPECT_EQ(view.program().GetPageCount(), 1);
    EXPECT_EQ(lastCall(), QStringLiteral("CopyChlList 0"));
    CRWRegistry::GetDoubleScreenMode(mode);
    EXPECT_EQ(mode, 0u);
}

TEST_F(FrameCommandsTest, DoubleScreenCommandAppliesTheDialogsChoiceOnOk)
{
    create();
    m_main->view().AddPage(0);
    const auto answer = [](bool ok) {
        // The dialog is modal, so a zero-delay timer fires inside its loop, sets mode 1 and
        // accepts or rejects it.
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<CSetDoubleScreenDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setMode(1);
            ok ? dialog->accept() : dialog->reject();
        });
    };
    answer(false);
    run(FrameMenu::IDM_DOUBLE_SCREEN);
    // Reject leaves the single page.
    EXPECT_EQ(m_main->view().program().GetPageCount(), 1);
    answer(true);
    run(FrameMenu::IDM_DOUBLE_SCREEN);
    // Accept applies mode 1 and adds the second page.
    EXPECT_EQ(m_main->view().program().GetPageCount(), 2);
}

TEST_F(FrameCommandsTest, DoubleScreenRestartsSendingItStopped)
{
    create();
    m_main->view().AddPage(0);
    m_main->controller().sending().StartNetSend();
    // The status tick records that sending runs, so double screen knows to restart it.
    m_main->controller().OnTimer(FrameController::TimerStatus);
    ASSERT_TRUE(m_main->controller().isNetSending());
    const int orders[4] = {0, 1, 2, 4};
    m_main->ApplyDoubleScreen(1, orders);
    const QStringList calls = trace();
    EXPECT_TRUE(calls.contains(QStringLiteral("StopNetSend -")));
    // Sending is stopped during the change and started again as the last library call.
    EXPECT_EQ(calls.last(), QStringLiteral("StartNetSend -"));
}

// ---- recording ----

class RecordingTest : public FrameCommandsTest
{
protected:
    void open()
    {
        create();
        m_main->view().AddPage(0);
        m_main->view().AddWindow(8); // a clock, so that play has a worker
        run(FrameMenu::IDM_RECORD);
        // The dialog is made by the record command and must be showing.
        m_dlg = m_main->recording();
        ASSERT_TRUE(m_dlg && m_dlg->isVisible());
    }
    CSetRecordDlg* m_dlg = nullptr;
};

TEST_F(RecordingTest, ManualRecordingDoesNotPlay)
{
    open();
    // The default folder is RGBFiles in the program folder.
    EXPECT_EQ(m_dlg->folder(), folder() + QStringLiteral("RGBFiles"));
    m_dlg->setStartMode(CSetRecordDlg::ManualRecording);
    // Index 0 stores 5 frames per second.
    m_dlg->setFrameRateIndex(0);
    m_dlg->OnStart();
    EXPECT_EQ(lastCall(), QStringLiteral("StartRecord -"));
    // Manual recording calls StartRecord at once but neither plays nor sets the controller's
    // recording state.
    EXPECT_FALSE(m_main->view().isPlaying());
    EXPECT_FALSE(m_main->controller().isRecording());
    DWORD rate = 0;
    ASSERT_TRUE(CRWRegistry::GetRecordFrameRate(rate));
    EXPECT_EQ(rate, 5u);
    // Start is disabled while recording and enabled again after Stop.
    EXPECT_FALSE(m_dlg->control(CSetRecordDlg::IDC_START)->isEnabled());
    m_dlg->OnStop();
    EXPECT_EQ(lastCall(), QStringLiteral("StopRecord -"));
    EXPECT_TRUE(m_dlg->control(CSetRecordDlg::IDC_START)->isEnabled());
}

TEST_F(RecordingTest, DelayedRecordingStartsAfterPlayAndCountsFrames)
{
    open();
    m_dlg->setStartMode(CSetRecordDlg::PlayThenRecordAfter2s);
    // Index 5 stores 30 frames per second.
    m_dlg->setFrameRateIndex(5);
    m_dlg->OnStart();
    // Play starts and the controller records, but StartRecord waits for the delay timer.
    EXPECT_TRUE(m_main->view().isPlaying());
    EXPECT_TRUE(m_main->controller().isRecording());
    EXPECT_TRUE(m_dlg->isTimerActive(CSetRecordDlg::TimerDelayedStart));
    EXPECT_FALSE(trace().contains(QStringLiteral("StartRecord -")));
    DWORD rate = 0;
    CRWRegistry::GetRecordFrameRate(rate);
    EXPECT_EQ(rate, 30u);
    // Firing the delay timer by hand calls StartRecord.
    m_dlg->OnTimer(CSetRecordDlg::TimerDelayedStart);
    EXPECT_EQ(lastCall(), QStringLiteral("StartRecord -"));
    m_dlg->OnTimer(CSetRecordDlg::TimerFrameCount);
    // The frame-count tick writes a count into the label.
    EXPECT_FALSE(static_cast<QLabel*>(m_dlg->control(CSetRecordDlg::IDC_FRAME_COUNT))->text().isEmpty());

    // The end of a play cycle ends the recording and the play it started.
    m_main->output().onPlayCycleDone();
    EXPECT_TRUE(trace().contains(QStringLiteral("StopRecord -")));
    EXPECT_FALSE(m_main->view().isPlaying());
    EXPECT_FALSE(m_main->controller().isRecording());
    EXPECT_FALSE(m_dlg->isTimerActive(CSetRecordDlg::TimerFrameCount));
}

TEST_F(RecordingTest, StopBeforeTheDelayedStartRecordsNothingLater)
{
    open();
    m_dlg->setStartMode(CSetRecordDlg::PlayThenRecordAfter1s);
    m_dlg->OnStart();
    // Stop within the delay cancels the delay timer, so StartRecord is never called.
    m_dlg->OnStop();
    EXPECT_FALSE(m_dlg->isTimerActive(CSetRecordDlg::TimerDelayedStart));
    EXPECT_FALSE(trace().contains(QStringLiteral("StartRecord -")));
}

TEST_F(RecordingTest, BrowseTakesTheChosenFolderOrTheDefault)
{
    open();
    // A cancelled folder choice keeps the default folder.
    m_prompter->answerFolder(std::nullopt);
    m_dlg->OnBrowse();
    EXPECT_EQ(m_dlg->folder(), folder() + QStringLiteral("RGBFiles"));
    m_prompter->answerFolder(m_dir->path());
    m_dlg->OnBrowse();
    EXPECT_EQ(m_dlg->folder(), m_dir->path());
    // A choice without a file-system path falls back to the program's own folder, made when missing.
    m_prompter->answerFolder(QString());
    m_dlg->OnBrowse();
    EXPECT_EQ(m_dlg->folder(), folder() + QStringLiteral("RGBFiles"));
    EXPECT_TRUE(QDir(folder() + QStringLiteral("RGBFiles")).exists());
}

TEST_F(RecordingTest, EmptyFolderIsRefused)
{
    open();
    // An empty folder makes Start show a fixed message, with no play and Start still enabled.
    m_dlg->setFolder(QString());
    m_prompter->answerMessage(MessageAnswer::Ok);
    m_dlg->OnStart();
    EXPECT_EQ(m_prompter->shown().back().text, QStringLiteral("请设置保存路径!"));
    EXPECT_FALSE(m_main->view().isPlaying());
    EXPECT_TRUE(m_dlg->control(CSetRecordDlg::IDC_START)->isEnabled());
}

} // namespace
