#include "FrameCommands.h"
#include "FrameMenu.h"
#include "FramePlacement.h"
#include "FrameTestSupport.h"
#include "OptionStore.h"
#include "ProgramFile.h"
#include "ProgramFileCommands.h"
#include "ProgramRestart.h"
#include "RWRegistry.h"
#include "ReadOnlyFolder.h"
#include "RichTextPageFiles.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <vector>

namespace {

class Frame : public FrameFixture
{
};

TEST_F(Frame, CreationBindsTheLibrarySetsNetworkModeAndStartsItsTimers)
{
    // The welcome box's timer comes while the box is open and closes it.
    m_window.whileWelcomeOpen = [this] {
        EXPECT_TRUE(m_frame->isTimerSet(FrameController::TimerWelcome));
        m_frame->OnTimer(FrameController::TimerWelcome);
    };
    start();
    const QStringList calls = trace();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first(), QStringLiteral("SetSendMode 1"));
    EXPECT_EQ(m_frame->sendMode(), 1);
    EXPECT_EQ(m_window.panes[0], QStringLiteral("Ready"));
    EXPECT_EQ(m_window.panes[1], QStringLiteral("Network card mode"));
    EXPECT_EQ(m_window.panes[2], QStringLiteral("USB card not connected"));
    EXPECT_EQ(m_window.events.value(0), QStringLiteral("welcome Welcome to Corvane. / Corvane"));
    EXPECT_EQ(m_window.events.value(1), QStringLiteral("close window Corvane"));
    for (int id : {1, 3, 4, 6})
        EXPECT_TRUE(m_frame->isTimerSet(id)) << id;
    EXPECT_FALSE(m_frame->isTimerSet(FrameController::TimerCompact));
    EXPECT_FALSE(m_frame->isTimerSet(FrameController::TimerWelcome));
}

// Closed by the operator before its time, the welcome box leaves no timer behind that would
// close the next box of its title (the close's own question among them).
TEST_F(Frame, AWelcomeBoxClosedByTheOperatorLeavesNoTimerToCloseTheNextBox)
{
    start();
    EXPECT_EQ(m_window.events.value(0), QStringLiteral("welcome Welcome to Corvane. / Corvane"));
    EXPECT_FALSE(m_frame->isTimerSet(FrameController::TimerWelcome));
    EXPECT_FALSE(m_window.events.contains(QStringLiteral("close window Corvane")));
}

TEST_F(Frame, StatusTimerFollowsTheLibrarysModeAndSending)
{
    start();
    m_frame->OnTimer(FrameController::TimerStatus);
    EXPECT_EQ(m_window.panes[2], QStringLiteral("USB card not connected")) << "nothing changed yet";

    m_frame->sending().StartNetSend();
    m_frame->OnTimer(FrameController::TimerStatus);
    EXPECT_TRUE(m_frame->isNetSending());
    const QString rate = QString::number(m_frame->sending().GetNetSendFrameRate());
    EXPECT_EQ(m_window.panes[2], QStringLiteral("Sending: ") + rate + QStringLiteral(" frames per second"));

    m_frame->sending().SetSendMode(0);
    m_frame->OnTimer(FrameController::TimerStatus);
    EXPECT_EQ(m_window.panes[1], QStringLiteral("Video card mode"));
    EXPECT_EQ(m_window.panes[2], QStringLiteral("USB card not connected"));

    m_frame->sending().StopNetSend();
    m_frame->sending().SetSendMode(1);
    m_frame->OnTimer(FrameController::TimerStatus);
    EXPECT_EQ(m_window.panes[1], QStringLiteral("Network card mode"));
    EXPECT_EQ(m_window.panes[2], QStringLiteral("Not sending"));
}

TEST_F(Frame, AutoStartSendsOnceAndCompactModeFollowsTheStoredOption)
{
    CRWRegistry::SetAutoStartNetModeSend(1);
    CRWRegistry::SetShowCtrl(1);
    start();
    ASSERT_TRUE(m_frame->isTimerSet(FrameController::TimerCompact));
    m_frame->OnTimer(FrameController::TimerAutoStart);
    m_frame->OnTimer(FrameController::TimerCompact);
    EXPECT_EQ(trace().filter(QStringLiteral("StartNetSend")).size(), 1);
    EXPECT_FALSE(m_frame->isTimerSet(FrameController::TimerAutoStart));
    EXPECT_TRUE(m_frame->isCompact());
    EXPECT_EQ(m_window.events.last(), QStringLiteral("compact"));
}

