#include "ProgramFileCommands.h"
#include "FileModes.h"
#include "FrameTestSupport.h"
#include "ProgramFile.h"
#include "ProgramFileWriter.h"
#include "ReadOnlyFolder.h"
#include "RichTextPageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileCommands : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        start();
    }

    ProgramFileCommands& files() { return m_frame->files(); }

    // Gives the program two pages and the schedule one entry.
    void fillProgram()
    {
        m_view.AddPage(0);
        m_view.AddPage(0);
        auto timer = std::make_unique<LedTimer>();
        timer->strFile = QStringLiteral("/tmp/x.pro");
        m_app->document()->m_ledTimer.push_back(std::move(timer));
    }
    int pages() const { return m_view.program().GetPageCount(); }
};

TEST_F(FileCommands, NewOnAnEmptyProgramAsksNothing)
{
    files().OnProgremNew();
    files().OnWizard();
    EXPECT_TRUE(m_prompter->shown().empty());
    EXPECT_TRUE(trace().filter(QStringLiteral("Wizard1")).isEmpty());
}

TEST_F(FileCommands, NewDiscardsOnlyWhenTheProgramWasSavedOrNotWanted)
{
    fillProgram();
    // Yes, then the save dialog cancelled: the program stays.
    m_prompter->answerMessage(MessageAnswer::Yes);
    m_prompter->answerSaveFile(std::nullopt);
    files().OnProgremNew();
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(m_app->document()->m_ledTimer.size(), 1u);

    m_prompter->answerMessage(MessageAnswer::Cancel);
    files().OnProgremNew();
    EXPECT_EQ(pages(), 2);

    m_prompter->answerMessage(MessageAnswer::No);
    files().OnProgremNew();
    EXPECT_EQ(pages(), 0);
    EXPECT_TRUE(m_app->document()->m_ledTimer.empty());
    EXPECT_FALSE(m_frame->programSaved());
    EXPECT_EQ(m_output.resets, 1);
}

TEST_F(FileCommands, SaveThenOpenBringsTheProgramAndScheduleBack)
{
    fillProgram();
    const QString path = m_dir->path() + QStringLiteral("/show.pro");
    m_prompter->answerSaveFile(m_dir->path() + QStringLiteral("/show")); // the extension is added
    ASSERT_TRUE(files().OnProgremSave());
    EXPECT_TRUE(m_frame->programSaved());

    files().OnProgremNew(); // saved: nothing to ask
    ASSERT_EQ(pages(), 0);

    m_prompter->answerOpenFiles(QStringList{path});
    files().OnProgremOpen();
    EXPECT_EQ(pages(), 2);
    ASSERT_EQ(m_app->document()->m_ledTimer.size(), 1u);
    EXPECT_EQ(m_app->document()->m_ledTimer[0]->strFile, QStringLiteral("/tmp/x.pro"));
    EXPECT_TRUE(m_frame->programSaved());
}