TEST_F(Frame, CreationReadsTheNoSingleMode)
{
    start();
    EXPECT_EQ(m_frame->noSingleMode(), 0u) << "missing";
    stop();
    CRWRegistry::SetNoSingelMode(3);
    start();
    EXPECT_EQ(m_frame->noSingleMode(), 3u);
}

TEST_F(Frame, InteractiveHotKeySetsTheFrameBeforeTurningTheModeOn)
{
    CRWRegistry::SetInteractiveFrame(7);
    start();
    m_frame->OnHotKey(FrameController::HotKeyInteractive);
    m_frame->OnHotKey(FrameController::HotKeyInteractive);
    const QStringList calls = trace().filter(QStringLiteral("Interactive"));
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("SetInteractiveFrame 7"), QStringLiteral("SetInteractiveMode 1"),
                           QStringLiteral("SetInteractiveMode 0")}));
    BOOL stored = 1;
    ASSERT_TRUE(CRWRegistry::GetInteractiveMode(stored));
    EXPECT_EQ(stored, 0);
}

TEST_F(Frame, CloseStoresMendedRectanglesAndSavesTheAutomaticProgramBeforeSaveData)
{
    start();
    m_output.stored = RECT{40, 50, 40 + 1600, 50 + 200};
    m_window.frame = RECT{-20, 30, 575, 498};
    ASSERT_TRUE(m_frame->OnClose());

    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(CRWRegistry::GetWndRect(x, y, w, h));
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{40, 50, 300, 200}));
    ASSERT_TRUE(CRWRegistry::GetMainRect(x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 30);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("auto.pro")));
    const QStringList calls = trace();
    EXPECT_EQ(calls.last(), QStringLiteral("SaveData 1"));
    EXPECT_GT(calls.lastIndexOf(QStringLiteral("SaveData 1")),
              calls.lastIndexOf(QStringLiteral("CloseUsbPort -")));
}

TEST_F(Frame, CloseAsksAboutSendingUnlessTheProgramClosesItself)
{
    start();
    m_frame->sending().StartNetSend();
    m_frame->OnTimer(FrameController::TimerStatus);
    ASSERT_TRUE(m_frame->isNetSending());
    m_prompter->answerMessage(MessageAnswer::No);
    EXPECT_FALSE(m_frame->OnClose());
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("auto.pro")));

    m_app->m_bSelfClose = 1;
    EXPECT_TRUE(m_frame->OnClose()); // no question scripted: none may come
    EXPECT_EQ(m_prompter->shown().size(), 1u);
}

TEST_F(Frame, ACloseOnASignalAsksNothingAndKeepsTheProgramInAutoPro)
{
    start();
    m_frame->sending().StartNetSend();
    m_frame->OnTimer(FrameController::TimerStatus);
    ASSERT_TRUE(m_frame->isNetSending());
    m_frame->setProgramSaved(false);
    // No answer is scripted: any question or box fails the test.
    EXPECT_TRUE(m_frame->OnClose(FrameController::CloseCause::Signal));
    EXPECT_TRUE(m_prompter->shown().empty());
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("auto.pro")));
}

RECT firstPage(const CProgramData& program)
{
    PAGEINFO page;
    program.GetPage(page, 0);
    return page.rcPage;
}

// A changed program that auto.pro cannot take (a folder in its place) is written at the close,
// as Save writes it, to an unsaved program file beside it: the operator is told where (the log
// only on a signal), and a run started again opens that file.
TEST_F(Frame, AChangedProgramThatAutoProCannotTakeIsKeptBesideIt)
{
    const struct
    {
        const char* name;
        FrameController::CloseCause cause;
        bool startsAgain;
        bool box;
    } cases[] = {
        {"the operator's close", FrameController::CloseCause::Operator, false, true},
        {"a close by a signal", FrameController::CloseCause::Signal, false, false},
        {"the language restart", FrameController::CloseCause::Operator, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("auto.pro")));
        m_view.AddPage(0);
        const std::size_t shown = m_prompter->shown().size();
        if (c.startsAgain)
            m_frame->CloseAndStartAgain();
        else if (c.cause == FrameController::CloseCause::Operator)
            m_prompter->answerMessage(MessageAnswer::No); // the save question
        if (c.box)
            m_prompter->answerMessage(MessageAnswer::Ok);
        EXPECT_TRUE(m_frame->OnClose(c.cause));
        const QString kept = folder() + QStringLiteral("unsaved-20260302-115900.pro");
        int form = 0;
        const ProgramFile::Load load = ProgramFile::Open(kept, TimerSection::Saved, form);
        ASSERT_EQ(load.status, ProgramFile::Status::Loaded) << load.error.toStdString();
        EXPECT_EQ(firstPage(load.data.program), (RECT{0, 0, 128, 64}));
        const auto boxes = m_prompter->shown();
        ASSERT_EQ(boxes.size() - shown, c.box ? (c.startsAgain ? 1u : 2u) : 0u);
        if (c.box) {
            EXPECT_TRUE(boxes.back().text.contains(kept)) << boxes.back().text.toStdString();
        }
        if (c.startsAgain) {
            EXPECT_FALSE(m_app->m_resume.fromAutoProgram);
            EXPECT_EQ(m_app->m_resume.programPath, kept);
        }
        stop();
        QDir(folder()).rmdir(QStringLiteral("auto.pro"));
        QFile::remove(kept);
    }
}

// A close that can keep a changed program nowhere (the program folder takes no file) is refused
// where the operator can still save it elsewhere, with the reason; a signal's close goes on.
TEST_F(Frame, ACloseThatCanKeepTheProgramNowhereIsRefusedUnlessASignalAskedForIt)
{
    start();
    m_view.AddPage(0);
    ReadOnlyFolder locked(folder());
    if (!locked.active())
        GTEST_SKIP() << locked.reason().toStdString();
    m_prompter->answerMessage(MessageAnswer::No); // the save question
    m_prompter->answerMessage(MessageAnswer::Ok);
    m_frame->CloseAndStartAgain();
    m_app->m_bSelfClose = 0; // Exit, after the restart was asked for
    EXPECT_FALSE(m_frame->OnClose());
    const QString said = m_prompter->shown().back().text;
    EXPECT_TRUE(said.contains(QStringLiteral("auto.pro")) && said.contains(QStringLiteral("unsaved-")))
        << said.toStdString();
    EXPECT_EQ(m_app->m_afterExit, CTaviscoApp::AfterExit::End) << "the restart is dropped with the close";
    EXPECT_EQ(trace().filter(QStringLiteral("SaveData")).size(), 0);

    const std::size_t shown = m_prompter->shown().size();
    EXPECT_TRUE(m_frame->OnClose(FrameController::CloseCause::Signal));
    EXPECT_EQ(m_prompter->shown().size(), shown);
}

// The output window dragged part beyond what a program file holds keeps no save from being
// written: the file keeps it at the nearest place within the bound, the same size.
TEST_F(Frame, AnOutputWindowBeyondAProgramFileIsKeptWithinIt)
{
    start();
    m_view.AddPage(0);
    m_frame->OnOutputMoved(RECT{200, -20, 16452, 130});
    m_prompter->answerMessage(MessageAnswer::No); // the save question
    ASSERT_TRUE(m_frame->OnClose());
    int form = 0;
    const ProgramFile::Load load =
        ProgramFile::Open(folder() + QStringLiteral("auto.pro"), TimerSection::Automatic, form);
    ASSERT_EQ(load.status, ProgramFile::Status::Loaded) << load.error.toStdString();
    EXPECT_EQ(load.data.rcScreen, (RECT{132, -20, 16384, 130}));
    EXPECT_EQ(firstPage(load.data.program), (RECT{0, 0, 128, 64}));
}

// A text window whose pages are named by `keys` (an empty key: a page without one), and a table
// window beside it whose tables are named by `tableKeys`.
ProgramFileData textProgram(const QStringList& keys, const QStringList& tableKeys = {})
{
    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 128, 64};
    data.program.AddPage(0, RECT{0, 0, 128, 64}, 0);
    const struct
    {
        int kind;
        const QStringList& keys;
    } windows[] = {{KindText, keys}, {KindGrid, tableKeys}};
    for (int window = 0; window < 2; ++window) {
        data.program.AddWindow(0, windows[window].kind, RECT{0, 0, 64, 32});
        const QStringList& itemKeys = windows[window].keys;
        for (int i = 0; i < itemKeys.size(); ++i) {
            data.program.AddItem(0, window, KindText, QString());
            PlayItemRef item;
            data.program.GetItem(item, 0, window, i);
            item->edit([&](PLAYITEMINFO& entry) { entry.strReserved = itemKeys[i]; });
        }
    }
    return data;
}