// Save, Save As and auto.pro first have the editors still open write what they show (here one
// writes its page under a new key, as an edit of a saved page does), then write the program with
// the keys that gives; every page and table key a written program names is never written in
// place again, so the next edit of it goes to a file of its own.
TEST_F(FileCommands, ASaveWritesTheOpenEditorsFirstAndItsPagesAndTablesAreNeverWrittenInPlaceAgain)
{
    const auto keyOf = [](const CProgramData& program, int window) {
        PlayItemRef item;
        program.GetItem(item, 0, window, 0);
        return item ? item->load()->strReserved : QString();
    };
    const QString page = RichTextPageFiles::newKey();
    const QString edited = RichTextPageFiles::newKey();
    const QString table = RichTextPageFiles::newKey();
    const QString apart = RichTextPageFiles::newKey();
    ProgramFileData data;
    data.program.AddPage(0, RECT{0, 0, 128, 64}, 0);
    for (const auto& [kind, key] : {std::pair{KindText, page}, std::pair{KindGrid, table}}) {
        const int window = data.program.GetWindowCount(0);
        data.program.AddWindow(0, kind, RECT{0, 0, 64, 32});
        data.program.AddItem(0, window, KindText, QString());
        PlayItemRef item;
        data.program.GetItem(item, 0, window, 0);
        item->edit([key = key](PLAYITEMINFO& entry) { entry.strReserved = key; });
    }
    m_view.loadProgram(std::move(data.program), 0, 0, false);
    int written = 0;
    files().m_writeOpenEditors = [&] {
        ++written;
        PlayItemRef item;
        m_view.program().GetItem(item, 0, 0, 0);
        item->edit([&edited](PLAYITEMINFO& entry) { entry.strReserved = edited; });
        return QStringList();
    };
    for (const QString& key : {page, edited, table, apart})
        ASSERT_TRUE(RichTextPageFiles::mayWriteInPlace(key));

    const QString path = m_dir->path() + QStringLiteral("/copy.pro");
    m_prompter->answerSaveFile(path);
    ASSERT_TRUE(files().OnProgremSave());
    EXPECT_EQ(written, 1);
    int form = 0;
    const ProgramFile::Load load = ProgramFile::Open(path, TimerSection::Saved, form);
    ASSERT_EQ(load.status, ProgramFile::Status::Loaded);
    EXPECT_EQ(keyOf(load.data.program, 0), edited) << "the file names what the editor wrote";
    EXPECT_EQ(keyOf(load.data.program, 1), table);
    EXPECT_FALSE(RichTextPageFiles::mayWriteInPlace(edited));
    EXPECT_FALSE(RichTextPageFiles::mayWriteInPlace(table));
    EXPECT_TRUE(RichTextPageFiles::mayWriteInPlace(page)) << "no written program names it";
    EXPECT_TRUE(RichTextPageFiles::mayWriteInPlace(apart));

    // auto.pro counts as a saved program too. An editor that cannot write its file is reported
    // as the save's failures are: in a box, but only in the log in a close by a signal.
    PlayItemRef item;
    m_view.program().GetItem(item, 0, 0, 0);
    item->edit([&apart](PLAYITEMINFO& entry) { entry.strReserved = apart; });
    const QString failure = QStringLiteral("The table could not be saved to x: disk full");
    files().m_writeOpenEditors = [&failure] { return QStringList{failure}; };
    const std::size_t boxes = m_prompter->shown().size();
    files().setQuiet(true);
    ASSERT_TRUE(files().SaveAutoProgram());
    EXPECT_EQ(m_prompter->shown().size(), boxes);
    EXPECT_FALSE(RichTextPageFiles::mayWriteInPlace(apart));
    EXPECT_TRUE(RichTextPageFiles::mayWriteInPlace(page));
    files().setQuiet(false);
    m_prompter->answerMessage(MessageAnswer::Ok);
    ASSERT_TRUE(files().SaveAutoProgram());
    ASSERT_EQ(m_prompter->shown().size(), boxes + 1);
    EXPECT_EQ(m_prompter->shown().back().text, failure);
}

TEST_F(FileCommands, DialogsShowTheFilterOnceAndStartWhereProgramsWereLastOpenedOrSaved)
{
    const auto lastRequest = [this] { return m_prompter->shown().back().request; };
    fillProgram();
    m_prompter->answerSaveFile(std::nullopt);
    files().OnProgremSave();
    EXPECT_EQ(lastRequest().filter, QStringLiteral("Program file (*.pro)"));
    EXPECT_TRUE(lastRequest().fileName.isEmpty()) << "a new program has no name yet";
    EXPECT_EQ(lastRequest().directory, QDir::homePath());

    const QString shows = m_dir->path() + QStringLiteral("/shows");
    ASSERT_TRUE(QDir().mkpath(shows));
    m_prompter->answerSaveFile(shows + QStringLiteral("/lobby.pro"));
    ASSERT_TRUE(files().OnProgremSave());
    m_prompter->answerSaveFile(std::nullopt);
    files().OnProgremSave();
    EXPECT_EQ(lastRequest().fileName, QStringLiteral("lobby.pro"));
    EXPECT_EQ(lastRequest().directory, shows);

    // A new program has no name again.
    files().OnProgremNew();
    m_prompter->answerSaveFile(std::nullopt);
    files().OnProgremSave();
    EXPECT_TRUE(lastRequest().fileName.isEmpty());
    EXPECT_EQ(lastRequest().directory, shows);

    // Open starts there too, also in a later run (the folder is an option).
    m_prompter->answerOpenFiles(std::nullopt);
    files().OnProgremOpen();
    EXPECT_EQ(lastRequest().directory, shows);
    EXPECT_EQ(lastRequest().filter, QStringLiteral("Program file (*.pro)"));
    stop();
    start(false);
    FrameController frame(*m_app, *m_app->document(), m_window, m_view, m_power, *m_prompter);
    m_prompter->answerOpenFiles(std::nullopt);
    frame.files().OnProgremOpen();
    EXPECT_EQ(lastRequest().directory, shows);
}

TEST_F(FileCommands, OpenThatFailsOrIsCancelledKeepsTheOpenProgram)
{
    fillProgram();
    m_prompter->answerOpenFiles(std::nullopt);
    files().OnProgremOpen();
    EXPECT_EQ(pages(), 2);

    const QString bad = m_dir->path() + QStringLiteral("/bad.pro");
    writeFile(bad, QByteArray("\x05\x00\x00", 3));
    m_prompter->answerOpenFiles(QStringList{bad});
    m_prompter->answerMessage(MessageAnswer::No); // not saved first
    m_prompter->answerMessage(MessageAnswer::Ok); // the read error
    files().OnProgremOpen();
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(m_app->document()->m_ledTimer.size(), 1u);

    m_prompter->answerOpenFiles(QStringList{m_dir->path() + QStringLiteral("/missing.pro")});
    m_prompter->answerMessage(MessageAnswer::No);
    m_prompter->answerMessage(MessageAnswer::Ok); // nothing was opened
    files().OnProgremOpen();
    EXPECT_EQ(pages(), 2);
}

TEST_F(FileCommands, AnEmptyProgramGivesAThirtyTwoByteAutomaticProgramThatLoadsEmpty)
{
    ASSERT_TRUE(files().SaveAutoProgram());
    EXPECT_EQ(readFile(folder() + QStringLiteral("auto.pro")).size(), 32);
    files().LoadAutoProgram();
    EXPECT_EQ(pages(), 0);
}

TEST_F(FileCommands, AutomaticProgramKeepsTheScheduleAcrossRuns)
{
    fillProgram();
    m_app->document()->m_ledTimer[0]->bDone = 1;
    ASSERT_TRUE(files().SaveAutoProgram());
    EXPECT_FALSE(m_frame->programSaved()) << "writing auto.pro is not a save";
    stop();
    ProgramHolderView fresh;
    start(false);
    FrameController frame(*m_app, *m_app->document(), m_window, fresh, m_power, *m_prompter);
    frame.files().LoadAutoProgram();
    EXPECT_EQ(fresh.program().GetPageCount(), 2);
    ASSERT_EQ(m_app->document()->m_ledTimer.size(), 1u);
    EXPECT_TRUE(frame.programSaved());
}