// At the close only the ".rtf" and table files that surely belong to no program go: a page or
// table file any program saved anywhere may name stays, whether the open program still has it
// or not.
TEST_F(Frame, DestroyRemovesOnlyThePageAndTableFilesNoProgramCanName)
{
    const QString open = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString automatic = QStringLiteral("fedcba9876543210fedcba9876543210");
    const QString scheduled = QStringLiteral("00112233445566778899aabbccddeeff");
    const QString older = QStringLiteral("ffffffffffffffffffffffffffffffff");
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(folder() + QStringLiteral("auto.pro"), textProgram({automatic}),
                                  TimerSection::Automatic, form));
    const QString timed = m_dir->path() + QStringLiteral("/timed.pro");
    ASSERT_TRUE(ProgramFile::Save(timed, textProgram({scheduled}), TimerSection::Saved, form));
    start();
    // Pages and tables made in this run: saved with a program the operator then left, saved
    // with auto.pro, named by the open program only, and never saved.
    const QString saved = RichTextPageFiles::newKey();
    const QString savedTable = RichTextPageFiles::newKey();
    const QString automaticTable = RichTextPageFiles::newKey();
    const QString openTable = RichTextPageFiles::newKey();
    const QString dropped = RichTextPageFiles::newKey();
    const QString droppedTable = RichTextPageFiles::newKey();
    m_view.loadProgram(textProgram({saved}, {savedTable}).program, 0, 0, false);
    m_prompter->answerSaveFile(m_dir->path() + QStringLiteral("/made.pro"));
    ASSERT_TRUE(m_frame->files().OnProgremSave());
    m_view.loadProgram(textProgram({}, {automaticTable}).program, 0, 0, false);
    ASSERT_TRUE(m_frame->files().SaveAutoProgram());
    m_view.loadProgram(textProgram({dropped}, {droppedTable}).program, 0, 0, false);
    // The open program: a page with its key file and one (the second) read from its position.
    m_view.loadProgram(textProgram({open, QString()}, {openTable}).program, 0, 0, false);
    auto entry = std::make_unique<LedTimer>();
    entry->strFile = timed;
    m_app->document()->m_ledTimer.push_back(std::move(entry));

    const auto pageFile = [](const QString& key) {
        return QStringLiteral("_page-") + key + QStringLiteral(".rtf");
    };
    const auto tableFile = [](const QString& key) {
        return QStringLiteral("_table-") + key + QStringLiteral(".json");
    };
    const struct
    {
        QString name;
        bool kept;
    } cases[] = {
        {pageFile(open), true},               // the open program's page
        {QStringLiteral("_1.rtf"), true},     // its page without a key
        {pageFile(automatic), true},          // auto.pro's page
        {pageFile(scheduled), true},          // a timed program's page
        {pageFile(saved), true},              // made in this run and saved
        {pageFile(older), true},              // a program elsewhere may name it
        {QStringLiteral("_7.rtf"), true},     // so may an older program
        {pageFile(dropped), false},           // made in this run, never saved
        {QStringLiteral("Notes.RTF"), false}, // no page has such a name
        {QStringLiteral("keep.txt"), true},
        {tableFile(savedTable), true},     // made in this run and saved
        {tableFile(automaticTable), true}, // made in this run, in auto.pro
        {tableFile(openTable), true},      // the open program's table
        {tableFile(older), true},          // a program elsewhere may name it
        {tableFile(droppedTable), false},  // made in this run, never saved
        {QStringLiteral("_table-x.json"), true},
        {QStringLiteral("other.json"), true},
    };
    for (const auto& c : cases)
        writeFile(folder() + c.name, "{\\rtf1}");
    m_frame->OnDestroy();
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(folder() + c.name), c.kept) << c.name.toStdString();
}