TEST_F(FileCommands, AnUnreadableAutomaticProgramIsKeptAsideAndTheOperatorToldBeforeItIsReplaced)
{
    const QString autoPro = folder() + QStringLiteral("auto.pro");
    const QByteArray damaged("\x05\x00\x00\x00"
                             "damaged",
                             11);
    writeFile(autoPro, damaged);
    m_prompter->answerMessage(MessageAnswer::Ok);
    files().LoadAutoProgram();
    EXPECT_EQ(pages(), 0);
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    const QStringList kept = QDir(folder()).entryList({QStringLiteral("auto.pro.unreadable-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(m_prompter->shown().back().text.contains(kept.front())) << "the message names where it went";
    EXPECT_EQ(readFile(folder() + kept.front()), damaged);
    EXPECT_FALSE(QFile::exists(autoPro));

    // Closing writes a fresh auto.pro; the kept file is left alone.
    ASSERT_TRUE(files().SaveAutoProgram());
    EXPECT_EQ(readFile(folder() + kept.front()), damaged);
}

// A program file of a few hundred bytes with a window larger than any output (made elsewhere:
// no save writes it) is refused with its name: at start-up auto.pro is kept aside and the run
// starts with an empty program; File > Open keeps the open program.
TEST_F(FileCommands, AProgramLargerThanAnyOutputIsRefusedByNameAndTheOpenProgramStays)
{
    ProgramFileData huge;
    huge.rcScreen = RECT{0, 0, 400, 300};
    huge.program.AddPage(0, RECT{0, 0, 300, 200}, 0);
    huge.program.AddWindow(0, KindDateTime, RECT{0, 0, 30000, 30000});
    const QByteArray bytes = ProgramFileWriter(QString()).encode(huge, TimerSection::Automatic);
    const QString autoPro = folder() + QStringLiteral("auto.pro");
    writeFile(autoPro, bytes);
    m_prompter->answerMessage(MessageAnswer::Ok);
    EXPECT_FALSE(files().LoadAutoProgram());
    EXPECT_EQ(pages(), 0);
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    EXPECT_TRUE(m_prompter->shown().back().text.contains(autoPro))
        << m_prompter->shown().back().text.toStdString();
    EXPECT_TRUE(m_prompter->shown().back().text.contains(QStringLiteral("window 1 of page 1")));
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("auto.pro.unreadable-*")}).size(), 1);

    fillProgram();
    const QString opened = m_dir->path() + QStringLiteral("/huge.pro");
    writeFile(opened, bytes);
    m_prompter->answerOpenFiles(QStringList{opened});
    m_prompter->answerMessage(MessageAnswer::No); // not saved first
    m_prompter->answerMessage(MessageAnswer::Ok); // the refusal
    files().OnProgremOpen();
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(m_app->document()->m_ledTimer.size(), 1u);
    EXPECT_TRUE(m_prompter->shown().back().text.contains(opened))
        << m_prompter->shown().back().text.toStdString();
}

// While it lives, this thread opens files as an unprivileged user would: root reads a file
// of mode 000 through its permissions, the test's own user cannot.
class WithoutFilePrivileges
{
public:
    WithoutFilePrivileges()
    {
        if (::geteuid() == 0)
            m_previous = ::setfsuid(kNobody);
    }
    ~WithoutFilePrivileges()
    {
        if (m_previous >= 0)
            ::setfsuid(static_cast<uid_t>(m_previous));
    }
    WithoutFilePrivileges(const WithoutFilePrivileges&) = delete;
    WithoutFilePrivileges& operator=(const WithoutFilePrivileges&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    int m_previous = -1;
};

TEST_F(FileCommands, AnAutomaticProgramThatCannotBeOpenedIsReportedAndNeverReplaced)
{
    const QString autoPro = folder() + QStringLiteral("auto.pro");
    m_view.AddPage(0);
    m_view.AddPage(0);
    ASSERT_TRUE(files().SaveAutoProgram());
    m_view.discardProgram();
    const QByteArray operators = readFile(autoPro);
    ASSERT_EQ(::chmod(QFile::encodeName(autoPro).constData(), 0), 0);
    // The folder stays open to the unprivileged user, so the file can be set aside.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
    m_prompter->answerMessage(MessageAnswer::Ok);
    {
        WithoutFilePrivileges unprivileged;
        files().LoadAutoProgram();
    }
    EXPECT_EQ(pages(), 0);
    ASSERT_EQ(m_prompter->shown().size(), 1u) << "the operator is told";
    EXPECT_TRUE(m_prompter->shown().back().text.contains(QStringLiteral("auto.pro")));
    // Closing writes auto.pro; the operator's program is kept whole beside it or in its place.
    files().SaveAutoProgram();
    QStringList kept = QDir(folder()).entryList({QStringLiteral("auto.pro.unreadable-*")});
    if (kept.isEmpty())
        kept << QStringLiteral("auto.pro");
    ASSERT_EQ(kept.size(), 1);
    ::chmod(QFile::encodeName(folder() + kept.front()).constData(), 0600);
    EXPECT_EQ(readFile(folder() + kept.front()), operators);
}

TEST_F(FileCommands, AnUnreadableAutomaticProgramThatCannotBeMovedIsNeverOverwritten)
{
    const QString autoPro = folder() + QStringLiteral("auto.pro");
    const QByteArray damaged("\x05\x00\x00\x00"
                             "damaged",
                             11);
    writeFile(autoPro, damaged);
    {
        ReadOnlyFolder locked(folder());
        if (!locked.active())
            GTEST_SKIP() << locked.reason().toStdString();
        m_prompter->answerMessage(MessageAnswer::Ok);
        files().LoadAutoProgram();
    }
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    fillProgram();
    EXPECT_FALSE(files().SaveAutoProgram());
    EXPECT_EQ(readFile(autoPro), damaged);
}

TEST_F(FileCommands, AFailedAutomaticSaveIsReportedAndKeepsTheOldFile)
{
    fillProgram();
    ASSERT_TRUE(files().SaveAutoProgram());
    const QByteArray good = readFile(folder() + QStringLiteral("auto.pro"));
    m_view.AddPage(0);
    bool saved = true;
    {
        ReadOnlyFolder locked(folder());
        if (!locked.active())
            GTEST_SKIP() << locked.reason().toStdString();
        m_prompter->answerMessage(MessageAnswer::Ok);
        saved = files().SaveAutoProgram();
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    EXPECT_TRUE(m_prompter->shown().back().text.contains(QStringLiteral("auto.pro")));
    EXPECT_EQ(readFile(folder() + QStringLiteral("auto.pro")), good);
}

TEST_F(FileCommands, AFailedAreaConfigSaveIsReportedOnceAndKeepsTheOldFile)
{
    fillProgram();
    ASSERT_TRUE(files().SaveAreaConfig());
    const QByteArray good = readFile(folder() + QStringLiteral("area.cfg"));
    m_view.AddPage(0);
    {
        ReadOnlyFolder locked(folder());
        if (!locked.active())
            GTEST_SKIP() << locked.reason().toStdString();
        m_prompter->answerMessage(MessageAnswer::Ok);
        EXPECT_FALSE(files().SaveAreaConfig());
        EXPECT_FALSE(files().SaveAreaConfig()); // the same failure again: logged, not shown
    }
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    EXPECT_TRUE(m_prompter->shown().back().text.contains(QStringLiteral("area.cfg")));
    EXPECT_EQ(readFile(folder() + QStringLiteral("area.cfg")), good);
    EXPECT_TRUE(files().SaveAreaConfig());
    EXPECT_NE(readFile(folder() + QStringLiteral("area.cfg")), good);
}

TEST_F(FileCommands, OnlyRegularFilesOfABoundedSizeAreOpened)
{
    fillProgram();
    const QString fifo = m_dir->path() + QStringLiteral("/pipe.pro");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = m_dir->path() + QStringLiteral("/huge.pro");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(ProgramFile::MaxFileBytes + 1)); // sparse: no disk used
    }
    const struct
    {
        QString path;
        const char* says;
    } cases[] = {
        {fifo, "not a regular file"},
        {m_dir->path(), "not a regular file"},
        {huge, "too large"},
    };
    for (const auto& c : cases) {
        // Nothing blocks: the answer is scripted, and open() of the FIFO must return at once.
        m_prompter->answerMessage(MessageAnswer::Ok);
        EXPECT_FALSE(files().OpenProgramFile(c.path)) << c.says;
        ASSERT_FALSE(m_prompter->shown().empty());
        EXPECT_TRUE(m_prompter->shown().back().text.contains(QLatin1String(c.says)))
            << m_prompter->shown().back().text.toStdString();
        EXPECT_EQ(pages(), 2);
    }
}