// A saved program's pages outlive File > New and the close that follows it.
TEST_F(Frame, ThePagesOfASavedProgramOutliveNewAndTheClose)
{
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString program = m_dir->path() + QStringLiteral("/show.pro");
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, textProgram({key}), TimerSection::Saved, form));
    const QString page = folder() + QStringLiteral("_page-") + key + QStringLiteral(".rtf");
    writeFile(page, "{\\rtf1 saved}");
    start();
    ASSERT_TRUE(m_frame->files().OpenProgramFile(program));
    m_frame->files().OnProgremNew();
    ASSERT_EQ(m_view.program().GetPageCount(), 0);
    ASSERT_TRUE(m_frame->OnClose());
    m_frame->OnDestroy();
    EXPECT_EQ(readFile(page), QByteArray("{\\rtf1 saved}"));
}

TEST_F(Frame, DestroyRemovesNoPageWhenAutoProCannotBeRead)
{
    writeFile(folder() + QStringLiteral("auto.pro"), QByteArray("\x05\x00\x00\x00"
                                                                "damaged",
                                                                11));
    start();
    writeFile(folder() + QStringLiteral("_page-0123456789abcdef0123456789abcdef.rtf"), "{\\rtf1}");
    m_frame->OnDestroy();
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("_page-0123456789abcdef0123456789abcdef.rtf")));
}

// The page rectangle of page 0 that a program file holds.
RECT firstPageIn(const QString& path, TimerSection section)
{
    int form = 0;
    const ProgramFile::Load load = ProgramFile::Open(path, section, form);
    if (load.status != ProgramFile::Status::Loaded || load.data.program.GetPageCount() == 0)
        return RECT{};
    PAGEINFO page;
    load.data.program.GetPage(page, 0);
    return page.rcPage;
}

// A close to start again (language, daily restart) outside daily mode keeps the program the
// operator was working on in auto.pro and names it for the next run: the file it came from (here
// the one timed play opened, not the one the run was started with) and whether it holds changes
// that file does not.
TEST_F(Frame, ARestartCloseKeepsTheProgramBeingWorkedOnForTheNextRun)
{
    const QString started = m_dir->path() + QStringLiteral("/show3.pro");
    const QString scheduled = m_dir->path() + QStringLiteral("/show2.pro");
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(started, textProgram({}), TimerSection::Saved, form));
    ASSERT_TRUE(ProgramFile::Save(scheduled, textProgram({QString()}), TimerSection::Saved, form));
    const struct
    {
        const char* name;
        bool edited;
    } cases[] = {
        {"edited", true},
        {"as timed play opened it", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder() + QStringLiteral("auto.pro"));
        start();
        ASSERT_TRUE(m_frame->files().OpenProgramFile(started));
        ASSERT_TRUE(m_frame->files().LoadProgramFile(scheduled));
        if (c.edited)
            m_view.ResizePage(0, 100, 50);
        m_app->bDaliyMode = 0;
        m_frame->CloseAndStartAgain();
        ASSERT_TRUE(m_frame->OnClose()); // no question is scripted: none may come
        EXPECT_TRUE(m_app->m_resume.fromAutoProgram);
        EXPECT_EQ(m_app->m_resume.programPath, scheduled);
        EXPECT_EQ(m_app->m_resume.unsaved, c.edited);
        EXPECT_EQ(firstPageIn(folder() + QStringLiteral("auto.pro"), TimerSection::Automatic),
                  c.edited ? (RECT{0, 0, 100, 50}) : (RECT{0, 0, 128, 64}));
        stop();
    }
}

// The fixture's scripted prompts as the frame's logic sees them, but for prompt `signalAt`
// (counted from 1): a close signal comes while it is open, and it ends as a box ended without a
// choice does.
class SignalDuringPrompt final : public Prompter
{
public:
    SignalDuringPrompt(Prompter& script, int signalAt, std::function<void()> signal)
        : m_script(script), m_signalAt(signalAt), m_signal(std::move(signal))
    {
    }
    int prompts() const { return m_prompts; }

    MessageAnswer message(const QString& text, const QString& caption, MessageButtons buttons,
                          MessageIcon icon) override
    {
        return signalled() ? dismissAnswer(buttons) : m_script.message(text, caption, buttons, icon);
    }
    std::optional<QString> saveFile(const FileDialogRequest& request) override
    {
        return signalled() ? std::nullopt : m_script.saveFile(request);
    }
    std::optional<QString> openFile(const FileDialogRequest& request) override
    {
        return signalled() ? std::nullopt : m_script.openFile(request);
    }
    std::optional<QStringList> openFiles(const FileDialogRequest& request) override
    {
        return signalled() ? std::nullopt : m_script.openFiles(request);
    }
    std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) override
    {
        return signalled() ? std::nullopt : m_script.chooseFolder(caption, startFolder);
    }
    std::optional<QColor> chooseColor(const QColor& initial) override
    {
        return signalled() ? std::nullopt : m_script.chooseColor(initial);
    }
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override
    {
        return signalled() ? std::nullopt : m_script.chooseFont(initial);
    }
    std::optional<QString> askText(const QString& caption, const QString& label, const QString& initial,
                                   bool password) override
    {
        return signalled() ? std::nullopt : m_script.askText(caption, label, initial, password);
    }

private:
    bool signalled()
    {
        if (++m_prompts != m_signalAt)
            return false;
        m_signal();
        return true;
    }

    Prompter& m_script;
    int m_signalAt;
    std::function<void()> m_signal;
    int m_prompts = 0;
};

// A close signal that comes while the close asks the operator (a question, the save dialog, the
// box saying where the program went or that nothing could keep it) lets that close go on as a
// signal's: nothing more is asked, the program is kept where a signal's close keeps it (or the
// log says what was lost), and nothing starts again.
TEST_F(Frame, ACloseSignalWhileTheCloseAsksLetsThatCloseGoOnAsASignals)
{
    enum class Folder
    {
        Writable,
        AutoProTaken, // a folder named auto.pro
        ReadOnly,
    };
    const struct
    {
        const char* name;
        bool sending;
        bool restart;
        Folder folder;
        std::vector<MessageAnswer> before; // the answers to the prompts before the signal's
        const char* keptIn;                // the file that holds the changed program; "" none
    } cases[] = {
        {"the sending question", true, false, Folder::Writable, {}, "auto.pro"},
        {"the save question", false, false, Folder::Writable, {}, "auto.pro"},
        {"the save dialog", false, false, Folder::Writable, {MessageAnswer::Yes}, "auto.pro"},
        {"the box saying where the program went",
         false,
         true,
         Folder::AutoProTaken,
         {},
         "unsaved-20260302-115900.pro"},
        {"the box saying nothing could keep it", false, false, Folder::ReadOnly, {MessageAnswer::No}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int signalAt = int(c.before.size()) + 1;
        SignalDuringPrompt prompts(*m_prompter, signalAt, [this] { m_frame->OnCloseSignal(); });
        start(false);
        m_frame =
            std::make_unique<FrameController>(*m_app, *m_app->document(), m_window, m_view, m_power, prompts);
        m_frame->setOutput(&m_output);
        ASSERT_TRUE(m_frame->OnCreate());
        if (c.sending) {
            m_frame->sending().StartNetSend();
            m_frame->OnTimer(FrameController::TimerStatus);
            ASSERT_TRUE(m_frame->isNetSending());
        }
        m_view.AddPage(0);
        if (c.folder == Folder::AutoProTaken) {
            ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("auto.pro")));
        }
        std::unique_ptr<ReadOnlyFolder> locked;
        if (c.folder == Folder::ReadOnly) {
            locked = std::make_unique<ReadOnlyFolder>(folder());
            if (!locked->active())
                GTEST_SKIP() << locked->reason().toStdString();
        }
        for (const MessageAnswer answer : c.before)
            m_prompter->answerMessage(answer);
        if (c.restart)
            m_frame->CloseAndStartAgain();

        EXPECT_TRUE(m_frame->OnClose());
        EXPECT_EQ(prompts.prompts(), signalAt) << "asked on after the signal";
        EXPECT_EQ(m_app->m_afterExit, CTaviscoApp::AfterExit::End) << "a signal's close starts nothing again";
        locked.reset();
        const QString kept = folder() + QLatin1String(c.keptIn);
        if (*c.keptIn) {
            const TimerSection section =
                kept.endsWith(QLatin1String("auto.pro")) ? TimerSection::Automatic : TimerSection::Saved;
            EXPECT_EQ(firstPageIn(kept, section), (RECT{0, 0, 128, 64}));
        } else {
            EXPECT_FALSE(QFileInfo(folder() + QStringLiteral("auto.pro")).exists());
            EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("unsaved-*")}).isEmpty());
        }
        stop();
        QDir(folder()).rmdir(QStringLiteral("auto.pro"));
        QFile::remove(folder() + QStringLiteral("auto.pro"));
        QFile::remove(kept);
    }
}