// auto.pro is a link that another user put in the program folder, to a program of the
// operator's alone: it is not followed, and said so; the close then writes a regular auto.pro
// of the program as it is (none of the operator's other program), and the link is kept aside.
TEST_F(FileCommands, AnAutomaticProgramThatIsAnotherUsersLinkIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links owned by another user can only be made by root";
    fillProgram();
    const QString secret = m_dir->path() + QStringLiteral("/secret.pro");
    m_prompter->answerSaveFile(secret);
    ASSERT_TRUE(files().OnProgremSave());
    ASSERT_TRUE(setFilePermissions(secret, 0600));
    const QByteArray operators = readFile(secret);
    files().OnProgremNew(); // saved: nothing to ask
    ASSERT_EQ(pages(), 0);

    const QString autoPro = folder() + QStringLiteral("auto.pro");
    ASSERT_TRUE(QFile::link(secret, autoPro));
    ASSERT_EQ(::lchown(QFile::encodeName(autoPro).constData(), 65534, 65534), 0);
    m_prompter->answerMessage(MessageAnswer::Ok);
    EXPECT_FALSE(files().LoadAutoProgram());
    EXPECT_EQ(pages(), 0);
    ASSERT_FALSE(m_prompter->shown().empty());
    EXPECT_TRUE(m_prompter->shown().back().text.contains(
        QStringLiteral("%1 is a link that user 65534 made; it is not followed").arg(autoPro)))
        << m_prompter->shown().back().text.toStdString();

    ASSERT_TRUE(files().SaveAutoProgram());
    EXPECT_FALSE(QFileInfo(autoPro).isSymLink());
    EXPECT_NE(readFile(autoPro), operators);
    EXPECT_EQ(readFile(secret), operators);
    const QStringList kept =
        QDir(folder()).entryList({QStringLiteral("auto.pro.unreadable-*")}, QDir::Files | QDir::System);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QFileInfo(folder() + kept.front()).isSymLink());
}

// A program read from a file of the operator's alone goes into no file that grants more:
// auto.pro, open to all before, and a file saved anew. A new program is saved as before.
TEST_F(FileCommands, AProgramFromAPrivateFileIsWrittenNoMoreOpenThanItsFile)
{
    const UmaskScope mask(022);
    const QString autoPro = folder() + QStringLiteral("auto.pro");
    ASSERT_TRUE(files().SaveAutoProgram());
    ASSERT_EQ(filePermissions(autoPro), mode_t(0644));
    fillProgram();
    const QString secret = m_dir->path() + QStringLiteral("/secret.pro");
    m_prompter->answerSaveFile(secret);
    ASSERT_TRUE(files().OnProgremSave());
    ASSERT_TRUE(setFilePermissions(secret, 0600));
    files().OnProgremNew();

    ASSERT_TRUE(files().OpenProgramFile(secret));
    ASSERT_TRUE(files().SaveAutoProgram());
    EXPECT_EQ(filePermissions(autoPro), mode_t(0600));
    const QString copy = m_dir->path() + QStringLiteral("/copy.pro");
    m_prompter->answerSaveFile(copy);
    ASSERT_TRUE(files().OnProgremSave());
    EXPECT_EQ(filePermissions(copy), mode_t(0600));

    files().OnProgremNew(); // saved: nothing to ask
    m_view.AddPage(0);
    const QString other = m_dir->path() + QStringLiteral("/other.pro");
    m_prompter->answerSaveFile(other);
    ASSERT_TRUE(files().OnProgremSave());
    EXPECT_EQ(filePermissions(other), mode_t(0644));
}

TEST_F(FileCommands, ScheduledLoadReplacesOnlyTheProgram)
{
    fillProgram();
    const QString path = m_dir->path() + QStringLiteral("/one.pro");
    ProgramFileData one;
    one.program.AddPage(0, RECT{0, 0, 64, 32}, 0);
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(path, one, TimerSection::Saved, form));
    m_app->document()->m_ledTimer[0]->bDone = 1;
    files().LoadProgramFile(path);
    EXPECT_EQ(pages(), 1);
    ASSERT_EQ(m_app->document()->m_ledTimer.size(), 1u);
    EXPECT_EQ(m_app->document()->m_ledTimer[0]->bDone, 1);
}

TEST_F(FileCommands, WizardStartsFromOnePageAndWritesAreaConfigBeforeTheLibrarysWizard)
{
    fillProgram();
    m_prompter->answerMessage(MessageAnswer::No);
    files().OnWizard();
    EXPECT_EQ(pages(), 1);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("area.cfg")));
    // The stand-in's wizard never finishes: no sending is started.
    EXPECT_EQ(trace().filter(QStringLiteral("Wizard1")).size(), 1);
    EXPECT_TRUE(trace().filter(QStringLiteral("StartNetSend")).isEmpty());
}

} // namespace