// In daily mode no close writes auto.pro or has the library save its data: the program shown,
// here the one a timed entry opened, never replaces the base program. A close after which the
// program starts again hands the next run the arguments this one started with, so that it comes
// back as this one came, on the program auto.pro holds.
TEST_F(Frame, InDailyModeNoCloseWritesAutoProAndARestartStartsAsThisRunStarted)
{
    const QString automatic = folder() + QStringLiteral("auto.pro");
    const QString timed = m_dir->path() + QStringLiteral("/timed.pro");
    const QString base = m_dir->path() + QStringLiteral("/base.pro");
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(timed, textProgram({QString()}), TimerSection::Saved, form));
    ASSERT_TRUE(ProgramFile::Save(automatic, textProgram({}), TimerSection::Automatic, form));
    const QByteArray baseProgram = readFile(automatic);
    // A run that came back from a restart outside daily mode, with changes its file does not hold.
    const QStringList resumed = {QStringLiteral("--resume"), QStringLiteral("--resume-program=") + base,
                                 QStringLiteral("--resume-unsaved")};
    enum class Close
    {
        Operator,
        Signal,
        DailyRestart,
        DailyClosing,
        Language,
    };
    const struct
    {
        const char* name;
        Close close;
        QStringList commandLine;
    } cases[] = {
        {"the operator's close", Close::Operator, {}},
        {"a close on a signal", Close::Signal, {}},
        {"the daily restart", Close::DailyRestart, {}},
        {"the daily restart of a run that came back from a restart", Close::DailyRestart, resumed},
        {"the daily closing of a run started on a program file", Close::DailyClosing, {base}},
        {"the language restart", Close::Language, resumed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(true, c.commandLine);
        m_app->bDaliyMode = 1;
        ASSERT_TRUE(m_frame->files().LoadAutoProgram());
        ASSERT_TRUE(m_frame->files().LoadProgramFile(timed)); // as a timed entry's start does
        const qsizetype saves = trace().filter(QStringLiteral("SaveData")).size();
        const std::int64_t now = secondsAt(QTime(11, 59, 0));
        bool closed = false;
        switch (c.close) {
        case Close::Operator:
            closed = m_frame->OnClose();
            break;
        case Close::Signal:
            closed = m_frame->OnClose(FrameController::CloseCause::Signal);
            break;
        case Close::DailyRestart:
            m_app->bAutoRestartSoftware = 1;
            m_app->timeRestartSoftware = now;
            m_frame->OnTimer(FrameController::TimerTimeOfDay);
            closed = m_frame->OnClose();
            break;
        case Close::DailyClosing:
            m_app->bAutoOpenAndCloseSoftware = 1;
            m_app->timeCloseSoftware = now;
            m_frame->OnTimer(FrameController::TimerTimeOfDay);
            closed = m_frame->OnClose();
            break;
        case Close::Language:
            m_prompter->answerMessage(MessageAnswer::Yes); // start again now
            m_frame->commands().run(FrameMenu::IDM_LANGUAGE_CHINESE);
            closed = m_frame->OnClose();
            break;
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ(readFile(automatic), baseProgram) << "auto.pro was written";
        EXPECT_EQ(trace().filter(QStringLiteral("SaveData")).size(), saves) << "the library saved its data";
        const bool startsAgain = c.close != Close::Operator && c.close != Close::Signal;
        EXPECT_EQ(m_app->m_afterExit != CTaviscoApp::AfterExit::End, startsAgain);
        if (startsAgain) {
            std::vector<std::string> started{"corvane"};
            for (const QString& argument : c.commandLine)
                started.push_back(argument.toStdString());
            EXPECT_EQ(ProgramRestart::restartArguments(started, m_app->m_resume), started);
        }
        stop();
    }
}

// The language restart in daily mode comes back on the base program too: changes to the program
// shown are offered for saving first, and Cancel starts nothing again.
TEST_F(Frame, TheLanguageRestartInDailyModeOffersToSaveTheChangesFirst)
{
    const QString automatic = folder() + QStringLiteral("auto.pro");
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(automatic, textProgram({}), TimerSection::Automatic, form));
    const QByteArray baseProgram = readFile(automatic);
    start();
    m_app->bDaliyMode = 1;
    ASSERT_TRUE(m_frame->files().LoadAutoProgram());
    m_view.ResizePage(0, 100, 50);

    for (const MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::No}) {
        m_prompter->answerMessage(MessageAnswer::Yes); // start again now
        m_prompter->answerMessage(answer);             // save the changes?
        m_frame->commands().run(FrameMenu::IDM_LANGUAGE_CHINESE);
        EXPECT_EQ(m_prompter->shown().back().text, GetLanguageString(QStringLiteral("IS_ISSAVEPROJECT")));
        const bool again = answer == MessageAnswer::No;
        EXPECT_EQ(m_window.closePosts, again ? 1 : 0);
        EXPECT_EQ(m_app->m_afterExit == CTaviscoApp::AfterExit::StartAgain, again);
    }
    ASSERT_TRUE(m_frame->OnClose());
    EXPECT_EQ(readFile(automatic), baseProgram);
}

// Daily mode keeps auto.pro at the close; it comes with the frame hidden in the tray. A frame
// that no tray can hide stays shown and editable, and its close keeps the program.
TEST_F(Frame, WithoutATrayNothingSwitchesDailyModeOn)
{
    start();
    m_window.trayAvailable = false;
    m_app->bAutoMini = 1;
    m_frame->OnTimer(FrameController::TimerTray); // minimised at start
    m_frame->AddTrayIcon();                       // minimised by the operator
    EXPECT_EQ(m_window.events.filter(QStringLiteral("no tray")).size(), 2);
    EXPECT_EQ(m_app->bDaliyMode, 0);
    ASSERT_TRUE(m_frame->OnClose());
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("auto.pro")));
    EXPECT_EQ(trace().last(), QStringLiteral("SaveData 1"));
}

TEST_F(Frame, TrayIconCarriesTheSendStateAndADoubleClickBringsTheFrameBack)
{
    start();
    m_app->bAutoMini = 1;
    m_frame->OnTimer(FrameController::TimerTray);
    EXPECT_EQ(m_window.events.last(), QStringLiteral("tray USB card not connected"));
    EXPECT_EQ(m_app->bDaliyMode, 1);
    CRWRegistry::SetDaliyMode(0);
    m_frame->OnTrayRestore();
    EXPECT_EQ(m_app->bDaliyMode, 0);
    EXPECT_EQ(m_window.events.last(), QStringLiteral("show normal"));
}

TEST(FramePlacement, BesideTheOutputWindow)
{
    const RECT frame{0, 0, 595, 468};
    // Output reaching the right edge with its bottom near the screen's: the frame stays.
    EXPECT_FALSE(FramePlacement::besideOutput(frame, RECT{1400, 0, 1920, 1000}, 1920, 1080));
    const auto below = FramePlacement::besideOutput(frame, RECT{1400, 0, 1920, 300}, 1920, 1080);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->x, 1320);
    EXPECT_EQ(below->y, 310);
    const auto aside = FramePlacement::besideOutput(frame, RECT{0, 0, 320, 160}, 1920, 1080);
    ASSERT_TRUE(aside);
    EXPECT_EQ(aside->y, 180);
    EXPECT_FALSE(FramePlacement::besideOutput(RECT{1320, 180, 1915, 648}, RECT{0, 0, 320, 160}, 1920, 1080));
}

} // namespace

namespace {

TEST_F(Frame, ChannelTestsAndTheLampPointsExcludeEachOther)
{
    start();
    loadChannels(6, 1);
    ASSERT_EQ(m_frame->OnRelayedMessage(0x4D3, 0, 5), 0); // selects channel 5
    m_frame->SetChannelTest(FrameController::ChannelTest::SingleDot);
    m_frame->ToggleShowDots();
    EXPECT_TRUE(m_frame->testState().m_bShowDots);
    EXPECT_FALSE(m_frame->testState().m_bDotTest);

    m_frame->SetChannelTest(FrameController::ChannelTest::LampCount);
    const TESTSTATE& test = m_frame->testState();
    EXPECT_EQ(
        (std::vector<BOOL>{test.m_bShowDots, test.m_bDotTest, test.m_bAutoTest, test.m_bLightCountTest}),
        (std::vector<BOOL>{0, 0, 0, 1}));
    EXPECT_EQ(test.m_nTestChannel, 0);
    EXPECT_EQ(m_output.refreshes, 3);
}

} // namespace
